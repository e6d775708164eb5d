/*
 * Tracks who sits at which desk through two pointers, the desk's npc_controller and the member's
 * office_staff_location. Seating sets both, but removal clears only the desk's side, so the caller
 * must seat the member elsewhere or reset its pointer. Null slots in staff_locations are skipped
 * and still hold their index.
 */
#include "office/office_controller.hpp"

#include <algorithm>

#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"

namespace Office {

void OfficeStaffLocation::AddToLocation(NPC::NPCController* new_npc_controller) {
  npc_controller = new_npc_controller;
  if (new_npc_controller != nullptr) new_npc_controller->office_staff_location = this;
}

void OfficeStaffLocation::AddToLocationContractor(NPC::NPCController* new_npc_controller) {
  if (new_npc_controller != nullptr) new_npc_controller->office_staff_location = this;
}

OfficeStaffLocation* OfficeController::GetEmptyLocation() const {
  for (OfficeStaffLocation* desk : staff_locations)
    if (desk != nullptr && desk->npc_controller == nullptr) return desk;
  return nullptr;
}

int OfficeController::NumFullLocations() const {
  return static_cast<int>(
      std::ranges::count_if(staff_locations, [](const OfficeStaffLocation* desk) {
        return desk != nullptr && desk->npc_controller != nullptr;
      }));
}

// The loop does not stop at the first match, so a member recorded at several desks is cleared from
// each one.
void OfficeController::RemoveFromLocation(const NPC::NPCController* npc_controller) {
  if (npc_controller == nullptr) return;
  for (OfficeStaffLocation* desk : staff_locations)
    if (desk != nullptr && desk->npc_controller == npc_controller) desk->npc_controller = nullptr;
  if (break_room_manager != nullptr) break_room_manager->RemoveFromLocation(npc_controller);
}

// Unlike the overload above, this leaves the break spot alone, so the caller must free it. Null
// can mean a bad index, a null slot or an empty desk.
NPC::NPCController* OfficeController::RemoveFromLocation(int index) {
  if (index < 0 || index >= static_cast<int>(staff_locations.size())) return nullptr;
  OfficeStaffLocation* desk = staff_locations[static_cast<std::size_t>(index)];
  if (desk == nullptr) return nullptr;
  NPC::NPCController* occupant = desk->npc_controller;
  desk->npc_controller = nullptr;
  return occupant;
}

}  // namespace Office
