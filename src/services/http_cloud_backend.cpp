/*
 * Sends cloud requests over HTTP from one worker thread, one at a time and in the order they were
 * queued. Send files the callbacks under an id and queues the request; the worker performs it,
 * parses the answer and posts the outcome to the host, where Resolve finds the callbacks by that
 * id and runs one of them. A watchdog thread shuts the socket down when a request passes its
 * deadline or the backend is being destroyed. The mutex guards what the threads share, while the
 * waiting callbacks and the session token are used without it, so requests must be made on the
 * thread that runs the posted outcomes.
 */
#include "services/http_cloud_backend.hpp"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/log.hpp"

namespace services {

using nlohmann::json;

namespace {

// How often the watchdog tries again to cut a request short (a connect in progress is not cut).
constexpr auto kWatchInterval = std::chrono::milliseconds(20);

// A session token goes into a request header: only visible ASCII may, never a line break.
bool UsableInHeader(const std::string& token) {
  if (token.empty()) return false;
  // Bytes above 0x7F are refused whether `char` is signed (they are negative, so below 0x21) or
  // unsigned (above 0x7E).
  for (const char c : token)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// The address as the client needs it: "scheme://host[:port]". Trailing slashes go (the request
// paths bring their own); empty when the address carries a path, which the service never has.
std::string ServiceRoot(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  const std::size_t scheme_end = url.find("://");
  const std::size_t host_start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  if (url.find('/', host_start) != std::string::npos) return {};
  return url;
}

CloudError TransportFailure(const std::string& what, httplib::Error error) {
  // A failed read is reported as a timeout whatever ended it, while a failed write counts as a
  // connection error.
  const bool timeout = error == httplib::Error::ConnectionTimeout || error == httplib::Error::Read;
  const std::string reason =
      error == httplib::Error::Connection          ? "could not connect (is the service running?)"
      : error == httplib::Error::ConnectionTimeout ? "the connection timed out"
      : error == httplib::Error::Read              ? "no answer came back in time"
      : error == httplib::Error::Write             ? "the request could not be sent"
                                                   : httplib::to_string(error);
  return {what + " failed: " + reason, 0,
          timeout ? TransportError::kTimeout : TransportError::kConnection};
}

CloudError StatusFailure(const std::string& what, const httplib::Response& response) {
  std::string message = what + " answered " + std::to_string(response.status);
  // Parsing without exceptions: a body that is not JSON gives a discarded value, which is not an
  // object, and the message then holds just the status.
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    constexpr std::size_t kShown = 200;  // the service's reason, never a whole hostile body
    const std::string& reason = body["error"].get_ref<const std::string&>();
    message += ": " + reason.substr(0, kShown) + (reason.size() > kShown ? "…" : "");
  }
  return {message, response.status, TransportError::kNone};
}

// A member that may be missing or null; the results keep that apart from an empty table.
const json* MemberOrNull(const json& answer, const char* name) {
  // Perform catches this and turns it into a kBadAnswer error.
  if (!answer.is_object()) throw std::runtime_error("the answer is not a JSON object");
  const auto found = answer.find(name);
  return found == answer.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

HttpCloudBackend::HttpCloudBackend(engine::Host& host, std::string base_url,
                                   HttpCloudLimits limits)
    : host_(host), base_url_(ServiceRoot(base_url)), limits_(limits) {
  // Tests the address as given, of which ServiceRoot took a copy; the next test looks at the
  // cleaned one, so that a missing address and one with a path get different messages.
  if (base_url.empty()) {
    unusable_reason_ = "no cloud service address is configured";
    return;
  }
  if (base_url_.empty()) {
    base_url_ = std::move(base_url);
    unusable_reason_ = "the cloud service address \"" + base_url_ +
                       "\" has a path; give only its scheme, host and port";
    return;
  }
  try {
    // A temporary client, made just to test the address; the worker builds its own.
    if (!httplib::Client(base_url_).is_valid()) {
      unusable_reason_ = "the cloud service address \"" + base_url_ + "\" is not usable";
    }
  } catch (const std::exception& error) {
    unusable_reason_ =
        "the cloud service address \"" + base_url_ + "\" is not usable: " + error.what();
  }
  // With an unusable address no thread starts, and Send answers each request with this reason.
  if (unusable_reason_.empty()) {
    worker_ = std::thread([this] { RunWorker(); });
    watchdog_ = std::thread([this] { RunWatchdog(); });
  }
}

// The order matters. Clearing the flag first keeps outcomes already posted from reaching this
// object. The worker is joined while the watchdog still runs, because the watchdog is what cuts
// short the request in flight; only then is the watchdog released. Requests still waiting get
// neither callback.
HttpCloudBackend::~HttpCloudBackend() {
  *alive_ = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  watch_.notify_one();
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard lock(mutex_);
    client_ = nullptr;
  }
  // The worker clears `client_` without notifying, so this wakes a watchdog that waits with no
  // request in flight.
  watch_.notify_one();
  if (watchdog_.joinable()) watchdog_.join();
}

// Holds the mutex except while waiting, so `client_` cannot be cleared, nor the client destroyed,
// during the stop call. It ends only when the backend is stopping, no request is in flight and the
// client is gone.
void HttpCloudBackend::RunWatchdog() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!in_flight_) {
      if (stopping_ && client_ == nullptr) return;
      // Waits without a condition; the loop looks at the state again after each wake, so a
      // spurious one does no harm.
      watch_.wait(lock);  // until a request starts, or the client goes
      continue;
    }
    if (stopping_ || std::chrono::steady_clock::now() >= deadline_) {
      // Shutting the socket down ends a read or write at once. A connect in progress is not
      // reached; it ends within the connect timeout, and the next round stops what follows it.
      cut_short_ = true;
      if (client_ != nullptr) client_->stop();
      // The request is still in flight here, so the loop comes back and stops the socket again
      // until the worker reports the end.
      watch_.wait_for(lock, kWatchInterval);
    } else {
      // Sleeps until the deadline or for one interval, whichever is shorter: with 5 ms left it
      // waits 5 ms, with 3 s left 20 ms.
      watch_.wait_until(lock, std::min(deadline_, std::chrono::steady_clock::now() + kWatchInterval));
    }
  }
}

