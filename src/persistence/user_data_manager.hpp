#pragma once

// Owns the data sets: loads them at start (optionally merged with their cloud records), switches
// the active world, resets a world's prestige containers, grants gems the backend operator queued
// on the server-side set, and saves everything, sending each saved set as a cloud record.
//
// A start (Load) first removes the temporary files that killed runs left in the data folder, then
// reads each save file once, in this order:
//   1. the persistent set;
//   2. every world set, merged with its cloud record;
//   3. the server-side set, merged with its cloud record; the gems it queues are added to their
//      world sets and to the persistent set, which are written at once, and then the server-side
//      set with its queue zeroed (each grant happens exactly once, see ApplyGrants);
//   4. the world sets whose file no longer holds what was loaded (no readable main file, a cloud
//      record, granted gems) or whose backup is a day old are written, and the persistent set
//      again when boost gems were granted;
//   5. the active world takes its set and its file as loaded above.
// Nothing else is written at start; the first save writes the rest.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/clock.hpp"
#include "persistence/loader.hpp"
#include "persistence/user_data_containers.hpp"

namespace User::Data {

// The backend's user-data records: record key (a set's data key) → the record's value text (the
// set's cloud table as a JSON object of strings).
using CloudSaveData = std::map<std::string, std::string>;

// The payload of the cloud-send channel: the set's data key and its cloud table as JSON text.
using CloudSaveRecord = std::pair<std::string, std::string>;

class UserDataManager : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "UserDataManager";
  static constexpr std::string_view _game_key = "velk";  // the prefix of every save file

  bool verbose_logging = false;  // log saved JSON in pieces
  std::string curr_user_data_world_key = "world_1";
  std::vector<UserDataWorldContainer*> _data_world_containers;   // one per world
  UserDataWorldContainer* _curr_data_world_container = nullptr;  // the active world
  UserDataPersistentContainer* _persistent_container = nullptr;
  UserDataServerSideContainer* _server_side_container = nullptr;
  GameEventData* _send_cloud_save_data = nullptr;  // raised with each saved set's record
  GameEvent* _server_side_data_refreshed = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("verbose_logging", &UserDataManager::verbose_logging);
    t.Field("curr_user_data_world_key", &UserDataManager::curr_user_data_world_key);
    t.Field("_data_world_containers", &UserDataManager::_data_world_containers);
    t.Field("_curr_data_world_container", &UserDataManager::_curr_data_world_container);
    t.Field("_persistent_container", &UserDataManager::_persistent_container);
    t.Field("_server_side_container", &UserDataManager::_server_side_container);
    t.Field("_send_cloud_save_data", &UserDataManager::_send_cloud_save_data);
    t.Field("_server_side_data_refreshed", &UserDataManager::_server_side_data_refreshed);
  }

  // Where the files go and which clock dates them; set before Load.
  void Configure(std::filesystem::path data_folder, const engine::Clock& clock);
  // What writes the files (a test's, failing on demand); none: the real file system.
  void SetFileWriter(const FileWriter* writer) { file_writer_ = writer; }

  void Reset();  // not loaded, nobody waiting
  // Loads every data set, synchronously. The first, second and fourth arguments are testing
  // aids: start from defaults (or from `test_data`, plain JSON of a persistent set) and ignore
  // the cloud records.
  void Load(bool reset_data_qa = false, const std::optional<std::string>& test_data = {},
            const CloudSaveData* cloud_save_data = nullptr, bool reset_cloud_save_qa = false,
            bool force_cloud_download = false);
  // Makes the world named by the persistent "curr_user_data_world" entry the active one.
  void LoadUserDataWorld(bool reset_data_qa);
  void SaveUserDataWorld();
  void Save();  // persistent, server-side, then the active world
  // The active world's saved objects and prestige tables back to their designer defaults.
  void PrestigeUserDataWorld();
  // Merges a newer server-side record (on resume).
  void RefreshCloudSaveData(const CloudSaveData* cloud_save_data);
  void GrantPrestigeGemsToWorld(const std::string& world_key, bool bypass_world_check);
  void GrantBoostGems();

  bool is_user_data_loaded() const { return _is_user_data_loaded; }
  // Why the last save left a data set's file unwritten (the first such reason); empty when the
  // last save wrote every file.
  const std::string& save_error() const { return save_error_; }
  engine::CallbackList<>& on_user_loaded() { return _on_user_loaded; }

  UserDataPersistent& persistent() { return _persistent_container->data; }
  UserDataWorld& world() { return _curr_data_world_container->data; }
  const UserDataWorld& world() const { return _curr_data_world_container->data; }
  const std::filesystem::path& data_folder() const { return data_folder_; }
  UserDataServerSide& server_side() { return _server_side_container->data; }
  Loader* persistent_loader() { return Opt(_data_persistent_loader); }
  Loader* world_loader() { return Opt(_data_world_loader); }
  Loader* server_side_loader() { return Opt(_server_side_loader); }

 private:
  static Loader* Opt(std::optional<Loader>& loader) { return loader ? &*loader : nullptr; }
  bool Ready(std::string_view what) const;
  Loader MakeLoader(const std::string& data_type_key) const;
  void SetupPersistent(bool reset_data_qa, const std::optional<std::string>& test_data,
                       const CloudSaveData* cloud_save_data, bool use_cloud, bool force);
  struct WorldAtStart;
  // Loads one world set; returns whether its file must be written to hold what was loaded.
  bool SetupWorld(UserDataWorldContainer& container, Loader& loader, bool reset_data_qa,
                  const CloudSaveData* cloud_save_data, bool use_cloud, bool force);
  void SetupServerSide(bool reset_data_qa, const CloudSaveData* cloud_save_data, bool use_cloud,
                       bool force);
  // The set's record in `cloud_save_data` as a table, when there is one.
  std::optional<CloudSaveTable> CloudTable(const CloudSaveData* cloud_save_data,
                                           const std::string& key) const;
  UserDataWorldContainer* FindWorld(const std::string& key) const;
  // The world set with `key` as Load read it; nullptr outside Load.
  WorldAtStart* StartingWorld(const std::string& key) const;
  template <class Set>
  void SaveData(Set& data, Loader& loader);
  struct Grant;
  // Moves queued gems into their sets, each exactly once across a crash (see the .cpp).
  void ApplyGrants(std::vector<Grant>& grants);
  Grant BoostGrant();
  std::optional<Grant> WorldGrantAtStart(const std::string& world_key);
  void GrantQueuedGemsAtStart();

  std::optional<Loader> _data_persistent_loader, _data_world_loader, _server_side_loader;
  std::vector<WorldAtStart>* starting_worlds_ = nullptr;  // the world sets while Load runs
  bool _is_user_data_loaded = false;
  std::string save_error_;
  engine::CallbackList<> _on_user_loaded;
  std::filesystem::path data_folder_;
  const engine::Clock* clock_ = nullptr;
  const FileWriter* file_writer_ = nullptr;
};

}  // namespace User::Data
