/*
 * Builds the object graph the project tests run on, linked by raw pointers into one asset
 * registry. The constructor creates the assets, finishes the registry, loads both category lists
 * and sets the clock; a test then edits the assets directly or calls MakeManager for a running
 * manager. Category state and project records go through the single world container, so a test can
 * save, clear the memory and load again. Record turns channel raises into strings, in the order
 * they happen. The calendar's time is static and outlives a fixture, and TickToNextDay needs a
 * calendar from MakeManager first.
 */
#pragma once

// A small catalogue made in code (two contributions, one blocker, one type, a 2-day quality, two
// categories and two genres with combos), the shared values and channels of the project
// components, and a recorder of channel traffic.

#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/asset.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"
#include "projects/project_catalogue.hpp"
#include "projects/project_manager.hpp"
#include "support/fixtures.hpp"

namespace projects_testing {

// A separate base so that the registry can be listed ahead of HostTest. Bases are built in that
// order and destroyed in reverse, so the assets outlive the host and the scene objects that point
// at them.
struct WithAssets {
  engine::AssetRegistry assets;
};

// The registry owns the asset; the caller gets a reference that is valid as long as the registry
// lives.
inline AnimationCurveSO& MakeCurve(engine::AssetRegistry& assets, const std::string& name,
                                   engine::AnimationCurve curve) {
  auto& asset = assets.Create<AnimationCurveSO>(name);
  asset.curve = std::move(curve);
  return asset;
}

class ProjectTest : public WithAssets, public testing_support::HostTest {
 protected:
  // The order matters: MakeCategory copies the coins and shared_data pointers, so both must be set
  // before the first category is made, or it would hold null.
  ProjectTest() {
    world = &assets.Create<User::Data::UserDataWorldContainer>("World");
    coins = &MakeCurrency("Coins", 1000);
    edits = &MakeCurrency("Edits", 0);
    animation = &MakeContribution("Animation", "animation");
    story = &MakeContribution("Story", "story");
    editing = &assets.Create<Project::ProjectBlocker>("Editing");
    editing->key = "editing";
    editing->name_text = "Editing";
    type = &assets.Create<Project::ProjectType>("Short");
    type->key = "short";
    type->display_name = "Short";
    type->valid_contributions = {animation, story};
    type->valid_blockers = {editing};
    quality = &assets.Create<Project::ProjectQuality>("TwoDays");
    quality->key = "two_days";
    quality->duration_in_days = 2;
    quality->quality_value = 1;
    qualities = &assets.Create<Project::ProjectQualities>("Qualities");
    qualities->_value = {quality};

    auto& linear = assets.Create<LinearIncreasing>("Linear");
    auto& attribute = assets.Create<IdleAttribute>("LevelAttribute");
    TierAttribute tier;
    tier.max_level = 10;
    tier.cost.base_value = 100;
    tier.cost.secondary_value = 0;  // every level costs 100 XP
    tier.cost.curve = &linear;
    tier.value.curve = &linear;
    attribute.tier_attributes = {tier};
    // Categories get their own copies of this template, so XP given to one stays out of the
    // others. The _key becomes the start of the saved names, as in category_B_lifetime_xp.
    xp_template = &assets.Create<XPSystemWorld>("CategoryXP");
    xp_template->_xp_idle_attribute = &attribute;
    xp_template->_key = "category";
    xp_template->_user_data_world_container = world;

    discovered = &assets.Create<GameEvent>("OnDiscovered");
    shared_data = &assets.Create<Project::ProjectCategorySharedData>("Shared");
    shared_data->new_category_discovered = discovered;
    // Indexed by level: level 0 gives 1.0, level 1 gives 1.5, and level 2 or higher gives 2.0.
    shared_data->contribution_multipliers_by_level = {1.0f, 1.5f, 2.0f};
    category_a = &MakeCategory("A", "a");
    category_b = &MakeCategory("B", "b");
    genre_x = &MakeCategory("X", "x");
    genre_y = &MakeCategory("Y", "y");
    combo_ax = &assets.Create<Project::ProjectCategoryCombo>("ComboAX");
    combo_ax->categories = {genre_x};
    combo_ax->rating = Project::ProjectCategoryComboRating::Amazing;
    // Only A lists the combo. Lookups read the asking category's own list, so asking X about A
    // finds nothing.
    category_a->combos = {combo_ax};
    categories = &assets.Create<Project::ProjectCategories>("Categories");
    categories->_value = {category_a, category_b};
    categories->_user_data_world_container = world;
    categories->_xp_system_template = xp_template;
    categories->save_combos = true;
    genres = &assets.Create<Project::ProjectCategories>("Genres");
    genres->_value = {genre_x, genre_y};
    genres->_user_data_world_container = world;
    genres->_xp_system_template = xp_template;
    icons = &assets.Create<Utilities::Generic::SharedSpriteList>("Icons");
    icons->_value = {"owl", "fox"};

    current = &assets.Create<Project::SharedProject>("Current");
    on_sale = &assets.Create<Project::SharedProjects>("OnSale");
    // MakeManager and Record find these channels again by name, so a name changed here must change
    // there too.
    for (const char* channel :
         {"Started", "Completed", "ResumeSales", "PromptForEditing", "StartedAnalytics",
          "SalesStarted", "SalesUpdated", "SalesCompleted"})
      assets.Create<GameEvent>(channel);
    for (const char* channel : {"SalesCompletedForProject", "Notification", "Results"})
      assets.Create<GameEventData>(channel);
    assets.Finish();
    // Runs once the lists have their world and XP template. The world is still empty, so the
    // categories start locked and at level 0.
    categories->Load();
    genres->Load();
    TimeManager::_date_time = DateTimeData(1, 1, 1, 9, 0);
  }

