#include "persistence/user_data_manager.hpp"

#include <memory>

#include "engine/box.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"

namespace User::Data {
namespace {

const engine::Clock& FallbackClock() {
  static const engine::SystemClock clock;
  return clock;
}

std::string CloudTableText(const CloudSaveTable& table) {
  std::string text;
  JsonWriter w(text);
  w.BeginObject();
  for (const auto& [entry, value] : table) {
    w.Key(entry);
    w.String(value);
  }
  w.EndObject();
  return text;
}

}  // namespace

// A world set as Load read it, with the loader that read it (it knows whether the backup must be
// kept) and whether its file must be written before the start is over.
struct UserDataManager::WorldAtStart {
  UserDataWorldContainer* container;
  Loader loader;
  bool write;
};

void UserDataManager::Configure(std::filesystem::path data_folder, const engine::Clock& clock) {
  data_folder_ = std::move(data_folder);
  clock_ = &clock;
}

void UserDataManager::Reset() {
  _is_user_data_loaded = false;
  _on_user_loaded.Clear();
}

bool UserDataManager::Ready(std::string_view what) const {
  if (_persistent_container != nullptr && _server_side_container != nullptr &&
      _curr_data_world_container != nullptr) {
    return true;
  }
  engine::LogWarning("[" + name() + "] " + std::string(what) +
                     ": a data set container is not assigned");
  return false;
}

Loader UserDataManager::MakeLoader(const std::string& data_type_key) const {
  Loader loader(data_folder_, std::string(_game_key), data_type_key, *clock_);
  loader.loader.writer = file_writer_;
  return loader;
}

std::optional<CloudSaveTable> UserDataManager::CloudTable(const CloudSaveData* cloud_save_data,
                                                          const std::string& key) const {
  if (cloud_save_data == nullptr) return std::nullopt;
  const auto record = cloud_save_data->find(key);
  if (record == cloud_save_data->end()) return std::nullopt;
  try {
    const Json parsed = ParseSaved<Json>(record->second);
    if (!parsed.is_object()) throw std::invalid_argument("not an object");
    CloudSaveTable table;
    for (const auto& [entry, value] : parsed.items()) {
      table[entry] = value.is_string() ? value.get<std::string>() : DumpCompact(value);
    }
    return table;
  } catch (const std::exception& e) {
    engine::LogWarning("[" + name() + "] The cloud record " + key + " is not a table: " +
                       CutForLog(e.what()));
    return std::nullopt;
  }
}

UserDataManager::WorldAtStart* UserDataManager::StartingWorld(const std::string& key) const {
  if (starting_worlds_ == nullptr) return nullptr;
  for (WorldAtStart& world : *starting_worlds_)
    if (world.container->data.key == key) return &world;
  return nullptr;
}

UserDataWorldContainer* UserDataManager::FindWorld(const std::string& key) const {
  for (UserDataWorldContainer* container : _data_world_containers)
    if (container != nullptr && container->data.key == key) return container;
  return nullptr;
}

void UserDataManager::Load(bool reset_data_qa, const std::optional<std::string>& test_data,
                           const CloudSaveData* cloud_save_data, bool reset_cloud_save_qa,
                           bool force_cloud_download) {
  engine::Log("[" + name() + "] Load");
  if (!Ready("Load")) return;
  if (clock_ == nullptr) {
    engine::LogWarning("[" + name() + "] Load: no clock configured; using the system clock");
    clock_ = &FallbackClock();
  }
  if (data_folder_.empty()) data_folder_ = engine::DataFolder();
  const bool use_cloud = cloud_save_data != nullptr && !reset_cloud_save_qa;
  RemoveStaleTemporaryFiles(data_folder_);

  _data_persistent_loader = MakeLoader("data_persistent");
  _server_side_loader = MakeLoader("data_server_side");
  persistent().SetCreationTime(clock_->UtcNow());
  persistent().Setup();
  SetupPersistent(reset_data_qa, test_data, cloud_save_data, use_cloud, force_cloud_download);
  std::vector<WorldAtStart> worlds;
  for (UserDataWorldContainer* container : _data_world_containers) {
    if (container == nullptr) continue;
    Loader loader = MakeLoader(container->data.key);
    const bool write = SetupWorld(*container, loader, reset_data_qa, cloud_save_data, use_cloud,
                                  force_cloud_download);
    worlds.push_back({container, std::move(loader), write});
  }
  starting_worlds_ = &worlds;  // grants and the active world use the sets just read
  SetupServerSide(reset_data_qa, cloud_save_data, use_cloud, force_cloud_download);
  for (WorldAtStart& world : worlds) {
    if (world.write) world.loader.Save(world.container->data, verbose_logging);
  }
  LoadUserDataWorld(false);
  starting_worlds_ = nullptr;

  _is_user_data_loaded = true;
  _on_user_loaded.Invoke();
  engine::Log("[" + name() + "] Load Done");
}

void UserDataManager::SetupPersistent(bool reset_data_qa,
                                      const std::optional<std::string>& test_data,
                                      const CloudSaveData* cloud_save_data, bool use_cloud,
                                      bool force) {
  engine::Logf("[{0}] SetupUserData (reset: {1})", name(), engine::FormatBool(reset_data_qa));
  UserDataPersistentContainer& container = *_persistent_container;
  const UserDataPersistent template_set = container.data;
  if (reset_data_qa) {
    container.data.SetDefaults();
    if (test_data) _data_persistent_loader->LoadFromString(container.data, *test_data);
    container.data.TestData();
  } else {
    _data_persistent_loader->Load(container.data);
    if (_data_persistent_loader->last_read_failed()) {
      engine::Log("[" + name() + "] error loading data persistent");
      container.data.SetDefaults();
    }
    container.data.LoadDefaults(template_set);
  }
  if (use_cloud) {
    if (auto table = CloudTable(cloud_save_data, container.data.key)) {
      container.data.LoadCloudSaveData(&*table, force);
    }
  }
  container.data.CheckData();
  container.data.OnLoaded();
}

bool UserDataManager::SetupWorld(UserDataWorldContainer& container, Loader& loader,
                                 bool reset_data_qa, const CloudSaveData* cloud_save_data,
                                 bool use_cloud, bool force) {
  container.data.SetCreationTime(clock_->UtcNow());
  container.data.Setup();
  container.data.SetDefaults();
  const UserDataWorld template_set = container.data;
  if (reset_data_qa) loader.Save(template_set, verbose_logging);
  loader.Load(container.data);
  if (loader.last_read_failed()) {
    engine::Log("[" + name() + "] error loading world data");
    container.data.SetDefaults();
  }
  container.data.LoadDefaults(template_set);
  // A set that did not come from the main file (a first start, a damaged file) creates or
  // restores it; a backup a day old is refreshed, as a save of the set would.
  bool write = !loader.last_read_main() || loader.CheckIfShouldSaveBackup(loader.GetFilePath(true));
  if (use_cloud) {
    if (auto table = CloudTable(cloud_save_data, container.data.key)) {
      container.data.LoadCloudSaveData(&*table, force);
      write = true;  // even a refused copy gives the set the cloud's version number
    }
  }
  return write;
}

void UserDataManager::SetupServerSide(bool reset_data_qa, const CloudSaveData* cloud_save_data,
                                      bool use_cloud, bool force) {
  engine::Logf("[{0}] SetupUserData (reset: {1})", name(), engine::FormatBool(reset_data_qa));
  UserDataServerSideContainer& container = *_server_side_container;
  container.data.SetCreationTime(clock_->UtcNow());
  if (reset_data_qa) {
    container.data.SetDefaults();
  } else {
    const UserDataServerSide template_set = container.data;
    _server_side_loader->Load(container.data);
    if (_server_side_loader->last_read_failed()) {
      engine::Log("[" + name() + "] error loading data server side");
      container.data.SetDefaults();
    }
    container.data.LoadDefaults(template_set);
  }
  if (use_cloud) {
    if (auto table = CloudTable(cloud_save_data, container.data.key)) {
      container.data.LoadCloudSaveData(&*table, force);
    }
  }
  GrantQueuedGemsAtStart();
  container.data.CheckData();
  container.data.OnLoaded();
}

void UserDataManager::LoadUserDataWorld(bool reset_data_qa) {
  if (!Ready("LoadUserDataWorld") || clock_ == nullptr) return;
  curr_user_data_world_key = persistent().strings.Get("curr_user_data_world", "world_1");
  engine::Logf("[{0}] SetupAndLoadDataWorldLoader reset: {1}", name(),
               engine::FormatBool(reset_data_qa));
  UserDataWorldContainer* source = FindWorld(curr_user_data_world_key);
  if (source == nullptr) {
    // A save or a cloud record naming a world this game does not have: the default world is
    // played and saved under its own name, and no other world's file is touched.
    source = FindWorld("world_1");
    if (source == nullptr) {
      for (UserDataWorldContainer* container : _data_world_containers)
        if (container != nullptr && source == nullptr) source = container;
    }
    if (source == nullptr) {
      engine::LogWarning("[" + name() + "] No world data set has the key " +
                         curr_user_data_world_key + ", and there is no world to play instead");
      return;
    }
    engine::LogWarning("[" + name() + "] No world data set has the key " +
                       curr_user_data_world_key + "; playing " + source->data.key + " instead");
    curr_user_data_world_key = source->data.key;
    persistent().strings.Set("curr_user_data_world", curr_user_data_world_key);
  }
  UserDataWorldContainer& active = *_curr_data_world_container;
  active.Replace(source->data);
  const UserDataWorld template_set = source->data;
  WorldAtStart* started = StartingWorld(curr_user_data_world_key);
  if (started != nullptr) {
    // During Load the world's set is the one just read (and written when it had to be): its file
    // holds nothing newer.
    _data_world_loader = std::move(started->loader);
  } else {
    _data_world_loader = MakeLoader(curr_user_data_world_key);
    active.data.Setup();
  }
  if (reset_data_qa) {
    active.data.SetDefaults();
  } else {
    if (started == nullptr) _data_world_loader->Load(active.data);
    if (BoolTable::IsNull(active.data.bools)) {
      engine::Log("[" + name() + "] SetupAndLoadDataWorldLoader error loading data world");
      active.data.SetDefaults();
    }
    active.data.LoadDefaults(template_set);
    active.data.CheckData();
    engine::Logf("{0} {1}", name(),
                 engine::FormatGeneral(active.data.doubles.Get("coins_default", 0.0)));
  }
  active.data.OnLoaded();
}

// Queued gems reach their set exactly once, also when the game is killed in the middle. The gems
// and the zeroed queue entry live in two files, and no order of two writes is safe alone: zeroing
// first loses the gems to a crash in between, adding first grants them twice. So the receiving set
// also keeps a receipt of the gems it took (a doubles entry), written in the same file write as
// the gems:
//   1. the receiving set is written with the gems added and the receipt;
//   2. the server-side set is written with the queue entry zeroed;
//   3. the receiving set is written again without the receipt.
// A start that finds a receipt and still the same amount queued knows that step 1 happened and
// step 2 did not: it zeroes the entry without adding. A receipt with nothing queued is just
// dropped. A failed step 1 takes the gems back out, so the grant waits in its queue; a failed step
// 2 keeps the receipt until the next start.
struct UserDataManager::Grant {
  Grant(std::string entry_key, DoubleTable* receiving, std::string_view gems_key,
        std::string_view lifetime_key, std::string_view receipt_key,
        std::function<bool()> write_now, std::function<void()> write_later)
      : entry(std::move(entry_key)), doubles(receiving), gems(gems_key), lifetime(lifetime_key),
        receipt(receipt_key), write(std::move(write_now)), finish(std::move(write_later)) {}

