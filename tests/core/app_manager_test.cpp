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

// Loads the content in a base class because the fixture's member initialisers already look up
// assets in it.
struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

class AppManagerTest : public WithContent, public testing_support::HostTest {
 protected:
  // Wires the application to its channels, data sets and backend on an inactive object. Nothing
  // loads until Begin, so a test can first change settings, stored data or the cloud's answers.
  AppManagerTest() {
    // Saves go to the test's own folder and take their time from the test's clock.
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
      // The recorder uses the same channel assets as the application, so `heard` holds the order
      // in which they were raised.
      listen.Add(Channel(name), [this, name] { heard.emplace_back(name); });
    }
    AppManager* manager = app;
    // Closes the cloud path: the backend raises this channel with the data it has loaded, and the
    // application receives it here.
    listen.Add(*backend->_send_loaded_user_data,
               [manager](const engine::Box& data) { manager->ReceiveCloudSaveData(data); });
    object_ = &object;
  }

  GameEvent& Channel(const char* name) { return assets.Get<GameEvent>(name); }
  void Begin() { object_->SetActive(true); }

  User::Data::UserDataManager& data_manager =
      assets.Get<User::Data::UserDataManager>("UserDataManager");
  ExternalData& external = assets.Create<ExternalData>("TestExternalData");
  // Answers requests in later frames of the host, not within the call, so tests step a few frames
  // after a cloud load.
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
  // The notice is due five seconds after the load: 4.9 s are still too early, and 0.2 s more pass
  // the mark.
  StepSeconds(4.9);
  EXPECT_EQ(heard.size(), 3u);
  StepSeconds(0.2);
  EXPECT_EQ(heard.back(), "OnAppLoadedFirst");
  EXPECT_TRUE(cloud.journal().empty());
}

