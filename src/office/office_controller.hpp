#pragma once

// One office layout: its desks in a fixed order, the one place for a contractor and its break
// room. Only the layout of the current office level is shown; the roster asks it for free desks.

#include <vector>

#include "engine/object.hpp"
#include "office/office_locations.hpp"

namespace NPC {
class NPCBreakRoomManager;
class NPCController;
}  // namespace NPC

namespace Office {

class OfficeController : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("staff_locations", &OfficeController::staff_locations);
    t.Field("contractor_location", &OfficeController::contractor_location);
    t.Field("break_room_manager", &OfficeController::break_room_manager);
  }

  std::vector<OfficeStaffLocation*> staff_locations;  // the desks, in a fixed order
  OfficeStaffLocation* contractor_location = nullptr;
  NPC::NPCBreakRoomManager* break_room_manager = nullptr;

  // The first desk in list order with no occupant, or none.
  OfficeStaffLocation* GetEmptyLocation() const;
  bool HasEmptyLocation() const { return GetEmptyLocation() != nullptr; }
  int NumFullLocations() const;
  // Clears the desk the member holds, if any, and frees its break spot in this layout.
  void RemoveFromLocation(const NPC::NPCController* npc_controller);
  // Clears the desk at `index` and answers its former occupant; none past the end.
  NPC::NPCController* RemoveFromLocation(int index);
  void SetActive(bool active) { object().SetActive(active); }
};

}  // namespace Office
