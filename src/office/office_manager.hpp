#pragma once

// The office: one prepared layout per office level, of which only the current one is shown.
// The office level is an idle attribute bought with money and saved in the persistent data set
// (it survives prestige and changes of world).
//
// Loading, in order (Load, once the persistent data set has loaded):
//   1. the saved level n ("office_data" in the persistent set's ints; 0 when absent);
//   2. the office data positions its three attributes at cascade level n and from then on hears
//      every level-up of the level attribute;
//   3. LoadOffice(n) shows layout n (the last one, logged, when the save names a later one);
//   4. RefreshOffice hears the office data's upgrades;
//   5. `_office_setup` raised.
//
// An upgrade, in order (started by a level-up of the level attribute, in game seconds):
//   1. RefreshOffice: `_office_changing` raised with true; after 1 second, LoadAndUpdate;
//   2. LoadAndUpdate: LoadOffice(new level) shows the new layout and rebuilds the navigation
//      mesh; UpdateNPCLocations moves seated staff to the same desk numbers and raises the soft
//      interrupt that sends every member back in through the entrance;
//   3. 2 seconds later, OfficeFinishedChanging: `_office_changing` raised with false.

#include <vector>

#include "engine/nav_mesh_surface.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "office/office_controller.hpp"

class GameEvent;
class GameEventData;
namespace FSM {
class State;
}
namespace User::Data {
class UserDataPersistentContainer;
}

namespace Office {

class OfficeData;

class OfficeManager : public engine::Component {
 public:
  std::vector<OfficeController*> office_controllers;  // the layouts; index = office level
  int curr_active_office_index = 0;
  OfficeController* prev_active_office = nullptr;
  OfficeData* _office_data = nullptr;
  GameEventData* _interrupt_soft_game_event_data = nullptr;
  FSM::State* _respawn_from_entrance_state = nullptr;
  User::Data::UserDataPersistentContainer* _user_data_persistent = nullptr;
  GameEvent* _office_setup = nullptr;
  GameEvent* _office_changing = nullptr;
  engine::NavMeshSurface* _nav_mesh_surface = nullptr;

  // The designer's assets; the layouts and the walkable floor are scene objects that the
  // composition finds.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_office_data", &OfficeManager::_office_data);
    t.Field("_interrupt_soft_game_event_data", &OfficeManager::_interrupt_soft_game_event_data);
    t.Field("_respawn_from_entrance_state", &OfficeManager::_respawn_from_entrance_state);
    t.Field("_user_data_persistent", &OfficeManager::_user_data_persistent);
    t.Field("_office_setup", &OfficeManager::_office_setup);
    t.Field("_office_changing", &OfficeManager::_office_changing);
  }

  // Waits until the persistent data set has loaded, then LoadOffices.
  void Load();
  // Stores the level attribute's value, truncated, under "office_data".
  void Save();
  void LoadOffices();
  // Shows the layout of `office_level`, hides the others and rebuilds the navigation mesh.
  void LoadOffice(int office_level);
  void RefreshOffice();
  void LoadAndUpdate();
  // Moves the seated staff of the previous layout to the same desk numbers of the shown one,
  // each with the first free break spot there, then interrupts every member softly towards the
  // entrance. Stops, without the interrupt, at the first desk number the shown layout lacks.
  void UpdateNPCLocations();
  void OfficeFinishedChanging();

  // The shown layout; none before the office is loaded or when the index has no layout.
  OfficeController* curr_active_office() const {
    return curr_active_office_index >= 0 &&
                   curr_active_office_index < static_cast<int>(office_controllers.size())
               ? office_controllers[static_cast<std::size_t>(curr_active_office_index)]
               : nullptr;
  }

  void OnDestroy() override;

 private:
  engine::Routine After(float seconds, void (OfficeManager::*then)());
};

}  // namespace Office