void HttpCloudBackend::Send(std::string method, std::string path, std::string body, Parser parse,
                            bool needs_session, Waiting waiting) {
  const std::uint64_t id = next_id_++;
  // The callbacks stay here and only the id travels with the request, so the worker never touches
  // them.
  waiting_.emplace(id, std::move(waiting));
  const std::string what = method + " " + path;
  if (!unusable_reason_.empty()) {
    // Failures known at once also go through the host, so that no callback runs inside the
    // caller's own request call.
    Deliver(id, CloudError{unusable_reason_, 0, TransportError::kNoService});
  } else if (needs_session && session_token_.empty()) {
    Deliver(id, CloudError{what + " needs a login first", 0, TransportError::kNotLoggedIn});
  } else {
    {
      std::lock_guard lock(mutex_);
      // The token is copied at queueing time; a later login does not change requests already
      // queued. A login itself carries none.
      queue_.push_back({id, std::move(method), std::move(path), std::move(body),
                        needs_session ? session_token_ : std::string(), parse});
    }
    wake_.notify_one();
  }
}

void HttpCloudBackend::Deliver(std::uint64_t id, Outcome outcome) {
  // The closure holds its own share of the flag and looks at it before using `this`, which may be
  // gone by then.
  host_.Post([this, alive = alive_, id, outcome = std::move(outcome)] {
    if (*alive) Resolve(id, outcome);
  });
}

void HttpCloudBackend::Resolve(std::uint64_t id, const Outcome& outcome) {
  auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  // Taken out of the map before the callback runs, since a callback may send a new request and so
  // change the map.
  Waiting waiting = std::move(found->second);
  waiting_.erase(found);
  if (const auto* error = std::get_if<CloudError>(&outcome)) {
    waiting.on_error(*error);
    return;
  }
  const Answer& answer = std::get<Answer>(outcome);
  if (const auto* login = std::get_if<LoginResult>(&answer)) {
    // Stored before the callback, so requests made from within it already have a session.
    session_token_ = login->session_token;
  }
  waiting.on_ok(answer);
}

