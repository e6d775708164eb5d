#pragma once

// A waiting line of staff members in front of numbered spots. Members join the back of the line;
// every 0.25 seconds, while a spot is free, the member at the front walks to the first free spot
// and the rest move up by one place. On arrival `_action_on_arrival` is called with the member
// and a done callback; done frees the spot (the member leaves the queue, `_action_on_removal` is
// called and the spot goes to the back of the free spots).

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace NPC {

class NPCController;

// One numbered spot and who stands there.
struct NPCQueueSpot {
  NPCController* npc_controller = nullptr;
  bool is_occupied = false;
  engine::SceneObject* position_transform = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("position_transform", &NPCQueueSpot::position_transform);
  }

  void Occupy(NPCController* new_npc_controller) {
    npc_controller = new_npc_controller;
    is_occupied = true;
  }
  void Clear() {
    npc_controller = nullptr;
    is_occupied = false;
  }
};

class NPCQueue : public engine::Component {
 public:
  using ActionOnArrival = std::function<void(NPCController*, std::function<void()>)>;
  using ActionOnRemoval = std::function<void(NPCController*)>;
  static constexpr float kReleaseSeconds = 0.25f;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("queue_spots", &NPCQueue::queue_spots);
    t.Field("initial_queue_transform", &NPCQueue::initial_queue_transform);
    t.Field("queue_offset", &NPCQueue::queue_offset);
  }

  std::vector<NPCController*> queue;  // the waiting line, front first
  std::vector<NPCQueueSpot*> available_npc_queue_spots;  // free spots, first used first
  std::vector<NPCQueueSpot> queue_spots;                 // every spot, in order
  engine::SceneObject* initial_queue_transform = nullptr;  // the head of the line
  glm::vec3 queue_offset{0.0f, 0.0f, 1.0f};              // between places in the line

  void Setup(int num_spots, ActionOnArrival action_on_arrival, ActionOnRemoval action_on_removal);
  // Opens the next spot, if the scene has one more.
  void IncreaseSpots();
  // Opens further spots up to `num_spots`.
  void UpdateSpots(int num_spots);
  void AddToQueue(NPCController* npc_controller);
  // A member waiting in line leaves it (the others move up); one at a spot is released as if
  // done. False for a member that is neither.
  bool InterruptNPCInQueue(NPCController* npc_controller);
  // Sends every waiting member to its place in the line.
  void UpdateQueuePositions();
  // Frees the spot: its member leaves the queue and the spot is free again.
  void NotifyEmptyQueueSpot(NPCQueueSpot* npc_queue_spot);
  void RemoveFromQueue(NPCController*) {}  // members leave through their spot
  int num_spots() const { return _num_spots; }

  void OnDisable() override;

 private:
  glm::vec3 PlaceInLine(std::size_t index) const;
  void Release();
  engine::Routine CheckNPCWaiting();

  engine::RoutineHandle _check_npc_waiting;
  bool _should_check_npc_waiting = true;
  int _num_spots = 0;
  ActionOnArrival _action_on_arrival;
  ActionOnRemoval _action_on_removal;
};

}  // namespace NPC
