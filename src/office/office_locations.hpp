#pragma once

// A desk of the office as the staff see it: where a member steps into the seat, the seat itself
// and the desk it faces, and the member who sits there.

#include "engine/object.hpp"

namespace NPC {
class NPCController;
}

namespace Office {

class OfficeStaffLocation : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("seat", &OfficeStaffLocation::seat);
    t.Field("seat_entry", &OfficeStaffLocation::seat_entry);
    t.Field("desk", &OfficeStaffLocation::desk);
  }

  engine::SceneObject* seat = nullptr;           // where the member sits
  engine::SceneObject* seat_entry = nullptr;     // where it walks to before sitting down
  engine::SceneObject* desk = nullptr;           // what it faces while seated
  NPC::NPCController* npc_controller = nullptr;  // who sits here, or none

  // The desk records the member and the member records the desk.
  void AddToLocation(NPC::NPCController* new_npc_controller);
  // Only the member records the place: a contractor place keeps no occupant, so any number of
  // contractors may point to it.
  void AddToLocationContractor(NPC::NPCController* new_npc_controller);
};

}  // namespace Office
