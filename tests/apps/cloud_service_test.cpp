// The studio-cloud service as a process on 127.0.0.1: its port, and many players at once.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "services/local_cloud_service.hpp"
#include "support/fixtures.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

using nlohmann::json;

class CloudService : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    if (binary_.empty()) GTEST_SKIP() << "studio-cloud is not built";
    service_ = std::make_unique<services::LocalCloudService>(
        binary_, (temp_.path() / "cloud.db").string());
    ASSERT_TRUE(service_->running()) << service_->error();
  }

  std::string binary_;
  testing_support::TempDir temp_;
  std::unique_ptr<services::LocalCloudService> service_;
};

TEST_F(CloudService, ASecondServerOnATakenPortFailsWithAddressInUse) {
  const std::string port = service_->url().substr(service_->url().rfind(':') + 1);
  // `timeout` ends a second server that listens anyway, which would otherwise never return.
  const std::string command = "timeout 10 '" + binary_ + "' --host 127.0.0.1 --port " + port +
                              " --db '" + (temp_.path() / "other.db").string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("address in use"), std::string::npos) << output;
  EXPECT_EQ(output.find("listening"), std::string::npos) << output;

  // The first server still answers.
  httplib::Client client(service_->url());
  const auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// Sixteen players stay connected and save at the same time; every write is answered in time and
// every record reads back. The players keep their connections open until all are done, as games
// do between saves, so a server that parks a connection until an idle one times out fails here.
TEST_F(CloudService, SixteenPlayersSavingAtOnceKeepEveryRecord) {
  constexpr int kPlayers = 16;
  constexpr int kWrites = 20;
  struct Player {
    std::unique_ptr<httplib::Client> client;
    httplib::Headers auth;
    std::vector<std::string> failures;
    json records;
  };
  std::vector<Player> players(kPlayers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    threads.emplace_back([&, i] {
      Player& player = players[i];
      player.client = std::make_unique<httplib::Client>(service_->url());
      player.client->set_keep_alive(true);
      player.client->set_read_timeout(3, 0);  // under the service's 5 s keep-alive timeout
      const auto login = player.client->Post(
          "/v1/login/device", json{{"device_id", "device-" + std::to_string(i)}}.dump(),
          "application/json");
      if (!login || login->status != 200) {
        player.failures.push_back("login: " +
                                  (login ? login->body : httplib::to_string(login.error())));
        return;
      }
      const std::string token = json::parse(login->body).at("session_token");
      player.auth = {{"Authorization", "Bearer " + token}};
      for (int n = 0; n < kWrites; ++n) {
        const json body = {{"data", {{"key_" + std::to_string(n), std::to_string(i * 1000 + n)}}}};
        const auto put =
            player.client->Put("/v1/user-data", player.auth, body.dump(), "application/json");
        if (!put || put->status != 200) {
          player.failures.push_back("write " + std::to_string(n) + ": " +
                                    (put ? put->body : httplib::to_string(put.error())));
        }
      }
      const auto read = player.client->Get("/v1/user-data", player.auth);
      if (read && read->status == 200) player.records = json::parse(read->body).at("data");
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kPlayers; ++i) {
    SCOPED_TRACE("player " + std::to_string(i));
    EXPECT_TRUE(players[i].failures.empty()) << players[i].failures.front();
    ASSERT_TRUE(players[i].records.is_object());
    EXPECT_EQ(players[i].records.size(), static_cast<std::size_t>(kWrites));
    for (int n = 0; n < kWrites; ++n) {
      const std::string key = "key_" + std::to_string(n);
      ASSERT_TRUE(players[i].records.contains(key)) << key;
      EXPECT_EQ(players[i].records[key].at("value"), std::to_string(i * 1000 + n));
    }
  }
}

}  // namespace
