/*
 * Checks the rules for scores, conditions and prestige gems on hand-made objects, without starting
 * a game. Scores and conditions point at shared counters, so a test sets a counter and reads what
 * the object makes of it. The results panel is a component and needs a host; ResultsFixture links
 * a world, its gameplay data, its scores and the persistent data to it. Show then turns the scores
 * into rows of text and keeps the best total under "score_" followed by the world's key.
 */
#include "worlds/world_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "worlds/prestige.hpp"
#include "worlds/world_data.hpp"
#include "worlds/world_manager.hpp"
#include "support/fixtures.hpp"

namespace {

using Utilities::Generic::SharedInt;

// A wave score out of `max_score`; its value is the wave index - 1, out of 10.
World::WorldScoreWave WaveScore(SharedInt& wave, std::int32_t max_score) {
  World::WorldScoreWave score;
  score.description = "Waves";
  score._max_value = 10;
  score._max_score = max_score;
  // The score keeps a pointer to the caller's counter, which must outlive it. A counter of 11
  // gives 10 out of 10, and 6 gives 5.
  score._curr_wave_index = &wave;
  return score;
}

class WorldResultsTest : public testing_support::HostTest {};

// The members point at one another, so a fixture has to stay where it was built; a copy would
// still refer to the original's members.
struct ResultsFixture {
  World::WorldGameplayData gameplay;
  World::WorldScores scores;
  World::WorldData world;
  World::WorldContainer container;
  User::Data::UserDataPersistentContainer persistent;
  World::WorldConditionsPanel& panel;

