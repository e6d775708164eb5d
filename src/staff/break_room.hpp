#pragma once

// The break room of an office layout: a fixed list of spots, seats or standing places, each with
// something to face. A member gets the first free spot together with its desk and uses only its
// own spot when its state graph sends it on a break.

#include <vector>

#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "staff/fsm.hpp"

namespace NPC {

class NPCController;

class BreakRoomLocation : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("position", &BreakRoomLocation::position);
    t.Field("look_direction", &BreakRoomLocation::look_direction);
    t.Field("is_seat", &BreakRoomLocation::is_seat);
  }

  engine::SceneObject* position = nullptr;        // where the member goes
  engine::SceneObject* look_direction = nullptr;  // what it faces while there
  NPCController* npc_controller = nullptr;        // whose spot it is, or none
  bool is_seat = false;                           // the member sits down here

  // Links this spot and the member both ways.
  void AddToLocation(NPCController* new_npc_controller);
  // The member turns to face the spot's direction and sits on a seat; completes 0.5 s later.
  void Interact(FSM::ActionOnComplete action_on_complete);
  // The spot's member (or the caller, when the spot has none) stands up from a seat and leaves
  // its seated poses; completes 0.5 s later. The spot stays the member's.
  void Disengage(FSM::ActionOnComplete action_on_complete, NPCController* caller_npc_controller);

 private:
  engine::Routine CompleteAfter(float seconds, FSM::ActionOnComplete action_on_complete);
};

class NPCBreakRoomManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("break_room_locations", &NPCBreakRoomManager::break_room_locations);
  }

  std::vector<BreakRoomLocation*> break_room_locations;  // in a fixed order

  BreakRoomLocation* GetEmptyLocation() const;
  bool HasEmptyLocation() const { return GetEmptyLocation() != nullptr; }
  int NumFullLocations() const;
  // The first free spot, now the member's (and the member's own record); null when all are taken.
  BreakRoomLocation* AddToEmptyLocation(NPCController* npc_controller);
  // The first spot of the member is nobody's again; the member keeps its record until its next.
  void RemoveFromLocation(const NPCController* npc_controller);
  // Clears that spot and answers its former member; null outside the list.
  NPCController* RemoveFromLocation(int index);
};

}  // namespace NPC
