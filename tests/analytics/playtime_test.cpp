// Play time counted in real seconds, with its minute and milestone channels.
#include "analytics/playtime.hpp"

#include <gtest/gtest.h>

#include "core/component_listener.hpp"
#include "support/fixtures.hpp"

namespace {

struct WithAssets {
  engine::AssetRegistry assets;
};

class PlaytimeTest : public WithAssets, public testing_support::HostTest {
 protected:
  PlaytimeTest() {
    persistent = &assets.Create<User::Data::UserDataPersistentContainer>("Persistent");
    playtime = &assets.Create<Utilities::Analytics::Playtime>("Playtime");
    playtime->_data_persistent = persistent;
    // The milestones are in minutes: five minutes of play announce "5", and 10 is the next one.
    playtime->_intervals = {5, 10};
    playtime->_playtime_one_minute = &assets.Create<GameEvent>("OneMinute");
    playtime->_playtime_time_played = &assets.Create<GameEventString>("Played");
    auto& listen = host().CreateObject("Ears").AddComponent<ComponentListener>();
    listen.Add(*playtime->_playtime_one_minute, [this] { ++minutes; });
    listen.Add(*playtime->_playtime_time_played,
               [this](const std::string& played) { milestones.push_back(played); });
  }
  User::Data::UserDataPersistentContainer* persistent = nullptr;
  Utilities::Analytics::Playtime* playtime = nullptr;
  int minutes = 0;
  std::vector<std::string> milestones;
};

// Each Count adds 30 seconds, so ten make 300 seconds, or five minutes. That raises the minute
// channel five times and passes only the first milestone, leaving the saved index at 1.
TEST_F(PlaytimeTest, EverySecondCountIsAMinuteAndMilestonesAreAnnouncedOnce) {
  for (int i = 0; i < 10; ++i) playtime->Count();
  EXPECT_EQ(minutes, 5);
  EXPECT_EQ(milestones, std::vector<std::string>{"5"});
  playtime->Save();
  EXPECT_EQ(persistent->data.floats.Get("time_played", 0), 300);
  EXPECT_EQ(persistent->data.ints.Get("time_played_index", 0), 1);
  // Clearing the time first makes sure that the 300 below comes from Load.
  playtime->_time_played = 0;
  playtime->Load();
  EXPECT_EQ(playtime->_time_played, 300);
}

TEST_F(PlaytimeTest, TheCountRunsInRealSecondsOnItsOwnersRoutines) {
  auto& owner = host().CreateObject("Owner").AddComponent<ComponentListener>();
  // With game time stopped, the count can advance only if it runs on real time.
  host().set_time_scale(0);
  playtime->StartLogging(owner);
  // If both counts ran, 60 seconds would be recorded as 120 and two minutes announced.
  playtime->StartLogging(owner);  // replaces the running count
  // The extra half second leaves a margin past the second 30-second count.
  StepSeconds(60.5, 0.5f);
  EXPECT_EQ(playtime->_time_played, 60);
  EXPECT_EQ(minutes, 1);
  playtime->StopLogging(owner);
  // A count still running would reach 90 here.
  StepSeconds(30.5, 0.5f);
  EXPECT_EQ(playtime->_time_played, 60);
}

}  // namespace
