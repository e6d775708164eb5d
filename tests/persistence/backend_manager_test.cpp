/*
 * Runs the backend manager against a fake cloud that answers over the following frames and keeps a
 * journal of the requests it got. A login leads to a request for the user data and then one for
 * the statistics; the records go out on the loaded channel and the outcome goes to the callback
 * lists. The fixture writes callbacks and channel raises into one list of events, so their order
 * can be checked along with their number. Tests must step frames after each call, or the answers
 * will not have arrived.
 */
#include "persistence/backend_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "engine/asset.hpp"
#include "persistence/user_data_manager.hpp"
#include "services/fake_cloud_backend.hpp"
#include "support/fixtures.hpp"

namespace {

using services::RequestKind;

// A base of its own so that the registry exists before the fixture's members, which create their
// assets in it as they are initialised.
struct WithAssets {
  engine::AssetRegistry assets;
};

class BackendManagerTest : public WithAssets, public testing_support::HostTest {
 protected:
  BackendManagerTest() {
    manager = &host().CreateObject("Backend").AddComponent<BackendManager>();
    manager->_send_loaded_user_data = &loaded;
    manager->_backend_player_id = &player_id;
    manager->_social_is_linked = &linked;
    manager->_player_statistics = &statistics;
    manager->Connect(fake, "device-1");
    // All four lists write to `events` under a label. The label is copied into a string, so the
    // callback does not depend on the loop variable.
    for (auto [list, label] : {std::pair{&manager->OnLoginSuccess, "login ok"},
                               {&manager->OnLoginFailure, "login failed"},
                               {&manager->OnDataReceivedSuccess, "data ok"},
                               {&manager->OnDataReceivedError, "data failed"}})
      list->Add({this, label}, [this, label = std::string(label)] { events.push_back(label); });
    auto& listener = host().CreateObject("Listener").AddComponent<ComponentListener>();
    // A payload of another type is recorded as "channel ?", which makes the comparison fail
    // instead of passing unnoticed.
    listener.Add(loaded, [this](const engine::Box& box) {
      events.push_back(box.Is<services::UserDataResult>() ? "channel" : "channel ?");
    });
  }

  GameEventData& loaded = assets.Create<GameEventData>("OnUserDataLoaded");
  Utilities::Generic::SharedStringAdvanced& player_id =
      assets.Create<Utilities::Generic::SharedStringAdvanced>("PlayerId");
  Utilities::Generic::SharedBool& linked = assets.Create<Utilities::Generic::SharedBool>("Linked");
  SharedPlayerStatisticResult& statistics = assets.Create<SharedPlayerStatisticResult>("Stats");
  services::FakeCloudBackend fake{host()};
  BackendManager* manager = nullptr;
  std::vector<std::string> events;
};

TEST_F(BackendManagerTest, LoginFetchesDataBeforeStatisticsAndPassesTheRecordsOn) {
  fake.SetRecord("world_1", "{}");
  fake.set_social_linked(true);
  manager->Login();
  StepFrames(3);
  // "channel" stands before "data ok": whoever reacts to the success callback can count on the
  // records having been passed on already.
  EXPECT_EQ(events, (std::vector<std::string>{"login ok", "channel", "data ok"}));
  EXPECT_EQ(fake.JournalKinds(),
            (std::vector<RequestKind>{RequestKind::kLogin, RequestKind::kGetUserData,
                                      RequestKind::kGetPlayerStatistics}));
  EXPECT_FALSE(player_id.Value().empty());
  EXPECT_TRUE(linked.Value());
  EXPECT_TRUE(log().Contains("[Backend] Successful Login for "));
}

TEST_F(BackendManagerTest, FailuresReachTheCallbackListsOnce) {
  fake.SetFailing(RequestKind::kLogin, true);
  manager->Login();
  StepFrames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"login failed"}));
  // The journal ends at the login, so a failed one does not go on to ask for data or statistics.
  EXPECT_EQ(fake.JournalKinds(), (std::vector<RequestKind>{RequestKind::kLogin}));
  EXPECT_TRUE(log().Contains("[Backend] Error while Logging In"));

  // An answer without a data table is an error too, and raises no channel.
  events.clear();
  fake.SetFailing(RequestKind::kLogin, false);
  // The request itself succeeds here but its answer lacks the table, so the login is reported as
  // good and only the data as failed.
  fake.set_answer_without_data_table(true);
  manager->Login();
  StepFrames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"login ok", "data failed"}));
}

TEST_F(BackendManagerTest, UploadsOnlyPairsOfStringsAndOnlyWhenLoggedIn) {
  const User::Data::CloudSaveRecord record{"world_1", R"({"world_1_Save Version":"3"})"};
  manager->UpdateUserData(engine::Box::Of(record));  // not logged in: nothing is sent or queued
  manager->Login();
  StepFrames(3);
  manager->UpdateUserData(engine::Box::Of(std::string("not a record")));
  manager->UpdateUserData(engine::Box::Of(record));
  StepFrames(2);
  EXPECT_EQ(fake.records(), (std::map<std::string, std::string>{{record.first, record.second}}));
  EXPECT_EQ(fake.JournalKinds().back(), RequestKind::kUpdateUserData);
  // Login, user data, statistics and one upload make four. The record sent before login and the
  // box holding a plain string left no trace.
  EXPECT_EQ(fake.JournalKinds().size(), 4u);

  // Resuming asks for the server-side data only while logged in.
  fake.ClearJournal();
  manager->DownloadServerSideData();
  StepFrames(1);
  // The journal was cleared first, so this shows that the download asks for the user data alone,
  // without a new login or statistics.
  EXPECT_EQ(fake.JournalKinds(), (std::vector<RequestKind>{RequestKind::kGetUserData}));
}

}  // namespace
