#pragma once

// The saved forms of projects: the current and on-sale projects (ProjectSaveData, in the world
// data set's `projects` table) and the history of finished ones (ProjectSaveDataSimple, in
// `projects_past`). Absent parts are written as null.

#include <cstdint>
#include <map>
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

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &ProjectSettingsSaveData::name);
    t.Field("type_key", &ProjectSettingsSaveData::type_key);
    t.Field("category_key", &ProjectSettingsSaveData::category_key);
    t.Field("genre_key", &ProjectSettingsSaveData::genre_key);
    t.Field("quality_key", &ProjectSettingsSaveData::quality_key);
  }

  friend bool operator==(const ProjectSettingsSaveData&, const ProjectSettingsSaveData&) = default;
};

struct ProjectReviewSaveData {
  float score = 0;
  std::string text;
  std::optional<std::string> reviewer_icon_key;  // the reviewer image's asset name

  template <class Table>
  static void Describe(Table& t) {
    t.Field("score", &ProjectReviewSaveData::score);
    t.Field("text", &ProjectReviewSaveData::text);
    t.Field("reviewer_icon_key", &ProjectReviewSaveData::reviewer_icon_key);
  }

  friend bool operator==(const ProjectReviewSaveData&, const ProjectReviewSaveData&) = default;
};

struct ProjectReviewsSaveData {
  std::vector<ProjectReviewSaveData> list;
  float average_review_score = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &ProjectReviewsSaveData::list);
    t.Field("average_review_score", &ProjectReviewsSaveData::average_review_score);
  }

  friend bool operator==(const ProjectReviewsSaveData&, const ProjectReviewsSaveData&) = default;
};

struct ProjectSalesDataEntry {
  DateTimeData entry_time;  // the day change that produced the entry
  float units_sold = 0;     // a whole number
  float revenue_generated = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("entry_time", &ProjectSalesDataEntry::entry_time);
    t.Field("units_sold", &ProjectSalesDataEntry::units_sold);
    t.Field("revenue_generated", &ProjectSalesDataEntry::revenue_generated);
  }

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

  template <class Table>
  static void Describe(Table& t) {
    t.Field("sales_data", &ProjectSalesData::sales_data);
    t.Field("sales_days_remaining", &ProjectSalesData::sales_days_remaining);
    t.Field("current_sales_day", &ProjectSalesData::current_sales_day);
    t.Property("sales_active", &ProjectSalesData::sales_active);
  }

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

  template <class Table>
  static void Describe(Table& t) {
    t.Field("settings", &ProjectSaveData::settings);
    t.Field("project_contributions", &ProjectSaveData::project_contributions);
    t.Field("project_blockers", &ProjectSaveData::project_blockers);
    t.Field("reviews", &ProjectSaveData::reviews);
    t.Field("sales", &ProjectSaveData::sales);
    t.Field("completed", &ProjectSaveData::completed);
    t.Field("in_editing_stage", &ProjectSaveData::in_editing_stage);
    t.Field("completion_percentage", &ProjectSaveData::completion_percentage);
    t.Field("start_date_time", &ProjectSaveData::start_date_time);
    t.Field("finish_date_time", &ProjectSaveData::finish_date_time);
  }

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

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &ProjectSaveDataSimple::name);
    t.Field("type_key", &ProjectSaveDataSimple::type_key);
    t.Field("category_key", &ProjectSaveDataSimple::category_key);
    t.Field("genre_key", &ProjectSaveDataSimple::genre_key);
    t.Field("quality_key", &ProjectSaveDataSimple::quality_key);
    t.Field("rating", &ProjectSaveDataSimple::rating);
    t.Field("sales", &ProjectSaveDataSimple::sales);
    t.Field("start_date_time", &ProjectSaveDataSimple::start_date_time);
    t.Field("finish_date_time", &ProjectSaveDataSimple::finish_date_time);
  }

  friend bool operator==(const ProjectSaveDataSimple&, const ProjectSaveDataSimple&) = default;
};

}  // namespace Project