void HttpCloudBackend::RunWorker() {
  // The client lives on this thread's stack. `client_` lends it to the watchdog and has to be
  // cleared before this function returns.
  httplib::Client client(base_url_);
  // Seconds and microseconds, as the client takes them.
  const auto split = [](std::chrono::milliseconds timeout) {
    // 2500 ms becomes 2 seconds and 500000 microseconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
    return std::pair<time_t, time_t>(static_cast<time_t>(seconds.count()),
                                     static_cast<time_t>(micros.count()));
  };
  const auto connect = split(limits_.connect_timeout);
  const auto read = split(limits_.read_timeout);
  client.set_connection_timeout(connect.first, connect.second);
  client.set_read_timeout(read.first, read.second);
  client.set_write_timeout(read.first, read.second);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  {
    std::lock_guard lock(mutex_);
    client_ = &client;
  }

  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested before the queue is read, so a stop is not delayed by requests that still wait.
      if (stopping_) break;
      request = std::move(queue_.front());
      queue_.pop_front();
      // Set together under one lock, so the watchdog never pairs a new request with the previous
      // one's deadline or cut-short mark. The deadline covers the whole request, a repeat
      // included.
      in_flight_ = true;
      cut_short_ = false;
      deadline_ = std::chrono::steady_clock::now() + limits_.request_deadline;
    }
    watch_.notify_one();
    // Runs without the lock; otherwise Send would block for the length of a request and the
    // watchdog could not step in.
    Outcome outcome = Perform(client, request);
    {
      std::lock_guard lock(mutex_);
      in_flight_ = false;
    }
    Deliver(request.id, std::move(outcome));
  }
  // The break has already released the loop's lock. This one is declared after the client and so
  // is released before the client is destroyed, with `client_` already null.
  std::lock_guard lock(mutex_);
  in_flight_ = false;
  client_ = nullptr;
}

HttpCloudBackend::Outcome HttpCloudBackend::Perform(httplib::Client& client,
                                                    const Request& request) {
  const std::string what = request.method + " " + base_url_ + request.path;
  httplib::Request sent;
  sent.method = request.method;
  sent.path = request.path;
  if (!request.token.empty()) sent.set_header("Authorization", "Bearer " + request.token);
  if (request.method != "GET") {
    sent.body = request.body;
    sent.set_header("Content-Type", "application/json");
  }
  // The answer's body is taken in pieces and refused past its limit, so that a huge answer
  // never fills the memory.
  std::string body;
  bool too_large = false;
  sent.content_receiver = [&](const char* data, std::size_t length, std::uint64_t,
                              std::uint64_t) {
    // Compares with the room left: `body` never exceeds the limit, so the subtraction cannot wrap,
    // as adding `length` might. With a limit of 1000 and 900 held, a piece of 100 is taken and one
    // of 101 ends the transfer.
    if (length > limits_.max_answer_bytes - body.size()) {
      too_large = true;
      return false;
    }
    body.append(data, length);
    return true;
  };
  const auto send = [&] {
    // A repeat starts empty, or its answer would be joined to a part left by the first try.
    body.clear();
    return client.send(sent);
  };
  const auto cut_short = [this] {
    std::lock_guard lock(mutex_);
    return cut_short_;
  };

  // The service closes a kept-alive connection after a few idle seconds. A request that meets
  // that close fails at once while being written or read; it goes again on a new connection.
  // Every request may be repeated: a write replaces the same records, a login starts a new
  // session. A request that timed out is not repeated.
  const bool reused = client.is_socket_open() != 0;
  const auto started = std::chrono::steady_clock::now();
  httplib::Result result = send();
  // Repeats once at most. The elapsed time tells a closed connection from a read that timed out,
  // as both can come back as a read error.
  if (!result && reused && !too_large && !cut_short() &&
      (result.error() == httplib::Error::Write || result.error() == httplib::Error::Read) &&
      std::chrono::steady_clock::now() - started < limits_.read_timeout) {
    result = send();
  }
  // These two cases come before the general failure because they show up as httplib errors too,
  // and TransportFailure would give a less exact reason. A request that was cut short counts as
  // timed out even if a result arrived.
  if (too_large) {
    return CloudError{what + " failed: the answer is larger than " +
                          std::to_string(limits_.max_answer_bytes) + " bytes",
                      0, TransportError::kBadAnswer};
  }
  if (cut_short()) {
    return CloudError{what + " failed: no whole answer came back within " +
                          std::to_string(limits_.request_deadline.count()) + " ms",
                      0, TransportError::kTimeout};
  }
  if (!result) return TransportFailure(what, result.error());
  // With a content receiver set, httplib leaves the result's body empty, so the collected text is
  // put in for the error message and the parser.
  result->body = std::move(body);
  if (result->status < 200 || result->status >= 300) return StatusFailure(what, *result);
  // Both parsing steps can throw, and an exception that left the worker thread would end the
  // program.
  try {
    return request.parse(json::parse(result->body));
  } catch (const std::exception& error) {
    return CloudError{what + " gave an unreadable answer: " + error.what(), 0,
                      TransportError::kBadAnswer};
  }
}

