#pragma once

// Sells the released projects: every in-game day each project on sale sells units to the user
// base, shaped by a curve over its sales period, a random bell factor, its quality, the weekday
// and the popularity of its category and genre; the revenue goes to the coins. A weekly safety
// net gives an idle, broke studio a grant.

#include <cstdint>
#include <vector>

#include "calendar/date_time_data.hpp"
#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "marketing/user_base.hpp"
#include "projects/project.hpp"

namespace Project {

class ProjectSalesManager : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  SharedProjects* _current_sales_projects = nullptr;
  GameEvent* _sales_process_started = nullptr;
  GameEvent* _sales_data_updated = nullptr;
  GameEvent* _sales_completed = nullptr;
  GameEventData* _sales_completed_for_project = nullptr;
  GameEventData* _show_notification = nullptr;
  std::int32_t _days_to_sell_for = 14;
  float _unit_sale_price = 10;
  Currency* _currency = nullptr;
  AnimationCurveSO* _quality_multiplier = nullptr;
  AnimationCurveSO* _multiplier_for_popularity_based_on_combo = nullptr;
  AnimationCurveSO* _day_of_week_multiplier = nullptr;
  AnimationCurveSO* _popularity_multiplier = nullptr;
  AnimationCurveSO* _bell_curve = nullptr;
  // Candidate shapes of a sales period over its days, picked with PickRandomCurve: the last of
  // two or more is never picked.
  std::vector<AnimationCurveSO*> _porportion_of_sales_by_day_list;
  AnimationCurveSO* _sales_curve_to_use = nullptr;  // the shape in use once picked
  float _minimum_currency_threshold = 0;
  float _currency_grant_amount = 0;
  Marketing::CurrentUserBase* _current_user_base = nullptr;
  engine::Random* _random = nullptr;  // none: the host's

  template <class Table>
  static void Describe(Table& t) {
    using S = ProjectSalesManager;
    t.Field("_current_project", &S::_current_project);
    t.Field("_current_sales_projects", &S::_current_sales_projects);
    t.Field("_sales_process_started", &S::_sales_process_started);
    t.Field("_sales_data_updated", &S::_sales_data_updated);
    t.Field("_sales_completed", &S::_sales_completed);
    t.Field("_sales_completed_for_project", &S::_sales_completed_for_project);
    t.Field("_show_notification", &S::_show_notification);
    t.Field("_days_to_sell_for", &S::_days_to_sell_for);
    t.Field("_unit_sale_price", &S::_unit_sale_price);
    t.Field("_currency", &S::_currency);
    t.Field("_quality_multiplier", &S::_quality_multiplier);
    t.Field("_multiplier_for_popularity_based_on_combo",
            &S::_multiplier_for_popularity_based_on_combo);
    t.Field("_day_of_week_multiplier", &S::_day_of_week_multiplier);
    t.Field("_popularity_multiplier", &S::_popularity_multiplier);
    t.Field("_bell_curve", &S::_bell_curve);
    t.Field("_porportion_of_sales_by_day_list", &S::_porportion_of_sales_by_day_list);
    t.Field("_sales_curve_to_use", &S::_sales_curve_to_use);
    t.Field("_minimum_currency_threshold", &S::_minimum_currency_threshold);
    t.Field("_currency_grant_amount", &S::_currency_grant_amount);
    t.Field("_current_user_base", &S::_current_user_base);
  }

  bool _sales_currently_active() const;
  void StartSalesProcess();
  void ContinueSalesProcess();
  void ProcessDaysSales(const DateTimeData& time_data);
  void ProcessDaysSalesForProject(Project& project, const DateTimeData& time_data);
  float DetermineUnitsSold(Project& project, const DateTimeData& time_data);
  void CompleteSalesProcess(Project& project);
  void CheckIfUserHasEnoughMoney(const DateTimeData& time_data);

  bool processing_days() const { return day_registered_; }
  bool checking_weeks() const { return week_registered_; }

  void OnDestroy() override;

 private:
  engine::Random& random();
  void RegisterDays();
  void UnregisterDays();
  void Notify(std::string title, std::string description);

  bool day_registered_ = false;
  bool week_registered_ = false;
};

}  // namespace Project