  // Without this reset, a test that moved the clock would leave its date to whatever runs next in
  // the same process.
  ~ProjectTest() override { TimeManager::_date_time = DateTimeData(1, 1, 1, 9, 0); }

  Currency& MakeCurrency(const std::string& name, double balance) {
    auto& kind = assets.Create<CurrencyType>(name + "Type");
    kind.icon = "icon_" + name;
    auto& currency = assets.Create<Currency>(name);
    currency.type = &kind;
    currency.Load(balance, balance);
    return currency;
  }
  // Does not add the new kind to type->valid_contributions. Until the caller does, projects of
  // that type ignore it, which the "Sound" case relies on.
  Project::ProjectContribution& MakeContribution(const std::string& name, const std::string& key) {
    auto& contribution = assets.Create<Project::ProjectContribution>(name);
    contribution.key = key;
    contribution.name_text = name;
    return contribution;
  }
  // The two amounts are separate: cost (50) goes into a project's price, while unlock_cost (300
  // coins) is what Discover charges.
  Project::ProjectCategory& MakeCategory(const std::string& name, const std::string& key) {
    auto& category = assets.Create<Project::ProjectCategory>(name);
    category.key = key;
    category.display_name = name;
    category.cost = 50;
    category.popularity_rating = 1;
    category.category_shared_data = shared_data;
    category.unlock_cost = {coins, 300};
    return category;
  }

  // Pairs A with X, so completing such a project discovers combo_ax. The assets are held by
  // pointer, so a later change to quality shows through settings already made.
  Project::ProjectSettings Settings(std::string name = "First") const {
    return {std::move(name), type, category_a, genre_x, quality};
  }

