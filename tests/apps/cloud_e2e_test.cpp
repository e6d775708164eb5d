// The headless game against a real studio-cloud process on 127.0.0.1 with a fresh database.
#include <httplib.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/encryptor_decryptor.hpp"
#include "services/local_cloud_service.hpp"
#include "studio_process.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using studio_process::Result;

class CloudEndToEnd : public studio_process::StudioApp {
 protected:
  void SetUp() override {
    StudioApp::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the set-up
    // would go on for a skipped test.
    if (IsSkipped()) return;
    const std::string binary = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    if (binary.empty()) GTEST_SKIP() << "studio-cloud is not built";
    // The database lies in the test's own temporary folder, so no players or records carry over
    // between tests.
    service_ =
        std::make_unique<services::LocalCloudService>(binary, (temp_.path() / "cloud.db").string());
    ASSERT_TRUE(service_->running()) << service_->error();
    client_ = std::make_unique<httplib::Client>(service_->url());
  }

  // Runs the whole game as a separate process for one game day. Calling it again with the same
  // folder acts as the next start of the same device, and another folder acts as a new device.
  Result Play(const std::string& data_dir, const std::string& cloud_url) {
    return Run("--headless --days 1 --data-dir '" + data_dir + "' --cloud " + cloud_url);
  }

  std::string DeviceId(const fs::path& data_dir) const {
    // Reads the id that the game stored in its data folder, so the test can log in as the same
    // player. A missing file gives an empty id.
    std::ifstream in(data_dir / "device_id");
    std::string id;
    std::getline(in, id);
    return id;
  }

  // Logs in as `device_id` and returns the session token.
  std::string Login(const std::string& device_id) {
    // A failed login gives an empty token, with which Records then returns null, so the calling
    // test fails at its own check.
    auto answer = client_->Post("/v1/login/device", json{{"device_id", device_id}}.dump(),
                                "application/json");
    if (!answer || answer->status != 200) return {};
    return json::parse(answer->body).at("session_token").get<std::string>();
  }

  // The records the service keeps for the holder of `token`: key → record text.
  json Records(const std::string& token) {
    auto answer = client_->Get("/v1/user-data", {{"Authorization", "Bearer " + token}});
    // Null means that the request failed, while an empty object means a player without records.
    // The tests rely on this difference.
    if (!answer || answer->status != 200) return nullptr;
    const json body = json::parse(answer->body);
    json records = json::object();
    for (const auto& [key, record] : body.at("data").items()) {
      records[key] = record.at("value");
    }
    return records;
  }

  std::string Data(const char* name) const { return (temp_.path() / name).string(); }

