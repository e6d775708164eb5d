/*
 * Builds staff members out of two pooled objects, a body and a look, and takes them apart again
 * when they leave. Spawn fetches both switched off, places and names the body, activates the pair
 * and then runs the member's Setup, handing it a callback that leads to ReturnToPooler. Pools are
 * made on first use, one per prefab, and sit on an inactive child of the spawner. The smaller
 * Spawner at the end does the same for a single prefab without a look.
 */
#include "staff/npc_spawner.hpp"

#include <algorithm>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_lists.hpp"

namespace NPC {

namespace {

// glm's quaternion constructor takes w first, so this is the identity rotation.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// The object the pools of `owner` live on: an inactive child, so that copies are built asleep
// and parked ones stay switched off.
engine::SceneObject& PoolsObject(engine::Component& owner) {
  // The child is found by name, so the pools of one owner share a single object.
  if (engine::SceneObject* pools = owner.object().FindChild("Pools")) return *pools;
  engine::SceneObject& pools = owner.object().CreateChild("Pools");
  pools.SetActive(false);
  return pools;
}

PrefabObjectPooler& MakePool(engine::Component& owner, const engine::Prefab* prefab,
                             engine::SceneObject* parent) {
  auto& pool = PoolsObject(owner).AddComponent<PrefabObjectPooler>();
  pool.prefab = prefab;
  pool.Setup(nullptr, parent);
  return pool;
}

}  // namespace

// --- PrefabObjectPooler ------------------------------------------------------------------------

engine::SceneObject* PrefabObjectPooler::Get(const glm::vec3& position, const glm::quat& rotation,
                                             engine::SceneObject* parent, bool use_unique_name) {
  // A reused object keeps its old name, as `use_unique_name` is applied only to new copies;
  // NPCSpawner::Spawn renames reused members itself.
  if (engine::SceneObject* reused = TakeParked()) {
    Hand(*reused);
    reused->SetParent(parent, false);
    reused->set_local_position(position);
    reused->set_local_rotation(rotation);
    return reused;
  }
  if (prefab == nullptr) {
    engine::LogWarning(name() + " has no prefab to build");
    return nullptr;
  }
  engine::SceneObject* copy = nullptr;
  // A prefab that cannot be built ends in a warning and a null result, so callers must check what
  // they get.
  try {
    copy = &prefab->Instantiate(object());  // built asleep under the inactive pools object
  } catch (const engine::ContentError& error) {
    engine::LogWarning(name() + " " + error.what());
    return nullptr;
  }
  // Switched off before it leaves the inactive pools object, so that it stays asleep under an
  // active parent until the caller has finished with it.
  copy->SetActive(false);
  copy->SetParent(parent, false);
  copy->set_local_position(position);
  copy->set_local_rotation(rotation);
  copy->set_name(use_unique_name ? prefab->name() + host().NewGuid() : prefab->name());
  Hand(*copy);
  return copy;
}

// --- NPCSpawner --------------------------------------------------------------------------------

void NPCSpawner::Awake() {
  if (active_npc_controllers != nullptr) active_npc_controllers->value.clear();
}

// Finds the pool by the prefab's address and creates it on the first request. A null prefab gives
// no pool, which is how a member without a model ends up spawned without a look.
PrefabObjectPooler* NPCSpawner::PoolOf(const engine::Prefab* prefab) {
  if (prefab == nullptr) return nullptr;
  auto found = _template_poolers.find(prefab);
  if (found != _template_poolers.end()) return found->second;
  PrefabObjectPooler& pool = MakePool(*this, prefab, &object());
  _template_poolers.emplace(prefab, &pool);
  return &pool;
}

void NPCSpawner::Spawn(const engine::Box& my_object) {
  engine::Log(name() + " Spawn");
  if (const auto* spawn_data = my_object.As<NPCSpawnData>()) Spawn(*spawn_data);
}

NPCController* NPCSpawner::Spawn(const NPCSpawnData& npc_spawn_data) {
  engine::Log(name() + " Spawn Casted Success " + npc_spawn_data.name);
  PrefabObjectPooler* pool = PoolOf(_npc_template);
  if (pool == nullptr) {
    engine::LogWarning(name() + " has no staff member template");
    return nullptr;
  }
  engine::SceneObject* parent = _npc_parent != nullptr ? _npc_parent : &object();
  // Must be read before Get, which may take the last parked object and leave the pool looking as
  // if it had been empty.
  const bool reused = !pool->_game_objects_pool.empty();
  engine::SceneObject* instance = pool->Get(glm::vec3(0.0f), kNoRotation, parent, true);
  if (instance == nullptr) return nullptr;
  auto* member = instance->GetComponent<NPCController>();
  if (member == nullptr) {
    engine::LogWarning(name() + " the staff member template has no NPCController");
    // The body is parked again here because no member exists that could return it later.
    pool->Return(instance);
    return nullptr;
  }
  instance->set_position(npc_spawn_data.position);
  instance->set_rotation(kNoRotation);
  instance->set_local_scale(glm::vec3(1.0f));
  // A saved member keeps its save key; a new one never inherits the key of the member its
  // pooled object last carried.
  if (!npc_spawn_data.name.empty()) {
    instance->set_name(npc_spawn_data.name);
  } else if (reused) {
    // Only a reused body needs this; a new one already got a unique name from Get.
    instance->set_name(_npc_template->name() + host().NewGuid());
  }

  engine::SceneObject* character = nullptr;
  if (PrefabObjectPooler* look_pool = PoolOf(npc_spawn_data.npc_data.template_)) {
    character = look_pool->Get(glm::vec3(0.0f), kNoRotation, instance, false);
    if (character != nullptr) {
      character->set_local_scale(glm::vec3(1.0f));
      // ReturnToPooler gets the look but not its prefab, so the pool is remembered here.
      character_pools_[character] = look_pool;
      _active_npc_characters.push_back(character);
    }
  }
  _active_npc_templates.push_back(instance);
  if (active_npc_controllers != nullptr) active_npc_controllers->value.push_back(member);
  instance->SetActive(true);
  if (character != nullptr) character->SetActive(true);

  on_spawned.Invoke(*member);
  // The callback captures the exact body, member and look handed out by this call, so they go back
  // together. `character` may be null, which ReturnToPooler accepts.
  member->Setup(
      npc_spawn_data,
      [this, instance, member, character] { ReturnToPooler(instance, member, character); },
      character);
  // A random starting point keeps members that share an animation from moving in step.
  if (member->npc_animator != nullptr && member->npc_animator->animator() != nullptr)
    member->npc_animator->SetCycleOffset(host().random().Range(0.0f, 1.0f));
  return member;
}

// Listeners are told first, while the member is still whole. The look goes back before the body
// because it is the body's child and belongs to a different pool.
void NPCSpawner::ReturnToPooler(engine::SceneObject* npc_template, NPCController* npc_controller,
                                engine::SceneObject* npc_character) {
  if (npc_controller != nullptr) on_returned.Invoke(*npc_controller);
  if (npc_character != nullptr) {
    auto pool = character_pools_.find(npc_character);
    if (pool != character_pools_.end()) {
      pool->second->Return(npc_character);
      character_pools_.erase(pool);
    }
    std::erase(_active_npc_characters, npc_character);
  }
  if (npc_template != nullptr) {
    // The pool is looked up again from `_npc_template`, so that field must not change while
    // members are out.
    if (PrefabObjectPooler* pool = PoolOf(_npc_template)) pool->Return(npc_template);
    std::erase(_active_npc_templates, npc_template);
  }
  if (active_npc_controllers != nullptr && npc_controller != nullptr)
    std::erase(active_npc_controllers->value, npc_controller);
}

// --- Spawner -----------------------------------------------------------------------------------

void Spawner::Awake() {
  // The pool takes its prefab here, so `_npc_template` has to be set before Awake. A pool that
  // already exists is kept.
  if (pool_ == nullptr) pool_ = &MakePool(*this, _npc_template, &object());
}

engine::SceneObject* Spawner::SpawnNPC(const glm::vec3& spawn_location) {
  if (pool_ == nullptr) return nullptr;
  // The pool hands objects out switched off, hence the activation that follows.
  engine::SceneObject* instance = pool_->Get(spawn_location, kNoRotation, true);
  if (instance != nullptr) instance->SetActive(true);
  return instance;
}

void Spawner::ReturnToPooler(engine::SceneObject* game_object) {
  if (pool_ != nullptr) pool_->Return(game_object);
}

}  // namespace NPC
