/*
 * Converts a category's unlock state to JSON and back, as one boolean under the same key both
 * ways.
 */
#include "projects/project_category_save_data.hpp"

#include "persistence/json_forms.hpp"

namespace Project {

void to_json(nlohmann::ordered_json& j, const ProjectCategorySaveData& r) {
  j = nlohmann::ordered_json{{"discovered", r.discovered}};
}

void from_json(const nlohmann::json& j, ProjectCategorySaveData& r) {
  User::ReadMember(j, "discovered", r.discovered);
}

}  // namespace Project
