#pragma once

// The saved forms of projects: the current and on-sale projects (ProjectSaveData, in the world
// data set's `projects` table) and the history of finished ones (ProjectSaveDataSimple, in
// `projects_past`). Absent parts are written as null.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date_time_data.hpp"

namespace Project {

struct ProjectSettingsSaveData {
  // All absent when any of type, genre, category or quality was missing.
  std::optional<std::string> name;
  std::optional<std::string> type_key;
  std::optional<std::string> category_key;
  std::optional<std::string> genre_key;
  std::optional<std::string> quality_key;

  friend bool operator==(const ProjectSettingsSaveData&, const ProjectSettingsSaveData&) = default;
};

struct ProjectReviewSaveData {
  float score = 0;
  std::string text;
  std::optional<std::string> reviewer_icon_key;  // the reviewer image's asset name

  friend bool operator==(const ProjectReviewSaveData&, const ProjectReviewSaveData&) = default;
};

struct ProjectReviewsSaveData {
  std::vector<ProjectReviewSaveData> list;
  float average_review_score = 0;

  friend bool operator==(const ProjectReviewsSaveData&, const ProjectReviewsSaveData&) = default;
};

struct ProjectSalesDataEntry {
  DateTimeData entry_time;  // the day change that produced the entry
  float units_sold = 0;     // a whole number
  float revenue_generated = 0;

  friend bool operator==(const ProjectSalesDataEntry&, const ProjectSalesDataEntry&) = default;
};

// The sales period of a released project, one entry per sales day, oldest first.
struct ProjectSalesData {
  std::vector<ProjectSalesDataEntry> sales_data;
  std::int32_t sales_days_remaining = 0;
  std::int32_t current_sales_day = 0;  // sales days already processed

  bool sales_active() const { return sales_days_remaining > 0; }
  float GetTotalUnitsSold() const;
  float GetTotalRevenue() const;

  friend bool operator==(const ProjectSalesData&, const ProjectSalesData&) = default;
};

struct ProjectSaveData {
  std::optional<ProjectSettingsSaveData> settings;  // absent when the project was not described
  std::map<std::string, std::int32_t> project_contributions;  // count per contribution key
  std::map<std::string, std::int32_t> project_blockers;       // count per blocker key
  ProjectReviewsSaveData reviews;
  std::optional<ProjectSalesData> sales;  // absent before sales start
  bool completed = false;
  bool in_editing_stage = false;
  float completion_percentage = 0;
  DateTimeData start_date_time;
  DateTimeData finish_date_time;

  friend bool operator==(const ProjectSaveData&, const ProjectSaveData&) = default;
};

// One history entry per project whose sales ended.
struct ProjectSaveDataSimple {
  std::string name;
  std::string type_key;
  std::string category_key;
  std::string genre_key;
  std::string quality_key;
  float rating = 0;  // the average review score
  float sales = 0;   // total revenue
  DateTimeData start_date_time;
  DateTimeData finish_date_time;

  friend bool operator==(const ProjectSaveDataSimple&, const ProjectSaveDataSimple&) = default;
};

void to_json(nlohmann::ordered_json& j, const ProjectSettingsSaveData& r);
void from_json(const nlohmann::json& j, ProjectSettingsSaveData& r);
void to_json(nlohmann::ordered_json& j, const ProjectReviewSaveData& r);
void from_json(const nlohmann::json& j, ProjectReviewSaveData& r);
void to_json(nlohmann::ordered_json& j, const ProjectReviewsSaveData& r);
void from_json(const nlohmann::json& j, ProjectReviewsSaveData& r);
void to_json(nlohmann::ordered_json& j, const ProjectSalesDataEntry& r);
void from_json(const nlohmann::json& j, ProjectSalesDataEntry& r);
void to_json(nlohmann::ordered_json& j, const ProjectSalesData& r);  // also "sales_active"
void from_json(const nlohmann::json& j, ProjectSalesData& r);
void to_json(nlohmann::ordered_json& j, const ProjectSaveData& r);
void from_json(const nlohmann::json& j, ProjectSaveData& r);
void to_json(nlohmann::ordered_json& j, const ProjectSaveDataSimple& r);
void from_json(const nlohmann::json& j, ProjectSaveDataSimple& r);

}  // namespace Project
