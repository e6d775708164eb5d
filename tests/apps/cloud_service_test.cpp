// The studio-cloud service as a process on 127.0.0.1: its port, its database URL, and on either
// store many players at once, admin changes and records kept exactly.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cloud_stores.hpp"
#include "services/local_cloud_service.hpp"
#include "support/fixtures.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

using cloud_stores::StoreKind;
using nlohmann::json;

// The output and exit status of a command run through the shell.
std::pair<std::string, int> RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class CloudService : public ::testing::Test {
 protected:
  void SetUp() override { Start(StoreKind::kSqlite); }

  void Start(StoreKind kind) {
    binary_ = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    if (binary_.empty()) GTEST_SKIP() << "studio-cloud is not built";
    CLOUD_STORES_NEW_DATABASE_OR_SKIP(kind, temp_.path(), database_);
    service_ = std::make_unique<services::LocalCloudService>(binary_, database_);
    ASSERT_TRUE(service_->running()) << service_->error();
  }

  // Logs in as `device`; the answer's body, or null.
  json Login(const std::string& device) {
    httplib::Client client(service_->url());
    const auto answer =
        client.Post("/v1/login/device", json{{"device_id", device}}.dump(), "application/json");
    if (!answer || answer->status != 200) return nullptr;
    return json::parse(answer->body);
  }

  std::string binary_;
  testing_support::TempDir temp_;
  std::string database_;
  std::unique_ptr<services::LocalCloudService> service_;
};

class CloudServiceOnEachStore : public CloudService,
                                public ::testing::WithParamInterface<StoreKind> {
 protected:
  void SetUp() override { Start(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Stores, CloudServiceOnEachStore,
                         ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         cloud_stores::KindName);

TEST_F(CloudService, ASecondServerOnATakenPortFailsWithAddressInUse) {
  const std::string port = service_->url().substr(service_->url().rfind(':') + 1);
  // `timeout` ends a second server that listens anyway, which would otherwise never return.
  const std::string command = "timeout 10 '" + binary_ + "' --host 127.0.0.1 --port " + port +
                              " --db '" + (temp_.path() / "other.db").string() + "' 2>&1";
  const auto [output, status] = RunCommand(command);
  EXPECT_EQ(status, 1) << output;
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
TEST_P(CloudServiceOnEachStore, SixteenPlayersSavingAtOnceKeepEveryRecord) {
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

// A password in the database URL stays out of what the service prints when it cannot connect.
TEST_F(CloudService, ADatabasePasswordIsNeverPrinted) {
  // Nothing listens on port 1 of 127.0.0.1.
  const auto [output, status] =
      RunCommand("'" + binary_ + "' --port 0 --db " +
                 "'postgresql://studio:s3cret-word@127.0.0.1:1/studio?password=other-word' 2>&1");
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("postgresql://studio:***@127.0.0.1:1/studio?password=***"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("s3cret-word"), std::string::npos) << output;
  EXPECT_EQ(output.find("other-word"), std::string::npos) << output;
  EXPECT_EQ(output.find("listening"), std::string::npos) << output;
}

// The admin flags work on the database the server runs on, and the player sees their effect.
TEST_P(CloudServiceOnEachStore, AdminChangesReachThePlayer) {
  ASSERT_EQ(service_->RunAdmin({"--link-social", "device-1", "--set-statistic", "device-1", "level",
                                "3", "--set-statistic", "device-1", "coins", "9"}),
            0);
  // The same value again keeps its version; a new one raises it.
  ASSERT_EQ(service_->RunAdmin({"--set-statistic", "device-1", "level", "3", "--set-statistic",
                                "device-1", "coins", "10"}),
            0);
  const json login = Login("device-1");
  ASSERT_TRUE(login.is_object());
  EXPECT_EQ(login.at("new_account"), false);
  EXPECT_EQ(login.at("social_linked"), true);
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + login.at("session_token").get<std::string>()}};
  httplib::Client client(service_->url());
  const auto statistics = client.Get("/v1/statistics", auth);
  ASSERT_TRUE(statistics && statistics->status == 200);
  EXPECT_EQ(json::parse(statistics->body).at("statistics"),
            json::parse(R"([{"name": "coins", "value": 10, "version": 2},
                            {"name": "level", "value": 3, "version": 1}])"));

  const auto unlink = client.Post("/v1/social/unlink", auth, "", "application/json");
  ASSERT_TRUE(unlink && unlink->status == 200);
  EXPECT_EQ(Login("device-1").at("social_linked"), false);
}

// Records come back byte for byte, whatever their keys and values hold.
TEST_P(CloudServiceOnEachStore, RecordsComeBackExactlyAsWritten) {
  const json login = Login("device-1");
  ASSERT_TRUE(login.is_object());
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + login.at("session_token").get<std::string>()}};
  const json records = {
      {"plain", "text"},
      {"empty", ""},
      {std::string("with\0nul", 8), std::string("a\0b\0", 4)},
      {"wide \u20ac\U0001F600", "\u00e9\u4e2d"},
      {"quote ' \" \\ ;", "-- '); DROP TABLE records; --"},
      {std::string(300, 'k'), std::string(100000, 'v')},
  };
  httplib::Client client(service_->url());
  const auto put =
      client.Put("/v1/user-data", auth, json{{"data", records}}.dump(), "application/json");
  ASSERT_TRUE(put && put->status == 200) << (put ? put->body : "no answer");
  const auto read = client.Get("/v1/user-data", auth);
  ASSERT_TRUE(read && read->status == 200);
  const json data = json::parse(read->body).at("data");
  ASSERT_EQ(data.size(), records.size()) << data.dump();
  for (const auto& [key, value] : records.items()) {
    ASSERT_TRUE(data.contains(key)) << key;
    EXPECT_EQ(data[key].at("value"), value) << key;
  }
}

}  // namespace