  explicit ResultsFixture(engine::Host& host)
      : panel(host.CreateObject("Results").AddComponent<World::WorldConditionsPanel>()) {
    world.key = "w";
    world.display_name = "World 1";
    gameplay.display_name = "Indie Days";
    gameplay.world_scores = &scores;
    world.gameplay_data = &gameplay;
    container.world = &world;
    panel._world_container = &container;
    panel._data_persistent = &persistent;
  }
};

// Three equal scores are worth 3,333.33 points apiece; the rows read 3333, 3333 and 3334, so the
// leftover goes to the last one and the total is still 10,000.
TEST_F(WorldResultsTest, ScoresShareTenThousandPointsAndRoundingNeverCostsAFullScore) {
  struct Case {
    std::vector<std::int32_t> max_scores;
    std::int32_t wave;              // each score's value is wave - 1, out of 10
    std::vector<std::string> rows;  // the points of each score, then total and best
  };
  const std::vector<Case> cases = {
      {{10000, 10000, 10000}, 11, {"3333", "3333", "3334", "10000", "10000"}},
      {{5000, 5000}, 11, {"5000", "5000", "10000", "10000"}},
      // Less than 10,000 in all: no points per row, unless every score is at its maximum.
      {{4000}, 6, {"0", "0", "0"}},
      {{4000}, 11, {"10000", "10000", "10000"}},
  };
  for (const Case& c : cases) {
    // A new fixture per case starts without a saved best, so the best row has to equal the total
    // of that case.
    ResultsFixture f(host());
    SharedInt wave;
    wave._value = c.wave;
    std::vector<World::WorldScoreWave> made;
    made.reserve(c.max_scores.size());
    for (std::int32_t max : c.max_scores) made.push_back(WaveScore(wave, max));
    // Addresses are taken once `made` is full, since growing the vector could move the scores and
    // leave earlier pointers dangling.
    for (auto& score : made) f.scores.scores.push_back(&score);
    f.panel.Show();
    std::vector<std::string> values;
    for (const auto& [label, value] : f.panel.score_rows) values.push_back(value);
    EXPECT_EQ(values, c.rows) << c.max_scores.size() << " scores";
  }
}

TEST_F(WorldResultsTest, APreviousBestAboveTheTotalStays) {
  ResultsFixture f(host());
  f.persistent.data.ints.Set("score_w", 9000);
  SharedInt wave;
  wave._value = 8;  // 7 of 10: 7,000 points
  World::WorldScoreWave score = WaveScore(wave, 10000);
  f.scores.scores.push_back(&score);
  f.panel.Show();
  ASSERT_EQ(f.panel.score_rows.size(), 3u);
  EXPECT_EQ(f.panel.score_rows[0].second, "7000");
  EXPECT_EQ(f.panel.score_rows[1], std::make_pair(std::string("Total Score: "), std::string("7000")));
  EXPECT_EQ(f.panel.score_rows[2].second, "9000");
  EXPECT_EQ(f.persistent.data.ints.Get("score_w", 0), 9000);
  // The text for the clipboard follows the same comparison: 7,000 is below the saved 9,000, so it
  // invites another try and claims no record.
  EXPECT_NE(f.panel._clipboard.find("\nTry again!"), std::string::npos);
  EXPECT_EQ(f.panel._clipboard.find("NEW HIGH SCORE"), std::string::npos);
}

TEST_F(WorldResultsTest, ACompletionScoreCountsAsFullMarks) {
  ResultsFixture f(host());
  World::WorldScoreNone none;
  f.scores.scores.push_back(&none);
  // The same object is both in the list and the panel's marker for completion. The panel then
  // shows a single row, without total or best, and saves 1 in place of points.
  f.panel._world_score_none = &none;
  f.panel.Show();
  ASSERT_EQ(f.panel.score_rows.size(), 1u);
  EXPECT_EQ(f.panel.score_rows[0], std::make_pair(std::string("Completion"), std::string("100%")));
  EXPECT_EQ(f.persistent.data.ints.Get("score_w", 0), 1);
}

TEST(WorldConditionTest, AWaveConditionIsMetPastItsValueAndEndsTheWorldOnce) {
  SharedInt wave;
  World::WorldConditionWave condition;
  condition.max_value = 10;
  condition.is_loss_condition = true;
  condition._curr_wave_index = &wave;
  int over = 0;
  condition.Setup([&over] { ++over; });
  // A loss condition that has not been met counts as a success.
  EXPECT_EQ(condition.SuccessString(), "Success");
  // Reaching the value is not enough: 10 leaves the world running and 11 ends it.
  wave.SetValue(10);
  EXPECT_EQ(over, 0);
  wave.SetValue(11);
  EXPECT_EQ(over, 1);
  // A met loss condition reads as a failure; it no longer watches the counter.
  EXPECT_EQ(condition.SuccessString(), "Fail");
  wave.SetValue(12);
  EXPECT_EQ(over, 1);
}

TEST(WorldConditionTest, ListsReadAsNumberedTexts) {
  World::WorldCondition first, second;
  first.description = "Survive";
  second.description = "Win";
  World::WorldConditions conditions;
  // An empty list gives no text at all, not even the heading.
  EXPECT_EQ(conditions.GetString(), "");
  conditions.conditions = {&first, &second};
  EXPECT_EQ(conditions.GetString(), "<b>Conditions</b>: (1) Survive, (2) Win");
  // A plain condition has no outcome to report, so it reads as dashes.
  EXPECT_EQ(first.SuccessString(), "--");
}

TEST(WorldScoresTest, ScoresReadTheirCounters) {
  TimeData time;
  time._time_in_seconds = 90061.5f;  // 1 day, 1 hour, 1 minute, 1 second
  World::WorldScoreTime played;
  played._time_data = &time;
  played._max_value = 100000;
  // From a day upwards the text shows days, hours and minutes and drops the seconds; below a day
  // it shows hours, minutes and seconds.
  EXPECT_EQ(played.StringValue(), "1d 01:01");
  // Less time is worth more: the value is what remains of the maximum, here 9,939, with the half
  // second cut off.
  EXPECT_EQ(played.GetValue(), 100000 - 90061);
  time._time_in_seconds = 3723.0f;
  EXPECT_EQ(played.StringValue(), "01:02:03");

  SharedInt prestiges;
  prestiges._value = 3;
  World::WorldScorePrestige fewer;
  fewer._prestiges = &prestiges;
  fewer._max_value = 10;
  fewer._max_score = 10000;
  // Fewer prestiges score higher: 10 - 3 leaves 7 of 10, so 7,000 of 10,000 points.
  EXPECT_EQ(fewer.Get(), 7000);
  // Would come to 15 of 10, or 15,000 points, without the cap.
  prestiges._value = -5;  // never above the maximum score
  EXPECT_EQ(fewer.Get(), 10000);
}

TEST(ScoresTest, AnUnknownLevelScoresMinusOneUntilUpdated) {
  World::Scores scores;
  EXPECT_EQ(scores.GetScore("level_1"), -1);
  // `at` throws for a missing key, so the level must have an entry by now, holding -1.
  EXPECT_EQ(scores.Get().at("level_1"), -1);
  scores.UpdateScore("level_1", 0);
  EXPECT_EQ(scores.GetScore("level_1"), 0);
  // A lower score does not replace a higher one, whereas the 0 above did replace -1.
  scores.UpdateScore("level_1", -3);
  EXPECT_EQ(scores.GetScore("level_1"), 0);
}

// In tier 0 the gain is (wave + 1) squared. For wave 4960 that is 24,611,521, but a float above
// 16,777,216 holds only even numbers in this range, so 24,611,520 is expected. Computing in double
// would change the result.
TEST(PrestigeGemsTest, TheGainIsTheSquareOfTheProgressInFloat) {
  struct Case {
    std::int32_t tier, wave;
    double gems;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 1}, {0, 1, 4}, {0, 10, 121}, {0, 4960, 24611520},
                                         {1, 2, 182}}) {
    EXPECT_EQ(World::PrestigeGems(c.tier, c.wave), c.gems) << c.tier << " " << c.wave;
  }
}

}  // namespace
