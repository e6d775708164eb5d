#pragma once

// The project catalogue: what a project can be. A project has a type (which kinds of work and
// defect it tracks), a category and a genre (two picks of the same kind, from two collections)
// and a quality (price, duration and sales input). Categories carry their unlock state, an XP
// system whose level multiplies staff output, and rated combos with other categories.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"  // XPSystemWorld owns its attribute copy
#include "economy/xp_system.hpp"
#include "engine/asset.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project_category_save_data.hpp"

namespace Project {

// One kind of work a project accumulates (animation, story...).
class ProjectContribution : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectContribution";
  std::string name_text;  // shown to the player
  std::string key;        // save records keep counts under it
  std::string icon;       // a sprite name

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &ProjectContribution::name_text);
    t.Field("key", &ProjectContribution::key);
    t.Field("icon", &ProjectContribution::icon);
  }
};

// One kind of defect a project accumulates.
class ProjectBlocker : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectBlocker";
  std::string name_text;
  std::string key;
  std::string icon;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &ProjectBlocker::name_text);
    t.Field("key", &ProjectBlocker::key);
    t.Field("icon", &ProjectBlocker::icon);
  }
};

// Which contributions and blockers every project of this type tracks.
class ProjectType : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectType";
  std::string display_name;
  std::string key;
  std::vector<ProjectContribution*> valid_contributions;
  std::vector<ProjectBlocker*> valid_blockers;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &ProjectType::display_name);
    t.Field("key", &ProjectType::key);
    t.Field("valid_contributions", &ProjectType::valid_contributions);
    t.Field("valid_blockers", &ProjectType::valid_blockers);
  }
};

class ProjectQuality : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectQuality";
  std::string display_name;
  std::string key;
  float quality_value = 0;    // input of the sales quality curve
  float cost_multiplier = 1;  // multiplies the project price
  std::int32_t duration_in_days = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &ProjectQuality::display_name);
    t.Field("key", &ProjectQuality::key);
    t.Field("quality_value", &ProjectQuality::quality_value);
    t.Field("cost_multiplier", &ProjectQuality::cost_multiplier);
    t.Field("duration_in_days", &ProjectQuality::duration_in_days);
  }

  std::string CostMultiplierPercentText() const;  // "150%"
  std::string NameWithMultiplierText() const;     // "Polished (1.5x)"
};

class ProjectQualities : public Utilities::Generic::Shared<std::vector<ProjectQuality*>> {
 public:
  static constexpr std::string_view kTypeName = "ProjectQualities";
};

enum class ProjectCategoryComboRating : std::int32_t {
  Amazing = 0,
  Creative = 1,
  Nothing = 2,
  Underwhelming = 3,
  Bad = 4
};

const char* ComboRatingName(ProjectCategoryComboRating rating);

}  // namespace Project

template <>
struct engine::EnumNames<Project::ProjectCategoryComboRating> {
  using R = Project::ProjectCategoryComboRating;
  static constexpr std::pair<R, std::string_view> kNames[] = {{R::Amazing, "Amazing"},
                                                              {R::Creative, "Creative"},
                                                              {R::Nothing, "Nothing"},
                                                              {R::Underwhelming, "Underwhelming"},
                                                              {R::Bad, "Bad"}};
};

namespace Project {

class ProjectCategory;

// A rated pairing with other categories, discovered by completing a project with it.
class ProjectCategoryCombo : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectCategoryCombo";
  std::vector<ProjectCategory*> categories;
  ProjectCategoryComboRating rating = ProjectCategoryComboRating::Nothing;
  bool discovered = false;

  template <class Table>
  static void Describe(Table& t);
};

// Data common to every category.
class ProjectCategorySharedData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectCategorySharedData";
  GameEvent* new_category_discovered = nullptr;
  std::vector<float> contribution_multipliers_by_level;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("new_category_discovered", &ProjectCategorySharedData::new_category_discovered);
    t.Field("contribution_multipliers_by_level",
            &ProjectCategorySharedData::contribution_multipliers_by_level);
  }
};

