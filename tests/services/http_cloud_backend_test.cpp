/*
 * Exercises the HTTP client of the cloud service, first against a real studio-cloud process with a
 * fresh database and then against small socket servers that answer badly. The client does its
 * network work on another thread, but callbacks run only inside host().Step. The tests therefore
 * start a request with callbacks that fill an Outcome by reference, then step frames in Await
 * until it holds an answer or an error. A login gives the client the session that its later
 * requests need. An Outcome must outlive the request that fills it.
 */
#include "services/http_cloud_backend.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "services/local_cloud_service.hpp"
#include "support/fixtures.hpp"

#ifndef STUDIO_CLOUD_BIN
// Lets the tests compile when the build names no binary; SetUp hands the value to FindBinary and
// skips the test if nothing is found.
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

using services::CloudError;
using services::HttpCloudBackend;
using services::LoginResult;
using services::PlayerStatisticsResult;
using services::TransportError;
using services::UserDataResult;

// The outcome of one request: its answer or its error, and whether it arrived on this thread.
template <class T>
struct Outcome {
  std::optional<T> answer;
  std::optional<CloudError> error;
  bool on_main_thread = true;
  // Asks whether a value is present, not what it is, so an Outcome<bool> would be done even with
  // false in it.
  bool done() const { return answer || error; }
};

// A client test against a real studio-cloud process with a fresh database.
class HttpCloudBackendTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    const std::string binary = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
    if (binary.empty()) GTEST_SKIP() << "studio-cloud not found; build it or set STUDIO_CLOUD_BIN";
    service_ =
        std::make_unique<services::LocalCloudService>(binary, (data_dir() / "cloud.db").string());
    ASSERT_TRUE(service_->running()) << service_->error();
  }

  std::unique_ptr<HttpCloudBackend> Client() {
    return std::make_unique<HttpCloudBackend>(host(), service_->url());
  }

  // Steps frames until the request is answered; answers come only through host.Step.
  template <class T>
  void Await(const Outcome<T>& outcome) {
    // The steady clock keeps a change of the system time from shortening or stretching the 15
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!outcome.done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      host().Step(kStep);
    }
    // A failed ASSERT leaves only Await; the calling test goes on, so callers still check the
    // outcome themselves.
    ASSERT_TRUE(outcome.done()) << "no answer arrived";
    EXPECT_TRUE(outcome.on_main_thread);
  }

  template <class T>
  auto OnOk(Outcome<T>& outcome) {
    // The thread id is taken when the callback is made, on the test's thread, and compared when it
    // runs. The outcome is held by reference and must live until the answer arrives or the client
    // is gone.
    return [&outcome, main = std::this_thread::get_id()](const T& answer) {
      outcome.on_main_thread = std::this_thread::get_id() == main;
      outcome.answer = answer;
    };
  }
  template <class T>
  auto OnError(Outcome<T>& outcome) {
    return [&outcome, main = std::this_thread::get_id()](const CloudError& error) {
      outcome.on_main_thread = std::this_thread::get_id() == main;
      outcome.error = error;
    };
  }
  auto OnDone(Outcome<bool>& outcome) {
    return [&outcome, main = std::this_thread::get_id()] {
      outcome.on_main_thread = std::this_thread::get_id() == main;
      outcome.answer = true;
    };
  }

  LoginResult LogIn(HttpCloudBackend& client, const std::string& device) {
    Outcome<LoginResult> login;
    client.LoginWithDevice(device, OnOk(login), OnError(login));
    Await(login);
    // The message is read only when the expectation fails, which is when error holds a value.
    EXPECT_FALSE(login.error) << login.error->message;
    return login.answer.value_or(LoginResult{});
  }
  std::optional<UserDataResult> UserData(HttpCloudBackend& client) {
    Outcome<UserDataResult> data;
    client.GetUserData(OnOk(data), OnError(data));
    Await(data);
    // Empty when the request failed, so callers test it before reading the table.
    return data.answer;
  }
  void Write(HttpCloudBackend& client, std::map<std::string, std::string> entries) {
    Outcome<bool> written;
    client.UpdateUserData(std::move(entries), OnDone(written), OnError(written));
    Await(written);
    EXPECT_TRUE(written.answer) << written.error->message;
  }

  std::unique_ptr<services::LocalCloudService> service_;
};

