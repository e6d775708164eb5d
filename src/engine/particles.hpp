#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "engine/render.hpp"

// Particle systems: data components that emit, move and age small camera-facing quads. The
// host simulates them in its systems step; the front end draws what they hold. Particles live
// in their system's local space, so moving, turning or scaling the object carries them along.
namespace engine {

// A colour at a point of a particle's life (0 born, 1 gone).
struct ColorKey {
  float time = 0;
  Rgba color{1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("time", &ColorKey::time);
    t.Field("color", &ColorKey::color);
  }
};

// The designer's values of a particle system. Ranges are [min, max], drawn uniformly per
// particle; both bounds can come out.
struct ParticleSystemSettings {
  int max_particles = 32;        // the budget: particles alive at once, never more
  float duration = 1.0f;         // seconds of one emission cycle
  bool looping = false;          // start a new cycle when one ends
  bool play_on_awake = true;     // start playing when first enabled
  float rate_over_time = 10.0f;  // particles per second while emitting
  int burst = 0;                 // particles emitted at once when each cycle starts
  glm::vec2 start_lifetime{1.0f, 1.0f};  // seconds
  glm::vec2 start_speed{1.0f, 1.0f};     // along a direction inside the cone around local +y
  glm::vec2 start_size{0.1f, 0.1f};      // quad edge
  float cone_angle = 25.0f;              // half angle of the emission cone, degrees
  float gravity = 0.0f;                  // multiple of the standard gravity pulling along -y
  std::vector<ColorKey> color_over_life;  // by time; none: white

  template <class Table>
  static void Describe(Table& t) {
    t.Field("max_particles", &ParticleSystemSettings::max_particles);
    t.Field("duration", &ParticleSystemSettings::duration);
    t.Field("looping", &ParticleSystemSettings::looping);
    t.Field("play_on_awake", &ParticleSystemSettings::play_on_awake);
    t.Field("rate_over_time", &ParticleSystemSettings::rate_over_time);
    t.Field("burst", &ParticleSystemSettings::burst);
    t.Field("start_lifetime", &ParticleSystemSettings::start_lifetime);
    t.Field("start_speed", &ParticleSystemSettings::start_speed);
    t.Field("start_size", &ParticleSystemSettings::start_size);
    t.Field("cone_angle", &ParticleSystemSettings::cone_angle);
    t.Field("gravity", &ParticleSystemSettings::gravity);
    t.Field("color_over_life", &ParticleSystemSettings::color_over_life);
  }

  // The colour at `life` (0..1) by the keys, linear between them; white without keys.
  Rgba ColorAt(float life) const;
};

// One live particle, in its system's local space.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0;       // seconds lived
  float lifetime = 1;  // seconds it lives
  float size = 0.1f;
};

// A particle system on a scene object.
//
// Each step of game time, while it plays, in this order:
//   1. particles age by the step and those past their lifetime are removed;
//   2. survivors fall by gravity and move by their velocity;
//   3. at the start of each cycle `burst` particles are emitted, then `rate_over_time` per
//      second (fractions carry over to the next step);
//   4. when a cycle ends a looping system starts the next one; any other stops emitting and
//      goes on until its last particle is gone.
// Emission never goes past the budget: particles that do not fit are not made. The particle
// buffer is sized by the budget when the system is first enabled, so steps never allocate.
// New particles draw their values from the system's own random source, seeded from the host's
// random when the system is first enabled, so a seeded run always shows the same particles.
class ParticleSystem : public Component, public ParticleSystemSettings, private System {
 public:
  template <class Table>
  static void Describe(Table& t) {
    ParticleSystemSettings::Describe(t);
  }

  ParticleSystem() = default;
  // A copy keeps the designer values and starts without particles.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  // Starts emitting from the start of a cycle; a system already playing goes on.
  void Play();
  // Stops emitting; living particles go on unless `clear`, which removes them too.
  void Stop(bool clear = false);
  // Removes every particle at once, playing or not.
  void Clear();
  // The object's local scale: it scales the whole system, particles and their sizes.
  void SetScale(const glm::vec3& scale) { object().set_local_scale(scale); }
  glm::vec3 scale() const { return object().local_scale(); }

  bool is_playing() const { return playing_; }
  // Playing or still showing particles.
  bool is_alive() const { return playing_ || count_ > 0; }
  float cycle_time() const { return cycle_time_; }  // seconds into the current cycle
  std::span<const Particle> particles() const { return {buffer_.get(), count_}; }
  Rgba ColorOf(const Particle& particle) const;

  // One step of `dt` seconds, as the host runs it.
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Advance(const Time& time) override { Simulate(time.delta_time); }
  void EnsureBuffer();
  void Emit(int count);

  std::unique_ptr<Particle[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  Random random_;
  bool seeded_ = false;
  bool playing_ = false;
  bool cycle_started_ = false;  // the current cycle's burst has been emitted
  float cycle_time_ = 0;
  float emit_carry_ = 0;
  Host* simulated_by_ = nullptr;
};

}  // namespace engine
