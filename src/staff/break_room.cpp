/*
 * Hands out break room spots and plays the settling in and out of them. A spot is free while its
 * npc_controller is null, and the manager keeps no other record, so finding, counting and clearing
 * all go by that pointer. Interact and Disengage trigger the animation at once and report
 * completion later through a routine; neither changes whose spot it is.
 */
#include "staff/break_room.hpp"

#include "staff/npc_controller.hpp"

namespace NPC {

namespace {
constexpr float kSpotSeconds = 0.5f;  // to settle into a spot or out of it
}

// Does not check for an earlier member: its claim is overwritten while its own break_room_location
// still points here. Null frees the spot.
void BreakRoomLocation::AddToLocation(NPCController* new_npc_controller) {
  npc_controller = new_npc_controller;
  if (new_npc_controller != nullptr) new_npc_controller->break_room_location = this;
}

// The action is taken by value because the routine outlives the call that started it.
engine::Routine BreakRoomLocation::CompleteAfter(float seconds,
                                                 FSM::ActionOnComplete action_on_complete) {
  co_await engine::WaitForSeconds{seconds};
  action_on_complete();
}

void BreakRoomLocation::Interact(FSM::ActionOnComplete action_on_complete) {
  if (npc_controller != nullptr) {
    if (look_direction != nullptr) npc_controller->CharacterLookAt(*look_direction);
    if (is_seat && npc_controller->npc_animator != nullptr)
      npc_controller->npc_animator->SetTriggerSit();
  }
  StartRoutine(CompleteAfter(kSpotSeconds, std::move(action_on_complete)));
}

void BreakRoomLocation::Disengage(FSM::ActionOnComplete action_on_complete,
                                  NPCController* caller_npc_controller) {
  // The spot may have been cleared while its member was still on it; the caller then stands up
  // instead.
  NPCController* member = npc_controller != nullptr ? npc_controller : caller_npc_controller;
  if (member != nullptr && member->npc_animator != nullptr) {
    if (is_seat) member->npc_animator->SetTriggerStand();
    member->npc_animator->SetIdleFalse();
  }
  StartRoutine(CompleteAfter(kSpotSeconds, std::move(action_on_complete)));
}

BreakRoomLocation* NPCBreakRoomManager::GetEmptyLocation() const {
  for (BreakRoomLocation* location : break_room_locations)
    if (location != nullptr && location->npc_controller == nullptr) return location;
  return nullptr;
}

int NPCBreakRoomManager::NumFullLocations() const {
  int full = 0;
  for (const BreakRoomLocation* location : break_room_locations)
    if (location != nullptr && location->npc_controller != nullptr) ++full;
  return full;
}

// Free spots are taken in list order: with the first taken and the next two free, the second is
// given.
BreakRoomLocation* NPCBreakRoomManager::AddToEmptyLocation(NPCController* npc_controller) {
  BreakRoomLocation* location = GetEmptyLocation();
  if (location != nullptr) location->AddToLocation(npc_controller);
  return location;
}

// Only the spot's side of the link is cleared, and the search stops at the first match.
void NPCBreakRoomManager::RemoveFromLocation(const NPCController* npc_controller) {
  for (BreakRoomLocation* location : break_room_locations) {
    if (location != nullptr && location->npc_controller == npc_controller) {
      location->npc_controller = nullptr;
      return;
    }
  }
}

// Null also comes back for a valid index whose spot was already free.
NPCController* NPCBreakRoomManager::RemoveFromLocation(int index) {
  if (index < 0 || index >= static_cast<int>(break_room_locations.size()) ||
      break_room_locations[index] == nullptr)
    return nullptr;
  NPCController* former = break_room_locations[index]->npc_controller;
  break_room_locations[index]->npc_controller = nullptr;
  return former;
}

}  // namespace NPC
