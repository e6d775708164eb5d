/*
 * Runs the sales period of released projects from calendar events. StartSalesProcess puts the
 * current project on the sales list and, if nothing was selling, subscribes to day and week
 * changes. Each day ProcessDaysSales sells for every listed project, books the revenue and counts
 * down; a project reaching zero goes through CompleteSalesProcess and is then removed from the
 * list. Day handling stops with the last active sale, while the weekly money check stays
 * subscribed until OnDestroy.
 */
#include "projects/project_sales_manager.hpp"

#include <algorithm>

#include "calendar/time_manager.hpp"
#include "core/display_number_converter.hpp"
#include "economy/reward_alert.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace Project {
namespace {
// A missing curve gives 0. The unit formula multiplies its curve values, so one unset curve there
// means no units are sold.
float At(const AnimationCurveSO* curve, float t) {
  return curve == nullptr ? 0.0f : curve->Evaluate(t);
}
float AtClamped(const AnimationCurveSO* curve, float t) {
  return curve == nullptr ? 0.0f : curve->EvaluateClamped(t);
}
}  // namespace

engine::Random& ProjectSalesManager::random() {
  return _random != nullptr ? *_random : host().random();
}

// Goes by days left, not by list membership: a project that has just sold its last day is still
// listed but no longer counts, which CompleteSalesProcess relies on.
bool ProjectSalesManager::_sales_currently_active() const {
  if (_current_sales_projects == nullptr || !_current_sales_projects->Value()) return false;
  const auto& list = *_current_sales_projects->Value();
  return std::any_of(list.begin(), list.end(), [](const std::shared_ptr<Project>& project) {
    return project != nullptr && project->sales && project->sales->sales_days_remaining > 0;
  });
}

// The flag keeps a second call from subscribing twice, since both StartSalesProcess and
// ContinueSalesProcess come here. The key must match the one in UnregisterDays for the removal to
// find it.
void ProjectSalesManager::RegisterDays() {
  if (day_registered_) return;
  day_registered_ = true;
  TimeManager::OnDayChanged.Add({this, "ProcessDaysSales"},
                                [this](DateTimeData now) { ProcessDaysSales(now); });
}

void ProjectSalesManager::UnregisterDays() {
  if (!day_registered_) return;
  day_registered_ = false;
  TimeManager::OnDayChanged.Remove({this, "ProcessDaysSales"});
}

// Both handlers capture this, so they must be gone before the component is.
void ProjectSalesManager::OnDestroy() {
  UnregisterDays();
  if (week_registered_) TimeManager::OnWeekChanged.Remove({this, "CheckIfUserHasEnoughMoney"});
  week_registered_ = false;
}

void ProjectSalesManager::StartSalesProcess() {
  // Read before the project joins the list; afterwards the new project itself would count as
  // active and the subscriptions below would be skipped.
  const bool was_active = _sales_currently_active();
  if (_current_sales_projects == nullptr || _current_project == nullptr ||
      _current_project->Value() == nullptr) {
    engine::LogWarning("[" + name() + "] StartSalesProcess: no current project to release");
    return;
  }
  const std::shared_ptr<Project>& project = _current_project->Value();
  auto& list = _current_sales_projects->Ensure();
  // Releasing the same project twice would sell it twice and write it to the history twice.
  if (std::find(list.begin(), list.end(), project) != list.end()) {
    engine::LogWarning("[" + name() + "] StartSalesProcess: \"" + project->settings.name +
                       "\" is already on sale");
    return;
  }
  // A fresh record replaces earlier sales data, so the day count and the entries start over.
  ProjectSalesData sales;
  sales.sales_days_remaining = _days_to_sell_for;
  sales.current_sales_day = 0;
  project->sales = sales;
  list.push_back(project);
  if (was_active) return;
  RegisterDays();
  if (!week_registered_) {
    week_registered_ = true;
    TimeManager::OnWeekChanged.Add({this, "CheckIfUserHasEnoughMoney"},
                                   [this](DateTimeData now) { CheckIfUserHasEnoughMoney(now); });
  }
  if (_sales_process_started != nullptr) _sales_process_started->Raise(name(), true);
}

// Resumes daily selling for projects already listed, without adding one or resetting its days. The
// start event is raised on every call, even if days were already registered.
void ProjectSalesManager::ContinueSalesProcess() {
  RegisterDays();
  if (_sales_process_started != nullptr) _sales_process_started->Raise(name(), true);
}

void ProjectSalesManager::ProcessDaysSales(const DateTimeData& time_data) {
  if (_current_sales_projects != nullptr && _current_sales_projects->Value()) {
    // A copy of the handles: the list may be replaced by a listener of the completion channels.
    const auto projects = *_current_sales_projects->Value();
    for (const auto& project : projects)
      if (project != nullptr) ProcessDaysSalesForProject(*project, time_data);
    // The list is fetched again because a listener may have replaced or emptied it. Finished
    // projects are removed only now, after every project has had its day.
    if (auto& list = _current_sales_projects->Value()) {
      std::erase_if(*list, [](const std::shared_ptr<Project>& project) {
        return project == nullptr || !project->sales || project->sales->sales_days_remaining <= 0;
      });
    }
  }
  if (_sales_data_updated != nullptr) _sales_data_updated->Raise(name(), true);
}

