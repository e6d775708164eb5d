// The studio-cloud service against hostile and greedy clients on 127.0.0.1: idle and slow
// connections, oversized and malformed requests, forged tokens, login floods, full quotas and
// expired sessions, on either store; and its SQLite database file.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cloud_stores.hpp"
#include "services/local_cloud_service.hpp"
#include "support/fixtures.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using cloud_stores::StoreKind;

// A studio-cloud process on a free port of 127.0.0.1 with the test's own flags; stopped when
// this object goes.
class CloudProcess {
 public:
  CloudProcess(const std::string& binary, const std::string& db,
               const std::vector<std::string>& flags) {
    std::vector<std::string> arguments = {binary, "--host", "127.0.0.1", "--port", "0", "--db", db};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    output_ = ends[0];
    std::string line;
    while (pid_ > 0 && line.find('\n') == std::string::npos) {
      pollfd readable{output_, POLLIN, 0};
      char buffer[256];
      if (poll(&readable, 1, 10000) <= 0) break;
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t colon = line.rfind(':');
    if (line.starts_with("listening on ") && colon != std::string::npos) {
      port_ = std::stoi(line.substr(colon + 1));
    }
  }
  ~CloudProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  CloudProcess(const CloudProcess&) = delete;
  CloudProcess& operator=(const CloudProcess&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

// A raw TCP connection to the service, for requests no HTTP client would send.
class RawConnection {
 public:
  explicit RawConnection(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(socket_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // Sends all of `bytes`; false once the service closed the connection.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Reads until `answers` whole answers arrived, the service closed the connection or
  // `timeout` passed; returns the statuses of the whole answers and keeps their text.
  std::vector<int> Read(std::size_t answers, std::chrono::milliseconds timeout) {
    std::vector<int> statuses;
    const auto deadline = Clock::now() + timeout;
    while (statuses.size() < answers) {
      // Take every whole answer buffered.
      const std::size_t head_end = received_.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const std::string head = received_.substr(0, head_end);
        std::size_t length = 0;
        const std::size_t at = head.find("Content-Length: ");
        if (at != std::string::npos) length = std::stoul(head.substr(at + 16));
        if (received_.size() >= head_end + 4 + length) {
          statuses.push_back(std::stoi(head.substr(9, 3)));
          text_ += received_.substr(0, head_end + 4 + length);
          received_.erase(0, head_end + 4 + length);
          continue;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd readable{socket_, POLLIN, 0};
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed_ = true;
        break;
      }
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    return statuses;
  }
  // Whether the service closed the connection within `timeout` (answers before it are read).
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!closed_ && Clock::now() < deadline) Read(1000, std::chrono::milliseconds(50));
    return closed_;
  }
  const std::string& text() const { return text_; }

 private:
  int socket_;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
  std::string text_;  // the whole answers read
};

std::string Request(const std::string& method, const std::string& path,
                    const std::string& headers = "", const std::string& body = "") {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
  if (!body.empty() || method == "POST" || method == "PUT") {
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return request + "\r\n" + body;
}

const std::string kJson = "Content-Type: application/json\r\n";

// A service on a new database of the test's kind.
class CloudServiceTest : public ::testing::Test {
 protected:
  virtual StoreKind kind() const = 0;

  void SetUp() override {
    binary_ = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    if (binary_.empty()) GTEST_SKIP() << "studio-cloud is not built";
    CLOUD_STORES_NEW_DATABASE_OR_SKIP(kind(), temp_.path(), database_);
  }

  // Starts a service on the test's database with `flags`.
  void Start(const std::vector<std::string>& flags = {}) {
    service_.reset();
    service_ = std::make_unique<CloudProcess>(binary_, database_, flags);
    ASSERT_GT(service_->port(), 0) << "studio-cloud did not start";
  }
  void Sql(const std::string& sql) { cloud_stores::RunSql(kind(), database_, sql); }

  // Logs in as `device` and returns the answer's body.
  json Login(const std::string& device) {
    httplib::Client client(service_->url());
    const auto answer =
        client.Post("/v1/login/device", json{{"device_id", device}}.dump(), "application/json");
    if (!answer || answer->status != 200) return nullptr;
    return json::parse(answer->body);
  }
  std::string TokenOf(const std::string& device) {
    const json login = Login(device);
    return login.is_null() ? "" : login.at("session_token").get<std::string>();
  }
  int Put(const std::string& token, const json& data) {
    httplib::Client client(service_->url());
    const auto answer = client.Put("/v1/user-data", {{"Authorization", "Bearer " + token}},
                                   json{{"data", data}}.dump(), "application/json");
    return answer ? answer->status : -1;
  }
  json Records(const std::string& token) {
    httplib::Client client(service_->url());
    const auto answer = client.Get("/v1/user-data", {{"Authorization", "Bearer " + token}});
    if (!answer || answer->status != 200) return nullptr;
    return json::parse(answer->body).at("data");
  }

  std::string binary_;
  testing_support::TempDir temp_;
  std::string database_;  // a file path or a PostgreSQL URL
  std::unique_ptr<CloudProcess> service_;
};

// Against both stores.
class CloudHardening : public CloudServiceTest, public ::testing::WithParamInterface<StoreKind> {
 protected:
  StoreKind kind() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Stores, CloudHardening,
                         ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         cloud_stores::KindName);

// What only the SQLite file has.
class CloudSqliteFile : public CloudServiceTest {
 protected:
  StoreKind kind() const override { return StoreKind::kSqlite; }
  const std::string& db_path() const { return database_; }
};

// Connections that sit idle between requests, and clients that send their request a few bytes
// at a time, hold every handler thread the old way; here a newcomer is answered at once, a slow
// request ends with 408 at the request timeout and an idle connection closes at its timeout.
TEST_P(CloudHardening, IdleAndSlowClientsDoNotKeepANewcomerWaiting) {
  Start({"--threads", "2", "--request-timeout", "1", "--keep-alive-timeout", "1"});
  std::vector<std::unique_ptr<RawConnection>> idle;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 8; ++i) {
    idle.push_back(std::make_unique<RawConnection>(service_->port()));
    ASSERT_TRUE(idle.back()->Send(Request("GET", "/healthz")));
    ASSERT_EQ(idle.back()->Read(1, std::chrono::seconds(2)), std::vector<int>{200});
    slow.push_back(std::make_unique<RawConnection>(service_->port()));
    ASSERT_TRUE(slow.back()->Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  for (int round = 0; round < 3; ++round) {
    for (auto& connection : slow) connection->Send("X-Slow: 1\r\n");
    const auto start = Clock::now();
    RawConnection newcomer(service_->port());
    ASSERT_TRUE(newcomer.Send(Request("GET", "/healthz", "Connection: close\r\n")));
    EXPECT_EQ(newcomer.Read(1, std::chrono::seconds(2)), std::vector<int>{200});
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (auto& connection : slow) {
    EXPECT_EQ(connection->Read(1, std::chrono::seconds(2)), std::vector<int>{408});
    EXPECT_TRUE(connection->ClosedWithin(std::chrono::milliseconds(500)));
  }
  for (auto& connection : idle) EXPECT_TRUE(connection->ClosedWithin(std::chrono::seconds(2)));
}

TEST_P(CloudHardening, RequestsSentBackToBackOnOneConnectionAreAllAnsweredInOrder) {
  Start();
  RawConnection connection(service_->port());
  const std::string login = Request("POST", "/v1/login/device", kJson, R"({"device_id":"d"})");
  ASSERT_TRUE(connection.Send(Request("GET", "/healthz") + Request("GET", "/nowhere") + login +
                              Request("GET", "/healthz")));
  EXPECT_EQ(connection.Read(4, std::chrono::seconds(3)), (std::vector<int>{200, 404, 200, 200}));
}

// Each answer comes at once, before the client has sent (or could send) the rest, and the
// connection closes after it, since what is left of the request cannot be told from a next one.
TEST_P(CloudHardening, OversizedRequestsAreRefusedBeforeTheyAreRead) {
  Start();
  const std::string token = TokenOf("device-1");
  ASSERT_FALSE(token.empty());
  const std::string auth = "Authorization: Bearer " + token + "\r\n" + kJson;
  const std::string chunk = "80000\r\n" + std::string(0x80000, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"headers over the limit",
       "GET /healthz HTTP/1.1\r\n" + std::string(40000, 'a') + ": b\r\n\r\n", 431},
      {"many small headers over the limit",
       "GET /healthz HTTP/1.1\r\n" + [] {
         std::string many;
         for (int i = 0; i < 4000; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
         return many;
       }() + "\r\n",
       431},
      {"Content-Length over the body limit",
       "PUT /v1/user-data HTTP/1.1\r\n" + auth + "Content-Length: 100000000\r\n\r\n", 413},
      {"chunked body over the body limit",
       "PUT /v1/user-data HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n" + chunk +
           chunk + chunk + "0\r\n\r\n",
       413},
      {"Content-Length that is no number",
       "PUT /v1/user-data HTTP/1.1\r\n" + auth + "Content-Length: 12abc\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(service_->port());
    connection.Send(c.request);  // the service may close before all of it is sent
    EXPECT_EQ(connection.Read(1, std::chrono::seconds(3)), std::vector<int>{c.status});
    EXPECT_NE(connection.text().find("{\"error\":"), std::string::npos) << connection.text();
    EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(1)));
  }
  EXPECT_EQ(Records(token), json::object());
}

// A token is taken only exactly as the login gave it: httplib would hand on a percent-encoded
// one decoded and one followed by a NUL cut short.
TEST_P(CloudHardening, ASessionTokenCountsOnlyInItsExactForm) {
  Start();
  const std::string token = TokenOf("device-1");
  ASSERT_EQ(token.size(), 64u);
  std::string percent_encoded;
  for (const char c : token) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02x", static_cast<unsigned char>(c));
    percent_encoded += escaped;
  }
  std::string upper = token;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  struct Case {
    const char* name;
    std::string header;
    int status;
  };
  const Case cases[] = {
      {"the token", "Authorization: Bearer " + token + "\r\n", 200},
      {"the token with spaces around", "Authorization:   Bearer " + token + "  \r\n", 200},
      {"percent-encoded", "Authorization: Bearer " + percent_encoded + "\r\n", 401},
      {"followed by a NUL", "Authorization: Bearer " + token + std::string(1, '\0') + "x\r\n",
       401},
      {"followed by an encoded NUL", "Authorization: Bearer " + token + "%00x\r\n", 401},
      {"in capitals", "Authorization: Bearer " + upper + "\r\n", 401},
      {"cut short", "Authorization: Bearer " + token.substr(1) + "\r\n", 401},
      {"another scheme", "Authorization: Basic " + token + "\r\n", 401},
      {"given twice",
       "Authorization: Bearer " + token + "\r\nAuthorization: Bearer " + token + "\r\n", 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(service_->port());
    ASSERT_TRUE(connection.Send(Request("GET", "/v1/user-data", c.header)));
    EXPECT_EQ(connection.Read(1, std::chrono::seconds(2)), std::vector<int>{c.status});
  }
}

// A web page in a browser on the same machine may post text/plain or a form without asking:
// only a JSON body is taken, and what is refused creates nothing.
TEST_P(CloudHardening, BodiesAreTakenOnlyAsJson) {
  Start();
  const std::string token = TokenOf("device-1");
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  const std::string login = R"({"device_id":"browser-device"})";
  const std::string put = R"({"data":{"k":"v"}})";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"login as text/plain",
       Request("POST", "/v1/login/device", "Content-Type: text/plain\r\n", login), 415},
      {"login as a form",
       Request("POST", "/v1/login/device",
               "Content-Type: application/x-www-form-urlencoded\r\n", login),
       415},
      {"login without a type", Request("POST", "/v1/login/device", "", login), 415},
      {"write as text/plain",
       Request("PUT", "/v1/user-data", auth + "Content-Type: text/plain\r\n", put), 415},
      {"write that looks like JSON",
       Request("PUT", "/v1/user-data", auth + "Content-Type: application/jsonx\r\n", put), 415},
      {"unlink with a text body",
       Request("POST", "/v1/social/unlink", auth + "Content-Type: text/plain\r\n", "{}"), 415},
      {"unlink without a body", Request("POST", "/v1/social/unlink", auth), 200},
      {"write as JSON with a charset",
       Request("PUT", "/v1/user-data", auth + "Content-Type: Application/JSON; charset=utf-8\r\n",
               R"({"data":{"j":"w"}})"),
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(service_->port());
    ASSERT_TRUE(connection.Send(c.request));
    EXPECT_EQ(connection.Read(1, std::chrono::seconds(2)), std::vector<int>{c.status});
  }
  EXPECT_EQ(Records(token), (json{{"j", {{"value", "w"}}}}));
  EXPECT_EQ(Login("browser-device").at("new_account"), true);
}

// Logins take from two token buckets, the client address's and the device's; an empty bucket
// answers 429 with the seconds to wait.
TEST_P(CloudHardening, LoginsBeyondTheRateOfAnAddressOrADeviceWait) {
  Start({"--address-login-burst", "5", "--device-login-burst", "2",
         "--address-logins-per-minute", "1", "--device-logins-per-minute", "1"});
  httplib::Client client(service_->url());
  const auto login = [&](const std::string& device) {
    return client.Post("/v1/login/device", json{{"device_id", device}}.dump(), "application/json");
  };
  struct Case {
    const char* device;
    int status;
  };
  const Case cases[] = {
      {"a", 200}, {"a", 200}, {"a", 429},  // the device's bucket is empty
      {"b", 200}, {"b", 200},              // the address has taken five
      {"c", 429},                          // the address's bucket is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const auto answer = login(c.device);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    if (c.status == 429) {
      EXPECT_GE(std::stoi(answer->get_header_value("Retry-After", 0)), 1);
      EXPECT_TRUE(json::parse(answer->body).contains("error"));
    }
  }
}

TEST_P(CloudHardening, AWriteThatWouldTakeAPlayerOverTheQuotaChangesNothing) {
  Start({"--quota-bytes", "1000"});
  const std::string token = TokenOf("device-1");
  const std::string other = TokenOf("device-2");
  ASSERT_EQ(Put(token, {{"a", std::string(600, 'x')}}), 200);
  // Each player has a quota of its own.
  EXPECT_EQ(Put(other, {{"a", std::string(900, 'y')}}), 200);

  // Shrinking "a" does not make room for a "b" this large: 6 + 996 bytes.
  httplib::Client client(service_->url());
  const auto over =
      client.Put("/v1/user-data", {{"Authorization", "Bearer " + token}},
                 json{{"data", {{"a", "small"}, {"b", std::string(995, 'z')}}}}.dump(),
                 "application/json");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 507);
  EXPECT_TRUE(json::parse(over->body).contains("error")) << over->body;
  EXPECT_EQ(Records(token), (json{{"a", {{"value", std::string(600, 'x')}}}}));

  // Bytes count, not characters: 300 three-byte characters are 900 bytes.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\u20ac";
  EXPECT_EQ(Put(token, {{"b", wide}}), 507);
  // A write in place that keeps the records within the quota is kept.
  EXPECT_EQ(Put(token, {{"a", std::string(900, 'w')}}), 200);
}

// Writes of one player racing through two services on one database cannot take it past its
// quota together: each service checks the quota inside the write's transaction.
TEST_P(CloudHardening, WritesRacingThroughTwoServicesStayWithinTheQuota) {
  const std::vector<std::string> flags = {"--quota-bytes", "1000"};
  Start(flags);
  CloudProcess other(binary_, database_, flags);
  ASSERT_GT(other.port(), 0);
  const std::string token = TokenOf("device-1");
  constexpr int kWriters = 12;
  const std::string value(298, 'x');  // with its 2-byte key, 3 fit in the quota and 4 do not
  std::vector<int> statuses(kWriters, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      httplib::Client client(i % 2 == 0 ? service_->url() : other.url());
      const auto put = client.Put("/v1/user-data", {{"Authorization", "Bearer " + token}},
                                  json{{"data", {{"k" + std::to_string(i % 10), value}}}}.dump(),
                                  "application/json");
      statuses[i] = put ? put->status : -1;
    });
  }
  for (std::thread& thread : threads) thread.join();
  int kept = 0;
  for (const int status : statuses) {
    EXPECT_TRUE(status == 200 || status == 507) << status;
    if (status == 200) ++kept;
  }
  const json records = Records(token);
  // Rewrites of a key already kept do not grow the records, so they may pass too.
  EXPECT_EQ(records.size(), 3u) << records.dump();
  EXPECT_GE(kept, 3);
}

// Requests that are not the player's own are refused with the right status, and none of them
// changes what the two players keep.
TEST_P(CloudHardening, RequestsThatAreNotThePlayersOwnChangeNothing) {
  Start();
  const std::string mine = TokenOf("device-1");
  const std::string theirs = TokenOf("device-2");
  ASSERT_EQ(Put(mine, {{"world_1", "mine"}}), 200);
  ASSERT_EQ(Put(theirs, {{"world_1", "theirs"}}), 200);
  const json player_2 = Login("device-2");  // ends `theirs`: a new session
  const std::string current = player_2.at("session_token");
  const std::string bearer = "Authorization: Bearer ";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"write without a token", Request("PUT", "/v1/user-data", kJson, R"({"data":{"x":"y"}})"),
       401},
      {"write with an ended session",
       Request("PUT", "/v1/user-data", bearer + theirs + "\r\n" + kJson,
               R"({"data":{"world_1":"forged"}})"),
       401},
      {"unlink with a token of nobody",
       Request("POST", "/v1/social/unlink", bearer + std::string(64, '0') + "\r\n"), 401},
      {"another player's id in the path",
       Request("GET", "/v1/user-data/" + player_2.at("player_id").get<std::string>(),
               bearer + mine + "\r\n"),
       404},
      {"a climb out of the route", Request("GET", "/v1/user-data/../statistics", ""), 404},
      {"an encoded climb", Request("GET", "/v1/%2e%2e/v1/user-data", bearer + mine + "\r\n"),
       404},
      {"a doubled slash", Request("GET", "/v1//user-data", bearer + mine + "\r\n"), 404},
      {"a record key that looks like SQL",
       Request("PUT", "/v1/user-data", bearer + mine + "\r\n" + kJson,
               R"({"data":{"k'); DELETE FROM records; --":"v"}})"),
       200},
      {"a device id that looks like SQL",
       Request("POST", "/v1/login/device", kJson, R"({"device_id":"x' OR '1'='1"})"), 200},
      {"a body that is not an object",
       Request("PUT", "/v1/user-data", bearer + mine + "\r\n" + kJson, R"(["world_1"])"), 400},
      {"a value that is not text",
       Request("PUT", "/v1/user-data", bearer + mine + "\r\n" + kJson,
               R"({"data":{"world_1":{"nested":1}}})"),
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(service_->port());
    ASSERT_TRUE(connection.Send(c.request));
    EXPECT_EQ(connection.Read(1, std::chrono::seconds(2)), std::vector<int>{c.status});
  }
  EXPECT_EQ(Records(current), (json{{"world_1", {{"value", "theirs"}}}}));
  const json own = Records(mine);
  EXPECT_EQ(own.size(), 2u) << own.dump();
  EXPECT_EQ(own.at("world_1").at("value"), "mine");
  EXPECT_EQ(Login("x' OR '1'='1").at("new_account"), false);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

// The device id is the only credential of a login: the database keeps its hash, and only its
// owner may read the file.
TEST_F(CloudSqliteFile, TheDatabaseIsPrivateAndKeepsNoDeviceId) {
  Start();
  const std::string device = "device-id-that-must-not-be-stored";
  ASSERT_FALSE(TokenOf(device).empty());
  service_.reset();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = db_path() + suffix;
    if (!fs::exists(file)) continue;
    EXPECT_EQ(ModeOf(file), 0600u) << file;
    EXPECT_EQ(FileText(file).find(device), std::string::npos) << file;
  }

  // A database left readable by others is made private when the service starts on it.
  chmod(db_path().c_str(), 0644);
  Start();
  EXPECT_EQ(ModeOf(db_path()), 0600u);
  EXPECT_EQ(Login(device).at("new_account"), false);
}

// A database of the earlier layout kept device ids as they are and sessions without their start:
// it is converted once, and its players log in as before and keep their records.
TEST_F(CloudSqliteFile, ADatabaseOfTheEarlierLayoutIsConvertedInPlace) {
  Sql(R"sql(
    CREATE TABLE accounts (id INTEGER PRIMARY KEY, device_id TEXT NOT NULL UNIQUE,
                           player_id TEXT NOT NULL UNIQUE, social_linked INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE sessions (token_hash TEXT PRIMARY KEY,
                           account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id));
    CREATE TABLE records (account_id INTEGER NOT NULL REFERENCES accounts(id), key TEXT NOT NULL,
                          value TEXT NOT NULL, PRIMARY KEY (account_id, key));
    CREATE TABLE statistics (account_id INTEGER NOT NULL REFERENCES accounts(id),
                             name TEXT NOT NULL, value INTEGER NOT NULL, version INTEGER NOT NULL,
                             PRIMARY KEY (account_id, name));
    INSERT INTO accounts VALUES (1, 'old-device', 'aaaa000011112222', 1),
                                (2, 'other-device', 'bbbb000011112222', 0);
    INSERT INTO records VALUES (1, 'world_1', 'saved before'), (2, 'world_1', 'not mine');
    INSERT INTO statistics VALUES (1, 'level', 7, 2);
  )sql");
  chmod(db_path().c_str(), 0644);

  for (int start = 0; start < 2; ++start) {  // the second start finds nothing to convert
    SCOPED_TRACE(start);
    Start();
    const json login = Login("old-device");
    ASSERT_TRUE(login.is_object());
    EXPECT_EQ(login.at("new_account"), false);
    EXPECT_EQ(login.at("player_id"), "aaaa000011112222");
    EXPECT_EQ(login.at("social_linked"), true);
    const std::string token = login.at("session_token");
    EXPECT_EQ(Records(token), (json{{"world_1", {{"value", "saved before"}}}}));
    httplib::Client client(service_->url());
    const auto statistics = client.Get("/v1/statistics", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(statistics && statistics->status == 200);
    EXPECT_EQ(json::parse(statistics->body).at("statistics").size(), 1u);
    EXPECT_EQ(Login("other-device").at("player_id"), "bbbb000011112222");
    EXPECT_EQ(ModeOf(db_path()), 0600u);
  }
  service_.reset();
  EXPECT_EQ(FileText(db_path()).find("old-device"), std::string::npos);
}

TEST_P(CloudHardening, ASessionEndsWhenItsLifetimeHasPassed) {
  Start({"--session-days", "30"});
  const std::string token = TokenOf("device-1");
  ASSERT_EQ(Put(token, {{"k", "v"}}), 200);
  service_.reset();
  Sql("UPDATE sessions SET started_at = started_at - 29 * 86400");
  Start({"--session-days", "30"});
  EXPECT_EQ(Records(token), (json{{"k", {{"value", "v"}}}}));
  service_.reset();
  Sql("UPDATE sessions SET started_at = started_at - 2 * 86400");
  Start({"--session-days", "30"});
  EXPECT_TRUE(Records(token).is_null());
  EXPECT_EQ(Records(TokenOf("device-1")), (json{{"k", {{"value", "v"}}}}));
}

}  // namespace
