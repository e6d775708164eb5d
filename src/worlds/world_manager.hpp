#pragma once

// The components that run the worlds: which world is in play and going to another, the end of a
// world (its conditions, rewards and results screen), the unlock notices, and the panels that name
// the world and list its results.

#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"
#include "persistence/user_data_manager.hpp"
#include "worlds/world_data.hpp"

namespace World {

// Keeps the player in one world and moves them to another.
//
// GoToWorld(world, update_save_data, reset_data) runs, in order:
//   1. log "[manager] Loading key usd:.. rd:..";
//   2. with update_save_data: the save notification, then the current world's set is written;
//   3. the about-to-change channel;
//   4. the persistent "curr_world" and "curr_user_data_world" name the new world;
//   5. the world-to-load container holds it;
//   6. with update_save_data or reset_data: its set is loaded (from defaults with reset_data) and
//      written with the persistent set, then the load-assets channel;
//   7. the world-changed channel;
//   8. the world's scene is asked for (the game rebuilds its scene from the saves).
class WorldManager : public engine::Component {
 public:
  Worlds* _world_groups = nullptr;
  GameEvent* _save_notification = nullptr;
  GameEvent* _load_scriptable_objects = nullptr;
  GameEvent* _world_changed = nullptr;
  GameEvent* _world_about_to_change = nullptr;
  GameEvent* _world_container_loaded = nullptr;
  GameEvent* _load_world_scene = nullptr;  // step 8
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  User::Data::UserDataManager* _user_data_manager = nullptr;
  WorldContainer* _world_to_load = nullptr;
  WorldContainer* _previous_world = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_world_groups", &WorldManager::_world_groups);
    t.Field("_save_notification", &WorldManager::_save_notification);
    t.Field("_load_scriptable_objects", &WorldManager::_load_scriptable_objects);
    t.Field("_world_changed", &WorldManager::_world_changed);
    t.Field("_world_about_to_change", &WorldManager::_world_about_to_change);
    t.Field("_world_container_loaded", &WorldManager::_world_container_loaded);
    t.Field("_load_world_scene", &WorldManager::_load_world_scene);
    t.Field("_data_persistent", &WorldManager::_data_persistent);
    t.Field("_data_world", &WorldManager::_data_world);
    t.Field("_user_data_manager", &WorldManager::_user_data_manager);
    t.Field("_world_to_load", &WorldManager::_world_to_load);
    t.Field("_previous_world", &WorldManager::_previous_world);
  }

  WorldData* GetCurrWorld() const;
  WorldData* GetPreviousWorld() const;
  void LoadWorldContainers();
  void LoadCurrentWorld();
  void GoToWorld(WorldData* world, bool update_save_data, bool reset_data);
  void GoToWorld(const engine::Box& world_data);  // a WorldData payload; anything else ignored
  void ResetCurrentWorld();

 private:
  WorldData* FindSaved(const char* key, const char* warning) const;
};

// Sets up the world's end conditions and pays out when one is met. A world is over once: the
// world's data set remembers it ("world_conditions_met"), so that a later start, which sets the
// counters again from the save, does not pay the rewards a second time.
class WorldConditionsManager : public engine::Component {
 public:
  WorldContainer* _world_container = nullptr;
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  GameEvent* _show_world_conditions_panel = nullptr;
  GameEvent* _world_conditions_met = nullptr;
  WorldConditions* _world_conditions = nullptr;  // the ones set up

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_world_container", &WorldConditionsManager::_world_container);
    t.Field("_data_world", &WorldConditionsManager::_data_world);
    t.Field("_show_world_conditions_panel", &WorldConditionsManager::_show_world_conditions_panel);
    t.Field("_world_conditions_met", &WorldConditionsManager::_world_conditions_met);
  }

  void Start() override;  // sets the conditions up once the world data set is loaded
  void OnDestroy() override;
  // Sets up the current world's conditions afresh, unless the world is already over.
  void SetupConditions();
  bool world_over() const;
  // Pays every completion reward in order, then shows the results.
  void HandleGameOver();
  void HandleWorldAlreadyOver() { HandleGameOver(); }
  void UserEnded() {}
};

// Marks every world unlocked, announcing each one the first time.
class WorldUnlockManager : public engine::Component {
 public:
  User::Data::UserDataPersistentContainer* _data_persistent_container = nullptr;
  Worlds* _world_groups = nullptr;
  GameEventData* _show_notification = nullptr;
  GameEvent* _show_world_selection_panel = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_persistent_container", &WorldUnlockManager::_data_persistent_container);
    t.Field("_world_groups", &WorldUnlockManager::_world_groups);
    t.Field("_show_notification", &WorldUnlockManager::_show_notification);
    t.Field("_show_world_selection_panel", &WorldUnlockManager::_show_world_selection_panel);
  }

  void Start() override;
  void UnlockWorlds();
};

class ReloadManager : public engine::Component {
 public:
  GameEventString* _show_alert = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_show_alert", &ReloadManager::_show_alert);
  }
  void HandleReload();
};

// The world's name and its gameplay's name.
class WorldNamePanel : public engine::Component {
 public:
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _subtitle = nullptr;
  WorldContainer* _world_container = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title", &WorldNamePanel::_title);
    t.Field("_subtitle", &WorldNamePanel::_subtitle);
    t.Field("_world_container", &WorldNamePanel::_world_container);
  }
  void Start() override { Refresh(); }
  void Refresh();
};

