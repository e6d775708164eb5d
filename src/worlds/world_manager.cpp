/*
 * Decides which world is in play, moves between worlds, and takes a world from its met conditions
 * to the results screen. Saved keys name the world; a switch updates them and the shared
 * container, which the conditions manager and the results panel read. A switch depends on its
 * order: old data saved, choice and container changed, new data loaded, then the scene requested.
 * The end of a world is kept as a flag in the world's data set, which stops its conditions from
 * being set up again. Components signal each other through event channels, and a channel that is
 * not set is skipped.
 */
#include "worlds/world_manager.hpp"

#include <fmt/format.h>

#include "economy/reward_alert.hpp"
#include "engine/box.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"

namespace World {

namespace ui = engine::ui;

// Looks up the world whose key is saved under the given name. A missing or unknown key logs a
// warning and falls back to the first world of the list; null comes back when there is no list or
// it is empty. The warning is a format string taking this object's name, the saved key and the
// number of worlds, and it needs fmt::runtime because it arrives as a parameter.
WorldData* WorldManager::FindSaved(const char* key, const char* warning) const {
  const std::string saved =
      _data_persistent == nullptr ? std::string() : _data_persistent->data.strings.Get(key, "");
  WorldData* world = _world_groups == nullptr ? nullptr : _world_groups->GetWorld(saved);
  if (world != nullptr) return world;
  const std::size_t count = _world_groups == nullptr ? 0 : _world_groups->list.size();
  engine::LogWarning(fmt::format(fmt::runtime(warning), name(), saved, count));
  return _world_groups == nullptr || _world_groups->list.empty() ? nullptr
                                                                 : _world_groups->list.front();
}

WorldData* WorldManager::GetCurrWorld() const {
  return FindSaved("curr_world", "[{0}] CurrWorld not found in list world_groups {1} {2}");
}

WorldData* WorldManager::GetPreviousWorld() const {
  return FindSaved("previous_world", "[{0}] PreviousWorld not found in list world_groups {1} {2}");
}

// Fills both containers before raising the channel, so that its listeners find the current and the
// previous world in place.
void WorldManager::LoadWorldContainers() {
  if (_world_to_load != nullptr) _world_to_load->world = GetCurrWorld();
  if (_previous_world != nullptr) _previous_world->world = GetPreviousWorld();
  if (_world_container_loaded != nullptr) _world_container_loaded->Raise(name(), true);
}

void WorldManager::LoadCurrentWorld() {
  engine::Log(name() + " Load current world");
  LoadWorldContainers();
  // The container already holds this world, so GoToWorld sees no world being left and keeps the
  // saved previous_world. With both flags false no world data is saved or loaded here.
  GoToWorld(GetCurrWorld(), false, false);
}

// The flags select the kind of move: true and false is a switch that saves the old world first,
// false and true restarts a world without saving it, and two falses only record the choice and
// request the scene.
void WorldManager::GoToWorld(WorldData* world, bool update_save_data, bool reset_data) {
  if (world == nullptr) {
    engine::LogWarning("[" + name() + "] GoToWorld: no world");
    return;
  }
  engine::Logf("[{0}] Loading {1} usd:{2} rd:{3}", name(), world->key,
               engine::FormatBool(update_save_data), engine::FormatBool(reset_data));
  // The save comes first, while the container and the saved keys still name the world being left.
  if (update_save_data) {
    if (_save_notification != nullptr) _save_notification->Raise(name(), true);
    if (_user_data_manager != nullptr) _user_data_manager->SaveUserDataWorld();
  }
  if (_world_about_to_change != nullptr) _world_about_to_change->Raise(name(), true);
  if (_data_persistent != nullptr) {
    auto& strings = _data_persistent->data.strings;
    // Read before the container is overwritten below. Going to the world already in play, as a
    // reset does, must not make it its own previous world.
    const WorldData* leaving = _world_to_load == nullptr ? nullptr : _world_to_load->world;
    if (leaving != nullptr && leaving != world) strings.Set("previous_world", leaving->key);
    strings.Set("curr_world", world->key);
    if (world->world_save_data != nullptr)
      strings.Set("curr_user_data_world", world->world_save_data->data.key);
  }
  if (_world_to_load != nullptr) _world_to_load->world = world;
  if (update_save_data || reset_data) {
    // Until the user data is loaded, both the world load and the save to disk are skipped.
    if (_user_data_manager != nullptr && _user_data_manager->is_user_data_loaded()) {
      _user_data_manager->LoadUserDataWorld(reset_data);
      // The new world's set and the persistent choice are on disk before the scene is rebuilt
      // from them; nothing of the old scene is copied in (no save notification).
      _user_data_manager->Save();
    }
    // Raised after the new set is loaded, so that listeners do not work from the old world's data.
    if (_load_scriptable_objects != nullptr) _load_scriptable_objects->Raise(name(), true);
  }
  if (_world_changed != nullptr) _world_changed->Raise(name(), true);
  // The scene request comes last, when the keys, the container and the data all belong to the new
  // world.
  if (_load_world_scene != nullptr) _load_world_scene->Raise(name(), true);
}

// Entry for the event channel: a box that holds no world, or a null one, is ignored. A move from
// here always saves the old world and loads the new one without a reset.
void WorldManager::GoToWorld(const engine::Box& world_data) {
  const auto* world = world_data.As<WorldData*>();
  if (world == nullptr || *world == nullptr) return;
  GoToWorld(*world, true, false);
}

// Skips the save, since the progress is about to be thrown away, and loads the same world's set
// with the reset flag.
void WorldManager::ResetCurrentWorld() { GoToWorld(GetCurrWorld(), false, true); }

void WorldConditionsManager::Start() {
  if (_data_world == nullptr) {
    SetupConditions();
    return;
  }
  // The conditions depend on the saved world_conditions_met flag, so their setup waits for the
  // data. The owner and name pair identifies the waiter, and OnDestroy must pass the same pair to
  // remove it.
  _data_world->data.IsLoaded({this, "SetupConditions"}, [this] { SetupConditions(); });
}

void WorldConditionsManager::OnDestroy() {
  if (_data_world != nullptr) _data_world->data.StopWaiting({this, "SetupConditions"});
  // The conditions belong to an asset and hold a callback into this component, so they are broken
  // down before it goes away.
  if (_world_conditions != nullptr) _world_conditions->Breakdown();
  _world_conditions = nullptr;
}

bool WorldConditionsManager::world_over() const {
  return _data_world != nullptr && _data_world->data.bools.Get("world_conditions_met", false);
}

// May run again for another world, so the previous conditions are broken down first. A world that
// is already over gets none, which keeps its rewards from being paid again after a load.
void WorldConditionsManager::SetupConditions() {
  if (_world_conditions != nullptr) _world_conditions->Breakdown();
  WorldData* world = _world_container == nullptr ? nullptr : _world_container->world;
  _world_conditions = world == nullptr || world_over() ? nullptr : world->world_conditions();
  if (_world_conditions != nullptr) _world_conditions->Setup([this] { HandleGameOver(); });
}

// Runs when the conditions report that they are met. The flag is set before the rewards are
// granted and the panel is asked for, so whatever reacts to those already sees world_over() as
// true.
void WorldConditionsManager::HandleGameOver() {
  engine::Log("[" + name() + "] HandleGameOver");
  if (_data_world != nullptr) _data_world->data.bools.Set("world_conditions_met", true);
  WorldData* world = _world_container == nullptr ? nullptr : _world_container->world;
  if (world != nullptr && world->gameplay_data != nullptr) {
    for (WorldReward* reward : world->gameplay_data->world_completion_rewards)
      if (reward != nullptr) reward->GrantReward();
  }
  if (_show_world_conditions_panel != nullptr) _show_world_conditions_panel->Raise(name(), true);
  if (_world_conditions_met != nullptr) _world_conditions_met->Raise(name(), true);
}

void WorldUnlockManager::Start() {
  if (_data_persistent_container == nullptr) return;
  _data_persistent_container->data.IsLoaded({this, "UnlockWorlds"}, [this] { UnlockWorlds(); });
}

// Goes through the worlds in list order and unlocks each one the persistent record does not have
// yet, with one notice per world. The record is what makes the notice appear once; the unlocked
// flag on the asset is only a run-time copy of it.
void WorldUnlockManager::UnlockWorlds() {
  if (_world_groups == nullptr || _data_persistent_container == nullptr) return;
  auto& record = _data_persistent_container->data.world_unlock_status;
  for (WorldData* world : _world_groups->list) {
    if (world == nullptr) continue;
    world->unlocked = record.Get(world->key, false);
    if (world->unlocked) continue;
    if (_show_notification != nullptr) {
      // The callback may run long after this call, so it captures copies of the channel and the
      // name instead of this component.
      GameEvent* selection = _show_world_selection_panel;
      const std::string sender = name();
      RewardAlertInfo info("World Unlocked", world->display_name, world->icon,
                           [selection, sender] {
                             if (selection != nullptr) selection->Raise(sender, true);
                           },
                           true);
      _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
    }
    // Done even when there is no notification channel; the world is then unlocked silently.
    world->unlocked = true;
    record.Set(world->key, true);
  }
}

// Only tells the player; no progress or money is changed here.
void ReloadManager::HandleReload() {
  if (_show_alert != nullptr)
    _show_alert->Raise(name(), std::string("Back to checkpoint. Farm more gold and try again!"));
}

// Without a world both texts keep what they showed before.
void WorldNamePanel::Refresh() {
  const WorldData* world = _world_container == nullptr ? nullptr : _world_container->world;
  if (world == nullptr) return;
  if (_title != nullptr) _title->text = world->display_name;
  if (_subtitle != nullptr && world->gameplay_data != nullptr)
    _subtitle->text = world->gameplay_data->display_name;
}

void WorldConditionKeyValuePanel::Set(const std::string& key, const std::string& value) {
  if (_key_text != nullptr) _key_text->text = key;
  if (_value_text != nullptr) _value_text->text = value;
}

// Called on each Show, but the handlers must be added only once, hence the flag.
void WorldConditionsPanel::PrepareButtons() {
  if (buttons_ready_) return;
  buttons_ready_ = true;
  if (_close != nullptr) _close->on_click.Add({this, "Close"}, [this] { Close(); });
  if (_score_menu != nullptr)
    _score_menu->on_click.Add({this, "ShowScoreMenu"}, [this] { ShowScoreMenu(); });
  if (_exit != nullptr)
    _exit->on_click.Add({this, "Exit"}, [this] {
      if (_show_world_selection_panel != nullptr) _show_world_selection_panel->Raise(name(), true);
    });
  if (_retry != nullptr) _retry->on_click.Add({this, "Retry"}, [this] { Retry(); });
  if (_clipboard_button != nullptr)
    _clipboard_button->on_click.Add({this, "Copy"}, [this] { CopyToClipboard(); });
  if (_external_link != nullptr)
    _external_link->on_click.Add({this, "Copy"}, [this] { CopyToClipboard(); });
}

// Clears the row objects together with the texts kept for them. The pointers in rows_ must go too,
// because their objects have been handed over for destruction.
void WorldConditionsPanel::ClearRows() {
  for (engine::SceneObject* row : rows_) {
    row->SetActive(false);
    row->host().Destroy(*row);
  }
  rows_.clear();
  condition_rows.clear();
  score_rows.clear();
}

// The text pair is stored first, so condition_rows and score_rows are complete even without a row
// prefab or a parent list.
void WorldConditionsPanel::AddRow(engine::SceneObject* list,
                                  std::vector<std::pair<std::string, std::string>>& rows,
                                  const std::string& key, const std::string& value) {
  rows.emplace_back(key, value);
  if (_key_value_panel == nullptr || list == nullptr) return;
  // A prefab that cannot be built costs only this visible row; the rest of the results still
  // appear.
  try {
    engine::SceneObject& row = _key_value_panel->Instantiate(*list);
    rows_.push_back(&row);
    if (auto* panel = row.GetComponent<WorldConditionKeyValuePanel>()) panel->Set(key, value);
  } catch (const engine::ContentError& error) {
    engine::LogWarning("[" + name() + "] " + error.what());
  }
}

// Rebuilds the results from scratch each time: condition rows, then score rows, with the same
// lines collected in _clipboard. It also stores the best score for the world, so showing the panel
// changes the persistent data.
void WorldConditionsPanel::Show() {
  engine::Log(name() + " Show");
  PrepareButtons();
  ClearRows();
  const WorldData* world = _world_container == nullptr ? nullptr : _world_container->world;
  if (world == nullptr) {
    engine::LogWarning("[" + name() + "] Show: no world");
    return;
  }
  const std::string gameplay_name =
      world->gameplay_data == nullptr ? std::string() : world->gameplay_data->display_name;
  _clipboard = "Results: " + world->display_name + " \nConditions";
  if (_title != nullptr) _title->text = "World Results";
  if (_subtitle != nullptr) _subtitle->text = world->display_name + " - " + gameplay_name;
  if (_world_over_text != nullptr)
    _world_over_text->text = "WORLD OVER: " + world->display_name + " - " + gameplay_name;

  if (const WorldConditions* conditions = world->world_conditions()) {
    for (const WorldCondition* condition : conditions->conditions) {
      if (condition == nullptr) continue;
      const std::string result = condition->SuccessString();
      AddRow(_conditions_list, condition_rows, condition->description, result);
      _clipboard += "\n" + condition->description + " - " + result;
    }
  }
  _clipboard += "\n\nScores\n";
  std::int32_t total = 0;
  const std::string best_key = "score_" + world->key;
  auto* ints = _data_persistent == nullptr ? nullptr : &_data_persistent->data.ints;
  const WorldScores* scores = world->world_scores();
  std::vector<WorldScore*> list = scores == nullptr ? std::vector<WorldScore*>() : scores->scores;
  // Works on a copy, so the asset keeps its list. The loops below use the entries without a null
  // check and rely on this.
  std::erase(list, nullptr);
  // A world that lists the special _world_score_none asset is judged by completion alone: its
  // other scores are ignored, it shows 100% and the total is 10000.
  const bool completion =
      _world_score_none != nullptr &&
      std::find(list.begin(), list.end(), _world_score_none) != list.end();
  if (completion) {
    AddRow(_scores_list, score_rows, "Completion", "100%");
    if (ints != nullptr) ints->Set(best_key, 1);
    total = 10000;
    _clipboard += "\nCompletion - 100%";
  } else {
    std::int32_t max_total = 0;
    for (const WorldScore* score : list) max_total += score->GetMaxScore();
    // Raw points per shown point, on a scale where all maxima together give about 10000. With
    // maxima 10000, 10000 and 10001 the sum is 30001 and f is 3, so full scores show 3333 each,
    // 9999 in all, and the last is raised to 3334. A sum below 10000 makes f 0, and the check
    // below avoids dividing by it.
    const std::int32_t f = max_total / 10000;
    std::vector<std::int32_t> points;
    std::int32_t raw_sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::int32_t raw = list[i]->Get();
      std::int32_t shown = f == 0 ? 0 : raw / f;
      total += shown;
      raw_sum += raw;
      // Every score at its maximum: the rounding of the shares must not cost the player points.
      if (i + 1 == list.size() && raw_sum == max_total && total != 10000) {
        shown += 10000 - total;
        total = 10000;
      }
      points.push_back(shown);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string label = list[i]->description + " (" + list[i]->StringValue() + ")";
      AddRow(_scores_list, score_rows, label, fmt::format("{0}", points[i]));
      _clipboard += "\n" + label + " - " + fmt::format("{0}", points[i]);
    }
    // The old best is read before the new one is stored, as the message below compares against it.
    // Equalling the old best does not count as a new high score.
    const std::int32_t previous = ints == nullptr ? 0 : ints->Get(best_key, 0);
    const std::int32_t best = std::max(previous, total);
    AddRow(_scores_list, score_rows, "Total Score: ", fmt::format("{0}", total));
    AddRow(_scores_list, score_rows, "Current High Score: ", fmt::format("{0}", best));
    _clipboard += previous < total ? "\nNEW HIGH SCORE!!!" : "\nTry again!";
    _clipboard += fmt::format("\nTotal Score - {0}\nCurrent High Score - {1}", total, best);
    if (ints != nullptr) ints->Set(best_key, best);
  }
  // Integer division rounds the total down to a multiple of 500: 7340 / 500 is 14, so "7000" is
  // sent.
  if (_world_score != nullptr) _world_score->Raise(name(), fmt::format("{0}", total / 500 * 500));
  StopWorldActivity();
  if (_results_group != nullptr) _results_group->Show();
  if (_score_group != nullptr) _score_group->Show();
}

