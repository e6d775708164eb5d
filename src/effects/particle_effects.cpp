/*
 * Plays pooled copies of effect templates on target objects and takes them back. A boxed request
 * enters through Spawn, which gets a copy from the template's pool, records it under its target,
 * lets the copy's own component attach and start it, and times its return unless the duration is
 * negative. Timed and requested returns meet in GiveToPool, and a record leaves the active list
 * before its copy is switched off. Pools and returns are matched by object name, so templates that
 * share a name also share a pool.
 */
#include "effects/particle_effects.hpp"

#include <algorithm>

#include "engine/log.hpp"

namespace Utilities {

using engine::SceneObject;

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Every particle system on `object` and below it, switched off or not.
void CollectParticleSystems(const SceneObject& object, std::vector<engine::ParticleSystem*>& out) {
  for (engine::ParticleSystem* system : object.GetComponents<engine::ParticleSystem>())
    out.push_back(system);
  for (const auto& child : object.children()) CollectParticleSystems(*child, out);
}

// Gives the copy and its children the scales of the template they were copied from.
void RestoreScales(SceneObject& copy, const SceneObject& original) {
  copy.set_local_scale(original.local_scale());
  // Children are paired by index, so where the counts differ the pairing means nothing and
  // everything below this object keeps its present scale.
  if (copy.child_count() != original.child_count()) return;
  for (std::size_t i = 0; i < copy.child_count(); ++i)
    RestoreScales(copy.child(i), original.child(i));
}

// The payload may hold a pointer to the object or the object itself. The result is null when it
// holds neither, or when it holds a null pointer.
SceneObject* TargetOf(const engine::Box& my_object) {
  if (SceneObject* const* pointer = my_object.As<SceneObject*>()) return *pointer;
  return my_object.As<SceneObject>();
}

}  // namespace

// Leaves target, game_object and routine at their defaults. Spawn refuses the request until target
// is set, and fills in the other two itself.
ParticleEffectManagerData::ParticleEffectManagerData(const ParticleEffectData& effect)
    : particle_effect(effect.particle_effect),
      position(effect.offset),
      scale(effect.size),
      duration(effect.duration),
      looping(effect.looping),
      keep_scale(effect.keep_scale) {
  // Turned about z, then x, then y, as level designers enter Euler angles.
  const glm::vec3 radians = effect.rotation * kRadiansPerDegree;
  // The right-hand factor of a quaternion product acts first, so z must stay last here. Swapping
  // factors changes the result as soon as two angles are non-zero. A rotation of (0, 90, 0)
  // becomes about 1.571 radians around y alone.
  quaternion = glm::angleAxis(radians.y, glm::vec3(0, 1, 0)) *
               glm::angleAxis(radians.x, glm::vec3(1, 0, 0)) *
               glm::angleAxis(radians.z, glm::vec3(0, 0, 1));
}

// --- The manager -----------------------------------------------------------------------------

ParticleEffectsManager::~ParticleEffectsManager() {
  // Null when Awake never ran, in which case there is no registration to undo.
  if (tracking_ != nullptr) tracking_->RemoveSystem(*this);
}

void ParticleEffectsManager::Awake() {
  if (time_scale != nullptr) time_scale->set_value(1.0f);
  // Registers once, even if Awake is called again. The copy constructor leaves tracking_ null, so
  // a copied manager registers itself.
  if (tracking_ == nullptr) {
    tracking_ = &host();
    tracking_->AddSystem(*this);
  }
}

Pooler::ObjectPooler* ParticleEffectsManager::SetupNewObjectPooler(SceneObject* template_object) {
  if (template_object == nullptr) return nullptr;
  if (auto it = _object_poolers.find(template_object->name()); it != _object_poolers.end())
    return it->second;
  // The pool is a component of the manager's own object and the map holds a plain pointer to it.
  // OnObjectDestroyed drops the entry when that object goes.
  auto& pool = object().AddComponent<Pooler::ObjectPooler>();
  pool.Setup(template_object, &object());
  _object_poolers.emplace(template_object->name(), &pool);
  return &pool;
}

