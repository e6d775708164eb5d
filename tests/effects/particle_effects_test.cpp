/*
 * Drives the particle effects manager through its request payloads. A request names a template, a
 * target and a duration; the manager takes a copy from a pool, hangs it on the target and lists it
 * under that target until its time runs out, a return request ends it or the target is destroyed.
 * Durations stretch with a shared time scale, and time passes only when a test steps the host. A
 * second fixture plays the effects from the game's content through the same manager.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "core/game_event.hpp"
#include "effects/particle_effects.hpp"
#include "engine/animator.hpp"
#include "game/content.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::Box;
using engine::ParticleSystem;
using engine::SceneObject;
using testing_support::HostTest;
using namespace Utilities;

class ParticleEffectsTest : public HostTest {
 protected:
  ParticleEffectsTest()
      : templates_(host().CreateObject("Templates")),
        zzz_(MakeTemplate("Zzz")),
        sparks_(MakeTemplate("Sparks")),
        manager_(MakeManager()),
        alice_(host().CreateObject("Alice")),
        bob_(host().CreateObject("Bob")) {
    // The templates themselves must never play, so their parent is off; a copy becomes visible
    // under an active target.
    templates_.SetActive(false);
    StepFrames(1);
  }

  // Made as the scene makes it: its values are set before it first wakes.
  ParticleEffectsManager& MakeManager() {
    SceneObject& effects = host().CreateObject("Effects");
    effects.SetActive(false);
    auto& manager = effects.AddComponent<ParticleEffectsManager>();
    // Has to be in place before SetActive(true) wakes the manager, which sets this value to 1.
    manager.time_scale = &time_scale_;
    effects.SetActive(true);
    return manager;
  }

  // Root and child differ in scale, 3 against 1, and both differ from the 0.5 of a request, so a
  // test can tell which scale was applied to which object.
  SceneObject& MakeTemplate(const char* name) {
    SceneObject& root = templates_.CreateChild(name);
    root.set_local_scale(glm::vec3(3.0f));
    auto& system = root.CreateChild("Particles").AddComponent<ParticleSystem>();
    system.rate_over_time = 5;
    // The opposite of what the test requests carry, to show which of the two settings wins.
    system.looping = true;
    return root;
  }

  // Builds the request from authored data, as its constructor expects, and adds the target
  // afterwards. A negative duration means no time limit.
  ParticleEffectManagerData Request(SceneObject& effect, SceneObject& target, float duration) {
    ParticleEffectData authored;
    authored.particle_effect = &effect;
    authored.offset = glm::vec3(0, 2, 0);
    authored.size = glm::vec3(0.5f);
    authored.duration = duration;
    ParticleEffectManagerData request(authored);
    request.target = &target;
    return request;
  }

  void Spawn(SceneObject& effect, SceneObject& target, float duration) {
    manager_.Spawn(Box::Of(Request(effect, target, duration)));
  }

  // Looking up a target with no entry creates an empty one. To prove that an entry is gone, ask
  // the map for its count instead.
  std::vector<ParticleEffectManagerData>& Active(SceneObject& target) {
    return manager_._active_particle_effects[&target];
  }

  // Each template named ends at most one effect; leaving out the second ends only one.
  void ReturnEarly(SceneObject& target, SceneObject* first, SceneObject* second = nullptr) {
    manager_.ReturnEarly(Box::Of(ParticleEffectReturnData{&target, first, second}));
  }

  // Members are built in the order they are declared. MakeManager uses time_scale_ and
  // MakeTemplate uses templates_, so both must stay above the references made from them.
  Generic::SharedFloat time_scale_;
  SceneObject& templates_;
  SceneObject& zzz_;
  SceneObject& sparks_;
  ParticleEffectsManager& manager_;
  SceneObject& alice_;
  SceneObject& bob_;
};

TEST_F(ParticleEffectsTest, ARequestShowsACopyOnTheTargetAtOnceAndGivesItBackAfterItsDuration) {
  EXPECT_EQ(time_scale_.value(), 1.0f);  // set when the manager was made
  Spawn(zzz_, alice_, 1.0f);
  ASSERT_EQ(Active(alice_).size(), 1u);
  SceneObject* copy = Active(alice_)[0].game_object;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Zzz");
  EXPECT_EQ(copy->parent(), &alice_);
  EXPECT_TRUE(copy->active_in_hierarchy());
  EXPECT_EQ(copy->local_position(), glm::vec3(0, 2, 0));
  EXPECT_EQ(copy->local_scale(), glm::vec3(0.5f));
  auto* system = copy->GetComponentInChildren<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  // The size goes to the object that holds the particle system as well as to the root.
  EXPECT_EQ(system->object().local_scale(), glm::vec3(0.5f));
  EXPECT_FALSE(system->looping);  // the request's looping wins over the template's
  EXPECT_TRUE(system->is_playing());

  StepSeconds(0.9);
  EXPECT_EQ(Active(alice_).size(), 1u);
  StepSeconds(0.2);
  EXPECT_TRUE(Active(alice_).empty());
  // The copy is switched off, not destroyed, so the pointer can still be compared when the pool
  // hands it out again.
  EXPECT_FALSE(copy->active_self());
  EXPECT_NE(copy->parent(), &alice_);  // parked in its pool

  Spawn(zzz_, bob_, 1.0f);  // the pool hands the same copy out again
  ASSERT_EQ(Active(bob_).size(), 1u);
  EXPECT_EQ(Active(bob_)[0].game_object, copy);
}

TEST_F(ParticleEffectsTest, TheSharedTimeScaleStretchesDurations) {
  // At a scale of 2 a duration of 1 s lasts 2 s: still there at 1.9, gone at 2.1.
  time_scale_.set_value(2.0f);
  Spawn(zzz_, alice_, 1.0f);
  StepSeconds(1.9);
  EXPECT_EQ(Active(alice_).size(), 1u);
  StepSeconds(0.2);
  EXPECT_TRUE(Active(alice_).empty());
}

TEST_F(ParticleEffectsTest, AnEarlyRemovalEndsOnlyTheOldestMatchingEffectOfThatTarget) {
  Spawn(zzz_, alice_, 1.0f);
  Spawn(zzz_, bob_, 1.0f);
  StepSeconds(0.5);
  // Started half a second later, so the two effects would end at 1.0 and 1.5 s and can be told
  // apart by time.
  Spawn(zzz_, alice_, 1.0f);
  // The list keeps the order of spawning, so index 1 is the newer copy.
  SceneObject* second = Active(alice_)[1].game_object;

  ReturnEarly(alice_, &zzz_);
  EXPECT_TRUE(log().Contains("[Effects] Return early"));
  ASSERT_EQ(Active(alice_).size(), 1u);
  EXPECT_EQ(Active(alice_)[0].game_object, second);
  EXPECT_EQ(Active(bob_).size(), 1u);  // other targets are untouched

  StepSeconds(0.6);  // the first would have ended now: its routine was stopped with it
  EXPECT_EQ(Active(alice_).size(), 1u);
  EXPECT_TRUE(Active(bob_).empty());
  // Now at 1.6 s, past the second effect's own end at 1.5.
  StepSeconds(0.5);  // the second ends by its own duration
  EXPECT_TRUE(Active(alice_).empty());
}

TEST_F(ParticleEffectsTest, AnEarlyRemovalCanNameTwoTemplates) {
  Spawn(zzz_, alice_, -1.0f);
  Spawn(sparks_, alice_, -1.0f);
  Spawn(zzz_, alice_, -1.0f);
  // One effect per named template goes: the sparks and one of the two Zzz copies, which leaves a
  // single Zzz.
  ReturnEarly(alice_, &sparks_, &zzz_);
  ASSERT_EQ(Active(alice_).size(), 1u);
  EXPECT_EQ(Active(alice_)[0].game_object->name(), "Zzz");
  ReturnEarly(bob_, &zzz_);  // a target without effects
  EXPECT_EQ(Active(alice_).size(), 1u);
}

TEST_F(ParticleEffectsTest, ANegativeDurationStaysUntilRemoved) {
  Spawn(zzz_, alice_, -1.0f);
  Spawn(sparks_, alice_, -1.0f);
  Spawn(sparks_, bob_, -1.0f);
  // Far beyond any ordinary duration, to show that a negative one sets no timer.
  StepSeconds(30.0);
  ASSERT_EQ(Active(alice_).size(), 2u);
  SceneObject* copy = Active(alice_)[0].game_object;
  // The target may arrive as the object itself or, as for Bob below, as a pointer to it; both
  // forms must work.
  manager_.ReturnAll(Box::Ref(alice_));
  EXPECT_TRUE(Active(alice_).empty());
  EXPECT_FALSE(copy->active_self());
  EXPECT_EQ(Active(bob_).size(), 1u);
  manager_.ReturnAll(Box::Of(&bob_));
  EXPECT_TRUE(Active(bob_).empty());
}

TEST_F(ParticleEffectsTest, PayloadsThatAreNoRequestWithATemplateAreIgnored) {
  ParticleEffectManagerData no_template;
  no_template.target = &alice_;
  ParticleEffectManagerData no_target = Request(zzz_, alice_, 1.0f);
  no_target.target = nullptr;
  // In turn: an empty box, a request without a template, a text, a request without a target, and a
  // payload meant for early returns.
  for (const Box& payload :
       {Box(), Box::Of(no_template), Box::Of(std::string("Zzz")), Box::Of(no_target),
        Box::Of(ParticleEffectReturnData{&alice_, &zzz_, nullptr})}) {
    manager_.Spawn(payload);
  }
  EXPECT_TRUE(Active(alice_).empty());
  // Rejected requests must be turned away before a pool is made for them.
  EXPECT_TRUE(manager_._object_poolers.empty());
}

TEST_F(ParticleEffectsTest, KeepScaleKeepsTheTemplatesScalesEvenOnAReusedCopy) {
  Spawn(zzz_, alice_, 0.5f);  // scaled to the request's size first
  StepSeconds(0.6);
  // The pooled copy still carries 0.5 from its first use. Keeping the scale therefore means
  // restoring the template's 3 and 1, not leaving the copy as it is.
  ParticleEffectManagerData request = Request(zzz_, alice_, -1.0f);
  request.keep_scale = true;
  manager_.Spawn(Box::Of(request));
  SceneObject* copy = Active(alice_).at(0).game_object;
  EXPECT_EQ(copy->local_scale(), glm::vec3(3.0f));
  EXPECT_EQ(copy->child(0).local_scale(), glm::vec3(1.0f));
}

TEST_F(ParticleEffectsTest, TheRotationIsTurnedIntoAQuaternion) {
  ParticleEffectData authored;
  authored.rotation = glm::vec3(0, 90, 0);
  const ParticleEffectManagerData data(authored);
  // A turn of 90 degrees about Y carries forward, +Z, to +X. The angles are authored in degrees.
  const glm::vec3 forward = data.quaternion * glm::vec3(0, 0, 1);
  // Compared with a tolerance because the quaternion is computed in floating point.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(forward, glm::vec3(1, 0, 0), 1e-5f)));
}

TEST_F(ParticleEffectsTest, ATargetDestroyedWithItsEffectsLeavesNothingBehind) {
  Spawn(zzz_, alice_, 1.0f);
  Spawn(zzz_, bob_, 1.0f);
  // The copy hangs under Alice and is destroyed with her, so the manager must drop its entry and
  // end the effect's timing.
  host().Destroy(alice_);
  // Uses count because Active would create the very entry that must be missing.
  EXPECT_EQ(manager_._active_particle_effects.count(&alice_), 0u);
  StepSeconds(1.5);  // bob's effect ends as usual; nothing touches alice's gone copy
  EXPECT_TRUE(Active(bob_).empty());
  // A fresh request must still work, so the pool must not hand out the copy that died with Alice.
  Spawn(zzz_, bob_, -1.0f);
  EXPECT_EQ(Active(bob_).size(), 1u);
}

TEST_F(ParticleEffectsTest, RequestsArriveOnADataChannel) {
  GameEventData spawn_channel;
  SceneObject& listener = host().CreateObject("SpawnListener");
  // Switched off while the component is added, so it first wakes with its channel and callback
  // already set.
  listener.SetActive(false);
  GameEventData::CreateComponent(listener, &spawn_channel,
                                 [this](const Box& payload) { manager_.Spawn(payload); });
  listener.SetActive(true);
  spawn_channel.Raise("Alice", Box::Of(Request(sparks_, alice_, -1.0f)));
  EXPECT_EQ(Active(alice_).size(), 1u);
  host().Destroy(listener);  // before the channel goes
}

// The authored effects and pose rules load, and a sample effect plays from its template.
class EffectsContentTest : public HostTest {
 protected:
  EffectsContentTest() { game::LoadContent(assets_); }
  engine::AssetRegistry assets_;
};

TEST_F(EffectsContentTest, TheAuthoredEffectsAndPoseRulesLoadAndPlay) {
  const auto& rules = assets_.Get<engine::AnimatorPoseRules>("StaffPoseRules");
  EXPECT_FALSE(rules.rules.empty());
  auto& animator = host().CreateObject("Staff").AddComponent<engine::Animator>();
  animator._rules = &rules;
  // The trigger has to pass through the authored rules to reach the cheering pose within one
  // frame.
  animator.SetTrigger("cheer");
  StepFrames(1);
  EXPECT_EQ(animator.pose(), engine::Pose::kCheering);

  for (auto* effect : assets_.All<ParticleEffectTemplate>()) {
    ASSERT_FALSE(effect->parts.empty()) << effect->name();
    SceneObject& made = effect->Build(host());
    // Build returns an inactive object, which serves as the template and does not play by itself.
    EXPECT_FALSE(made.active_self());
    auto& manager = host().CreateObject("Effects").AddComponent<ParticleEffectsManager>();
    // A new target on each pass, so the search below finds the particle system of this effect and
    // not of an earlier one.
    SceneObject& target = host().CreateObject("Target");
    ParticleEffectData authored;
    authored.particle_effect = &made;
    // No time limit, and looping below, so the effect is still running when its particles are
    // counted after a second.
    authored.duration = -1;
    authored.looping = true;
    ParticleEffectManagerData request(authored);
    request.target = &target;
    manager.Spawn(Box::Of(request));
    StepSeconds(1.0);
    auto* system = target.GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(system, nullptr) << effect->name();
    // One second must be enough for each authored effect to show at least one particle, without
    // exceeding its own limit.
    EXPECT_GT(system->particles().size(), 0u) << effect->name();
    EXPECT_LE(system->particles().size(), static_cast<std::size_t>(system->max_particles));
  }
}

}  // namespace
