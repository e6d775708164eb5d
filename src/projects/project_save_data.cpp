#include "projects/project_save_data.hpp"

#include "persistence/json_forms.hpp"

namespace Project {

using User::ReadMember;
using User::ToJsonValue;
using Json = nlohmann::ordered_json;

float ProjectSalesData::GetTotalUnitsSold() const {
  float total = 0;
  for (const ProjectSalesDataEntry& entry : sales_data) total += entry.units_sold;
  return total;
}

float ProjectSalesData::GetTotalRevenue() const {
  float total = 0;
  for (const ProjectSalesDataEntry& entry : sales_data) total += entry.revenue_generated;
  return total;
}

void to_json(Json& j, const ProjectSettingsSaveData& r) {
  j = Json{{"name", ToJsonValue(r.name)},
           {"type_key", ToJsonValue(r.type_key)},
           {"category_key", ToJsonValue(r.category_key)},
           {"genre_key", ToJsonValue(r.genre_key)},
           {"quality_key", ToJsonValue(r.quality_key)}};
}

void from_json(const nlohmann::json& j, ProjectSettingsSaveData& r) {
  ReadMember(j, "name", r.name);
  ReadMember(j, "type_key", r.type_key);
  ReadMember(j, "category_key", r.category_key);
  ReadMember(j, "genre_key", r.genre_key);
  ReadMember(j, "quality_key", r.quality_key);
}

void to_json(Json& j, const ProjectReviewSaveData& r) {
  j = Json{{"score", ToJsonValue(r.score)},
           {"text", r.text},
           {"reviewer_icon_key", ToJsonValue(r.reviewer_icon_key)}};
}

void from_json(const nlohmann::json& j, ProjectReviewSaveData& r) {
  ReadMember(j, "score", r.score);
  ReadMember(j, "text", r.text);
  ReadMember(j, "reviewer_icon_key", r.reviewer_icon_key);
}

void to_json(Json& j, const ProjectReviewsSaveData& r) {
  j = Json{{"list", ToJsonValue(r.list)},
           {"average_review_score", ToJsonValue(r.average_review_score)}};
}

void from_json(const nlohmann::json& j, ProjectReviewsSaveData& r) {
  ReadMember(j, "list", r.list);
  ReadMember(j, "average_review_score", r.average_review_score);
}

void to_json(Json& j, const ProjectSalesDataEntry& r) {
  j = Json{{"entry_time", ToJsonValue(r.entry_time)},
           {"units_sold", ToJsonValue(r.units_sold)},
           {"revenue_generated", ToJsonValue(r.revenue_generated)}};
}

void from_json(const nlohmann::json& j, ProjectSalesDataEntry& r) {
  ReadMember(j, "entry_time", r.entry_time);
  ReadMember(j, "units_sold", r.units_sold);
  ReadMember(j, "revenue_generated", r.revenue_generated);
}

void to_json(Json& j, const ProjectSalesData& r) {
  j = Json{{"sales_data", ToJsonValue(r.sales_data)},
           {"sales_days_remaining", r.sales_days_remaining},
           {"current_sales_day", r.current_sales_day},
           {"sales_active", r.sales_active()}};
}

void from_json(const nlohmann::json& j, ProjectSalesData& r) {
  ReadMember(j, "sales_data", r.sales_data);
  ReadMember(j, "sales_days_remaining", r.sales_days_remaining);
  ReadMember(j, "current_sales_day", r.current_sales_day);
}

void to_json(Json& j, const ProjectSaveData& r) {
  j = Json{{"settings", ToJsonValue(r.settings)},
           {"project_contributions", ToJsonValue(r.project_contributions)},
           {"project_blockers", ToJsonValue(r.project_blockers)},
           {"reviews", ToJsonValue(r.reviews)},
           {"sales", ToJsonValue(r.sales)},
           {"completed", r.completed},
           {"in_editing_stage", r.in_editing_stage},
           {"completion_percentage", ToJsonValue(r.completion_percentage)},
           {"start_date_time", ToJsonValue(r.start_date_time)},
           {"finish_date_time", ToJsonValue(r.finish_date_time)}};
}

void from_json(const nlohmann::json& j, ProjectSaveData& r) {
  ReadMember(j, "settings", r.settings);
  ReadMember(j, "project_contributions", r.project_contributions);
  ReadMember(j, "project_blockers", r.project_blockers);
  ReadMember(j, "reviews", r.reviews);
  ReadMember(j, "sales", r.sales);
  ReadMember(j, "completed", r.completed);
  ReadMember(j, "in_editing_stage", r.in_editing_stage);
  ReadMember(j, "completion_percentage", r.completion_percentage);
  ReadMember(j, "start_date_time", r.start_date_time);
  ReadMember(j, "finish_date_time", r.finish_date_time);
}

void to_json(Json& j, const ProjectSaveDataSimple& r) {
  j = Json{{"name", r.name},
           {"type_key", r.type_key},
           {"category_key", r.category_key},
           {"genre_key", r.genre_key},
           {"quality_key", r.quality_key},
           {"rating", ToJsonValue(r.rating)},
           {"sales", ToJsonValue(r.sales)},
           {"start_date_time", ToJsonValue(r.start_date_time)},
           {"finish_date_time", ToJsonValue(r.finish_date_time)}};
}

void from_json(const nlohmann::json& j, ProjectSaveDataSimple& r) {
  ReadMember(j, "name", r.name);
  ReadMember(j, "type_key", r.type_key);
  ReadMember(j, "category_key", r.category_key);
  ReadMember(j, "genre_key", r.genre_key);
  ReadMember(j, "quality_key", r.quality_key);
  ReadMember(j, "rating", r.rating);
  ReadMember(j, "sales", r.sales);
  ReadMember(j, "start_date_time", r.start_date_time);
  ReadMember(j, "finish_date_time", r.finish_date_time);
}

}  // namespace Project