// One row of the results screen: a label and its value.
class WorldConditionKeyValuePanel : public engine::Component {
 public:
  engine::ui::Text* _key_text = nullptr;
  engine::ui::Text* _value_text = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_key_text", &WorldConditionKeyValuePanel::_key_text);
    t.Field("_value_text", &WorldConditionKeyValuePanel::_value_text);
  }
  void Set(const std::string& key, const std::string& value);
};

// The results screen of a world that is over: each condition's result, each score's points out
// of 10,000 in total, and the best score so far (Show says how).
class WorldConditionsPanel : public engine::Component {
 public:
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  WorldContainer* _world_container = nullptr;
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _subtitle = nullptr;
  engine::ui::Text* _world_over_text = nullptr;
  engine::ui::Button* _close = nullptr;
  engine::ui::Button* _score_menu = nullptr;
  engine::ui::Button* _exit = nullptr;
  engine::ui::Button* _retry = nullptr;
  engine::ui::Button* _clipboard_button = nullptr;
  engine::ui::Button* _external_link = nullptr;
  engine::ui::ShowHide* _results_group = nullptr;
  engine::ui::ShowHide* _score_group = nullptr;
  engine::ui::ShowHide* _world_over_group = nullptr;
  const engine::Prefab* _key_value_panel = nullptr;  // a WorldConditionKeyValuePanel row
  engine::SceneObject* _conditions_list = nullptr;
  engine::SceneObject* _scores_list = nullptr;
  GameEventString* _world_score = nullptr;
  WorldScoreNone* _world_score_none = nullptr;
  GameEvent* _hide_next_wave_indicator = nullptr;
  Utilities::Generic::SharedBool* _auto_call_shared_bool = nullptr;
  GameEvent* _show_world_selection_panel = nullptr;
  GameEvent* _reset_current_world = nullptr;
  GameEvent* _prestige_start = nullptr;
  std::string _clipboard;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_persistent", &WorldConditionsPanel::_data_persistent);
    t.Field("_world_container", &WorldConditionsPanel::_world_container);
    t.Field("_title", &WorldConditionsPanel::_title);
    t.Field("_subtitle", &WorldConditionsPanel::_subtitle);
    t.Field("_world_over_text", &WorldConditionsPanel::_world_over_text);
    t.Field("_close", &WorldConditionsPanel::_close);
    t.Field("_score_menu", &WorldConditionsPanel::_score_menu);
    t.Field("_exit", &WorldConditionsPanel::_exit);
    t.Field("_retry", &WorldConditionsPanel::_retry);
    t.Field("_clipboard_button", &WorldConditionsPanel::_clipboard_button);
    t.Field("_external_link", &WorldConditionsPanel::_external_link);
    t.Field("_results_group", &WorldConditionsPanel::_results_group);
    t.Field("_score_group", &WorldConditionsPanel::_score_group);
    t.Field("_world_over_group", &WorldConditionsPanel::_world_over_group);
    t.Field("_key_value_panel", &WorldConditionsPanel::_key_value_panel);
    t.Field("_conditions_list", &WorldConditionsPanel::_conditions_list);
    t.Field("_scores_list", &WorldConditionsPanel::_scores_list);
    t.Field("_world_score", &WorldConditionsPanel::_world_score);
    t.Field("_world_score_none", &WorldConditionsPanel::_world_score_none);
    t.Field("_hide_next_wave_indicator", &WorldConditionsPanel::_hide_next_wave_indicator);
    t.Field("_auto_call_shared_bool", &WorldConditionsPanel::_auto_call_shared_bool);
    t.Field("_show_world_selection_panel", &WorldConditionsPanel::_show_world_selection_panel);
    t.Field("_reset_current_world", &WorldConditionsPanel::_reset_current_world);
    t.Field("_prestige_start", &WorldConditionsPanel::_prestige_start);
  }

  // The rows shown: conditions, then scores, as (label, value).
  std::vector<std::pair<std::string, std::string>> condition_rows, score_rows;

  void Show();
  void Close();
  void ShowScoreMenu();
  void Retry();
  void CopyToClipboard();
  void OnDestroy() override;

 private:
  void PrepareButtons();
  void StopWorldActivity();
  void AddRow(engine::SceneObject* list, std::vector<std::pair<std::string, std::string>>& rows,
              const std::string& key, const std::string& value);
  void ClearRows();
  bool buttons_ready_ = false;
  std::vector<engine::SceneObject*> rows_;
};

// The list of worlds to go to: one button per world, named after it; a tap goes there.
class WorldSelectionPanel : public engine::Component {
 public:
  Worlds* _world_groups = nullptr;
  WorldContainer* _world_container = nullptr;
  GameEventData* _go_to_world = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Button* _close = nullptr;
  engine::SceneObject* _list = nullptr;
  const engine::Prefab* _world_button = nullptr;  // a row with a Button and a "Label" Text

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_world_groups", &WorldSelectionPanel::_world_groups);
    t.Field("_world_container", &WorldSelectionPanel::_world_container);
    t.Field("_go_to_world", &WorldSelectionPanel::_go_to_world);
    t.Field("_canvas_group_controller", &WorldSelectionPanel::_canvas_group_controller);
    t.Field("_close", &WorldSelectionPanel::_close);
    t.Field("_list", &WorldSelectionPanel::_list);
    t.Field("_world_button", &WorldSelectionPanel::_world_button);
  }

  std::vector<engine::ui::Button*> buttons;  // in the worlds' order

  void Start() override;
  void Show();
  void Hide();

 private:
  void MakeButtons();
};

void RegisterWorldComponents(engine::ComponentTypes& made);

}  // namespace World