TEST_F(HttpCloudBackendTest, LoginCreatesTheAccountOnceAndAnswersOnlyInsideStep) {
  auto first = Client();
  Outcome<LoginResult> login;
  first->LoginWithDevice("device-1", OnOk(login), OnError(login));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the worker finish
  EXPECT_FALSE(login.done()) << "an answer ran outside the frame loop";
  Await(login);
  ASSERT_TRUE(login.answer) << login.error->message;
  EXPECT_TRUE(login.answer->new_account);
  EXPECT_FALSE(login.answer->social_linked);
  EXPECT_EQ(login.answer->session_token.size(), 64u);  // 32 random bytes as hex
  EXPECT_TRUE(first->IsLoggedIn());

  auto second = Client();
  // Same device, new client: the player id stays, new_account is false and the session token is a
  // fresh one.
  const LoginResult again = LogIn(*second, "device-1");
  EXPECT_EQ(again.player_id, login.answer->player_id);
  EXPECT_FALSE(again.new_account);
  EXPECT_NE(again.session_token, login.answer->session_token);

  // The second login ended the first client's session.
  Outcome<UserDataResult> stale;
  // The first client still sends its old token. The service does answer, so transport is kNone and
  // the refusal shows up as status 401.
  first->GetUserData(OnOk(stale), OnError(stale));
  Await(stale);
  ASSERT_TRUE(stale.error);
  EXPECT_EQ(stale.error->transport, TransportError::kNone);
  EXPECT_EQ(stale.error->http_status, 401);
}

TEST_F(HttpCloudBackendTest, RecordsStayWithTheirOwnPlayer) {
  auto owner = Client();
  LogIn(*owner, "device-1");
  Write(*owner, {{"data_persistent", "{\"a\":1}"}});
  // The second write replaces data_persistent and adds world_1, so two records remain and the
  // newer value wins.
  Write(*owner, {{"data_persistent", "{\"a\":2}"}, {"world_1", "[]"}});
  const auto mine = UserData(*owner);
  ASSERT_TRUE(mine && mine->data);
  ASSERT_EQ(mine->data->size(), 2u);
  EXPECT_EQ(mine->data->at("data_persistent").value, "{\"a\":2}");
  EXPECT_EQ(mine->data->at("world_1").value, "[]");

  auto stranger = Client();
  LogIn(*stranger, "device-2");
  const auto theirs = UserData(*stranger);
  ASSERT_TRUE(theirs && theirs->data);  // a table, and an empty one
  EXPECT_TRUE(theirs->data->empty());
}

TEST_F(HttpCloudBackendTest, StatisticsAndSocialLinkFollowTheAdminFlags) {
  auto client = Client();
  LogIn(*client, "device-1");
  Outcome<PlayerStatisticsResult> none;
  client->GetPlayerStatistics(OnOk(none), OnError(none));
  Await(none);
  ASSERT_TRUE(none.answer && none.answer->statistics);
  EXPECT_TRUE(none.answer->statistics->empty());

  // Two writes to the same statistic leave one entry with the last value, 4, and a version of 2,
  // one for each write.
  ASSERT_EQ(service_->RunAdmin({"--set-statistic", "device-1", "level", "3", "--set-statistic",
                                "device-1", "level", "4", "--link-social", "device-1"}),
            0);
  Outcome<PlayerStatisticsResult> seeded;
  client->GetPlayerStatistics(OnOk(seeded), OnError(seeded));
  Await(seeded);
  ASSERT_TRUE(seeded.answer && seeded.answer->statistics);
  ASSERT_EQ(seeded.answer->statistics->size(), 1u);
  const services::PlayerStatistic& level = seeded.answer->statistics->front();
  EXPECT_EQ(level.name, "level");
  EXPECT_EQ(level.value, 4);
  EXPECT_EQ(level.version, 2);

  // social_linked is part of the login answer, so it takes another login to see the flag change.
  EXPECT_TRUE(LogIn(*client, "device-1").social_linked);
  Outcome<bool> unlinked;
  client->UnlinkSocialAccount(OnDone(unlinked), OnError(unlinked));
  Await(unlinked);
  EXPECT_TRUE(unlinked.answer);
  EXPECT_FALSE(LogIn(*client, "device-1").social_linked);
}

