/*
 * Shows the layout that matches the office level and moves the staff when that level rises. Load
 * waits for the persistent data, then LoadOffices positions the office data, shows the layout and
 * subscribes to upgrades. Each upgrade runs RefreshOffice, LoadAndUpdate and
 * OfficeFinishedChanging in turn, with timed waits between them. prev_active_office and the
 * current index link the steps: LoadOffice sets them and UpdateNPCLocations moves members from one
 * layout to the other.
 */
#include "office/office_manager.hpp"

#include "core/game_event.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/box.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "office/office_data.hpp"
#include "persistence/user_data_containers.hpp"
#include "staff/break_room.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_controller.hpp"

namespace Office {
namespace {

constexpr const char* kSaveKey = "office_data";

// The level attribute's value as a layout index (truncated, as it is saved).
int LevelValue(const OfficeData* office_data) {
  // A missing level attribute counts as level 0, which selects the first layout.
  if (office_data == nullptr || office_data->level == nullptr) return 0;
  return static_cast<int>(office_data->level->curr_value());
}

}  // namespace

void OfficeManager::Load() {
  if (_user_data_persistent == nullptr) {
    engine::LogWarningf("{0} has no persistent data set; the office starts at level 0", name());
    LoadOffices();
    return;
  }
  // One wait however often the hook fires.
  _user_data_persistent->data.StopWaiting({this, "LoadOffices"});
  // The callback captures this, so OnDestroy has to cancel the wait.
  _user_data_persistent->data.IsLoaded({this, "LoadOffices"}, [this] { LoadOffices(); });
}

// Without a level attribute nothing is written, so a previously stored level is not replaced by 0.
void OfficeManager::Save() {
  if (_user_data_persistent == nullptr || _office_data == nullptr ||
      _office_data->level == nullptr)
    return;
  _user_data_persistent->data.ints.Set(kSaveKey, LevelValue(_office_data));
}

void OfficeManager::LoadOffices() {
  int level = 0;
  if (_user_data_persistent != nullptr) level = _user_data_persistent->data.ints.Get(kSaveKey, 0);
  if (level < 0) {
    engine::LogWarningf("{0} saved office level {1} is below 0; loading level 0", name(), level);
    level = 0;
  }
  if (_office_data != nullptr) _office_data->Load(level);
  LoadOffice(level);
  if (_office_data != nullptr) {
    // A second subscription after a repeated load would start two refresh routines for each
    // upgrade.
    _office_data->on_upgrade.Remove({this, "RefreshOffice"});
    _office_data->on_upgrade.Add({this, "RefreshOffice"}, [this] { RefreshOffice(); });
  }
  // Raised last, when the layout is already on show and upgrades are being listened for.
  if (_office_setup != nullptr) _office_setup->Raise(name(), true);
}

void OfficeManager::LoadOffice(int office_level) {
  engine::Logf("{0} LoadOffice level: {1}", name(), office_level);
  if (office_controllers.empty()) {
    engine::LogWarningf("{0} has no office layouts to show", name());
    return;
  }
  // Out-of-range levels are clamped to the nearest layout: with three layouts, level 5 shows
  // layout 2 and level -1 shows layout 0. Only the shown index is clamped; the level attribute
  // keeps its value.
  const int last = static_cast<int>(office_controllers.size()) - 1;
  if (office_level < 0 || office_level > last) {
    const int shown = office_level < 0 ? 0 : last;
    engine::LogWarningf("{0} has no layout for office level {1}; showing layout {2}", name(),
                        office_level, shown);
    office_level = shown;
  }
  // Must be read before the index changes, or the layout the staff are leaving would be lost.
  prev_active_office = curr_active_office();
  curr_active_office_index = office_level;
  // Hidden first, so the floor is rebuilt around the shown layout's obstacles only.
  for (int i = 0; i <= last; ++i)
    if (OfficeController* layout = office_controllers[static_cast<std::size_t>(i)];
        layout != nullptr && i != office_level)
      layout->SetActive(false);
  if (OfficeController* shown = curr_active_office()) shown->SetActive(true);
  if (_nav_mesh_surface != nullptr) _nav_mesh_surface->Rebuild();
}

// Opens the changing period. Counted from the upgrade, the layout and staff switch after 1 second
// and the period closes 2 seconds later, at 3 seconds.
void OfficeManager::RefreshOffice() {
  if (_office_changing != nullptr) _office_changing->Raise(name(), true);
  const double value =
      _office_data != nullptr && _office_data->level != nullptr ? _office_data->level->curr_value() : 0;
  engine::Log(engine::FormatComposite("{0} RefreshOffice level: {1}", {name(), value}));
  StartRoutine(After(1.0f, &OfficeManager::LoadAndUpdate));
}

void OfficeManager::LoadAndUpdate() {
  // The level is read after the wait, so a further level-up during that second is included.
  // LoadOffice must come before UpdateNPCLocations because it sets the layouts to move between.
  LoadOffice(LevelValue(_office_data));
  UpdateNPCLocations();
  StartRoutine(After(2.0f, &OfficeManager::OfficeFinishedChanging));
}

// Members keep their desk index: going from four desks to six, those at 0 to 3 take the new 0 to
// 3, and 4 and 5 stay free.
void OfficeManager::UpdateNPCLocations() {
  engine::Logf("{0} UpdateNPCLocations", name());
  OfficeController* previous = prev_active_office;
  OfficeController* shown = curr_active_office();
  if (previous == nullptr || shown == nullptr) return;
  for (std::size_t i = 0; i < previous->staff_locations.size(); ++i) {
    if (i >= shown->staff_locations.size()) return;  // a smaller layout: nobody else moves
    // Emptying the desk before seating the member also covers the case where both layouts are the
    // same, since the member simply returns to desk i.
    NPC::NPCController* member = previous->RemoveFromLocation(static_cast<int>(i));
    if (member == nullptr) continue;
    // The old layout keeps no hold on the member once it is hidden.
    if (previous->break_room_manager != nullptr)
      previous->break_room_manager->RemoveFromLocation(member);
    if (OfficeStaffLocation* desk = shown->staff_locations[i]) {
      desk->AddToLocation(member);
    } else {
      // There is no desk at this index, so the member must not keep pointing at one in the old
      // layout.
      member->office_staff_location = nullptr;
    }
    NPC::BreakRoomLocation* spot = shown->break_room_manager == nullptr
                                       ? nullptr
                                       : shown->break_room_manager->AddToEmptyLocation(member);
    // With no spot found, the member's pointer would otherwise still name one in the old layout.
    if (spot == nullptr) member->break_room_location = nullptr;
  }
  // An empty box is sent when no respawn state is set, so listeners have to accept one.
  if (_interrupt_soft_game_event_data != nullptr)
    _interrupt_soft_game_event_data->Raise(
        name(), _respawn_from_entrance_state == nullptr ? engine::Box()
                                                         : engine::Box::Ref(*_respawn_from_entrance_state));
}

void OfficeManager::OfficeFinishedChanging() {
  if (_office_changing != nullptr) _office_changing->Raise(name(), false);
}

// Both callbacks capture this, so they are withdrawn before the manager goes away.
void OfficeManager::OnDestroy() {
  if (_user_data_persistent != nullptr) _user_data_persistent->data.StopWaiting({this, "LoadOffices"});
  if (_office_data != nullptr) _office_data->on_upgrade.Remove({this, "RefreshOffice"});
}

// Both parameters are taken by value so the coroutine keeps its own copies across the wait.
engine::Routine OfficeManager::After(float seconds, void (OfficeManager::*then)()) {
  co_await engine::WaitForSeconds{seconds};
  (this->*then)();
}

}  // namespace Office
