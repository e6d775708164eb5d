/*
 * Tests the cloud fake that answers from records and statistics set by the test or written by
 * earlier requests. A request is noted in a journal and answered in the next frame, in request
 * order, through its success or error callback. Data requests need a login that has already been
 * answered, and a switch per request kind turns its answers into errors. The fixture's callbacks
 * write into one list of strings, so that tests can compare the order of answers.
 */
#include "services/fake_cloud_backend.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace {

using services::CloudError;
using services::FakeCloudBackend;
using services::RequestKind;
using services::TransportError;

class FakeCloudBackendTest : public testing_support::HostTest {
 protected:
  // Logs in and delivers the answer.
  void LogIn() {
    fake_.LoginWithDevice(
        "device-1", [](const auto&) {}, [](const CloudError&) {});
    StepFrames(1);
    ASSERT_TRUE(fake_.IsLoggedIn());
  }

  FakeCloudBackend fake_{host()};
  std::vector<std::string> heard_;
  services::ErrorCallback on_error_ = [this](const CloudError& e) {
    heard_.push_back("error " + std::to_string(e.http_status));
  };
};

TEST_F(FakeCloudBackendTest, AnswersArriveInTheNextFrameInRequestOrder) {
  fake_.SetRecord("world_1", "{}");
  fake_.SetStatistics({{"level", 3, 1}});
  fake_.LoginWithDevice(
      "device-1",
      [this](const services::LoginResult& r) {
        heard_.push_back("login " + r.player_id + (r.new_account ? " new" : ""));
        // Chained requests, as the game makes them after a login.
        fake_.GetUserData(
            [this](const auto& r) { heard_.push_back("data " + std::to_string(r.data->size())); },
            on_error_);
        fake_.GetPlayerStatistics(
            [this](const auto& r) {
              heard_.push_back("statistics " + std::to_string(r.statistics->size()));
            },
            on_error_);
      },
      on_error_);
  EXPECT_TRUE(heard_.empty());
  EXPECT_FALSE(fake_.IsLoggedIn());

  // One step answers the login alone: the requests made inside its callback wait for the following
  // step.
  StepFrames(1);
  EXPECT_EQ(heard_, std::vector<std::string>{"login fake-player-device-1 new"});
  StepFrames(1);
  EXPECT_EQ(heard_,
            (std::vector<std::string>{"login fake-player-device-1 new", "data 1", "statistics 1"}));
  EXPECT_EQ(fake_.JournalKinds(),
            (std::vector<RequestKind>{RequestKind::kLogin, RequestKind::kGetUserData,
                                      RequestKind::kGetPlayerStatistics}));
}

TEST_F(FakeCloudBackendTest, EachRequestKindFailsOnItsOwnSwitch) {
  LogIn();
  fake_.SetFailing(RequestKind::kUpdateUserData, true);
  fake_.UpdateUserData(
      {{"world_1", "{\"a\":1}"}}, [this] { heard_.push_back("written"); }, on_error_);
  fake_.UnlinkSocialAccount([this] { heard_.push_back("unlinked"); }, on_error_);
  StepFrames(1);
  EXPECT_EQ(heard_, (std::vector<std::string>{"error 503", "unlinked"}));
  EXPECT_TRUE(fake_.records().empty());
  // Entry 0 is the login made by LogIn, so the refused write is entry 1 and the unlink entry 2.
  ASSERT_EQ(fake_.journal().size(), 3u);
  EXPECT_EQ(fake_.journal()[1].entries.at("world_1"), "{\"a\":1}");  // journaled even so

  fake_.SetFailing(RequestKind::kUpdateUserData, false);
  // With the switches swapped, the write succeeds and the login fails within the same frame.
  fake_.SetFailing(RequestKind::kLogin, true);
  fake_.UpdateUserData(
      {{"world_1", "{}"}}, [this] { heard_.push_back("written"); }, on_error_);
  fake_.LoginWithDevice(
      "device-1", [this](const auto&) { heard_.push_back("login"); }, on_error_);
  StepFrames(1);
  EXPECT_EQ(heard_, (std::vector<std::string>{"error 503", "unlinked", "written", "error 503"}));
  EXPECT_EQ(fake_.records().at("world_1"), "{}");
}

TEST_F(FakeCloudBackendTest, RequestsBeforeLoginFailWithoutASession) {
  std::optional<CloudError> error;
  fake_.GetUserData([](const auto&) { FAIL(); }, [&](const CloudError& e) { error = e; });
  StepFrames(1);
  ASSERT_TRUE(error);
  // The refusal is reported through transport, which tells it apart from an error status such as
  // the 503 above.
  EXPECT_EQ(error->transport, TransportError::kNotLoggedIn);
}

TEST_F(FakeCloudBackendTest, UserDataAnswerCanLackItsTable) {
  LogIn();
  std::vector<bool> had_table;
  const auto ask = [&] {
    fake_.GetUserData([&](const auto& r) { had_table.push_back(r.data.has_value()); }, on_error_);
  };
  ask();
  // Both requests are answered in the same step, yet only the second lacks its table: the flag
  // counts at the time of the request, not of the answer.
  fake_.set_answer_without_data_table(true);
  ask();
  StepFrames(1);
  EXPECT_EQ(had_table, (std::vector<bool>{true, false}));
}

TEST_F(FakeCloudBackendTest, AnswersOfADestroyedFakeAreDropped) {
  auto fake = std::make_unique<FakeCloudBackend>(host());
  bool called = false;
  fake->LoginWithDevice(
      "device-1", [&](const auto&) { called = true; }, [&](const CloudError&) { called = true; });
  // The fake goes while its answer is still due in the next frame. The callbacks refer to a local
  // of this test, so a late call could reach a dead variable.
  fake.reset();
  StepFrames(1);
  EXPECT_FALSE(called);
}

}  // namespace