  // A project manager on its own object, with every channel.
  Project::ProjectManager& MakeManager(bool with_calendar = true) {
    engine::SceneObject& object = host().CreateObject("ProjectManager");
    // Kept inactive while the fields are filled, so the manager first becomes active with its
    // channels, lists and calendar in place.
    object.SetActive(false);
    auto& manager = object.AddComponent<Project::ProjectManager>();
    manager._valid_types = {type};
    manager._valid_categories = categories;
    manager._valid_genres = genres;
    manager._valid_qualities = qualities;
    manager._reviewer_icons = icons;
    manager._project_started = &Channel("Started");
    manager._project_completed = &Channel("Completed");
    manager._resume_sales = &Channel("ResumeSales");
    manager._prompt_for_editing = &Channel("PromptForEditing");
    manager._project_started_analytics = &Channel("StartedAnalytics");
    manager._current_project = current;
    manager._current_sales_projects = on_sale;
    manager._edits = edits;
    manager._user_data_word = world;
    if (with_calendar) {
      engine::SceneObject& clock_object = host().CreateObject("TimeManager");
      calendar = &clock_object.AddComponent<TimeManager>();
      // An hour per tick makes 24 ticks a day; from the 9:00 start, the 15th tick is the first of
      // the next day.
      calendar->_tick_minutes_increase = 60;
      manager._time_manager = calendar;
    }
    object.SetActive(true);
    StepFrames(1);
    return manager;
  }

  GameEvent& Channel(const std::string& name) { return assets.Get<GameEvent>(name); }
  GameEventData& DataChannel(const std::string& name) { return assets.Get<GameEventData>(name); }

  // Records "Name:flag" for every raise of the named plain channels.
  void Record(const std::vector<std::string>& names) {
    // Raises made before this call are not recorded. Several calls append to the same raised list.
    engine::SceneObject& object = host().CreateObject("Recorder");
    auto& listen = object.AddComponent<ComponentListener>();
    for (const std::string& name : names) {
      // The name is captured by copy, because the caller's list is usually a temporary that is
      // gone when the channel is raised.
      listen.Add(Channel(name), [this, name](bool started) {
        raised.push_back(name + ":" + (started ? "true" : "false"));
      });
    }
  }

  // One calendar tick of the given time.
  void TickAt(DateTimeData when) {
    // The clock is set before the event, so a listener that reads the static time sees the same
    // moment as its argument. No TimeManager component is involved, so this works without a
    // calendar.
    TimeManager::_date_time = when;
    TimeManager::OnDateTimeChanged.Invoke(when);
  }
  // Advances the calendar (one in-game hour per tick) to the first tick of the next day.
  void TickToNextDay() {
    const int day = TimeManager::_date_time.total_number_days();
    // The limit of 48 ticks, two days of hours, ends the loop even if the day does not change.
    for (int i = 0; i < 48 && TimeManager::_date_time.total_number_days() == day; ++i)
      calendar->Tick();
  }

  // Borrowed pointers: the registry owns the assets, so nothing here is deleted.
  User::Data::UserDataWorldContainer* world = nullptr;
  Currency* coins = nullptr;
  Currency* edits = nullptr;
  Project::ProjectContribution* animation = nullptr;
  Project::ProjectContribution* story = nullptr;
  Project::ProjectBlocker* editing = nullptr;
  Project::ProjectType* type = nullptr;
  Project::ProjectQuality* quality = nullptr;
  Project::ProjectQualities* qualities = nullptr;
  XPSystemWorld* xp_template = nullptr;
  GameEvent* discovered = nullptr;
  Project::ProjectCategorySharedData* shared_data = nullptr;
  Project::ProjectCategory* category_a = nullptr;
  Project::ProjectCategory* category_b = nullptr;
  Project::ProjectCategory* genre_x = nullptr;
  Project::ProjectCategory* genre_y = nullptr;
  Project::ProjectCategoryCombo* combo_ax = nullptr;
  Project::ProjectCategories* categories = nullptr;
  Project::ProjectCategories* genres = nullptr;
  Utilities::Generic::SharedSpriteList* icons = nullptr;
  Project::SharedProject* current = nullptr;
  Project::SharedProjects* on_sale = nullptr;
  // Stays null unless MakeManager ran with with_calendar true; it belongs to its scene object.
  TimeManager* calendar = nullptr;
  std::vector<std::string> raised;
};

}  // namespace projects_testing
