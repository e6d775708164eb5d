/*
 * Runs a pool of particles kept packed at the front of one buffer, so the first count_ entries are
 * the live ones and their order is free to change. Enabling registers the system with its host,
 * and Simulate then ages, moves and emits in that order, so newborns stay at the origin until the
 * next step. Play and Stop only reset the cycle state; living particles age and move whether or
 * not the system is playing.
 */
#include "engine/particles.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {
constexpr float kStandardGravity = 9.80665f;  // m/s²
}  // namespace

Rgba ParticleSystemSettings::ColorAt(float life) const {
  if (color_over_life.empty()) return Rgba(1.0f);
  if (life <= color_over_life.front().time) return color_over_life.front().color;
  for (std::size_t i = 1; i < color_over_life.size(); ++i) {
    const ColorKey& before = color_over_life[i - 1];
    const ColorKey& after = color_over_life[i];
    // Earlier checks put life past before.time, so keys must be sorted by time. With keys at 0.2
    // and 0.6, life 0.5 gives t = 0.75.
    if (life <= after.time) {
      const float span = after.time - before.time;
      const float t = span > 0 ? (life - before.time) / span : 1.0f;
      return glm::mix(before.color, after.color, t);
    }
  }
  return color_over_life.back().color;
}

// Buffer, counts, seed flag and host registration take their defaults, so the copy registers and
// seeds itself.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), ParticleSystemSettings(other), System() {}

ParticleSystem::~ParticleSystem() {
  // Covers destruction without a preceding OnDisable, which would leave the host holding a dead
  // system.
  if (simulated_by_ != nullptr) simulated_by_->RemoveSystem(*this);
}

void ParticleSystem::Awake() {
  if (!seeded_) {
    random_.Seed(host().random().NextBits());
    seeded_ = true;
  }
  EnsureBuffer();
  if (play_on_awake) Play();
}

void ParticleSystem::OnEnable() {
  EnsureBuffer();
  if (simulated_by_ == nullptr) {
    simulated_by_ = &host();
    simulated_by_->AddSystem(*this);
  }
}

void ParticleSystem::OnDisable() {
  if (simulated_by_ != nullptr) {
    simulated_by_->RemoveSystem(*this);
    simulated_by_ = nullptr;
  }
}

void ParticleSystem::EnsureBuffer() {
  const auto budget = static_cast<std::size_t>(std::max(max_particles, 0));
  if (buffer_ != nullptr && capacity_ == budget) return;
  // A changed budget takes a new buffer; the particles that fit are kept.
  auto buffer = std::make_unique<Particle[]>(budget);
  // Must precede the copy: with 50 alive and a new budget of 32, only the first 32 fit.
  count_ = std::min(count_, budget);
  if (buffer_ != nullptr) std::copy(buffer_.get(), buffer_.get() + count_, buffer.get());
  buffer_ = std::move(buffer);
  capacity_ = budget;
}

void ParticleSystem::Play() {
  EnsureBuffer();
  if (playing_) return;
  playing_ = true;
  cycle_started_ = false;
  cycle_time_ = 0;
  emit_carry_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  cycle_started_ = false;
  cycle_time_ = 0;
  emit_carry_ = 0;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  count_ = 0;
}

Rgba ParticleSystem::ColorOf(const Particle& particle) const {
  const float life = particle.lifetime > 0 ? particle.age / particle.lifetime : 1.0f;
  return ColorAt(std::clamp(life, 0.0f, 1.0f));
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // 1. Age, dropping the particles whose life is over (the last one fills the gap).
  for (std::size_t i = 0; i < count_;) {
    Particle& p = buffer_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The particle moved in has not been aged yet, so i stays put to visit it next.
      p = buffer_[--count_];
    } else {
      ++i;
    }
  }
  // 2. Move.
  const float fall = gravity * kStandardGravity * dt;
  for (std::size_t i = 0; i < count_; ++i) {
    Particle& p = buffer_[i];
    p.velocity.y -= fall;
    p.position += p.velocity * dt;
  }
  if (!playing_) return;
  // 3. Emit: the cycle's burst first, then the rate for the part of the step inside the cycle.
  if (!cycle_started_) {
    cycle_started_ = true;
    Emit(burst);
  }
  // With duration 1, cycle_time_ 0.95 and dt 0.1, only 0.05 s counts towards the rate.
  const float in_cycle = duration > 0 ? std::min(dt, std::max(duration - cycle_time_, 0.0f)) : 0;
  emit_carry_ += std::max(rate_over_time, 0.0f) * in_cycle;
  // At 10 per second and steps of 0.016 s the carry grows by 0.16, so the seventh step emits one
  // and keeps 0.12.
  const float whole = std::floor(emit_carry_);
  emit_carry_ -= whole;
  Emit(static_cast<int>(whole));
  // 4. End of the cycle.
  cycle_time_ += dt;
  if (cycle_time_ >= duration) {
    if (looping) {
      cycle_time_ = duration > 0 ? std::fmod(cycle_time_, duration) : 0;
      cycle_started_ = false;
    } else {
      playing_ = false;
      cycle_time_ = 0;
      emit_carry_ = 0;
    }
  }
}

void ParticleSystem::Emit(int count) {
  // The budget may have been lowered since the buffer was made.
  const std::size_t limit = std::min(capacity_, static_cast<std::size_t>(std::max(max_particles, 0)));
  const float cone = glm::radians(std::clamp(cone_angle, 0.0f, 180.0f));
  for (int n = 0; n < count && count_ < limit; ++n) {
    // The order of these draws is part of a seeded run's result; reordering them changes every
    // later particle.
    const float tilt = random_.Range(0.0f, cone);
    const float turn = random_.Range(0.0f, glm::two_pi<float>());
    const glm::vec3 direction(std::sin(tilt) * std::cos(turn), std::cos(tilt),
                              std::sin(tilt) * std::sin(turn));
    Particle& p = buffer_[count_++];
    p.position = glm::vec3(0.0f);
    p.velocity = direction * random_.Range(start_speed.x, start_speed.y);
    p.age = 0;
    p.lifetime = random_.Range(start_lifetime.x, start_lifetime.y);
    p.size = random_.Range(start_size.x, start_size.y);
  }
}

}  // namespace engine
