/*
 * Feeds a line of staff into a limited set of spots. A routine started by Setup wakes at a fixed
 * interval and moves the front member from `queue` to a free spot, which is marked taken before
 * the walk begins. A spot comes back through NotifyEmptyQueueSpot, reached from the done callback
 * or from an interruption. The free list holds pointers into `queue_spots`, so that vector must
 * not be resized or reordered after Setup.
 */
#include "staff/npc_queue.hpp"

#include <algorithm>

#include "staff/npc_controller.hpp"

namespace NPC {

void NPCQueue::Setup(int num_spots, ActionOnArrival action_on_arrival,
                     ActionOnRemoval action_on_removal) {
  for (NPCQueueSpot& spot : queue_spots)
    if (spot.position_transform != nullptr) spot.position_transform->SetActive(false);
  available_npc_queue_spots.clear();
  _num_spots = 0;
  // Asking for more spots than the scene has is allowed: with 3 entries in `queue_spots` and
  // `num_spots` 5, the last two calls return without opening anything.
  for (int i = 0; i < num_spots; ++i) IncreaseSpots();
  if (initial_queue_transform != nullptr) initial_queue_transform->SetActive(num_spots > 0);
  _action_on_arrival = std::move(action_on_arrival);
  _action_on_removal = std::move(action_on_removal);
  // Ends the routine of an earlier Setup, which would otherwise release members alongside the new
  // one.
  StopRoutine(_check_npc_waiting);
  _should_check_npc_waiting = true;
  _check_npc_waiting = StartRoutine(CheckNPCWaiting());
}

void NPCQueue::IncreaseSpots() {
  if (_num_spots >= static_cast<int>(queue_spots.size())) return;
  NPCQueueSpot& spot = queue_spots[static_cast<std::size_t>(_num_spots)];
  if (spot.position_transform != nullptr) spot.position_transform->SetActive(true);
  available_npc_queue_spots.push_back(&spot);
  ++_num_spots;
}

void NPCQueue::UpdateSpots(int num_spots) {
  // The size test ends the loop, since IncreaseSpots leaves `_num_spots` unchanged once the spots
  // run out.
  while (_num_spots < num_spots && _num_spots < static_cast<int>(queue_spots.size()))
    IncreaseSpots();
}

glm::vec3 NPCQueue::PlaceInLine(std::size_t index) const {
  const glm::vec3 head =
      initial_queue_transform != nullptr ? initial_queue_transform->position() : glm::vec3(0.0f);
  // Index 0 is the head itself; with the default offset (0, 0, 1) and a head at the origin, index
  // 2 gives (0, 0, 2).
  return head + static_cast<float>(index) * queue_offset;
}

void NPCQueue::AddToQueue(NPCController* npc_controller) {
  if (npc_controller == nullptr) return;
  queue.push_back(npc_controller);
  npc_controller->in_queue = true;
  npc_controller->MoveToPositionForce(PlaceInLine(queue.size() - 1));
}

void NPCQueue::UpdateQueuePositions() {
  for (std::size_t i = 0; i < queue.size(); ++i) queue[i]->MoveToPositionForce(PlaceInLine(i));
}

engine::Routine NPCQueue::CheckNPCWaiting() {
  while (_should_check_npc_waiting) {
    co_await engine::WaitForSeconds{kReleaseSeconds};
    Release();
  }
}

void NPCQueue::Release() {
  if (available_npc_queue_spots.empty() || queue.empty()) return;
  NPCController* member = queue.front();
  queue.erase(queue.begin());
  NPCQueueSpot* spot = available_npc_queue_spots.front();
  available_npc_queue_spots.erase(available_npc_queue_spots.begin());
  spot->Occupy(member);
  const glm::vec3 target =
      spot->position_transform != nullptr ? spot->position_transform->position() : PlaceInLine(0);
  member->MoveToPositionForce(target, FSM::ActionOnComplete([this, member, spot] {
                                // A member released while it walked here has left already.
                                if (spot->npc_controller != member) return;
                                if (_action_on_arrival)
                                  _action_on_arrival(member, [this, member, spot] {
                                    // A repeated done call finds the spot cleared or held by
                                    // someone else, and changes nothing.
                                    if (spot->npc_controller == member) NotifyEmptyQueueSpot(spot);
                                  });
                              }));
  UpdateQueuePositions();
}

void NPCQueue::NotifyEmptyQueueSpot(NPCQueueSpot* npc_queue_spot) {
  // Without the occupied test a second call would put the same spot on the free list twice, and
  // two members could be sent to it.
  if (npc_queue_spot == nullptr || !npc_queue_spot->is_occupied) return;
  NPCController* member = npc_queue_spot->npc_controller;
  npc_queue_spot->Clear();
  if (member != nullptr) {
    member->in_queue = false;
    if (_action_on_removal) _action_on_removal(member);
  }
  available_npc_queue_spots.push_back(npc_queue_spot);
}

bool NPCQueue::InterruptNPCInQueue(NPCController* npc_controller) {
  auto waiting = std::find(queue.begin(), queue.end(), npc_controller);
  if (waiting != queue.end()) {
    queue.erase(waiting);
    npc_controller->in_queue = false;
    UpdateQueuePositions();
    return true;
  }
  for (NPCQueueSpot& spot : queue_spots) {
    if (spot.is_occupied && spot.npc_controller == npc_controller) {
      // This also covers a member still walking to its spot, because Release occupies the spot
      // before the walk.
      NotifyEmptyQueueSpot(&spot);
      return true;
    }
  }
  return false;
}

void NPCQueue::OnDisable() {
  _should_check_npc_waiting = false;
}

}  // namespace NPC
