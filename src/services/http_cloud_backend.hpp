#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <thread>
#include <variant>

#include "engine/host.hpp"
#include "services/cloud_backend.hpp"

namespace httplib {
class Client;
}

namespace services {

// How long a request may take and how much it may bring back. A service that answers slowly (a
// byte every few seconds) or without end (a gigabyte) fails the request instead of holding the
// game: every read has its timeout, every request its deadline and every answer its size limit.
struct HttpCloudLimits {
  std::chrono::milliseconds connect_timeout{2000};
  std::chrono::milliseconds read_timeout{5000};       // for each read and write
  std::chrono::milliseconds request_deadline{10000};  // for the whole request, answer included
  std::size_t max_answer_bytes = std::size_t{32} << 20;
};

// The client of the studio-cloud service. Requests run one at a time on a worker thread of its
// own; every answer is posted to the host and its callback runs on the main thread at the start
// of the next frame. The worker never sees the callbacks: it turns a request into an answer or an
// error, and the main thread looks up who asked.
//
// With an empty or unusable base URL no worker is started and every request fails at once
// (still delivered through the host), so the game goes on with its local files.
class HttpCloudBackend : public CloudBackend {
 public:
  // `base_url` is the service's address, for example "http://127.0.0.1:8750"; a trailing slash
  // makes no difference.
  HttpCloudBackend(engine::Host& host, std::string base_url, HttpCloudLimits limits = {});
  // Drops waiting requests and cuts the one in flight short; its answer is never delivered. Takes
  // at most about the connect timeout, however slowly the service answers.
  ~HttpCloudBackend() override;
  HttpCloudBackend(const HttpCloudBackend&) = delete;
  HttpCloudBackend& operator=(const HttpCloudBackend&) = delete;

  void LoginWithDevice(const std::string& device_id, LoginCallback on_ok,
                       ErrorCallback on_error) override;
  void GetUserData(UserDataCallback on_ok, ErrorCallback on_error) override;
  void UpdateUserData(std::map<std::string, std::string> entries, DoneCallback on_ok,
                      ErrorCallback on_error) override;
  void GetPlayerStatistics(StatisticsCallback on_ok, ErrorCallback on_error) override;
  void UnlinkSocialAccount(DoneCallback on_ok, ErrorCallback on_error) override;
  bool IsLoggedIn() const override { return !session_token_.empty(); }
  bool HasPendingRequests() const override { return !waiting_.empty(); }

 private:
  // A successful answer: nothing (writes, unlinking) or one of the results.
  using Answer = std::variant<std::monostate, LoginResult, UserDataResult, PlayerStatisticsResult>;
  using Outcome = std::variant<Answer, CloudError>;
  // Turns the JSON of a successful answer into its result; throws on a wrong shape.
  using Parser = Answer (*)(const nlohmann::json&);

  struct Request {
    std::uint64_t id;
    std::string method;
    std::string path;
    std::string body;   // JSON text; empty for GET
    std::string token;  // the session when the request was queued; empty for the login
    Parser parse;
  };
  struct Waiting {
    std::function<void(const Answer&)> on_ok;
    ErrorCallback on_error;
  };

  // Queues a request for the worker, or fails it at once when it cannot be sent.
  void Send(std::string method, std::string path, std::string body, Parser parse,
            bool needs_session, Waiting waiting);
  void Deliver(std::uint64_t id, Outcome outcome);         // from any thread
  void Resolve(std::uint64_t id, const Outcome& outcome);  // main thread
  void RunWorker();
  // Cuts the request in flight short once its deadline has passed, or at once when stopping.
  void RunWatchdog();
  Outcome Perform(httplib::Client& client, const Request& request);

  engine::Host& host_;
  std::string base_url_;          // without a trailing slash; named in every error message
  std::string unusable_reason_;  // why no request can be sent; empty when the URL is usable
  HttpCloudLimits limits_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // Main thread only.
  std::string session_token_;  // copied into each request when it is queued
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Waiting> waiting_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  bool stopping_ = false;
  // The worker's client while it runs, and the request it is performing.
  httplib::Client* client_ = nullptr;
  bool in_flight_ = false;
  bool cut_short_ = false;  // the watchdog stopped the request in flight
  std::chrono::steady_clock::time_point deadline_;
  std::condition_variable watch_;
  std::thread worker_;
  std::thread watchdog_;
};

}  // namespace services