// --- Requests --------------------------------------------------------------------------------

void HttpCloudBackend::LoginWithDevice(const std::string& device_id, LoginCallback on_ok,
                                       ErrorCallback on_error) {
  // This and the other parsers run on the worker thread, so they capture nothing and leave the
  // session token to Resolve. `at` throws for a missing member, which makes the login fail as a
  // bad answer.
  Parser parse = [](const json& answer) -> Answer {
    LoginResult login{
        answer.at("player_id").get<std::string>(), answer.at("session_token").get<std::string>(),
        answer.at("social_linked").get<bool>(), answer.at("new_account").get<bool>()};
    // The token is sent back in a header of every later request: one that could end that header
    // (a line break) or is empty is refused, and the game stays logged out.
    if (!UsableInHeader(login.session_token)) {
      engine::LogWarning("[HttpCloudBackend] The session token of the login answer is refused: "
                         "it is empty or holds characters a request header cannot carry");
      throw std::runtime_error("the session token is not usable in a request header");
    }
    return login;
  };
  Send("POST", "/v1/login/device", json{{"device_id", device_id}}.dump(), parse, false,
       {[on_ok = std::move(on_ok)](const Answer& a) { on_ok(std::get<LoginResult>(a)); },
        std::move(on_error)});
}

void HttpCloudBackend::GetUserData(UserDataCallback on_ok, ErrorCallback on_error) {
  Parser parse = [](const json& answer) -> Answer {
    UserDataResult result;
    // A missing or null table leaves `data` absent, while an empty object gives an empty map.
    if (const json* data = MemberOrNull(answer, "data")) {
      auto& records = result.data.emplace();
      for (const auto& [key, record] : data->items()) {
        // One record without a text value fails the whole answer, so the caller never gets an
        // incomplete set of records.
        records[key] = Record{record.at("value").get<std::string>()};
      }
    }
    return result;
  };
  Send("GET", "/v1/user-data", "", parse, true,
       {[on_ok = std::move(on_ok)](const Answer& a) { on_ok(std::get<UserDataResult>(a)); },
        std::move(on_error)});
}

void HttpCloudBackend::UpdateUserData(std::map<std::string, std::string> entries,
                                      DoneCallback on_ok, ErrorCallback on_error) {
  // The content is ignored, but Perform parses the body first, so a success status with an empty
  // or non-JSON body still ends in the error callback.
  Parser parse = [](const json&) -> Answer { return std::monostate{}; };
  Send("PUT", "/v1/user-data", json{{"data", entries}}.dump(), parse, true,
       {[on_ok = std::move(on_ok)](const Answer&) { on_ok(); }, std::move(on_error)});
}

void HttpCloudBackend::GetPlayerStatistics(StatisticsCallback on_ok, ErrorCallback on_error) {
  Parser parse = [](const json& answer) -> Answer {
    PlayerStatisticsResult result;
    if (const json* statistics = MemberOrNull(answer, "statistics")) {
      auto& list = result.statistics.emplace();
      for (const json& entry : *statistics) {
        // An entry that lacks one of the three members fails the whole answer, as with user data.
        list.push_back({entry.at("name").get<std::string>(), entry.at("value").get<long long>(),
                        entry.at("version").get<long long>()});
      }
    }
    return result;
  };
  Send("GET", "/v1/statistics", "", parse, true,
       {[on_ok = std::move(on_ok)](const Answer& a) { on_ok(std::get<PlayerStatisticsResult>(a)); },
        std::move(on_error)});
}

void HttpCloudBackend::UnlinkSocialAccount(DoneCallback on_ok, ErrorCallback on_error) {
  // As in UpdateUserData, any valid JSON will do as the answer. The stored session token is kept,
  // so later requests go on using it.
  Parser parse = [](const json&) -> Answer { return std::monostate{}; };
  Send("POST", "/v1/social/unlink", "{}", parse, true,
       {[on_ok = std::move(on_ok)](const Answer&) { on_ok(); }, std::move(on_error)});
}

}  // namespace services