TEST_F(AppManagerTest, APlayerWithASessionGetsNoFirstLaunchNotice) {
  external.enable_cloud_save = false;
  // One stored session is enough to mark a returning player.
  app->_data_persistent->data.List_sessions.Set(testing_support::FixedNow(), {1.0f});
  Begin();
  StepSeconds(6.0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoadedFirst"), 0);
}

TEST_F(AppManagerTest, AFailingLoginLoadsLocallyOnce) {
  cloud.SetFailing(RequestKind::kLogin, true);
  Begin();
  StepFrames(3);
  // The attempt through the cloud and the local load that replaces it each announce themselves,
  // but only the local one finishes.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoading"), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAppLoaded"), 1);
  EXPECT_TRUE(data_manager.is_user_data_loaded());
}

TEST_F(AppManagerTest, NothingIsSavedUntilTheLoadHasFinished) {
  Begin();  // logging in: the answers come with the next frames
  // This call comes while the login is still pending and must do nothing: writing now would put
  // data that was never loaded over the player's files.
  app->Save();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnSaveNotification"), 0);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "velk_data_persistent.json"));
  StepFrames(3);
  ASSERT_TRUE(app->_is_app_loaded);
  app->Save();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnSaveNotification"), 1);
  // The version counts saves, so 1 also shows that the refused call did not raise it.
  EXPECT_EQ(data_manager.persistent().Save_Version.Value(), 1);
}

TEST_F(AppManagerTest, AForcedOverwriteThatCannotLogInLoadsLocallyAndKeepsTheRequest) {
  Begin();
  StepFrames(3);
  cloud.SetFailing(RequestKind::kLogin, true);
  app->LoadCloudSaveDataAndForceOverwrite();
  StepFrames(3);
  EXPECT_TRUE(app->_is_app_loaded);
  // The local load used in place of the cloud must not use up the request; it waits for a cloud
  // load that succeeds.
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
  // False means coming back to the foreground. With cloud saves off there was no login, so the
  // journal of requests stays empty.
  host().NotifyPause(false);
  StepFrames(2);
  EXPECT_TRUE(cloud.journal().empty());
}

// The autosave comes every 180 real seconds after a load, also while the game's clock stands
// still; a save on going to the background does not move it, and a new load starts it over.
TEST_F(AppManagerTest, TheAutosaveRepeatsInRealSecondsWhileTheGameIsPausedAndALoadRestartsIt) {
  external.enable_cloud_save = false;
  auto& pause = host().CreateObject("Pause").AddComponent<Pause>();
  Begin();
  StepFrames(1);
  pause.TogglePause();
  ASSERT_EQ(host().time().time_scale, 0.0f);
  const auto saves = [this] {
    return std::count(heard.begin(), heard.end(), "OnSaveNotification");
  };
  // Measured in unscaled time, because scaled time stands still at a time scale of 0.
  const double loaded_at = host().time().unscaled_time;
  // Steps to a moment counted from the load rather than by a duration, so the frames already run
  // do not shift the marks.
  const auto until = [&](double seconds_after_load) {
    StepSeconds(loaded_at + seconds_after_load - host().time().unscaled_time, 0.5f);
  };
  struct Mark {
    double seconds_after_load;
    long saves;
  };
  // The marks lie half a second to either side of the multiples of 180, which matches the
  // half-second frames: no save at 179.5, one at 180.5, three by 540.5.
  for (const Mark& mark : {Mark{179.5, 0}, {180.5, 1}, {359.5, 1}, {360.5, 2}, {540.5, 3}}) {
    until(mark.seconds_after_load);
    EXPECT_EQ(saves(), mark.saves) << mark.seconds_after_load;
  }
  EXPECT_EQ(data_manager.world().Save_Version.Value(), 3);  // each one wrote the files
  host().NotifyPause(true);  // to the background: one save now, the schedule stays
  // The save comes within the notification itself, with no frame stepped in between.
  EXPECT_EQ(saves(), 4);
  // The fourth scheduled save is still due at 4 × 180 = 720 seconds, although one was just made on
  // going to the background.
  until(719.5);
  EXPECT_EQ(saves(), 4);
  until(720.5);
  EXPECT_EQ(saves(), 5);

  until(800);
  // Loading at 800 moves the next save to 980, so the old mark at 900 passes without one.
  app->Load();  // the next autosave is 180 seconds after this load, not at 900
  until(900.5);
  EXPECT_EQ(saves(), 5);
  until(980.5);
  EXPECT_EQ(saves(), 6);
}

TEST_F(AppManagerTest, PauseGameManagerTellsTheClocksAndPauseSetsTheTimeScale) {
  auto& object = host().CreateObject("Pausing");
  auto& manager = object.AddComponent<PauseGameManager>();
  GameEvent& channel = Channel("OnPauseGame");
  manager._pause_game_event = &channel;
  std::vector<bool> told;
  object.AddComponent<ComponentListener>().Add(channel,
                                               [&](bool paused) { told.push_back(paused); });
  // Without an argument Pause means true, so the channel carries true, false, true.
  manager.Pause();
  manager.Resume();
  manager.Pause(true);
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(log().Contains(object.name() + " pause True"));
  EXPECT_TRUE(log().Contains(object.name() + " pause False"));

  // The time scale through a sequence of taps; a disabled game ignores the pause toggle.
  auto& pause = host().CreateObject("Pause").AddComponent<Pause>();
  host().set_time_scale(0.5f);
  StepFrames(1);  // it starts: the game runs
  // Starting the component sets the time scale to 1, whatever it was before.
  EXPECT_EQ(host().time().time_scale, 1.0f);
  struct Step {
    const char* action;
    float time_scale;
    bool paused, disabled;
  };
  // Disabling stops time but leaves `paused` as it was, and a toggle then changes nothing.
  // Enabling sets the scale to 1, also without touching `paused`: after pausing, disabling and
  // enabling, time runs with `paused` still true, so the next toggle clears the flag and the scale
  // stays 1.
  const Step steps[] = {
      {"toggle", 0, true, false},  {"toggle", 1, false, false}, {"toggle", 0, true, false},
      {"disable", 0, true, true},  {"toggle", 0, true, true},   {"enable", 1, true, false},
      {"toggle", 1, false, false}, {"disable", 0, false, true}, {"enable", 1, false, false},
  };
  for (const Step& step : steps) {
    const std::string action = step.action;
    if (action == "toggle") pause.TogglePause();
    if (action == "disable") pause.DisableGame();
    if (action == "enable") pause.EnableGame();
    EXPECT_EQ(host().time().time_scale, step.time_scale) << action;
    EXPECT_EQ(pause.paused, step.paused) << action;
    EXPECT_EQ(pause.disabled, step.disabled) << action;
  }
}

}  // namespace
