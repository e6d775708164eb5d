#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/object_pooler.hpp"
#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "engine/box.hpp"
#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/routine.hpp"

// Particle effects: short visual effects that staff members and panels ask for. One effects
// manager in the scene takes a copy of the requested effect from a pool, attaches it to the
// requesting object, plays it and gives it back after the effect's duration or when asked to.
namespace Utilities {

// An effect as a requester authors it.
struct ParticleEffectData {
  engine::SceneObject* particle_effect = nullptr;  // the template: an object with particle systems
  glm::vec3 offset{0.0f};    // local position on the target
  glm::vec3 rotation{0.0f};  // Euler degrees
  glm::vec3 size{1.0f};      // local scale
  float duration = 0;        // seconds until given back; below 0, never by itself
  bool looping = false;      // whether the particle systems loop
  bool keep_scale = false;   // keep the template's scale instead of size

  // The template is an object of the scene and is set by whoever builds it.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("offset", &ParticleEffectData::offset);
    t.Field("rotation", &ParticleEffectData::rotation);
    t.Field("size", &ParticleEffectData::size);
    t.Field("duration", &ParticleEffectData::duration);
    t.Field("looping", &ParticleEffectData::looping);
    t.Field("keep_scale", &ParticleEffectData::keep_scale);
  }
};

// A request for an effect, and the record of an active one.
struct ParticleEffectManagerData {
  engine::SceneObject* particle_effect = nullptr;
  engine::SceneObject* target = nullptr;  // the object the effect belongs to
  glm::vec3 position{0.0f};
  glm::vec3 scale{1.0f};
  glm::quat quaternion{1.0f, 0.0f, 0.0f, 0.0f};
  float duration = 0;
  bool looping = false;
  bool keep_scale = false;
  engine::SceneObject* game_object = nullptr;  // the pooled copy, once spawned
  engine::RoutineHandle routine;               // the give-back routine, if one runs

  ParticleEffectManagerData() = default;
  // Copies the authored effect; the rotation becomes a quaternion. The requester sets target.
  explicit ParticleEffectManagerData(const ParticleEffectData& effect);
};

// A request to end effects early: of `target`, the oldest effect of each template that is set.
struct ParticleEffectReturnData {
  engine::SceneObject* target = nullptr;
  engine::SceneObject* particle_effect_1 = nullptr;
  engine::SceneObject* particle_effect_2 = nullptr;
};

// The scene's effects manager. Pools are kept per template name; active effects per target,
// in the order they were spawned.
//
// Spawn, for a request with a template and a target:
//   1. the template's pool is made on first use;
//   2. a copy is taken from it (named after the template) and recorded on the target;
//   3. the copy gets a ParticleEffectManager, which attaches, places, scales and plays it;
//   4. unless its duration is below 0, a routine gives it back after duration × time scale
//      seconds.
// Return gives back the first effect of the target whose copy has the given object's name.
class ParticleEffectsManager : public engine::Component, private engine::System {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("time_scale", &ParticleEffectsManager::time_scale);
  }

  Generic::SharedFloat* time_scale = nullptr;  // scales effect durations; set to 1 when created
  std::map<std::string, Pooler::ObjectPooler*, std::less<>> _object_poolers;
  std::unordered_map<const engine::SceneObject*, std::vector<ParticleEffectManagerData>>
      _active_particle_effects;

  ParticleEffectsManager() = default;
  // A copy keeps the designer values; pools and effects are its own.
  ParticleEffectsManager(const ParticleEffectsManager& other)
      : engine::Component(other), time_scale(other.time_scale) {}
  ~ParticleEffectsManager() override;

  void Awake() override;

  // The spawn request channel's response; ignores anything but a request with a template.
  void Spawn(const engine::Box& my_object);
  // The early-removal channel's response (a ParticleEffectReturnData).
  void ReturnEarly(const engine::Box& my_object);
  // Gives back the target's first effect whose copy is named as game_object.
  void Return(engine::SceneObject* target, engine::SceneObject* game_object);
  // Gives back every effect of the target object in the payload.
  void ReturnAll(const engine::Box& my_object);
  // The pool of the template, made unless one exists under its name.
  Pooler::ObjectPooler* SetupNewObjectPooler(engine::SceneObject* template_object);

 private:
  engine::Routine GiveBack(engine::SceneObject* target, engine::SceneObject* copy,
                           float seconds);
  void GiveToPool(engine::SceneObject& copy);
  void Advance(const engine::Time& /*time*/) override {}
  void OnObjectDestroyed(const engine::SceneObject& object) override;

  engine::Host* tracking_ = nullptr;
};

// Sits on each effect copy and sets it up for a request.
class ParticleEffectManager : public engine::Component {
 public:
  // Attaches the copy to the target at the request's position; unless keep_scale, scales the
  // copy and each particle system's object to the request's scale (with keep_scale, back to the
  // template's scales); sets each system's looping, restarts it and shows the copy.
  void Setup(const ParticleEffectManagerData& manager_data);
};

// An effect template as content: the particle systems of one effect, each on its own child.
class ParticleEffectTemplate : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ParticleEffectTemplate";

  struct Part {
    std::string name;
    glm::vec3 position{0.0f};
    engine::ParticleSystemSettings system;

    template <class Table>
    static void Describe(Table& t) {
      t.Field("name", &Part::name);
      t.Field("position", &Part::position);
      t.Field("system", &Part::system);
    }
  };

  template <class Table>
  static void Describe(Table& t) {
    t.Field("scale", &ParticleEffectTemplate::scale);
    t.Field("parts", &ParticleEffectTemplate::parts);
  }

  glm::vec3 scale{1.0f};
  std::vector<Part> parts;

  // A switched-off template object named after this asset, under `parent` (null: a root).
  engine::SceneObject& Build(engine::Host& host, engine::SceneObject* parent = nullptr) const;
};

void RegisterEffectsAssets(engine::AssetRegistry& registry);

}  // namespace Utilities