// Switches off the automatic wave call as well as the indicator, so that no waves are called by it
// behind the results. Show and Close both use this.
void WorldConditionsPanel::StopWorldActivity() {
  if (_hide_next_wave_indicator != nullptr) _hide_next_wave_indicator->Raise(name(), true);
  if (_auto_call_shared_bool != nullptr) _auto_call_shared_bool->SetValue(false);
}

// Goes from the score view to the world-over view; ShowScoreMenu goes back.
void WorldConditionsPanel::Close() {
  if (_score_group != nullptr) _score_group->Hide();
  if (_world_over_group != nullptr) _world_over_group->Show();
  StopWorldActivity();
}

void WorldConditionsPanel::ShowScoreMenu() {
  if (_world_over_group != nullptr) _world_over_group->Hide();
  if (_score_group != nullptr) _score_group->Show();
}

// A restartable world is reset through its own channel. Any other world, or no world at all, takes
// the prestige channel instead.
void WorldConditionsPanel::Retry() {
  const WorldData* world = _world_container == nullptr ? nullptr : _world_container->world;
  GameEvent* channel = world != nullptr && world->restartable ? _reset_current_world : _prestige_start;
  if (channel != nullptr) channel->Raise(name(), true);
}

void WorldConditionsPanel::CopyToClipboard() {
  engine::Log(name() + " copied the results");
}