TEST_F(HttpCloudBackendTest, RequestsThatCannotBeSentFailThroughTheFrameLoop) {
  struct Case {
    std::string url;
    bool log_in;
    TransportError expected;
  };
  // With neither an address nor a login, the empty address is what gets reported; kNotLoggedIn
  // appears only with a usable address.
  const Case cases[] = {
      {"", true, TransportError::kNoService},
      {"", false, TransportError::kNoService},
      {service_->url(), false, TransportError::kNotLoggedIn},
      {"http://127.0.0.1:1", true, TransportError::kConnection},  // nothing listens there
      {service_->url() + "/cloud", true, TransportError::kNoService},  // the service has no path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + (c.log_in ? " login" : " data"));
    HttpCloudBackend client(host(), c.url);
    Outcome<LoginResult> outcome;
    if (c.log_in) {
      client.LoginWithDevice("device-1", OnOk(outcome), OnError(outcome));
    } else {
      // Stores a default LoginResult on success, so an unexpected success also ends Await and then
      // fails the check for an error.
      client.UpdateUserData(
          {{"k", "v"}}, [&] { outcome.answer.emplace(); }, OnError(outcome));
    }
    EXPECT_FALSE(outcome.done());  // even an immediate failure waits for the next frame
    Await(outcome);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->transport, c.expected);
    EXPECT_FALSE(outcome.error->message.empty());
    EXPECT_FALSE(client.IsLoggedIn());
  }
}

