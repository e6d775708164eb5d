// The application component with the real data sets and a fake cloud service: the order of its
// channels, the first-launch notice, saving only once loaded, and the cloud fallbacks.
#include "core/app_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "game/content.hpp"
#include "services/fake_cloud_backend.hpp"
#include "support/fixtures.hpp"

namespace {

using services::RequestKind;

struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

class AppManagerTest : public WithContent, public testing_support::HostTest {
 protected:
  AppManagerTest() {
    data_manager.Configure(data_dir(), clock());
    auto& object = host().CreateObject("App");
    object.SetActive(false);
    backend = &object.AddComponent<BackendManager>();
    backend->_send_loaded_user_data = &assets.Get<GameEventData>("OnUserDataLoaded");
    backend->Connect(cloud, "device-1");
    app = &object.AddComponent<AppManager>();
    app->_app_loading = &Channel("OnAppLoading");
    app->_app_loaded = &Channel("OnAppLoaded");
    app->_app_loaded_first = &Channel("OnAppLoadedFirst");
    app->_user_loaded = &Channel("OnUserLoaded");
    app->_save_notification = &Channel("OnSaveNotification");
    app->_data_manager = &data_manager;
    app->_data_persistent =
        &assets.Get<User::Data::UserDataPersistentContainer>("UserDataPersistent");
    app->_external_data = &external;
    app->_backend_manager = backend;
    auto& listen = object.AddComponent<ComponentListener>();
    for (const char* name : {"OnAppLoading", "OnAppLoaded", "OnAppLoadedFirst", "OnUserLoaded",
                             "OnSaveNotification"}) {
      listen.Add(Channel(name), [this, name] { heard.emplace_back(name); });
    }
    AppManager* manager = app;
    listen.Add(*backend->_send_loaded_user_data,
               [manager](const engine::Box& data) { manager->ReceiveCloudSaveData(data); });
    object_ = &object;
  }

  GameEvent& Channel(const char* name) { return assets.Get<GameEvent>(name); }
  void Begin() { object_->SetActive(true); }

  User::Data::UserDataManager& data_manager =
      assets.Get<User::Data::UserDataManager>("UserDataManager");
  ExternalData& external = assets.Create<ExternalData>("TestExternalData");
  services::FakeCloudBackend cloud{host()};
  BackendManager* backend = nullptr;
  AppManager* app = nullptr;
  std::vector<std::string> heard;
  engine::SceneObject* object_ = nullptr;
};

TEST_F(AppManagerTest, LocalLoadAnnouncesInOrderAndAFirstLaunchFiveSecondsLater) {
  external.enable_cloud_save = false;
  Begin();
  StepFrames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"OnAppLoading", "OnUserLoaded", "OnAppLoaded"}));
  StepSeconds(4.9);
  EXPECT_EQ(heard.size(), 3u);
  StepSeconds(0.2);
  EXPECT_EQ(heard.back(), "OnAppLoadedFirst");
  EXPECT_TRUE(cloud.journal().empty());
}

TEST_F(AppManagerTest, APlayerWithASessionGetsNoFirstLaunchNotice) {
  external.enable_cloud_save = false;
  app->_data_persistent->data.List_sessions.Set(testing_support::FixedNow(), {1.0f});
  Begin();
  StepSeconds(6.0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoadedFirst"), 0);
}

TEST_F(AppManagerTest, AFailingLoginLoadsLocallyOnce) {
  cloud.SetFailing(RequestKind::kLogin, true);
  Begin();
  StepFrames(3);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoading"), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoaded"), 1);
  EXPECT_TRUE(data_manager.is_user_data_loaded());
}

TEST_F(AppManagerTest, NothingIsSavedUntilTheLoadHasFinished) {
  Begin();  // logging in: the answers come with the next frames
  app->Save();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnSaveNotification"), 0);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "velk_data_persistent.json"));
  StepFrames(3);
  ASSERT_TRUE(app->_is_app_loaded);
  app->Save();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnSaveNotification"), 1);
  EXPECT_EQ(data_manager.persistent().Save_Version.Value(), 1);
}

TEST_F(AppManagerTest, AForcedOverwriteThatCannotLogInLoadsLocallyAndKeepsTheRequest) {
  Begin();
  StepFrames(3);
  cloud.SetFailing(RequestKind::kLogin, true);
  app->LoadCloudSaveDataAndForceOverwrite();
  StepFrames(3);
  EXPECT_TRUE(app->_is_app_loaded);
  EXPECT_TRUE(app->_force_cloud_download);
  cloud.SetFailing(RequestKind::kLogin, false);
  app->LoadWithCloudSaveData();
  StepFrames(3);
  EXPECT_FALSE(app->_force_cloud_download);  // used by the next cloud load
}

TEST_F(AppManagerTest, ResumingWithoutALoginSendsNothing) {
  external.enable_cloud_save = false;
  Begin();
  StepFrames(1);
  host().NotifyPause(false);
  StepFrames(2);
  EXPECT_TRUE(cloud.journal().empty());
}

}  // namespace