// The handlers capture this panel, so they must not outlive it. Clear empties each button's whole
// click list.
void WorldConditionsPanel::OnDestroy() {
  for (ui::Button* button : {_close, _score_menu, _exit, _retry, _clipboard_button, _external_link})
    if (button != nullptr) button->on_click.Clear();
}

void WorldSelectionPanel::Start() {
  if (_close != nullptr) _close->on_click.Add({this, "Hide"}, [this] { Hide(); });
}

// Builds the buttons once; later calls return early while there are any. If a needed link is
// missing nothing is built, and the next Show tries again.
void WorldSelectionPanel::MakeButtons() {
  if (!buttons.empty() || _world_groups == nullptr || _world_button == nullptr || _list == nullptr)
    return;
  for (WorldData* world : _world_groups->list) {
    if (world == nullptr) continue;
    try {
      engine::SceneObject& row = _world_button->Instantiate(*_list);
      auto* button = row.GetComponent<ui::Button>();
      if (button == nullptr) continue;
      buttons.push_back(button);
      if (engine::SceneObject* label = row.FindChild("Label"))
        if (auto* text = label->GetComponent<ui::Text>()) text->text = world->title();
      // The world is captured by value, so each button keeps its own target. The panel hides
      // before the channel is raised, because the switch that follows may replace the scene.
      button->on_click.Add({this, "GoToWorld"}, [this, world] {
        Hide();
        if (_go_to_world != nullptr) _go_to_world->Raise(name(), engine::Box::Of(world));
      });
    } catch (const engine::ContentError& error) {
      engine::LogWarning("[" + name() + "] " + error.what());
    }
  }
}

