/*
 * Runs particle systems in a stepped host and checks how many particles they hold, when they emit
 * and how particles move and fade. Each test sets up a system, steps some time and reads its
 * particles and its playing and alive states. Playing is about emission, alive also about
 * particles still shown, so the two can differ. The determinism test makes its own hosts instead,
 * because it has to choose the seed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::ParticleSystem;
using testing_support::HostTest;

class ParticleSystemTest : public HostTest {
 protected:
  // A system with long-lived particles, so that counts show what was emitted.
  ParticleSystem& MakeSystem(int budget, float rate, int burst, float duration, bool looping) {
    // The settings are written before the first step, so the first cycle already runs with them.
    // No call to Play is needed; the system plays by itself.
    auto& system = host().CreateObject("Sparks").AddComponent<ParticleSystem>();
    system.max_particles = budget;
    system.rate_over_time = rate;
    system.burst = burst;
    system.duration = duration;
    system.looping = looping;
    system.start_lifetime = {100.0f, 100.0f};
    return system;
  }
};

TEST_F(ParticleSystemTest, NeverHoldsMoreParticlesThanItsBudget) {
  struct Case {
    float rate;
    int burst;
  };
  // The budget of 8 is passed by the burst alone, by the rate alone (600 per second is 10 a frame)
  // and by both.
  for (const Case& c : {Case{0.0f, 50}, Case{600.0f, 0}, Case{600.0f, 50}}) {
    ParticleSystem& system = MakeSystem(8, c.rate, c.burst, 5.0f, true);
    StepSeconds(1.0);
    // Exactly 8, not just at most 8: the system must also fill its budget.
    EXPECT_EQ(system.particles().size(), 8u) << "rate " << c.rate << " burst " << c.burst;
    EXPECT_TRUE(system.is_playing());
  }
}

TEST_F(ParticleSystemTest, EmitsItsRateOverTheCycleWithFractionsCarriedOver) {
  ParticleSystem& system = MakeSystem(100, 10.0f, 2, 1.0f, false);
  StepFrames(1);
  EXPECT_EQ(system.particles().size(), 2u);  // the burst; a sixth of a particle carried
  StepSeconds(2.0);
  EXPECT_EQ(system.particles().size(), 12u);  // the burst and one second at 10 per second
  // Two more seconds passed, but emission ended with the one-second cycle, while the particles
  // live for 100.
  EXPECT_FALSE(system.is_playing());
  EXPECT_TRUE(system.is_alive());
}

TEST_F(ParticleSystemTest, ALoopingSystemStartsEveryCycleWithItsBurstAndAnotherEndsAfterOne) {
  ParticleSystem& looping = MakeSystem(100, 0.0f, 3, 1.0f, true);
  ParticleSystem& once = MakeSystem(100, 0.0f, 3, 1.0f, false);
  once.start_lifetime = {0.5f, 0.5f};
  // Half a second past a cycle's start, so rounding in the step times cannot change how many
  // bursts have fired.
  StepSeconds(3.5);
  EXPECT_EQ(looping.particles().size(), 12u);  // cycles starting at 0, 1, 2 and 3 seconds
  EXPECT_TRUE(looping.is_playing());
  EXPECT_FALSE(once.is_playing());
  EXPECT_FALSE(once.is_alive());  // its three particles lived half a second
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndClearingRemovesTheParticles) {
  ParticleSystem& system = MakeSystem(100, 20.0f, 0, 5.0f, true);
  StepSeconds(0.5);
  const std::size_t shown = system.particles().size();
  ASSERT_GT(shown, 0u);
  // Without an argument, Stop only ends emission; with true, as below, it removes the living
  // particles too.
  system.Stop();
  StepSeconds(0.5);
  EXPECT_FALSE(system.is_playing());
  EXPECT_EQ(system.particles().size(), shown);  // the living ones live on
  system.Stop(true);
  EXPECT_TRUE(system.particles().empty());
  EXPECT_FALSE(system.is_alive());
  system.Play();
  StepSeconds(0.5);
  EXPECT_GT(system.particles().size(), 0u);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDownAndColourFollowsTheirLife) {
  // One particle from the burst, no rate and no start speed, so its fall comes from gravity alone.
  ParticleSystem& system = MakeSystem(1, 0.0f, 1, 5.0f, false);
  system.start_speed = {0.0f, 0.0f};
  system.start_lifetime = {2.0f, 2.0f};
  system.gravity = 1.0f;
  system.color_over_life = {{0.0f, {1, 0, 0, 1}}, {1.0f, {0, 0, 1, 0}}};
  // This frame emits the particle; the second that follows takes it to about half of its
  // two-second life.
  StepFrames(1);
  StepSeconds(1.0);
  ASSERT_EQ(system.particles().size(), 1u);
  const engine::Particle& p = system.particles()[0];
  EXPECT_LT(p.position.y, -4.0f);  // about half of 9.8 after a second
  EXPECT_GT(p.position.y, -5.5f);
  // Halfway between opaque red and transparent blue, red and alpha are both 0.5. A frame more or
  // less shifts them by under 0.01.
  const engine::Rgba color = system.ColorOf(p);
  EXPECT_NEAR(color.r, 0.5f, 0.02f);
  EXPECT_NEAR(color.a, 0.5f, 0.02f);
}

// The particles a seeded host shows after two seconds of a lively system.
std::vector<float> ParticlesAfterTwoSeconds(std::uint64_t seed) {
  engine::Host host(engine::HostOptions{seed, nullptr});
  auto& system = host.CreateObject("Fountain").AddComponent<ParticleSystem>();
  system.max_particles = 64;
  system.rate_over_time = 30.0f;
  system.start_speed = {1.0f, 3.0f};
  system.start_lifetime = {0.5f, 1.5f};
  system.start_size = {0.1f, 0.3f};
  system.looping = true;
  system.gravity = 0.5f;
  for (int i = 0; i < 120; ++i) host.Step(1.0f / 60.0f);
  std::vector<float> values;
  for (const engine::Particle& p : system.particles())
    values.insert(values.end(), {p.position.x, p.position.y, p.position.z, p.size, p.age});
  return values;
}

TEST(ParticleDeterminismTest, TheSameSeedShowsTheSameParticles) {
  const std::vector<float> first = ParticlesAfterTwoSeconds(7);
  EXPECT_FALSE(first.empty());
  // Compared without tolerance: position, size and age must repeat exactly.
  EXPECT_EQ(first, ParticlesAfterTwoSeconds(7));
  // A different seed must show, or the check above would also pass for a system that ignored it.
  EXPECT_NE(first, ParticlesAfterTwoSeconds(8));
}

TEST_F(ParticleSystemTest, ACopyKeepsTheSettingsAndStartsEmpty) {
  ParticleSystem& system = MakeSystem(4, 0.0f, 4, 1.0f, true);
  StepFrames(1);
  // The original has used up its budget, so a copy that took the particles along would show 4 at
  // once instead of none.
  ASSERT_EQ(system.particles().size(), 4u);
  engine::SceneObject& copy = host().Instantiate(system.object());
  auto* copied = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->max_particles, 4);
  EXPECT_TRUE(copied->particles().empty());
  StepFrames(1);
  // The copy begins a cycle of its own, so its burst fires on its first frame.
  EXPECT_EQ(copied->particles().size(), 4u);
}

}  // namespace