  std::string entry;                  // the server-side doubles entry that queues the gems
  DoubleTable* doubles;               // the receiving set's doubles
  std::string_view gems, lifetime;    // the receiving entries
  std::string_view receipt;           // the receipt's entry in the receiving set
  std::function<bool()> write;        // writes the receiving set now; whether it worked
  std::function<void()> finish;       // writes it once the entry is zeroed in its file
  double added = 0;
  bool had_receipt = false;
  std::optional<double> before_gems, before_lifetime, before_receipt;
};

namespace {

std::optional<double> Entry(const DoubleTable& doubles, std::string_view key) {
  const auto it = doubles.Value().find(std::string(key));
  if (it == doubles.Value().end()) return std::nullopt;
  return it->second;
}

void Restore(DoubleTable& doubles, std::string_view key, const std::optional<double>& value) {
  if (value) {
    doubles.Set(std::string(key), *value);
  } else {
    doubles.Value().erase(std::string(key));
  }
}

}  // namespace

void UserDataManager::ApplyGrants(std::vector<Grant>& grants) {
  if (!_server_side_loader || !_data_persistent_loader) {
    engine::LogWarning("[" + name() + "] Queued gems wait: nothing is loaded yet");
    return;
  }
  DoubleTable& queue = server_side().doubles;
  bool zeroed = false;
  for (Grant& grant : grants) {
    DoubleTable& doubles = *grant.doubles;
    const double taken = doubles.Get(std::string(grant.receipt), 0.0);
    grant.had_receipt = taken != 0;
    if (grant.had_receipt && queue.Get(grant.entry, 0.0) == taken) {
      engine::LogWarning("[" + name() + "] " + grant.entry +
                         ": these gems were granted before the game ended; not granting again");
      queue.Set(grant.entry, 0.0);
      zeroed = true;
    }
    const double gems = queue.Get(grant.entry, 0.0);
    if (gems == 0) continue;
    grant.before_gems = Entry(doubles, grant.gems);
    grant.before_lifetime = Entry(doubles, grant.lifetime);
    grant.before_receipt = Entry(doubles, grant.receipt);
    doubles.Set(std::string(grant.gems), doubles.Get(std::string(grant.gems), 0.0) + gems);
    doubles.Set(std::string(grant.lifetime), doubles.Get(std::string(grant.lifetime), 0.0) + gems);
    doubles.Set(std::string(grant.receipt), gems);
    grant.added = gems;
  }
  for (Grant& grant : grants) {  // step 1
    if (grant.added == 0) continue;
    if (!grant.write()) {
      engine::LogWarning("[" + name() + "] " + grant.entry +
                         ": the gems could not be saved; they stay queued");
      Restore(*grant.doubles, grant.gems, grant.before_gems);
      Restore(*grant.doubles, grant.lifetime, grant.before_lifetime);
      Restore(*grant.doubles, grant.receipt, grant.before_receipt);
      grant.added = 0;
      continue;
    }
    queue.Set(grant.entry, 0.0);
    zeroed = true;
  }
  if (zeroed && !_server_side_loader->Save(server_side(), verbose_logging)) return;  // step 2
  for (Grant& grant : grants) {  // step 3
    if (grant.added == 0 && !grant.had_receipt) continue;
    grant.doubles->Value().erase(std::string(grant.receipt));
    grant.finish();
  }
}

UserDataManager::Grant UserDataManager::BoostGrant() {
  const auto write = [this] { return _data_persistent_loader->Save(persistent(), verbose_logging); };
  return Grant{"boost_gems_to_grant", &persistent().doubles, "premium_gems",
               "premium_gems_lifetime", "boost_gems_granted", write, write};
}

std::optional<UserDataManager::Grant> UserDataManager::WorldGrantAtStart(
    const std::string& world_key) {
  WorldAtStart* started = StartingWorld(world_key);
  if (started == nullptr) {
    if (server_side().doubles.Get(world_key + "_prestige_gems_to_grant", 0.0) != 0)
      engine::LogWarning("[" + name() + "] No world data set has the key " + world_key);
    return std::nullopt;
  }
  UserDataWorld& world = started->container->data;
  return Grant{world_key + "_prestige_gems_to_grant",
               &world.doubles,
               "gems",
               "gems_lifetime",
               "prestige_gems_granted",
               [this, started] { return started->loader.Save(started->container->data,
                                                             verbose_logging); },
               [started] { started->write = true; }};  // Load writes it after the server side
}

void UserDataManager::GrantQueuedGemsAtStart() {
  std::vector<Grant> grants;
  for (const char* world_key : {"world_1", "world_2"}) {
    if (auto grant = WorldGrantAtStart(world_key)) grants.push_back(std::move(*grant));
  }
  grants.push_back(BoostGrant());
  ApplyGrants(grants);
}

void UserDataManager::GrantPrestigeGemsToWorld(const std::string& world_key,
                                               bool bypass_world_check) {
  const std::string entry = world_key + "_prestige_gems_to_grant";
  if (server_side().doubles.Get(entry, 0.0) == 0) return;
  // The active world's state in memory would overwrite the file; its grant waits for a start.
  if (curr_user_data_world_key == world_key && !bypass_world_check) return;
  if (starting_worlds_ != nullptr) {
    std::vector<Grant> grants;
    if (auto grant = WorldGrantAtStart(world_key)) grants.push_back(std::move(*grant));
    ApplyGrants(grants);
    return;
  }
  UserDataWorldContainer* container = FindWorld(world_key);
  if (container == nullptr) {
    engine::LogWarning("[" + name() + "] No world data set has the key " + world_key);
    return;
  }
  const UserDataWorld template_set = container->data;
  auto loader = std::make_shared<Loader>(MakeLoader(world_key));
  loader->Load(container->data);
  if (loader->last_read_failed()) {
    engine::Log("[" + name() + "] error loading world data");
    container->data.SetDefaults();
  }
  container->data.LoadDefaults(template_set);
  const auto write = [this, loader, container] {
    return loader->Save(container->data, verbose_logging);
  };
  std::vector<Grant> grants{Grant{entry, &container->data.doubles, "gems", "gems_lifetime",
                                  "prestige_gems_granted", write, write}};
  ApplyGrants(grants);
}

void UserDataManager::GrantBoostGems() {
  std::vector<Grant> grants{BoostGrant()};
  ApplyGrants(grants);
}

void UserDataManager::RefreshCloudSaveData(const CloudSaveData* cloud_save_data) {
  engine::Logf("[{0}] RefreshCloudSaveData", name());
  if (!Ready("RefreshCloudSaveData")) return;
  const auto table = CloudTable(cloud_save_data, server_side().key);
  if (!table) return;
  server_side().LoadCloudSaveData(&*table, false);
  if (server_side().data_download_required.Value()) {
    GrantPrestigeGemsToWorld("world_1", false);
    GrantPrestigeGemsToWorld("world_2", false);
    if (_server_side_data_refreshed != nullptr) _server_side_data_refreshed->Raise(name(), true);
  }
}

void UserDataManager::PrestigeUserDataWorld() {
  if (!Ready("PrestigeUserDataWorld")) return;
  UserDataWorldContainer* source = FindWorld(curr_user_data_world_key);
  if (source == nullptr) {
    engine::LogWarning("[" + name() + "] No world data set has the key " +
                       curr_user_data_world_key);
    return;
  }
  UserDataWorld& defaults = source->data;
  defaults.Setup();
  defaults.Saved_game_objects.SetDefault(true);
  defaults.ints_prestige.SetDefault(true);
  defaults.doubles_prestige.SetDefault(true);
  defaults.strings_prestige.SetDefault(true);
  UserDataWorld& active = world();
  active.Saved_game_objects = defaults.Saved_game_objects;
  active.ints_prestige = defaults.ints_prestige;
  active.doubles_prestige = defaults.doubles_prestige;
  active.strings_prestige = defaults.strings_prestige;
}

template <class Set>
void UserDataManager::SaveData(Set& data, Loader& loader) {
  data.UpdateTimeLastSaved(clock_->UtcNow());
  CloudSaveTable table;
  data.SaveCloudSaveData(table);  // raises the save version
  if (_send_cloud_save_data != nullptr) {
    _send_cloud_save_data->Raise(name(),
                                 engine::Box::Of(CloudSaveRecord{data.key, CloudTableText(table)}));
  }
  if (!loader.Save(data, verbose_logging) && save_error_.empty())
    save_error_ = loader.last_save_error();
}

void UserDataManager::Save() {
  engine::Log("[" + name() + "] Saving");
  if (!Ready("Save")) return;
  if (!_data_persistent_loader || !_server_side_loader || !_data_world_loader) {
    engine::LogWarning("[" + name() + "] Save: nothing is loaded yet; not saving");
    return;
  }
  save_error_.clear();
  SaveData(persistent(), *_data_persistent_loader);
  SaveData(server_side(), *_server_side_loader);
  SaveUserDataWorld();
}

void UserDataManager::SaveUserDataWorld() {
  engine::Log("[" + name() + "] SaveUserDataWorld");
  if (!Ready("SaveUserDataWorld") || !_data_world_loader) return;
  SaveData(world(), *_data_world_loader);
}

}  // namespace User::Data
