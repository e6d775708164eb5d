// A staff member's stats and data: the Stat rules with their notifications, the chances of a
// streak, training gains, and the saved form kept whole through a save and a load.
#include "staff/npc_data.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/log.hpp"
#include "staff/npc_data_generic.hpp"
#include "staff/stats.hpp"
#include "support/fixtures.hpp"

namespace {

// A stat at `current` of `default_value` that records the value at every notification.
struct WatchedStat {
  // Setup fills the stat without notifying, and the direct write to _current_value bypasses the
  // callback, so seen starts empty even when current differs from the default. The callback
  // captures this, so a WatchedStat must stay where it was built.
  WatchedStat(float current, float default_value) {
    stat.Setup(default_value, [this] { seen.push_back(stat.current_value()); });
    stat._current_value = current;
  }
  NPC::Stat stat;
  std::vector<float> seen;
};

TEST(StatTest, AddAndSubtractClampWithASecondNotificationUnlessAllowedPast) {
  enum class Op { kSubtract, kSubtractPercent, kAdd, kAddPercent };
  struct Case {
    const char* name;
    Op op;
    float current;
    float value;
    bool allow_past;
    float expected;
    std::vector<float> seen;
  };
  // A clamped change notifies twice, first with the raw result and then with the bound: 3 - 5
  // gives -2, then 0, and 90 + 25 gives 115, then 100. A stat already at its bound does not
  // notify. Percent cases take a share of the default, not of the current value, so 30 less a
  // quarter of 100 leaves 5.
  const Case cases[] = {
      {"subtract below zero clamps", Op::kSubtract, 3, 5, false, 0, {-2, 0}},
      {"subtract at zero does nothing", Op::kSubtract, 0, 5, false, 0, {}},
      {"subtract within range", Op::kSubtract, 10, 4, false, 6, {6}},
      {"subtract may go negative", Op::kSubtract, 3, 5, true, -2, {-2}},
      {"subtract at zero may go negative", Op::kSubtract, 0, 5, true, -5, {-5}},
      {"subtract a share of the default", Op::kSubtractPercent, 30, 0.25f, false, 5, {5}},
      {"subtract a share below zero", Op::kSubtractPercent, 10, 0.25f, false, 0, {-15, 0}},
      {"add past the default clamps", Op::kAddPercent, 90, 0.25f, false, 100, {115, 100}},
      {"add at the default does nothing", Op::kAdd, 100, 5, false, 100, {}},
      {"add may go over", Op::kAdd, 100, 5, true, 105, {105}},
      {"add within range", Op::kAdd, 50, 5, false, 55, {55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedStat watched(c.current, 100);
    switch (c.op) {
      case Op::kSubtract: watched.stat.Subtract(c.value, c.allow_past); break;
      case Op::kSubtractPercent: watched.stat.SubtractPercent(c.value, c.allow_past); break;
      case Op::kAdd: watched.stat.Add(c.value, c.allow_past); break;
      case Op::kAddPercent: watched.stat.AddPercent(c.value, c.allow_past); break;
    }
    EXPECT_FLOAT_EQ(watched.stat.current_value(), c.expected);
    // Exact float comparison works here because every value in the table is a whole number or a
    // quarter.
    EXPECT_EQ(watched.seen, c.seen);
    EXPECT_FLOAT_EQ(watched.stat.default_value(), 100);
  }
}

TEST(StatTest, SetupAndRebasingAreSilentWhileModifiersAndCurrentValuesNotify) {
  // Starting at 40 of 20 shows that the modifier works from the default: 20 × 1.5 gives 30, where
  // the current value would give 60.
  WatchedStat watched(40, 20);
  watched.stat.AdjustBy(1.5f);  // a studio speed bonus of 50 %
  EXPECT_FLOAT_EQ(watched.stat.current_value(), 30);
  EXPECT_EQ(watched.seen, std::vector<float>{30});

  watched.stat.UpdateDefaultValue(40);  // the modifier stays and applies to the new base
  EXPECT_FLOAT_EQ(watched.stat.current_value(), 60);
  EXPECT_FLOAT_EQ(watched.stat.default_value(), 40);
  // Unlike UpdateDefaultValue, this setter leaves the current value alone: it stays at 60 instead
  // of becoming 50 × 1.5 = 75.
  watched.stat.set_default_value(50);
  EXPECT_FLOAT_EQ(watched.stat.current_value(), 60);
  EXPECT_EQ(watched.seen.size(), 1u);

  watched.stat.set_current_value(7);
  EXPECT_EQ(watched.seen, (std::vector<float>{30, 7}));

  watched.stat.Setup(80);  // full again, modifier reset, callback kept, no notification
  EXPECT_FLOAT_EQ(watched.stat.current_value(), 80);
  EXPECT_FLOAT_EQ(watched.stat.percent_modifier, 1);
  EXPECT_EQ(watched.seen.size(), 2u);
  // The third entry proves that the callback given at construction survived a Setup without one.
  watched.stat.Subtract(1);
  EXPECT_EQ(watched.seen.size(), 3u);

  NPC::Stat unwatched;  // no callback: changes simply happen
  unwatched.Setup(10);
  unwatched.Subtract(20);
  EXPECT_FLOAT_EQ(unwatched.current_value(), 0);
}

TEST(ChanceToContinueFloatTest, ChancesGrowAndShrinkWithinTheirBounds) {
  const NPC::ChanceToContinueFloat chances;
  engine::Random random(1);
  // Each ShouldStop and ChanceForTrigger call below takes one draw in this order, even the first,
  // which cannot stop. Adding or moving a call shifts the draws of those after it. A draw equal to
  // the chance triggers, but does not stop.
  random.ScriptFloats({1.0f, 0.05f, 0.06f, 0.5f, 0.5f, 0.4f});
  EXPECT_FALSE(chances.ShouldStop(1.1f, random));    // a continuation above 1 never stops
  EXPECT_TRUE(chances.ChanceForTrigger(random));     // 0.05 ≤ 0.05
  EXPECT_FALSE(chances.ChanceForTrigger(random));    // 0.06
  EXPECT_TRUE(chances.ChanceForTrigger(0.5f, random));
  EXPECT_FALSE(chances.ShouldStop(0.5f, random));    // 0.5 is not below 0.5
  EXPECT_TRUE(chances.ShouldStop(0.3f, random));     // 0.3 < 0.4
  // 0.9 falls by 0.1, while 0.15 falls only to the lower bound of 0.1. The trigger chance moves
  // the other way: 0.5 rises by 0.05, while 0.88 stops at the upper bound of 0.9.
  EXPECT_FLOAT_EQ(chances.UpdateChanceToContinue(0.15f), 0.1f);
  EXPECT_FLOAT_EQ(chances.UpdateChanceToContinue(0.9f), 0.8f);
  EXPECT_FLOAT_EQ(chances.UpdateChanceToTrigger(0.88f), 0.9f);
  EXPECT_FLOAT_EQ(chances.UpdateChanceToTrigger(0.5f), 0.55f);
}

// Has no model and no XP system, which the tests below rely on. The fractional skills would expose
// any rounding in the saved form.
NPC::NPCData Ada() {
  NPC::NPCData data;
  data.name = "Ada Lovell";
  data.template_key = "junior_animator";
  data.animation = 12.5f;
  data.writing = 7;
  data.voice_acting = 3.25f;
  data.sound = 9;
  data.salary = 36000;
  data.speed = 20;
  data.stamina = 100;
  data.level_currency_spent = 2;
  return data;
}

TEST(NPCDataTest, TrainingGainsAddToTheSkillsAndPointsAreSpent) {
  engine::LogCapture log;
  NPC::NPCData data = Ada();
  // The gains are ordered animation, writing, voice acting, sound. The zero in third place would
  // reveal a swap of the last two.
  data.GrantStats({1.5f, 2, 0, 0.25f});
  EXPECT_TRUE(log.Contains("Ada Lovell Got Stats 1.5 2 0 0.25"));
  EXPECT_FLOAT_EQ(data.animation, 14);
  EXPECT_FLOAT_EQ(data.writing, 9);
  EXPECT_FLOAT_EQ(data.voice_acting, 3.25f);
  EXPECT_FLOAT_EQ(data.sound, 9.25f);
  data.SpendLevelCurrency(3);
  EXPECT_EQ(data.level_currency_spent, 5);
  EXPECT_EQ(data.level_currency_available(), -5);  // no XP system: nothing earned
}

class NPCSaveRoundTripTest : public ::testing::Test {
 protected:
  NPCSaveRoundTripTest() {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadDirectory reads it.
    std::ofstream(dir.path() / "models.json")
        << R"({ "NPCModelData": { "ModelRed": { "icon": "portrait_red" } } })";
    NPC::RegisterStaffAssets(assets);
    assets.LoadDirectory(dir.path());
    assets.Finish();
  }
  testing_support::TempDir dir;
  engine::AssetRegistry assets;
};

TEST_F(NPCSaveRoundTripTest, AMemberComesBackAsSavedWithItsModel) {
  NPC::NPCData data = Ada();
  data.model_data = &assets.Get<NPC::NPCModelData>("ModelRed");
  const NPC::NPCSaveData saved = data.ToSaveData({1.5f, 0, -2});
  EXPECT_EQ(saved.model_data_key, "ModelRed");
  EXPECT_EQ(saved.position, (Utilities::Vector3Simple{1.5f, 0, -2}));

  const NPC::NPCData loaded = NPC::NPCData::FromSaveData(saved, assets);
  EXPECT_EQ(loaded.model_data, data.model_data);
  // Ada sets no icon, so this one comes from the model found on loading.
  EXPECT_EQ(loaded.icon, "portrait_red");
  // The caller supplies the position, so the same one must be passed again for the two saved forms
  // to match.
  EXPECT_EQ(loaded.ToSaveData({1.5f, 0, -2}), saved);
  EXPECT_EQ(loaded.name, "Ada Lovell");
  EXPECT_FLOAT_EQ(loaded.voice_acting, 3.25f);
  EXPECT_EQ(loaded.level_currency_spent, 2);
}

TEST_F(NPCSaveRoundTripTest, AnUnknownModelIsLoggedAndItsKeyKeptForTheNextSave) {
  engine::LogCapture log;
  NPC::NPCSaveData saved = Ada().ToSaveData(glm::vec3(0.0f));
  saved.model_data_key = "ModelRetired";
  const NPC::NPCData loaded = NPC::NPCData::FromSaveData(saved, assets);
  EXPECT_EQ(loaded.model_data, nullptr);
  EXPECT_EQ(log.Warnings(), 1);
  EXPECT_TRUE(log.Contains("ModelRetired"));
  // The key must be kept apart from the null model pointer, or saving again would lose the
  // member's model.
  EXPECT_EQ(loaded.ToSaveData(glm::vec3(0.0f)), saved);
}

}  // namespace
