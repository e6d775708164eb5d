/*
 * Implements the catalogue's behaviour: label text, unlocking categories, looking up combos and
 * output multipliers, and moving that state to and from the world data set.
 * ProjectCategories::Load has to run before the discovered flags and XP levels can be relied on,
 * since it attaches save_data and an XP system to the categories. Discover and DiscoverCombo then
 * change the flags in memory, and ProjectCategories::Save copies them back to the world data set.
 */
#include "projects/project_catalogue.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace Project {

std::string ProjectQuality::CostMultiplierPercentText() const {
  return engine::FormatGeneral(cost_multiplier * 100.0f) + "%";
}

std::string ProjectQuality::NameWithMultiplierText() const {
  return engine::FormatComposite("{0} ({1}x)", {display_name, cost_multiplier});
}

const char* ComboRatingName(ProjectCategoryComboRating rating) {
  for (const auto& [value, name] : engine::EnumNames<ProjectCategoryComboRating>::kNames)
    if (value == rating) return name.data();
  return "Nothing";
}

// --- ProjectCategory ---------------------------------------------------------------------------

bool ProjectCategory::Discover(bool bypass_purchase) {
  // An unlocked category reports success without charging again or raising the event.
  if (save_data.discovered) return true;
  if (!unlock_cost.Enough() && !bypass_purchase) return false;
  if (!bypass_purchase) unlock_cost.Purchase();
  save_data.discovered = true;
  if (category_shared_data != nullptr && category_shared_data->new_category_discovered != nullptr)
    category_shared_data->new_category_discovered->Raise(name(), true);
  return true;
}

// Searches only this category's own combos, so the answer can differ from asking the other
// category. The first combo in list order that names the other one wins.
ProjectCategoryCombo* ProjectCategory::GetCombo(const ProjectCategory* other_category) const {
  for (ProjectCategoryCombo* combo : combos) {
    if (combo == nullptr) continue;
    if (std::find(combo->categories.begin(), combo->categories.end(), other_category) !=
        combo->categories.end())
      return combo;
  }
  return nullptr;
}

ProjectCategoryComboRating ProjectCategory::GetComboRating(
    const ProjectCategory* other_category) const {
  const ProjectCategoryCombo* combo = GetCombo(other_category);
  return combo == nullptr ? ProjectCategoryComboRating::Nothing : combo->rating;
}

void ProjectCategory::DiscoverCombo(const ProjectCategory* other_category) {
  if (ProjectCategoryCombo* combo = GetCombo(other_category)) combo->discovered = true;
}

float ProjectCategory::GetContributionMultiplier() const {
  if (category_shared_data == nullptr ||
      category_shared_data->contribution_multipliers_by_level.empty())
    return 1.0f;
  const auto& multipliers = category_shared_data->contribution_multipliers_by_level;
  const int level = xp_system == nullptr ? 0 : xp_system->curr_level();
  // With multipliers {1, 1.5, 2}, last is 2: level 1 gives 1.5, and level 7 is clamped to index 2,
  // giving 2. The empty list has to be handled above, because last would be -1 and the clamp range
  // invalid.
  const auto last = static_cast<int>(multipliers.size()) - 1;
  return multipliers[static_cast<std::size_t>(std::clamp(level, 0, last))];
}

// --- ProjectCategories -------------------------------------------------------------------------

std::string ProjectCategories::RecordKey(const ProjectCategory& category) const {
  return engine::FormatComposite("{0}_{1}", {name(), category.ToString()});
}

void ProjectCategories::Load() {
  User::Data::UserDataWorld* world =
      _user_data_world_container == nullptr ? nullptr : &_user_data_world_container->data;
  for (ProjectCategory* category : _value) {
    if (category == nullptr) continue;
    category->save_data = world == nullptr
                              ? ProjectCategorySaveData{}
                              : world->category_save_data.Get(RecordKey(*category), {});
    // Only a category without an XP system gets a copy, so a second Load keeps the adopted one and
    // just reads its saved state again. Sharing the template itself would pool the XP of several
    // categories.
    if (category->xp_system == nullptr && _xp_system_template != nullptr) {
      auto copy = std::make_unique<XPSystemWorld>(*_xp_system_template);
      copy->set_name(_xp_system_template->name());
      copy->MakeIdleAttributeUnique();
      category->AdoptXPSystem(std::move(copy));
    }
    if (category->xp_system != nullptr) category->xp_system->LoadWithKey(category->name());
    // Comes after save_data is replaced, or the loaded record could lock a starting category
    // again.
    if (category->starting_category) category->save_data.discovered = true;
    if (save_combos && world != nullptr) {
      for (ProjectCategoryCombo* combo : category->combos)
        if (combo != nullptr)
          combo->discovered = world->bools.Get(combo->name() + "_discovered", false);
    }
  }
}

void ProjectCategories::Save() {
  if (_user_data_world_container == nullptr) {
    engine::LogWarning("[" + name() + "] Save: no world data set");
    return;
  }
  User::Data::UserDataWorld& world = _user_data_world_container->data;
  for (ProjectCategory* category : _value) {
    if (category == nullptr) continue;
    world.category_save_data.Set(RecordKey(*category), category->save_data);
    if (category->xp_system != nullptr) category->xp_system->Save();
    if (save_combos) {
      // Keyed by the combo's own name, so a combo listed by two categories has one record; Load
      // builds the same key.
      for (ProjectCategoryCombo* combo : category->combos)
        if (combo != nullptr) world.bools.Set(combo->name() + "_discovered", combo->discovered);
    }
  }
}

}  // namespace Project
