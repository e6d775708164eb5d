#pragma once

// Copies the live state that sits in shared assets (currencies, their tier trackers, the play
// time, idle attributes, project categories, the training types' unlocked states, the studio's
// name) from the data sets into the assets when the game has loaded, back before every save,
// and resets the world's money on a prestige. Each load also counts one session for the day.

#include <vector>

#include "analytics/playtime.hpp"
#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "persistence/user_data_containers.hpp"
#include "persistence/user_data_manager.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/training.hpp"
#include "worlds/world_data.hpp"

class AssetStateLoader : public engine::Component {
 public:
  User::Data::UserDataManager* _data_manager = nullptr;
  Currency* _coins = nullptr;
  Currency* _gems = nullptr;
  Currency* _edits = nullptr;
  CurrencyAnalytics* _coin_currency_analytics = nullptr;
  CurrencyAnalytics* _gem_currency_analytics = nullptr;
  Utilities::Analytics::Playtime* _playtime = nullptr;
  engine::Asset* _player_data = nullptr;  // its set-up step does nothing
  IdleAttributeLoader* _idle_attribute_loader = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  World::WorldContainer* _curr_world = nullptr;
  std::vector<Project::ProjectCategories*> _category_types;
  std::vector<NPC::TrainingManager*> _training_managers;  // the training types' unlocked states
  GameEvent* _scriptable_objects_loaded = nullptr;
  Utilities::Generic::SharedStringAdvanced* _studio_name = nullptr;

  // Runs after every Load, once the assets hold the loaded state (panels subscribe to the
  // currencies again, since loading a balance drops its listeners).
  engine::CallbackList<> on_loaded;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_manager", &AssetStateLoader::_data_manager);
    t.Field("_coins", &AssetStateLoader::_coins);
    t.Field("_gems", &AssetStateLoader::_gems);
    t.Field("_edits", &AssetStateLoader::_edits);
    t.Field("_coin_currency_analytics", &AssetStateLoader::_coin_currency_analytics);
    t.Field("_gem_currency_analytics", &AssetStateLoader::_gem_currency_analytics);
    t.Field("_playtime", &AssetStateLoader::_playtime);
    t.Field("_player_data", &AssetStateLoader::_player_data);
    t.Field("_idle_attribute_loader", &AssetStateLoader::_idle_attribute_loader);
    t.Field("_data_persistent", &AssetStateLoader::_data_persistent);
    t.Field("_data_world", &AssetStateLoader::_data_world);
    t.Field("_curr_world", &AssetStateLoader::_curr_world);
    t.Field("_category_types", &AssetStateLoader::_category_types);
    t.Field("_training_managers", &AssetStateLoader::_training_managers);
    t.Field("_scriptable_objects_loaded", &AssetStateLoader::_scriptable_objects_loaded);
    t.Field("_studio_name", &AssetStateLoader::_studio_name);
  }

  void Load();
  void Save();
  void Prestige();
  void ResetDataPrestige();
  void UpdateLastPlayed();
  void Reset() {}

  void OnDestroy() override;

 private:
  double starting_gold() const {
    return _curr_world == nullptr ? 0.0 : _curr_world->starting_gold();
  }
  double starting_edits() const {
    return _curr_world == nullptr ? 0.0 : _curr_world->starting_edits();
  }
};
