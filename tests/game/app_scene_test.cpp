// The start-up scene with the real content and a fake cloud service: loading, autosave, saving
// on pause and a forced download of the cloud copy.
#include "game/app_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/component_listener.hpp"
#include "game/content.hpp"
#include "persistence/loader.hpp"
#include "services/fake_cloud_backend.hpp"
#include "support/fixtures.hpp"

namespace {

using services::RequestKind;

struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

class AppSceneTest : public WithContent, public testing_support::HostTest {
 protected:
  void Start() {
    assets.Get<User::Data::UserDataManager>("UserDataManager").Configure(data_dir(), clock());
    scene = game::BuildAppScene(host(), assets, &cloud, "device-1");
    StepFrames(3);
  }
  int Uploads() const {
    const auto kinds = cloud.JournalKinds();
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), RequestKind::kUpdateUserData));
  }
  User::Data::UserDataWorld& World() { return scene.data_manager->world(); }

  services::FakeCloudBackend cloud{host()};
  game::AppScene scene;
};

TEST_F(AppSceneTest, LogsInLoadsAndSavesEveryThreeMinutesAndOnPause) {
  Start();
  ASSERT_TRUE(scene.data_manager->is_user_data_loaded());
  EXPECT_TRUE(cloud.IsLoggedIn());
  EXPECT_EQ(Uploads(), 0);
  StepSeconds(181.0, 0.5f);
  EXPECT_EQ(Uploads(), 3);  // the persistent, server-side and active world sets
  EXPECT_TRUE(cloud.records().contains("world_1"));
  host().NotifyPause(true);
  StepFrames(1);
  EXPECT_EQ(Uploads(), 6);
  // The calendar's date went into the world on the save notification.
  EXPECT_EQ(World().time.Get("TimeManager", {}), TimeManager::GetDateTimeData());
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "velk_world_1.json"));
}

TEST_F(AppSceneTest, TheCalendarWaitsForTheCloudLoad) {
  assets.Get<User::Data::UserDataManager>("UserDataManager").Configure(data_dir(), clock());
  scene = game::BuildAppScene(host(), assets, &cloud, "device-1");
  StepFrames(1, 2.0f);  // logging in: the answer comes next frame
  EXPECT_FALSE(scene.data_manager->is_user_data_loaded());
  EXPECT_EQ(TimeManager::GetDateTimeData()._minutes, 0);
  StepFrames(3);
  ASSERT_TRUE(scene.data_manager->is_user_data_loaded());
  EXPECT_FALSE(scene.calendar->_paused);
}

TEST_F(AppSceneTest, WithTheLoginFailingTheGameLoadsItsLocalFiles) {
  cloud.SetFailing(RequestKind::kLogin, true);
  Start();
  EXPECT_TRUE(scene.data_manager->is_user_data_loaded());
  EXPECT_FALSE(cloud.IsLoggedIn());
}

TEST_F(AppSceneTest, AForcedDownloadTakesTheCloudCopyEvenWhenItIsOlder) {
  Start();
  World().doubles.Set("most_recent_prestige_points", 3.0);
  scene.app->Save();
  StepFrames(2);
  // An older cloud copy with other gems: a normal start keeps the local data...
  nlohmann::json record = nlohmann::json::parse(cloud.records().at("world_1"));
  record["world_1_Save Version"] = "0";
  record["world_1_doubles"] = R"({"most_recent_prestige_points":7.0})";
  cloud.SetRecord("world_1", record.dump());
  scene.app->LoadWithCloudSaveData();
  StepFrames(3);
  EXPECT_EQ(World().doubles.Get("most_recent_prestige_points", 0.0), 3.0);
  // ...and the player's choice to overwrite takes it.
  scene.backend->_force_download_cloud_save_data->Raise("test", true);
  StepFrames(3);
  EXPECT_EQ(World().doubles.Get("most_recent_prestige_points", 0.0), 7.0);
}

