/*
 * Tracks one project from its start date to completion: it prices the picks, keeps a count per
 * contribution and blocker kind, and turns the calendar into progress. Once subscribed, each date
 * change reaches UpdateProgress, which works in two phases. Before the editing stage it measures
 * elapsed days and reports when the finish day is reached; in the editing stage it only checks
 * whether the blockers are cleared, then completes the project. The owner hears of both moments
 * through the callbacks given to the constructor, while OnProjectUpdated tells listeners about
 * changed counts and progress.
 */
#include "projects/project.hpp"

#include <algorithm>

#include "calendar/time_manager.hpp"

namespace Project {
namespace {

template <class K>
CountList<K> ZeroCounts(const std::vector<K*>& kinds) {
  CountList<K> counts;
  for (K* kind : kinds)
    if (kind != nullptr) counts.emplace_back(kind, 0);
  return counts;
}

// Keeps the counts already present and appends the absent kinds at zero. The search also covers
// entries just appended, so a kind listed twice is added once.
template <class K>
void AddMissing(CountList<K>& counts, const std::vector<K*>& kinds) {
  for (K* kind : kinds) {
    if (kind == nullptr) continue;
    const bool present = std::any_of(counts.begin(), counts.end(),
                                     [kind](const auto& entry) { return entry.first == kind; });
    if (!present) counts.emplace_back(kind, 0);
  }
}

template <class K>
std::int32_t Sum(const CountList<K>& counts) {
  std::int32_t total = 0;
  for (const auto& [kind, count] : counts) total += count;
  return total;
}

template <class K>
std::int32_t CountOf(const CountList<K>& counts, const K* kind) {
  for (const auto& [tracked, count] : counts)
    if (tracked == kind) return count;
  // An untracked kind reads as 0, the same as a tracked kind with nothing counted.
  return 0;
}

// Adds to a tracked kind (never below 0); answers whether the kind is tracked.
template <class K>
bool Adjust(CountList<K>& counts, const K* kind, std::int32_t count) {
  for (auto& [tracked, value] : counts) {
    if (tracked != kind) continue;
    // The clamp applies to the result: a count of 3 adjusted by -5 becomes 0, not -2.
    value = std::max(value + count, 0);
    return true;
  }
  return false;
}

}  // namespace

float ProjectSettings::Price() const {
  // One missing pick makes the whole price 0. With all three, costs of 100 and 50 at a multiplier
  // of 1.5 give 225.
  if (category == nullptr || genre == nullptr || quality == nullptr) return 0;
  return (category->cost + genre->cost) * quality->cost_multiplier;
}

Project::Project(ProjectSettings project_settings, const DateTimeData& start_date_time,
                 Callback on_completed, Callback on_contributions_finished)
    : settings(std::move(project_settings)),
      start_date_time_(start_date_time),
      finish_date_time_(start_date_time),
      on_completed_(std::move(on_completed)),
      on_contributions_finished_(std::move(on_contributions_finished)) {
  // Reads the member, since the parameter has been moved from by now.
  if (settings.type != nullptr) {
    project_contributions = ZeroCounts(settings.type->valid_contributions);
    project_blockers = ZeroCounts(settings.type->valid_blockers);
  }
  // The finish date starts as a copy of the start date, so without a quality the two stay equal
  // and the first progress update yields 1.
  if (settings.quality != nullptr)
    finish_date_time_.AdvanceDays(settings.quality->duration_in_days);
}

Project::Project(ProjectSettings project_settings, const DateTimeData& start_date_time,
                 const DateTimeData& finish_date_time, std::optional<ProjectReviews> saved_reviews,
                 std::optional<ProjectSalesData> saved_sales, ContributionCounts contributions,
                 BlockerCounts blockers, bool is_completed, bool is_in_editing_stage,
                 float saved_completion_percentage, Callback on_completed,
                 Callback on_contributions_finished)
    : settings(std::move(project_settings)),
      project_contributions(std::move(contributions)),
      project_blockers(std::move(blockers)),
      reviews(std::move(saved_reviews)),
      sales(std::move(saved_sales)),
      completion_percentage(saved_completion_percentage),
      completed(is_completed),
      in_editing_stage(is_in_editing_stage),
      start_date_time_(start_date_time),
      finish_date_time_(finish_date_time),
      on_completed_(std::move(on_completed)),
      on_contributions_finished_(std::move(on_contributions_finished)) {
  // Must follow the initializers: saved counts stay as they are, and kinds the type lists but the
  // save lacks join at zero, so that Adjust can find them.
  AddMissingKinds();
}

void Project::AddMissingKinds() {
  if (settings.type == nullptr) return;
  AddMissing(project_contributions, settings.type->valid_contributions);
  AddMissing(project_blockers, settings.type->valid_blockers);
}

std::int32_t Project::GetTotalContributions() const {
  return Sum(project_contributions);
}
std::int32_t Project::GetTotalBlockers() const {
  return Sum(project_blockers);
}

std::int32_t Project::ContributionCount(const ProjectContribution* contribution) const {
  return CountOf(project_contributions, contribution);
}

std::int32_t Project::BlockerCount(const ProjectBlocker* blocker) const {
  return CountOf(project_blockers, blocker);
}

void Project::AdjustContribution(const ProjectContribution* contribution, std::int32_t count) {
  // An untracked kind changes nothing and raises no event; a tracked one raises it even if the
  // clamp left the count as it was.
  if (!Adjust(project_contributions, contribution, count)) return;
  OnProjectUpdated.Invoke();
}

void Project::AdjustBlocker(const ProjectBlocker* blocker, std::int32_t count) {
  if (!Adjust(project_blockers, blocker, count)) return;
  OnProjectUpdated.Invoke();
}

void Project::UpdateProgress(const DateTimeData& current_date_time) {
  if (in_editing_stage) {
    CheckForCompleted();
    return;
  }
  const std::int32_t start = start_date_time_.total_number_days();
  const std::int32_t finish = finish_date_time_.total_number_days();
  const std::int32_t now = current_date_time.total_number_days();
  // A fraction, not a number out of 100: start day 10, finish day 15 and today 12 give 0.4. The
  // first branch avoids dividing by zero, and later days stay at 1.
  completion_percentage =
      finish <= start
          ? 1.0f
          : std::min(static_cast<float>(now - start) / static_cast<float>(finish - start), 1.0f);
  // Runs again on each update from the finish day on, until in_editing_stage is set. It comes
  // before the event, so listeners see what the callback changed.
  if (now >= finish && on_contributions_finished_) on_contributions_finished_();
  OnProjectUpdated.Invoke();
}

void Project::CheckForCompleted() {
  // With no blocker kinds at all nothing blocks, and the first update in the editing stage
  // completes the project.
  const bool blocked = std::any_of(project_blockers.begin(), project_blockers.end(),
                                   [](const auto& entry) { return entry.second > 0; });
  if (blocked) return;
  CompleteProject();
}

void Project::CompleteProject() {
  // Set before the callback, which therefore already sees the project as completed.
  completed = true;
  if (on_completed_) on_completed_();
}

void Project::SubscribeToCalendar() {
  if (subscribed_) return;
  subscribed_ = true;
  // The lambda and the key both hold this object's address, so the project must not move or be
  // destroyed while subscribed. Removal needs the same key.
  TimeManager::OnDateTimeChanged.Add({this, "UpdateProgress"},
                                     [this](DateTimeData now) { UpdateProgress(now); });
}

void Project::UnsubscribeFromCalendar() {
  if (!subscribed_) return;
  subscribed_ = false;
  TimeManager::OnDateTimeChanged.Remove({this, "UpdateProgress"});
}

}  // namespace Project