// Whether a button can be pressed is worked out on every show, since the current world and the
// unlocks can change in between.
void WorldSelectionPanel::Show() {
  MakeButtons();
  const WorldData* current = _world_container == nullptr ? nullptr : _world_container->world;
  for (std::size_t i = 0; i < buttons.size() && _world_groups != nullptr; ++i) {
    // The world in play is not a place to go.
    std::size_t index = 0;
    for (WorldData* world : _world_groups->list) {
      if (world == nullptr) continue;
      if (index++ == i) buttons[i]->interactable = world != current && world->unlocked;
    }
  }
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

void WorldSelectionPanel::Hide() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// Each component class defined above is registered under its own class name; a new one needs a
// line here too.
void RegisterWorldComponents(engine::ComponentTypes& made) {
  made.Register<WorldManager>("WorldManager");
  made.Register<WorldConditionsManager>("WorldConditionsManager");
  made.Register<WorldUnlockManager>("WorldUnlockManager");
  made.Register<ReloadManager>("ReloadManager");
  made.Register<WorldNamePanel>("WorldNamePanel");
  made.Register<WorldConditionKeyValuePanel>("WorldConditionKeyValuePanel");
  made.Register<WorldConditionsPanel>("WorldConditionsPanel");
  made.Register<WorldSelectionPanel>("WorldSelectionPanel");
}

}  // namespace World