TEST_F(HttpCloudBackendTest, DestroyedClientDeliversNothing) {
  bool called = false;
  {
    HttpCloudBackend client(host(), service_->url());
    client.LoginWithDevice(
        "device-1", [&](const auto&) { called = true; }, [&](const CloudError&) { called = true; });
    // Gives the answer time to reach the client, so that it may already be waiting for a frame
    // when the client is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  StepFrames(3);
  EXPECT_FALSE(called);
}

// The service's answers to requests the game never makes, sent raw.
TEST_F(HttpCloudBackendTest, ServiceRefusesBadRequests) {
  httplib::Client raw(service_->url());
  const auto login =
      raw.Post("/v1/login/device", R"({"device_id":"device-1"})", "application/json");
  ASSERT_TRUE(login && login->status == 200);
  const std::string token =
      nlohmann::json::parse(login->body).at("session_token").get<std::string>();

  struct Case {
    const char* name;
    std::string method;
    std::string path;
    std::string token;
    std::string body;
    int status;
  };
  // The value alone is 1 << 20 = 1048576 bytes, so the JSON around it pushes the body past the
  // limit.
  const std::string too_big = "{\"data\":{\"k\":\"" + std::string(1 << 20, 'x') + "\"}}";
  // An altered token is refused like an absent one, and so is a string of the usual 64 characters
  // that belongs to no session. The last row is the one request here that is meant to succeed.
  const Case cases[] = {
      {"no token", "GET", "/v1/user-data", "", "", 401},
      {"wrong token", "GET", "/v1/user-data", token + "0", "", 401},
      {"token of nobody", "GET", "/v1/statistics", std::string(64, 'a'), "", 401},
      {"no token to write", "PUT", "/v1/user-data", "", R"({"data":{"k":"v"}})", 401},
      {"no token to unlink", "POST", "/v1/social/unlink", "", "{}", 401},
      {"malformed JSON", "PUT", "/v1/user-data", token, R"({"data":)", 400},
      {"data not an object", "PUT", "/v1/user-data", token, R"({"data":["k"]})", 400},
      {"value not text", "PUT", "/v1/user-data", token, R"({"data":{"k":1}})", 400},
      {"body over 1 MiB", "PUT", "/v1/user-data", token, too_big, 413},
      {"login without device", "POST", "/v1/login/device", "", R"({"device":"x"})", 400},
      {"login with malformed JSON", "POST", "/v1/login/device", "", "device-1", 400},
      {"unknown route", "GET", "/v1/players/1/user-data", token, "", 404},
      {"wrong method", "DELETE", "/v1/user-data", token, "", 405},
      {"health", "GET", "/healthz", "", "", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Headers headers;
    // An empty token means no Authorization header at all, not an empty one.
    if (!c.token.empty()) headers.emplace("Authorization", "Bearer " + c.token);
    const httplib::Result result =
        c.method == "GET"    ? raw.Get(c.path, headers)
        : c.method == "PUT"  ? raw.Put(c.path, headers, c.body, "application/json")
        : c.method == "POST" ? raw.Post(c.path, headers, c.body, "application/json")
                             : raw.Delete(c.path, headers);
    // The result is false when no HTTP answer came back; a refusal with a 4xx status still passes
    // here and is compared below.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status) << result->body;
  }
}

// A service on 127.0.0.1 that misbehaves on purpose: for each connection it reads the request and
// hands the socket to `answer`, which writes what it likes until the test ends.
class RawService {
 public:
  using Answer = std::function<void(int socket, const std::atomic<bool>& stopping)>;

  explicit RawService(Answer answer) {
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one, and getsockname reads it back for url().
    // This keeps tests from colliding on a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening_, 4) != 0 ||
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, after the calls that make the socket listen. It serves one
    // connection at a time, and an answer that ignored its stopping flag could block the join in
    // the destructor.
    thread_ = std::thread([this, answer = std::move(answer)] {
      while (!stopping_) {
        // accept alone could block for ever; waiting 20 ms at a time lets the loop notice
        // stopping_.
        pollfd ready{listening_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        const int connection = ::accept(listening_, nullptr, nullptr);
        if (connection < 0) continue;
        ReadRequest(connection);
        answer(connection, stopping_);
        ::close(connection);
      }
    });
  }
  ~RawService() {
    // Flag, join, then close: closing first would take the descriptor away while the thread may
    // still be polling it.
    stopping_ = true;
    thread_.join();
    ::close(listening_);
  }
  RawService(const RawService&) = delete;
  RawService& operator=(const RawService&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Sends all of `bytes`; false once the client has gone.
  static bool Send(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return; otherwise SIGPIPE would end the test program.
      const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // A whole answer with a JSON body.
  static std::string JsonAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }

 private:
  // Reads the request's head and its body (by its length), or gives up after a second.
  static void ReadRequest(int socket) {
    std::string request;
    char buffer[4096];
    // npos means that the full size is not known yet, so the loop reads on until the blank line
    // after the head has arrived.
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted) {
      pollfd ready{socket, POLLIN, 0};
      if (::poll(&ready, 1, 1000) <= 0) return;
      const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
      const std::size_t head_end = request.find("\r\n\r\n");
      if (head_end != std::string::npos && wanted == std::string::npos) {
        const std::size_t length = request.find("Content-Length: ");
        // Head, blank line and body: with the head ending at 120 and a Content-Length of 22,
        // wanted is 120 + 4 + 22 = 146. The 16 skips the header text searched for above; if that
        // text is absent, length is npos, the comparison fails and the body counts as 0.
        wanted = head_end + 4 +
                 (length < head_end ? std::stoul(request.substr(length + 16)) : std::size_t{0});
      }
    }
  }

  int listening_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it on the test's thread while the service thread reads it.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// These tests need no studio-cloud: each starts its own misbehaving service.
class MisbehavingServiceTest : public HttpCloudBackendTest {
 protected:
  // Starts no process, so service_ stays null and Client(), which reads its address, must not be
  // used in these tests.
  void SetUp() override {}

  // The third value is the deadline for a whole request and the last the largest answer accepted,
  // 1 << 20 = 1048576 bytes; the expected messages below quote both.
  static constexpr services::HttpCloudLimits kLimits{std::chrono::milliseconds(1000),
                                                     std::chrono::milliseconds(1000),
                                                     std::chrono::milliseconds(1500), 1 << 20};

  // A status line sent one byte every 300 ms: every read is in time, the answer never whole.
  static void Trickle(int socket, const std::atomic<bool>& stopping) {
    // The text has 40 bytes, so sending it takes about 40 × 300 ms = 12 s, far beyond the 1500 ms
    // deadline; only about five bytes are out by then.
    for (const char c : std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}")) {
      if (!RawService::Send(socket, std::string_view(&c, 1))) return;
      // Thirty naps of 10 ms instead of a single one of 300 ms let the service stop promptly.
      for (int i = 0; i < 30 && !stopping; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (stopping) return;
    }
  }
};

// A service that answers too slowly, too much or with a token that would end a request header:
// the request fails with a clear error, and the game stays logged out.
TEST_F(MisbehavingServiceTest, BadAnswersFailTheLoginInsteadOfHoldingTheGame) {
  struct Case {
    const char* what;
    RawService::Answer answer;
    TransportError expected;
    const char* message;
  };
  const Case cases[] = {
      {"a byte every 300 ms", Trickle, TransportError::kTimeout, "within 1500 ms"},
      {"a gigabyte",
       [](int socket, const std::atomic<bool>& stopping) {
         if (!RawService::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n"))
           return;
         const std::string chunk(1 << 16, ' ');
         // 1 << 14 chunks of 1 << 16 bytes make up the announced 1 << 30 = 1073741824. A client
         // that hangs up early makes Send return false, which ends the loop.
         for (int i = 0; i < (1 << 14) && !stopping; ++i)
           if (!RawService::Send(socket, chunk)) return;
       },
       TransportError::kBadAnswer, "larger than 1048576 bytes"},
      {"a token with a line break",
       [](int socket, const std::atomic<bool>&) {
         // In a raw string the backslash sequences are JSON escapes, so they become a real line
         // break only when the client parses the body.
         RawService::Send(socket, RawService::JsonAnswer(
                                      R"({"player_id":"p","session_token":"t\r\nX-Admin: 1",)"
                                      R"("social_linked":false,"new_account":true})"));
       },
       TransportError::kBadAnswer, "session token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the client, so the client is destroyed first and the service's join comes
    // last.
    RawService service(c.answer);
    HttpCloudBackend client(host(), service.url(), kLimits);
    Outcome<LoginResult> login;
    client.LoginWithDevice("device-1", OnOk(login), OnError(login));
    Await(login);
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->transport, c.expected);
    EXPECT_NE(login.error->message.find(c.message), std::string::npos) << login.error->message;
    EXPECT_FALSE(client.IsLoggedIn());
  }
}

// Quitting while a slow answer is on its way does not wait for it, nor for its deadline.
TEST_F(MisbehavingServiceTest, TheClientGoesAtOnceWhileAnAnswerTrickles) {
  RawService service(Trickle);
  auto limits = kLimits;
  // A full minute, so that a quick return cannot be put down to the deadline running out.
  limits.request_deadline = std::chrono::seconds(60);
  auto client = std::make_unique<HttpCloudBackend>(host(), service.url(), limits);
  bool called = false;
  client->LoginWithDevice(
      "device-1", [&](const auto&) { called = true; }, [&](const CloudError&) { called = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the answer has begun
  // The destruction runs on another thread so that a hang shows up as a timeout of wait_for. The 3
  // s allowed are well short of the 12 s that the trickle takes.
  auto gone = std::async(std::launch::async, [&client] { client.reset(); });
  EXPECT_EQ(gone.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  // If the 3 s were not enough, the reset is still running; waiting keeps the steps below from
  // overlapping with it.
  gone.wait();
  StepFrames(3);
  EXPECT_FALSE(called);
}

}  // namespace
