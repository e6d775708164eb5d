#pragma once

// Makes staff members from object pools: the member (the object carrying NPCController and its
// companions, without a look) from the pool of the member template, its look from the pool of
// the model its data names, as a child of the member. A member that its graph despawns goes
// back into the pools, look first.
//
// Spawn, in order: log; a member from its pool at the spawn position (a new one named after the
// template with a new GUID; a saved member takes its save key); its look under it; the member
// joins `active_npc_controllers`; both are switched on; `on_spawned` (the composition gives the
// member its head-up display and settings here, which the set-up then wires); the member's
// Setup with the return callback; the animator's "cycle_offset" drawn in [0, 1].

#include <map>
#include <vector>

#include "core/game_event.hpp"
#include "core/object_pooler.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_lists.hpp"

namespace NPC {

class NPCController;

// A world pool whose copies are built from a prefab (staff members carry components that are
// made, not copied).
class PrefabObjectPooler : public Utilities::Pooler::ObjectPooler {
 public:
  const engine::Prefab* prefab = nullptr;

  using ObjectPooler::Get;
  engine::SceneObject* Get(const glm::vec3& position, const glm::quat& rotation,
                           engine::SceneObject* parent, bool use_unique_name) override;
};

class NPCSpawner : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("active_npc_controllers", &NPCSpawner::active_npc_controllers);
    t.Field("_npc_template", &NPCSpawner::_npc_template);
    t.Field("_npc_parent", &NPCSpawner::_npc_parent);
  }

  NPCControllers* active_npc_controllers = nullptr;  // emptied when the spawner is created
  const engine::Prefab* _npc_template = nullptr;     // the member without a look
  engine::SceneObject* _npc_parent = nullptr;        // where members live; this object if unset
  // Told about each member before its set-up, and when it goes back to the pool.
  engine::CallbackList<NPCController&> on_spawned;
  engine::CallbackList<NPCController&> on_returned;

  // Event handler: spawns when the payload is an NPCSpawnData.
  void Spawn(const engine::Box& my_object);
  // The member, or none when the member template cannot make one.
  NPCController* Spawn(const NPCSpawnData& npc_spawn_data);
  void ReturnToPooler(engine::SceneObject* npc_template, NPCController* npc_controller,
                      engine::SceneObject* npc_character);

  void Awake() override;

 private:
  PrefabObjectPooler* PoolOf(const engine::Prefab* prefab);

  std::map<const engine::Prefab*, PrefabObjectPooler*> _template_poolers;
  std::vector<engine::SceneObject*> _active_npc_templates;
  std::vector<engine::SceneObject*> _active_npc_characters;
  // The pool each look came from.
  std::map<const engine::SceneObject*, PrefabObjectPooler*> character_pools_;
};

// A plain pool-backed spawner of one template.
class Spawner : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_npc_template", &Spawner::_npc_template);
  }

  const engine::Prefab* _npc_template = nullptr;

  // An instance at `spawn_location` with no rotation, switched on; none without a template.
  engine::SceneObject* SpawnNPC(const glm::vec3& spawn_location);
  void ReturnToPooler(engine::SceneObject* game_object);

  void Awake() override;

 private:
  PrefabObjectPooler* pool_ = nullptr;
};

}  // namespace NPC
