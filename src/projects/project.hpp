#pragma once

// A project: the studio's unit of production. Staff add contributions and blockers to it while
// it runs; its production phase lasts the quality's number of in-game days; then it may go
// through editing, completes, is reviewed and sold.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/date_time_data.hpp"
#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "projects/project_catalogue.hpp"
#include "projects/project_save_data.hpp"

namespace Project {

// The settings a project starts with (made by the new-project flow).
struct ProjectSettings {
  std::string name;
  ProjectType* type = nullptr;
  ProjectCategory* category = nullptr;
  ProjectCategory* genre = nullptr;
  ProjectQuality* quality = nullptr;

  // (category cost + genre cost) × quality multiplier; 0 for a missing pick.
  float Price() const;
};

// A count per kind, in the order of the type's lists.
template <class K>
using CountList = std::vector<std::pair<K*, std::int32_t>>;
using ContributionCounts = CountList<ProjectContribution>;
using BlockerCounts = CountList<ProjectBlocker>;

// The payload of the staff's contribute channel.
struct ProjectAdjustment {
  ContributionCounts contributions;
  BlockerCounts blockers;
};

struct ProjectReview {
  float score = 0;
  std::string text;           // empty when no text fitted
  std::string reviewer_icon;  // a sprite name; empty without image
};

struct ProjectReviews {
  std::vector<ProjectReview> list;
  float average_review_score = 0;
};

class Project {
 public:
  using Callback = std::function<void()>;

  // A new project: every tracked kind at 0, finishing `duration_in_days` days after the start.
  Project(ProjectSettings settings, const DateTimeData& start_date_time, Callback on_completed,
          Callback on_contributions_finished);
  // A restored project: the given maps, plus every tracked kind they lack at 0.
  Project(ProjectSettings settings, const DateTimeData& start_date_time,
          const DateTimeData& finish_date_time, std::optional<ProjectReviews> reviews,
          std::optional<ProjectSalesData> sales, ContributionCounts contributions,
          BlockerCounts blockers, bool completed, bool in_editing_stage,
          float completion_percentage, Callback on_completed, Callback on_contributions_finished);
  ~Project() { UnsubscribeFromCalendar(); }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  ProjectSettings settings;
  ContributionCounts project_contributions;
  BlockerCounts project_blockers;
  std::optional<ProjectReviews> reviews;
  std::optional<ProjectSalesData> sales;
  float completion_percentage = 0;
  bool completed = false;
  bool in_editing_stage = false;
  engine::CallbackList<> OnProjectUpdated;

  const DateTimeData& start_date_time() const { return start_date_time_; }
  const DateTimeData& finish_date_time() const { return finish_date_time_; }

  std::int32_t GetTotalContributions() const;
  std::int32_t GetTotalBlockers() const;
  std::int32_t ContributionCount(const ProjectContribution* contribution) const;
  std::int32_t BlockerCount(const ProjectBlocker* blocker) const;

  void AdjustContribution(const ProjectContribution* contribution, std::int32_t count);
  void AdjustBlocker(const ProjectBlocker* blocker, std::int32_t count);
  void UpdateProgress(const DateTimeData& current_date_time);
  void CheckForCompleted();
  void CompleteProject();

  // Subscription of UpdateProgress to the calendar's every-tick notification, matched one to one.
  void SubscribeToCalendar();
  void UnsubscribeFromCalendar();
  bool subscribed() const { return subscribed_; }

 private:
  void AddMissingKinds();

  DateTimeData start_date_time_;
  DateTimeData finish_date_time_;
  Callback on_completed_;
  Callback on_contributions_finished_;
  bool subscribed_ = false;
};

// The current project, or none.
class SharedProject : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedProject";
  template <class Table>
  static void Describe(Table& /*t*/) {}

  engine::CallbackList<> OnValueChanged;
  const std::shared_ptr<Project>& Value() const { return value_; }
  void SetValue(std::shared_ptr<Project> value) {
    value_ = std::move(value);
    OnValueChanged.Invoke();
  }

 private:
  std::shared_ptr<Project> value_;
};

// The projects on sale, in release order; none before the first use.
class SharedProjects : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedProjects";
  template <class Table>
  static void Describe(Table& /*t*/) {}

  using List = std::vector<std::shared_ptr<Project>>;
  engine::CallbackList<> OnValueChanged;
  const std::optional<List>& Value() const { return value_; }
  std::optional<List>& Value() { return value_; }
  void SetValue(std::optional<List> value) {
    value_ = std::move(value);
    OnValueChanged.Invoke();
  }
  // Makes sure the list exists and returns it.
  List& Ensure() {
    if (!value_) value_.emplace();
    return *value_;
  }

 private:
  std::optional<List> value_;
};

}  // namespace Project
