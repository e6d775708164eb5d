#pragma once

#include <nlohmann/json.hpp>

namespace Project {

// The per-world saved state of one category or genre (the world data set's
// `category_save_data` table).
struct ProjectCategorySaveData {
  bool discovered = false;  // the category is unlocked

  friend bool operator==(const ProjectCategorySaveData&, const ProjectCategorySaveData&) = default;
};

void to_json(nlohmann::ordered_json& j, const ProjectCategorySaveData& r);
void from_json(const nlohmann::json& j, ProjectCategorySaveData& r);

}  // namespace Project
