// Two studio-cloud processes on one PostgreSQL database, as behind a load balancer: players
// write and read through both, and neither loses a write of the other nor lets a player at
// another's data.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cloud_stores.hpp"
#include "services/local_cloud_service.hpp"
#include "support/fixtures.hpp"

#ifndef STUDIO_CLOUD_BIN
// Lets the file compile when the build passes no path; SetUp gives the value to FindBinary and
// skips if nothing is found.
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

using cloud_stores::StoreKind;
using nlohmann::json;

// Both services get the same database string, so whatever one of them knows of the other's logins
// and writes has to come through that database.
class CloudInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string binary = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so Client never meets an
    // empty instances_ slot.
    if (binary.empty()) GTEST_SKIP() << "studio-cloud is not built";
    std::string database;
    CLOUD_STORES_NEW_DATABASE_OR_SKIP(StoreKind::kPostgres, temp_.path(), database);
    for (auto& instance : instances_) {
      instance = std::make_unique<services::LocalCloudService>(binary, database);
      ASSERT_TRUE(instance->running()) << instance->error();
    }
  }

  // A client of instance 0 or 1.
  std::unique_ptr<httplib::Client> Client(int instance) {
    auto client = std::make_unique<httplib::Client>(instances_[instance]->url());
    client->set_keep_alive(true);
    // Five seconds without data fails the request, so a stalled service shows up as a recorded
    // failure and does not hold up the join.
    client->set_read_timeout(5, 0);
    return client;
  }

  // Declared before instances_ because members are destroyed in reverse order: the services go
  // first, then the directory.
  testing_support::TempDir temp_;
  std::array<std::unique_ptr<services::LocalCloudService>, 2> instances_;
};

TEST_F(CloudInstances, PlayersWritingThroughBothKeepEveryWriteAndOnlyTheirOwn) {
  constexpr int kPlayers = 16;
  constexpr int kWrites = 12;
  // While the threads run, each touches its own Player only, so no lock is needed. Failures are
  // collected here and asserted on the main thread after the join.
  struct Player {
    std::array<std::unique_ptr<httplib::Client>, 2> clients;
    httplib::Headers auth;
    std::string player_id;
    json last = json::object();  // key → the value last written
    std::vector<std::string> failures;
  };
  // Sized once and never grown, since the threads hold references to its elements.
  std::vector<Player> players(kPlayers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    // i is captured by value because the loop goes on changing it; the rest may be references, as
    // the join comes before they leave scope.
    threads.emplace_back([&, i] {
      Player& player = players[i];
      player.clients = {Client(0), Client(1)};
      // Half log in on each instance; every one then writes through both by turns.
      const auto login = player.clients[i % 2]->Post(
          "/v1/login/device", json{{"device_id", "device-" + std::to_string(i)}}.dump(),
          "application/json");
      if (!login || login->status != 200) {
        player.failures.push_back("login failed");
        return;
      }
      const json body = json::parse(login->body);
      player.player_id = body.at("player_id");
      player.auth = {{"Authorization", "Bearer " + body.at("session_token").get<std::string>()}};
      for (int n = 0; n < kWrites; ++n) {
        // Three keys against two instances means successive writes to one key switch instance. For
        // player 0, world_0 is written at n = 0, 3, 6, 9 through instances 0, 1, 0, 1.
        const int through = (i + n) % 2;
        const std::string key = "world_" + std::to_string(n % 3);
        const std::string value = "player " + std::to_string(i) + " write " + std::to_string(n);
        const auto put =
            player.clients[through]->Put("/v1/user-data", player.auth,
                                         json{{"data", {{key, value}}}}.dump(), "application/json");
        if (!put || put->status != 200) {
          player.failures.push_back("write " + std::to_string(n) + " through " +
                                    std::to_string(through) + " failed");
          continue;
        }
        player.last[key] = value;
        // The other instance gives the write back at once.
        const auto read = player.clients[1 - through]->Get("/v1/user-data", player.auth);
        // The null check must come first. A missing key falls back to an empty object and then to
        // "", which counts as a mismatch and does not throw.
        if (!read || read->status != 200 ||
            json::parse(read->body).at("data").value(key, json::object()).value("value", "") !=
                value) {
          player.failures.push_back("write " + std::to_string(n) + " not read back through " +
                                    std::to_string(1 - through));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kPlayers; ++i) {
    SCOPED_TRACE("player " + std::to_string(i));
    Player& player = players[i];
    ASSERT_TRUE(player.failures.empty()) << player.failures.front();
    for (int instance = 0; instance < 2; ++instance) {
      const auto read = player.clients[instance]->Get("/v1/user-data", player.auth);
      ASSERT_TRUE(read && read->status == 200);
      const json data = json::parse(read->body).at("data");
      // Each record is an object, so its "value" is pulled out to match the shape of last.
      // Comparing whole objects also catches a lost key or one that belongs to another player.
      // Player 5 should end with writes 9, 10 and 11 under world_0, world_1 and world_2.
      json kept = json::object();
      for (const auto& [key, record] : data.items()) {
        kept[key] = record.at("value");
      }
      EXPECT_EQ(kept, player.last) << "through instance " << instance;
    }
  }

  // Another player's records stay out of reach on both instances: by its id in the path, and
  // with its session once a login through the other instance ended it.
  const std::string old_token = players[1].auth.find("Authorization")->second;
  // Player 1 also logged in first on instance 1 (1 % 2), so instance 0 handled neither login and
  // must still refuse the old token below.
  const auto relogin = players[1].clients[1]->Post(
      "/v1/login/device", json{{"device_id", "device-1"}}.dump(), "application/json");
  ASSERT_TRUE(relogin && relogin->status == 200);
  for (int instance = 0; instance < 2; ++instance) {
    SCOPED_TRACE("instance " + std::to_string(instance));
    httplib::Client& client = *players[0].clients[instance];
    const auto by_id = client.Get("/v1/user-data/" + players[1].player_id, players[0].auth);
    ASSERT_TRUE(by_id);
    // Player 0's own session is still valid, so this refusal comes from the path and not from the
    // login.
    EXPECT_EQ(by_id->status, 404);
    const httplib::Headers ended = {{"Authorization", old_token}};
    const auto read = client.Get("/v1/user-data", ended);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 401);
    const auto write = client.Put(
        "/v1/user-data", ended, json{{"data", {{"world_0", "forged"}}}}.dump(), "application/json");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->status, 401);
  }
  const std::string token = json::parse(relogin->body).at("session_token");
  const auto read =
      players[1].clients[0]->Get("/v1/user-data", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(read && read->status == 200);
  // The new session, issued by instance 1 and used on instance 0, must still reach the same
  // player's data: "player 1 write 9", not "forged".
  EXPECT_EQ(json::parse(read->body).at("data").at("world_0").at("value"),
            players[1].last["world_0"]);
}

}  // namespace