  std::unique_ptr<services::LocalCloudService> service_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(CloudEndToEnd, EachSaveUploadsTheThreeDataSetsOfItsOwnPlayer) {
  const Result first = Play(Data("device_a"), service_->url());
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const json records = Records(Login(DeviceId(Data("device_a"))));
  ASSERT_TRUE(records.is_object());
  for (const char* key : {"data_persistent", "data_server_side", "world_1"}) {
    ASSERT_TRUE(records.contains(key)) << key << " in " << records.dump();
    // A record's value is itself JSON text, so it is parsed a second time. Its entries carry the
    // record key as a prefix, for example "world_1_Save Version".
    const json table = json::parse(records[key].get<std::string>());
    EXPECT_TRUE(table.contains(std::string(key) + "_Save Version")) << key << ": " << table.dump();
  }
  EXPECT_FALSE(records.contains("world_2"));  // only the active world is saved

  // A second device is another player and sees none of it.
  ASSERT_EQ(Play(Data("device_b"), service_->url()).exit_code, 0);
  EXPECT_NE(DeviceId(Data("device_a")), DeviceId(Data("device_b")));
  // An empty object, not null, shows that this login worked and that the new player simply has no
  // records.
  EXPECT_EQ(Records(Login("a-third-device")), json::object());

  // Without a valid session nothing is answered.
  for (const char* token : {"", "not-a-token"}) {
    auto answer =
        client_->Get("/v1/user-data", {{"Authorization", std::string("Bearer ") + token}});
    // The service must answer at all before the status can be read; a lost connection would not
    // count as a refusal.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401) << token;
  }
}

TEST_F(CloudEndToEnd, TheNextStartLoadsTheCloudCopyWhenItIsNewer) {
  // This first run creates both the local save and the cloud copy that the test then edits.
  ASSERT_EQ(Play(Data("device"), service_->url()).exit_code, 0);
  const std::string token = Login(DeviceId(Data("device")));
  json world = json::parse(Records(token)["world_1"].get<std::string>());
  // Another device of the same player saved a later version with more gems.
  world["world_1_Save Version"] = "100";
  // The doubles are JSON text inside the record's JSON text, so they are parsed, changed and
  // dumped again before the record itself is dumped for the upload.
  json doubles = json::parse(world["world_1_doubles"].get<std::string>());
  doubles["gems"] = 42.0;
  world["world_1_doubles"] = doubles.dump();
  auto put = client_->Put("/v1/user-data", {{"Authorization", "Bearer " + token}},
                          json{{"data", {{"world_1", world.dump()}}}}.dump(), "application/json");
  ASSERT_TRUE(put && put->status == 200) << (put ? put->body : "no answer");

  ASSERT_EQ(Play(Data("device"), service_->url()).exit_code, 0);
  // The save is encrypted, so it is read in binary mode to keep its bytes unchanged. XOR undoes
  // itself, which is why the same EncryptDecrypt call turns it back into JSON.
  std::ifstream in(Data("device") + "/velk_world_1.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const json saved = json::parse(SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(text));
  EXPECT_EQ(saved["doubles"]["Value"]["gems"], 42.0);
  // The run loaded save version 100 from the cloud and its own save raised it by one. A run that
  // kept the local copy would show neither 101 nor the 42 gems.
  EXPECT_EQ(saved["Save_Version"]["Value"], 101);
}

TEST_F(CloudEndToEnd, AnAddressWithATrailingSlashNamesTheSameService) {
  // Simply joining this address with a path would give "//v1/login/device", so the client has to
  // drop the extra slash.
  const Result result = Play(Data("device"), service_->url() + "/");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  // The game can finish with exit code 0 even when the cloud fails, so the absence of warnings is
  // checked as well.
  EXPECT_EQ(result.output.find("warning:"), std::string::npos) << result.output;
  const json records = Records(Login(DeviceId(Data("device"))));
  ASSERT_TRUE(records.is_object());
  for (const char* key : {"data_persistent", "data_server_side", "world_1"}) {
    EXPECT_TRUE(records.contains(key)) << key << " in " << records.dump();
  }
}

TEST_F(CloudEndToEnd, WithTheServiceStoppedTheGameStillLoadsAndSavesLocally) {
  // The address is copied first because the service object is gone after the reset.
  const std::string url = service_->url();
  service_.reset();  // stopped; nobody listens on its port now
  const Result result = Play(Data("device"), url + "/");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  // Both worlds have a local file, although only the active one is uploaded when the cloud is
  // reachable.
  for (const char* file : {"velk_data_persistent.json", "velk_data_server_side.json",
                           "velk_world_1.json", "velk_world_2.json"}) {
    EXPECT_TRUE(fs::exists(fs::path(Data("device")) / file)) << file;
  }
  // The player learns it in one warning line that names the address and the reason.
  std::vector<std::string> warnings;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("warning:")) warnings.push_back(line);
  }
  // Each cloud request could fail separately, but only the login failure may be reported.
  ASSERT_EQ(warnings.size(), 1u) << result.output;
  EXPECT_NE(warnings[0].find("Error while Logging In"), std::string::npos) << warnings[0];
  // The address was given with a trailing slash, and the warning must show the joined URL with a
  // single one.
  EXPECT_NE(warnings[0].find(url + "/v1/login/device"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("could not connect"), std::string::npos) << warnings[0];
}

}  // namespace