void ParticleEffectsManager::Spawn(const engine::Box& my_object) {
  const auto* request = my_object.As<ParticleEffectManagerData>();
  if (request == nullptr || request->particle_effect == nullptr) return;
  if (request->target == nullptr) {
    engine::LogWarning("[" + name() + "] Spawn | no target for " +
                       request->particle_effect->name());
    return;
  }
  Pooler::ObjectPooler* pool = SetupNewObjectPooler(request->particle_effect);
  SceneObject* copy = pool->Get(request->position, request->quaternion, false);
  // Nothing has been recorded yet, so a pool that yields no copy leaves no trace.
  if (copy == nullptr) return;

  // The request itself is left untouched. Its game_object and routine are overwritten in the
  // record, so values left over from earlier use cannot get in.
  ParticleEffectManagerData record = *request;
  record.game_object = copy;
  record.routine = {};
  auto& effects = _active_particle_effects[record.target];
  // Recorded before Setup and SetActive, so that code run by either can already find this effect
  // through Return.
  effects.push_back(record);

  auto* effect = copy->GetComponent<ParticleEffectManager>();
  // Added only when absent, so a copy that comes round again does not collect a second one.
  if (effect == nullptr) effect = &copy->AddComponent<ParticleEffectManager>();
  effect->Setup(record);
  copy->SetActive(true);

  if (record.duration >= 0) {
    // The scale is read once, at spawn: a duration of 3 at a time scale of 0.5 waits 1.5 seconds,
    // and later changes to time_scale do not affect it.
    const float scale = time_scale != nullptr ? time_scale->value() : 1.0f;
    const engine::RoutineHandle routine =
        StartRoutine(GiveBack(record.target, copy, record.duration * scale));
    // The routine may already have given the copy back (a duration of 0 on a paused host
    // still waits a frame, so the record is normally there).
    auto it = _active_particle_effects.find(record.target);
    if (it != _active_particle_effects.end()) {
      // Matched by address, not by name, because the target may hold several copies of the same
      // template.
      for (ParticleEffectManagerData& active : it->second)
        if (active.game_object == copy) active.routine = routine;
    }
  }
}

engine::Routine ParticleEffectsManager::GiveBack(SceneObject* target, SceneObject* copy,
                                                 float seconds) {
  // Both pointers are kept across the wait, so the routine must be stopped before either object
  // goes. OnObjectDestroyed does this through the handle in the record.
  co_await engine::WaitForSeconds{seconds};
  Return(target, copy);
}

void ParticleEffectsManager::ReturnEarly(const engine::Box& my_object) {
  engine::Log("[" + name() + "] Return early");
  const auto* request = my_object.As<ParticleEffectReturnData>();
  if (request == nullptr) return;
  // These are templates, not copies. Return compares names and a copy bears its template's name,
  // so either kind of object works. The same template in both fields ends its two oldest effects
  // on the target.
  if (request->particle_effect_1 != nullptr) Return(request->target, request->particle_effect_1);
  if (request->particle_effect_2 != nullptr) Return(request->target, request->particle_effect_2);
}

void ParticleEffectsManager::Return(SceneObject* target, SceneObject* game_object) {
  if (game_object == nullptr) return;
  auto it = _active_particle_effects.find(target);
  if (it == _active_particle_effects.end()) return;
  auto& effects = it->second;
  auto match = std::find_if(effects.begin(), effects.end(), [&](const auto& active) {
    return active.game_object != nullptr && active.game_object->name() == game_object->name();
  });
  if (match == effects.end()) return;
  // Both values are taken out first because erase invalidates match.
  SceneObject* copy = match->game_object;
  const engine::RoutineHandle routine = match->routine;
  // The record goes before the copy is switched off, so a hook that calls Return again cannot find
  // the same effect twice. The target's list stays in the map even when empty.
  effects.erase(match);
  StopRoutine(routine);
  GiveToPool(*copy);
}

