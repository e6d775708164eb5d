/*
 * Implements the lifecycle of the saved data sets: setup, defaults, checks and the exchange with a
 * cloud table. The common base owns the save time, the version and the callbacks waiting for
 * loading; the persistent, world and server-side sets add their containers, mostly by visiting
 * them with `ForEachContainer`. A cloud load asks the base first, whose version check decides
 * whether the containers are touched at all. A cloud save goes the other way round, containers
 * first and the base last.
 */
#include "persistence/user_data.hpp"

#include <limits>
#include <type_traits>

namespace User::Data {
namespace {

// A container counts as a table when it has a `Setup()` member. The `if constexpr` tests below
// rely on this to avoid compiling calls that a simpler container lacks.
template <class C>
constexpr bool kIsTable = requires(C& c) {
  c.Setup();
};

// `member` is a pointer to member, so the same container is picked in both sets. `skip` returns
// true for names to leave as they are in `data`.
template <class Set>
void PortContainers(Set& data, const Set& from, bool (*skip)(std::string_view)) {
  Set::ForEachContainer([&](std::string_view name, auto member) {
    if (!skip(name)) (data.*member).PortDefaultValues(from.*member);
  });
}

bool None(std::string_view) {
  return false;
}

}  // namespace

// --- the common base ---

UserDataTemplate::UserDataTemplate(engine::DateTime created)
    : Time_last_saved("Time Last Saved", created), Save_Version("Save Version", 0) {}

// Builds a new field around `created` and carries over the name, the cloud flag and the current
// value, so the saved time survives. `Loader::Read` does this for every set it reads.
void UserDataTemplate::SetCreationTime(engine::DateTime created) {
  DataSimple<engine::DateTime> stamped(Time_last_saved.name(), created);
  stamped.save_to_cloud = Time_last_saved.save_to_cloud;
  stamped.SetValue(Time_last_saved.Value());
  Time_last_saved = std::move(stamped);
}

// Callbacks still waiting are dropped without being run, and `IsLoaded` queues again until the
// next `OnLoaded`.
void UserDataTemplate::Reset() {
  _is_loaded = false;
  _on_loaded.Clear();
}

void UserDataTemplate::OnLoaded() {
  // Set before the callbacks run, so one that calls `IsLoaded` again has its action run at once
  // instead of joining the list being invoked.
  _is_loaded = true;
  _on_loaded.Invoke();
}

// More than a query: on a loaded set the action runs inside this call, before true is returned.
// Otherwise it is queued under `id` and false is returned.
bool UserDataTemplate::IsLoaded(engine::CallbackId id, std::function<void()> action_on_loaded) {
  if (_is_loaded) {
    action_on_loaded();
    return true;
  }
  _on_loaded.Add(std::move(id), std::move(action_on_loaded));
  return false;
}

void UserDataTemplate::SetDefaults() {
  engine::Logf("[{0}] SetDefaults", ToString());
  // Logged before the reset below, so the log shows the time that is being given up.
  engine::Logf("[{0}] Time Last Saved: {1}", ToString(),
               engine::FormatIso8601(Time_last_saved.Value()));
  Time_last_saved.SetDefault(true);
  Save_Version.SetDefault(true);
}

void UserDataTemplate::CheckData() {
  engine::Logf("[{0}] CheckData", ToString());
  // The minimum date stands for no usable time and is replaced by the default. A negative version,
  // such as -3, becomes 0.
  if (Time_last_saved.Value() == MinDate()) Time_last_saved.SetDefault(true);
  if (Save_Version.Value() < 0) Save_Version.SetValue(0);
}

void UserDataTemplate::UpdateTimeLastSaved(engine::DateTime now) {
  Time_last_saved.SetValue(now);
}

void UserDataTemplate::LoadDefaults(const UserDataTemplate& from) {
  key = from.key;
  Time_last_saved.PortDefaultValues(from.Time_last_saved);
  Save_Version.PortDefaultValues(from.Save_Version);
}

bool UserDataTemplate::LoadCloudSaveData(const CloudSaveTable* cloud_save_data,
                                         bool force_cloud_download) {
  // Copied first, because `LoadCloud` reads into `Save_Version`. With 4 here and 5 in the cloud
  // the load goes ahead; with 5 on both sides it stops unless forced. Derived sets load their
  // containers only after true.
  const std::int32_t local_version = Save_Version.Value();
  LoadCloud(Save_Version, cloud_save_data);
  if (local_version >= Save_Version.Value() && !force_cloud_download) return false;
  LoadCloud(Time_last_saved, cloud_save_data);
  return true;
}

void UserDataTemplate::SaveCloudSaveData(CloudSaveTable& save_data) {
  SaveCloud(Time_last_saved, save_data);
  // Every save, changed or not; a version at the top of its range stays there.
  if (Save_Version.Value() < std::numeric_limits<std::int32_t>::max())
    Save_Version.SetValue(Save_Version.Value() + 1);
  // Written after the increase, so a set at version 4 stores 5 and holds 5 itself. An unforced
  // load of that same table then changes nothing here, while a copy still at 4 accepts it.
  SaveCloud(Save_Version, save_data);
}

// --- the persistent set ---

void UserDataPersistent::Setup() {
  engine::Logf("[{0}] Setup", ToString());
  ForEachContainer([this](std::string_view name, auto member) {
    // The type test is made at compile time for each container, the name test at run time:
    // `List_sessions` is left out although other tables are set up.
    if constexpr (kIsTable<std::remove_reference_t<decltype(this->*member)>>) {
      if (name != "List_sessions") (this->*member).Setup();
    }
  });
}

void UserDataPersistent::SetDefaults() {
  engine::Logf("[{0}] SetDefaults", ToString());
  ForEachContainer([this](std::string_view, auto member) { (this->*member).SetDefault(true); });
  UserDataTemplate::SetDefaults();
}

void UserDataPersistent::CheckData() {
  engine::Logf("[{0}] CheckData", ToString());
  ForEachContainer([this](std::string_view, auto member) { (this->*member).CheckData(); });
  UserDataTemplate::CheckData();
}

void UserDataPersistent::LoadDefaults(const UserDataPersistent& from) {
  PortContainers(*this, from, None);
  UserDataTemplate::LoadDefaults(from);
}

bool UserDataPersistent::LoadCloudSaveData(const CloudSaveTable* cloud_save_data, bool) {
  // The persistent set is never forced: only a higher cloud version replaces it.
  if (!UserDataTemplate::LoadCloudSaveData(cloud_save_data, false)) return false;
  ForEachContainer(
      [&](std::string_view, auto member) { LoadCloud(this->*member, cloud_save_data); });
  return true;
}

void UserDataPersistent::SaveCloudSaveData(CloudSaveTable& save_data) {
  // The containers go first, so if one of them throws, the base has not yet raised the version.
  ForEachContainer([&](std::string_view, auto member) { SaveCloud(this->*member, save_data); });
  UserDataTemplate::SaveCloudSaveData(save_data);
}

// --- a world set ---

void UserDataWorld::Setup() {
  engine::Logf("[{0}] Setup", ToString());
  ForEachContainer([this](std::string_view name, auto member) {
    if constexpr (kIsTable<std::remove_reference_t<decltype(this->*member)>>) {
      if (name != "Saved_game_objects" && name != "world_positions") (this->*member).Setup();
    }
  });
}

void UserDataWorld::SetDefaults() {
  engine::Logf("[{0}] SetDefaults", ToString());
  ForEachContainer([this](std::string_view name, auto member) {
    // File-only containers keep their contents here, as they do in `CheckData` and `LoadDefaults`.
    if (!FileOnly(name)) (this->*member).SetDefault(true);
  });
}

void UserDataWorld::CheckData() {
  engine::Logf("[{0}] CheckData", ToString());
  ForEachContainer([this](std::string_view name, auto member) {
    if (FileOnly(name)) return;
    if constexpr (kIsTable<std::remove_reference_t<decltype(this->*member)>>) {
      (this->*member).CheckData();
    } else {
      (this->*member).CheckData({});  // Idle_income_rates, against a new empty list
    }
  });
}

void UserDataWorld::LoadDefaults(const UserDataWorld& from) {
  engine::Logf("[{0}] LoadDefaults", ToString());
  PortContainers(*this, from, FileOnly);
  UserDataTemplate::LoadDefaults(from);
}

bool UserDataWorld::LoadCloudSaveData(const CloudSaveTable* cloud_save_data,
                                      bool force_cloud_download) {
  engine::Logf("[{0}] LoadCloudSaveData", ToString());
  if (!UserDataTemplate::LoadCloudSaveData(cloud_save_data, force_cloud_download)) return false;
  // Visits the cloud containers only, and `SaveCloudSaveData` uses the same visitor, so both
  // directions cover the same ones.
  ForEachCloudContainer(
      [&](std::string_view, auto member) { LoadCloud(this->*member, cloud_save_data); });
  return true;
}

void UserDataWorld::SaveCloudSaveData(CloudSaveTable& save_data) {
  engine::Logf("[{0}] SaveCloudSaveData", ToString());
  ForEachCloudContainer(
      [&](std::string_view, auto member) { SaveCloud(this->*member, save_data); });
  UserDataTemplate::SaveCloudSaveData(save_data);
}

// --- the server-side set ---

void UserDataServerSide::Setup() {
  engine::Logf("[{0}] Setup", ToString());
  bools.Setup();
  doubles.Setup();
}

void UserDataServerSide::SetDefaults() {
  engine::Logf("[{0}] SetDefaults", ToString());
  ForEachContainer([this](std::string_view, auto member) { (this->*member).SetDefault(true); });
  UserDataTemplate::SetDefaults();
}

void UserDataServerSide::CheckData() {
  engine::Logf("[{0}] CheckData", ToString());
  bools.CheckData();
  doubles.CheckData();
  UserDataTemplate::CheckData();
}

void UserDataServerSide::LoadDefaults(const UserDataServerSide& from) {
  PortContainers(*this, from, None);
  UserDataTemplate::LoadDefaults(from);
}

bool UserDataServerSide::LoadCloudSaveData(const CloudSaveTable* cloud_save_data,
                                           bool force_cloud_download) {
  if (cloud_save_data != nullptr) {
    // The cloud entry overrides the caller's argument both ways: true forces the download, and
    // false cancels a force the caller asked for. With no table, no entry, or an entry that does
    // not parse as a bool, the argument stands.
    const auto entry = cloud_save_data->find(key + "_" + data_download_required.name());
    if (entry != cloud_save_data->end()) {
      try {
        force_cloud_download = ParseSaved(entry->second).get<bool>();
      } catch (const std::exception& e) {
        engine::Log("JsonConvert.Deserialize Exception Caught: " + CutForLog(e.what()));
      }
    }
  }
  if (!UserDataTemplate::LoadCloudSaveData(cloud_save_data, force_cloud_download)) return false;
  ForEachContainer(
      [&](std::string_view, auto member) { LoadCloud(this->*member, cloud_save_data); });
  return true;
}

void UserDataServerSide::SaveCloudSaveData(CloudSaveTable& save_data) {
  // Lowered before anything is written, so no container is saved while the request is still
  // raised.
  data_download_required.SetValue(false);
  ForEachContainer([&](std::string_view, auto member) { SaveCloud(this->*member, save_data); });
  UserDataTemplate::SaveCloudSaveData(save_data);
}

}  // namespace User::Data