// A category or a genre.
class ProjectCategory : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ProjectCategory";
  std::string display_name;
  std::string key;
  float popularity_rating = 0;
  std::vector<ProjectCategoryCombo*> combos;
  float cost = 0;  // this pick's share of a new project's price
  bool starting_category = false;
  CurrencyCostPairing unlock_cost;
  XPSystemWorld* xp_system = nullptr;  // empty: each load gives a private copy of the template
  ProjectCategorySaveData save_data;   // attached at load
  ProjectCategorySharedData* category_shared_data = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &ProjectCategory::display_name);
    t.Field("key", &ProjectCategory::key);
    t.Field("popularity_rating", &ProjectCategory::popularity_rating);
    t.Field("combos", &ProjectCategory::combos);
    t.Field("cost", &ProjectCategory::cost);
    t.Field("starting_category", &ProjectCategory::starting_category);
    t.Field("unlock_cost", &ProjectCategory::unlock_cost);
    t.Field("xp_system", &ProjectCategory::xp_system);
    t.Field("category_shared_data", &ProjectCategory::category_shared_data);
  }

  bool discovered() const { return save_data.discovered; }
  bool Discover(bool bypass_purchase);
  ProjectCategoryCombo* GetCombo(const ProjectCategory* other_category) const;
  ProjectCategoryComboRating GetComboRating(const ProjectCategory* other_category) const;
  void DiscoverCombo(const ProjectCategory* other_category);
  // The staff-output multiplier of the current level; the last entry past the end of the list,
  // 1 without any.
  float GetContributionMultiplier() const;

  // The host's text form of the asset: "Comedy (Project.ProjectCategory)".
  std::string ToString() const { return name() + " (Project.ProjectCategory)"; }

  // A private XP system made from a template at load.
  void AdoptXPSystem(std::unique_ptr<XPSystemWorld> copy) {
    owned_xp_system_ = std::move(copy);
    xp_system = owned_xp_system_.get();
  }

 private:
  std::unique_ptr<XPSystemWorld> owned_xp_system_;
};

template <class Table>
void ProjectCategoryCombo::Describe(Table& t) {
  t.Field("categories", &ProjectCategoryCombo::categories);
  t.Field("rating", &ProjectCategoryCombo::rating);
  t.Field("discovered", &ProjectCategoryCombo::discovered);
}

// A collection of categories (or of genres), loaded and saved per world.
class ProjectCategories : public Utilities::Generic::Shared<std::vector<ProjectCategory*>> {
 public:
  static constexpr std::string_view kTypeName = "ProjectCategories";
  std::string display_name;
  std::string icon;
  User::Data::UserDataWorldContainer* _user_data_world_container = nullptr;
  XPSystemWorld* _xp_system_template = nullptr;
  bool save_combos = false;

  template <class Table>
  static void Describe(Table& t) {
    Shared::Describe(t);
    t.Field("display_name", &ProjectCategories::display_name);
    t.Field("icon", &ProjectCategories::icon);
    t.Field("_user_data_world_container", &ProjectCategories::_user_data_world_container);
    t.Field("_xp_system_template", &ProjectCategories::_xp_system_template);
    t.Field("save_combos", &ProjectCategories::save_combos);
  }

  // The key of a category's saved record: "Genres_Comedy (Project.ProjectCategory)".
  std::string RecordKey(const ProjectCategory& category) const;
  void Load();
  void Save();
};

// A chosen category or genre (the new-project flow keeps one of each).
class SharedProjectCategory : public Utilities::Generic::Shared<ProjectCategory*> {
 public:
  static constexpr std::string_view kTypeName = "SharedProjectCategory";
};

class SharedProjectQuality : public Utilities::Generic::Shared<ProjectQuality*> {
 public:
  static constexpr std::string_view kTypeName = "SharedProjectQuality";
};

// A skill range of a staff template for one contribution kind.
struct MinMaxProjectContribution {
  float min = 0;
  float max = 0;
  ProjectContribution* contribution_type = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("min", &MinMaxProjectContribution::min);
    t.Field("max", &MinMaxProjectContribution::max);
    t.Field("contribution_type", &MinMaxProjectContribution::contribution_type);
  }
};

}  // namespace Project