void ParticleEffectsManager::ReturnAll(const engine::Box& my_object) {
  SceneObject* target = TargetOf(my_object);
  // A null target finds nothing here, since Spawn never records one.
  auto it = _active_particle_effects.find(target);
  if (it == _active_particle_effects.end()) return;
  // Giving a copy back switches it off, whose hooks may ask for more: the list is taken first.
  std::vector<ParticleEffectManagerData> effects = std::move(it->second);
  // A moved-from vector has no promised content, so it is emptied explicitly. Effects spawned by
  // hooks during the loop land in this list and are not given back by this call.
  it->second.clear();
  for (const ParticleEffectManagerData& active : effects) {
    StopRoutine(active.routine);
    if (active.game_object != nullptr) GiveToPool(*active.game_object);
  }
}

void ParticleEffectsManager::GiveToPool(SceneObject& copy) {
  // The copy's name is the pool's key. If no pool is listed under it, the copy is only switched
  // off.
  if (auto pool = _object_poolers.find(copy.name()); pool != _object_poolers.end()) {
    pool->second->Return(&copy);
  }
  copy.SetActive(false);
}

void ParticleEffectsManager::OnObjectDestroyed(const SceneObject& destroyed) {
  // A target that goes takes its effects' copies along: their records go too.
  if (auto it = _active_particle_effects.find(&destroyed); it != _active_particle_effects.end()) {
    // The routines hold the target's address, so they are stopped before the records with their
    // handles are erased.
    for (const ParticleEffectManagerData& active : it->second) StopRoutine(active.routine);
    _active_particle_effects.erase(it);
  }
  for (auto& [target, effects] : _active_particle_effects) {
    std::erase_if(effects, [&](const ParticleEffectManagerData& active) {
      // Here only the copy went while its target remains. Its record is dropped and it is not
      // handed to the pool, which could not reuse it.
      if (active.game_object != &destroyed) return false;
      StopRoutine(active.routine);
      return true;
    });
  }
  std::erase_if(_object_poolers, [&](const auto& entry) {
    return &entry.second->object() == &destroyed;
  });
}

// --- The copy --------------------------------------------------------------------------------

void ParticleEffectManager::Setup(const ParticleEffectManagerData& manager_data) {
  SceneObject& copy = object();
  // Attached first, because the local position set next is relative to the parent.
  copy.SetParent(manager_data.target, false);
  copy.set_local_position(manager_data.position);
  std::vector<engine::ParticleSystem*> systems;
  CollectParticleSystems(copy, systems);
  if (!manager_data.keep_scale) {
    copy.set_local_scale(manager_data.scale);
    for (engine::ParticleSystem* system : systems) system->SetScale(manager_data.scale);
  } else if (manager_data.particle_effect != nullptr) {
    // A pooled copy may still carry the size of an earlier request, so keeping the template's
    // scale means writing it back.
    RestoreScales(copy, *manager_data.particle_effect);
  }
  for (engine::ParticleSystem* system : systems) {
    system->looping = manager_data.looping;
    // A reused system may still be in the middle of its last run, so it is stopped before Play.
    // Looping is set earlier so that the new run starts with it.
    system->Stop(true);
    system->Play();
  }
  copy.SetActive(true);
}

// --- Content ---------------------------------------------------------------------------------

SceneObject& ParticleEffectTemplate::Build(engine::Host& host, SceneObject* parent) const {
  SceneObject& root = parent != nullptr ? parent->CreateChild(name()) : host.CreateObject(name());
  // Switched off before the parts are added, so no particle system is ever added to an active
  // template.
  root.SetActive(false);
  root.set_local_scale(scale);
  for (const Part& part : parts) {
    SceneObject& child = root.CreateChild(part.name);
    child.set_local_position(part.position);
    auto& system = child.AddComponent<engine::ParticleSystem>();
    // Assigns only the settings base of the component, leaving the rest of the new system as
    // AddComponent made it.
    static_cast<engine::ParticleSystemSettings&>(system) = part.system;
  }
  return root;
}

// Must run before content with these templates is loaded, because the registry rejects type names
// it does not know.
void RegisterEffectsAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<ParticleEffectTemplate>();
}

}  // namespace Utilities