// Coming back to the foreground while logged in asks for the server-side record; its answer is
// merged into the server-side set, and gems queued for the world that is not being played reach
// that world's file at once, while the active world's wait for the next start.
TEST_F(AppSceneTest, ResumingWhileLoggedInMergesTheServerSideRecordAndGrantsQueuedGems) {
  Start();
  ASSERT_TRUE(cloud.IsLoggedIn());
  int refreshed = 0;
  auto* refresh_channel = scene.data_manager->_server_side_data_refreshed;
  ASSERT_NE(refresh_channel, nullptr);
  host().CreateObject("Refreshed").AddComponent<ComponentListener>().Add(*refresh_channel, [&] {
    ++refreshed;
  });
  cloud.SetRecord(
      "data_server_side",
      R"({"data_server_side_Data Download Required":"true","data_server_side_Save Version":"0",)"
      R"("data_server_side_doubles":"{\"world_1_prestige_gems_to_grant\":4.0,)"
      R"(\"world_2_prestige_gems_to_grant\":10.0}"})");
  cloud.ClearJournal();
  host().NotifyPause(false);
  StepFrames(3);
  EXPECT_EQ(cloud.JournalKinds(), std::vector<RequestKind>{RequestKind::kGetUserData});
  EXPECT_EQ(refreshed, 1);
  User::Data::UserDataServerSide& server = scene.data_manager->server_side();
  EXPECT_TRUE(server.data_download_required.Value());
  EXPECT_EQ(server.doubles.Get("world_2_prestige_gems_to_grant", -1), 0);  // granted
  EXPECT_EQ(server.doubles.Get("world_1_prestige_gems_to_grant", -1), 4);  // waits
  EXPECT_EQ(World().doubles.Get("gems", 0), 0);

  User::Data::Loader world_2(data_dir(), "velk", "world_2", clock());
  const auto saved = world_2.Get<User::Data::UserDataWorld>();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->doubles.Get("gems", 0), 10);
  EXPECT_EQ(saved->doubles.Get("gems_lifetime", 0), 10);
}

// One session is counted per load, under the day of the load: restarts of the game on two days
// give two days, and a second start on a day adds to that day.
TEST(AppSessionsTest, SessionsAreCountedPerDayAcrossRealRestarts) {
  testing_support::TempDir folder;
  engine::LogCapture quiet;
  // One run of the game from start to quit, at `now`, without a cloud service; returns how
  // often it announced a first launch.
  const auto run = [&folder](engine::DateTime now) {
    engine::AssetRegistry assets;
    game::LoadContent(assets);
    engine::HostOptions options;
    options.clock = std::make_unique<engine::FixedClock>(now);
    engine::Host host(std::move(options));
    assets.Get<User::Data::UserDataManager>("UserDataManager")
        .Configure(folder.path(), host.clock());
    int first_launch = 0;
    host.CreateObject("Ears").AddComponent<ComponentListener>().Add(
        assets.Get<GameEvent>("OnAppLoadedFirst"), [&] { ++first_launch; });
    game::BuildAppScene(host, assets, nullptr, "device-1");
    for (int i = 0; i < 7 * 4; ++i) host.Step(0.25f);
    host.NotifyQuit();
    return first_launch;
  };
  const engine::DateTime evening = engine::MakeUtc(2026, 3, 14, 23, 59, 30);
  const engine::DateTime next_morning = engine::MakeUtc(2026, 3, 15, 0, 0, 30);
  EXPECT_EQ(run(evening), 1);
  EXPECT_EQ(run(next_morning), 0);
  EXPECT_EQ(run(next_morning + std::chrono::hours(9)), 0);

  engine::FixedClock clock(next_morning);
  User::Data::Loader persistent(folder.path(), "velk", "data_persistent", clock);
  const auto saved = persistent.Get<User::Data::UserDataPersistent>();
  ASSERT_TRUE(saved.has_value());
  using Day = std::chrono::time_point<std::chrono::system_clock, engine::Ticks>;
  const auto day = [](engine::DateTime at) {
    return std::chrono::time_point_cast<engine::Ticks>(std::chrono::floor<std::chrono::days>(at));
  };
  const std::map<Day, std::vector<float>> expected{{day(evening), {1.0f}},
                                                   {day(next_morning), {1.0f, 1.0f}}};
  EXPECT_EQ(saved->List_sessions.Value(), expected);
}

}  // namespace
