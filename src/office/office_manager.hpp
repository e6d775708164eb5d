#pragma once

// The office: one prepared layout per office level, of which only the current one is shown.
// The office level is an idle attribute bought with money and saved in the persistent data set
// (it survives prestige and changes of world).
//
// An upgrade, in order (started by a level-up of the level attribute):
//   1. RefreshOffice: `_office_changing` raised with true; after 1 second, LoadAndUpdate;
//   2. LoadAndUpdate: LoadOffice(new level) shows the new layout and rebuilds the navigation
//      mesh; UpdateNPCLocations moves seated staff to the same desk numbers and raises the soft
//      interrupt that sends every member back in through the entrance;
//   3. 2 seconds later, OfficeFinishedChanging: `_office_changing` raised with false.

#include <vector>

#include "engine/nav_mesh_surface.hpp"
#include "engine/object.hpp"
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

  // The shown layout; none before the office is loaded or when the index has no layout.
  OfficeController* curr_active_office() const {
    return curr_active_office_index >= 0 &&
                   curr_active_office_index < static_cast<int>(office_controllers.size())
               ? office_controllers[static_cast<std::size_t>(curr_active_office_index)]
               : nullptr;
  }
};

}  // namespace Office
