/*
 * Moves state between the two data sets and the shared assets in both directions. Load fills the
 * assets and tells its listeners last; Save writes the assets back and stamps the time of play.
 * Prestige first rewrites the world data and then runs Load, so the assets pick up the reset
 * values the same way as at a normal start.
 */
#include "persistence/asset_state_loader.hpp"

#include <chrono>

#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

void AssetStateLoader::Load() {
  // Both sets are required before anything is touched. On this early return the assets stay as
  // they were and on_loaded is not raised.
  if (_data_world == nullptr || _data_persistent == nullptr) {
    engine::LogWarning("[" + name() + "] Load: no world or persistent data set");
    return;
  }
  User::Data::UserDataWorld& world = _data_world->data;
  User::Data::UserDataPersistent& persistent = _data_persistent->data;
  engine::Log("[" + name() + "] Load");
  engine::Log(engine::FormatComposite("coins: {0}", {world.doubles.Get("coins", 0.0)}));

  LoadWorldCurrencies(
      world,
      WorldCurrencies{_coins, _gems, _edits, _coin_currency_analytics, _gem_currency_analytics},
      starting_gold(), starting_edits());

  // The stored play time is loaded before logging starts; this component is the owner that
  // OnDestroy later stops.
  if (_playtime != nullptr) {
    _playtime->Load();
    _playtime->StartLogging(*this);
  }

  // One more session today: the table counts loads per calendar day.
  const engine::DateTime now = host().clock().UtcNow();
  // Rounds down to the start of the UTC day, so loads at 09:10 and 15:30 share one key and that
  // day's list becomes {1, 1}.
  const auto today = std::chrono::floor<std::chrono::days>(now);
  const engine::DateTime midnight = std::chrono::time_point_cast<engine::Ticks>(today);
  auto sessions = persistent.List_sessions.Value();
  sessions[midnight].push_back(1.0f);
  persistent.List_sessions.SetValue(std::move(sessions));

  engine::Logf("[{0}] Loading Towers count {1}", name(), world.towers_unlocked.Value().size());
  if (_idle_attribute_loader != nullptr)
    _idle_attribute_loader->Load(world.idle_attributes.Value());
  for (Project::ProjectCategories* categories : _category_types)
    if (categories != nullptr) categories->Load();
  for (NPC::TrainingManager* manager : _training_managers)
    if (manager != nullptr) manager->Setup();
  if (_studio_name != nullptr) _studio_name->SetValue(world.strings.Get("studio_name", ""));
  on_loaded.Invoke();
}

void AssetStateLoader::Save() {
  if (_data_world == nullptr || _data_persistent == nullptr) {
    engine::LogWarning("[" + name() + "] Save: no world or persistent data set");
    return;
  }
  User::Data::UserDataWorld& world = _data_world->data;
  engine::Log("[" + name() + "] Save");
  engine::Log("[" + name() +
              "] Coins: " + engine::FormatGeneral(_coins == nullptr ? 0.0 : _coins->Value()));
  SaveWorldCurrencies(world, WorldCurrencies{_coins, _gems, _edits, _coin_currency_analytics,
                                             _gem_currency_analytics});
  for (Project::ProjectCategories* categories : _category_types)
    if (categories != nullptr) categories->Save();
  for (NPC::TrainingManager* manager : _training_managers)
    if (manager != nullptr) manager->Save();
  if (_playtime != nullptr) _playtime->Save();
  engine::Logf("[{0}] Save - objects count: {1}", name(), world.Saved_game_objects.Value().size());
  UpdateLastPlayed();
  // The table is built anew and replaces the saved one whole, so a key that the loader no longer
  // returns disappears from the save.
  if (_idle_attribute_loader != nullptr) {
    std::map<std::string, std::int32_t> table;
    for (const auto& [key, level] : _idle_attribute_loader->Get()) table[key] = level;
    world.idle_attributes.SetValue(std::move(table));
  }
  if (_studio_name != nullptr) world.strings.Set("studio_name", _studio_name->Value());
}

// Going through Load means that a prestige also adds a session entry for the day and raises
// on_loaded, provided both data sets are present.
void AssetStateLoader::Prestige() {
  engine::Log("[" + name() + "] ResetDataPrestige");
  ResetDataPrestige();
  Load();
}

// Writes the starting gold of the current world, or 0 without one, to both coin entries before the
// data manager resets the world data.
void AssetStateLoader::ResetDataPrestige() {
  if (_data_world != nullptr) {
    auto& doubles = _data_world->data.doubles;
    doubles.Set("coins_default", starting_gold());
    doubles.Set("coins", starting_gold());
    engine::Log(engine::FormatComposite("coins: {0}", {doubles.Get("coins", 0.0)}));
  }
  UpdateLastPlayed();
  if (_data_manager != nullptr) _data_manager->PrestigeUserDataWorld();
}

// The clock is read once so that both data sets carry exactly the same time.
void AssetStateLoader::UpdateLastPlayed() {
  const engine::DateTime now = host().clock().UtcNow();
  if (_data_persistent != nullptr) _data_persistent->data.dates.Set("last_played", now);
  if (_data_world != nullptr) _data_world->data.dates.Set("last_played", now);
}

void AssetStateLoader::OnDestroy() {
  if (_playtime != nullptr) _playtime->StopLogging(*this);
}
