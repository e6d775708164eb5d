// The start-up scene with the real content and a fake cloud service: loading, autosave, saving
// on pause and a forced download of the cloud copy.
#include "game/app_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/content.hpp"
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

}  // namespace