void ProjectSalesManager::ProcessDaysSalesForProject(Project& project,
                                                     const DateTimeData& time_data) {
  if (!project.sales) return;
  // This call also advances the project's sales day, so it must run once per project and day.
  const float units = DetermineUnitsSold(project, time_data);
  const float revenue = units * _unit_sale_price;
  project.sales->sales_data.push_back(ProjectSalesDataEntry{time_data, units, revenue});
  if (_currency != nullptr) _currency->Add(revenue, true);
  // Counted down after the day's entry is stored and before completion, so the final day is
  // already recorded and the project no longer counts as active when CompleteSalesProcess runs.
  project.sales->sales_days_remaining -= 1;
  if (project.sales->sales_days_remaining <= 0) CompleteSalesProcess(project);
}

float ProjectSalesManager::DetermineUnitsSold(Project& project, const DateTimeData& time_data) {
  const ProjectSettings& settings = project.settings;
  const ProjectCategoryComboRating rating = settings.category == nullptr
                                                ? ProjectCategoryComboRating::Nothing
                                                : settings.category->GetComboRating(settings.genre);
  const float a = At(_multiplier_for_popularity_based_on_combo, static_cast<float>(rating));
  // A project without reviews is looked up in the user base with score 0.
  const float score = project.reviews ? project.reviews->average_review_score : 0.0f;
  const float base = _current_user_base == nullptr ? 0.0f : _current_user_base->GetUnitsSold(score);
  // One shape for every project and day, picked by the same rule as every random curve pick.
  if (_sales_curve_to_use == nullptr)
    _sales_curve_to_use = PickRandomCurve(_porportion_of_sales_by_day_list, random());
  // Zero-based: a 14-day sale samples the curve at 0 on its first day and at 13 on its last.
  const int day = project.sales ? project.sales->current_sales_day : 0;
  const float b = AtClamped(_sales_curve_to_use, static_cast<float>(day));
  // A random point on the bell curve. The formula below doubles the value, so 0.5 leaves sales
  // unchanged and 1 doubles them.
  const float c = AtClamped(_bell_curve, random().Value());
  const float d = AtClamped(_quality_multiplier,
                            settings.quality == nullptr ? 0.0f : settings.quality->quality_value);
  const float e = At(_day_of_week_multiplier, static_cast<float>(time_data._day));
  const float popularity =
      (settings.category == nullptr ? 0.0f : settings.category->popularity_rating) +
      (settings.genre == nullptr ? 0.0f : settings.genre->popularity_rating);
  // The combo value scales the summed popularity before the lookup: 0.6 plus 0.4 with a combo
  // value of 1.5 samples this curve at 1.5.
  const float f = At(_popularity_multiplier, a * popularity);
  // For example, b 0.1, c 0.5 and base 1000 give 100; with d 1.2, e 1 and f 1.5 that becomes 180
  // units.
  float units = ((b * (c + c)) * base) * d * e * f;
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
  units = engine::RoundHalfEven(units);
  if (project.sales) project.sales->current_sales_day += 1;
  return units;
}

void ProjectSalesManager::CompleteSalesProcess(Project& project) {
  // When two projects end on the same day, the first still sees the second as active, so the
  // overall completion event is raised once, by the second. It precedes that project's own event.
  if (!_sales_currently_active()) {
    UnregisterDays();
    if (_sales_completed != nullptr) _sales_completed->Raise(name(), true);
  }
  if (_sales_completed_for_project != nullptr)
    _sales_completed_for_project->Raise(name(), engine::Box::Ref(project));
  const float revenue = project.sales ? project.sales->GetTotalRevenue() : 0.0f;
  Notify("Sales For " + project.settings.name + " Finished",
         "Total Earnings: " + Utilities::DisplayNumberConverter::ConvertNumber(revenue));
}

// Grants money only when no unfinished project is current, no listed project is below sales day 14
// and the balance is at or under the threshold. The grant can recur each week while all three
// hold.
void ProjectSalesManager::CheckIfUserHasEnoughMoney(const DateTimeData& /*time_data*/) {
  if (_current_project != nullptr && _current_project->Value() != nullptr &&
      !_current_project->Value()->completed)
    return;
  if (_current_sales_projects != nullptr && _current_sales_projects->Value()) {
    // A project at day 13 still blocks the grant; from day 14 it no longer does, even if it has
    // days left to sell.
    for (const auto& project : *_current_sales_projects->Value())
      if (project != nullptr && project->sales && project->sales->current_sales_day < 14) return;
  }
  if (_currency == nullptr || _currency->Value() > _minimum_currency_threshold) return;
  _currency->Add(_currency_grant_amount, true);
  Notify("Money Shortage",
         "Looks like you are low on money, here's $" +
             Utilities::DisplayNumberConverter::ConvertNumber(_currency_grant_amount) +
             " to get you back on your feet");
}

void ProjectSalesManager::Notify(std::string title, std::string description) {
  if (_show_notification == nullptr) return;
  std::string icon;
  // The icon stays empty when there is no currency or it has no type; the alert is still sent.
  if (_currency != nullptr && _currency->Type() != nullptr) icon = _currency->Type()->icon;
  RewardAlertInfo info(std::move(title), std::move(description), std::move(icon), nullptr, true);
  _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
}

}  // namespace Project
