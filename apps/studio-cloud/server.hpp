#pragma once

// The studio-cloud HTTP API. Bodies are JSON; errors answer {"error": "<readable text>"}.
//
//   GET  /healthz                                   -> {"status": "ok"}
//   POST /v1/login/device   {"device_id": "<id>"}   -> {"player_id", "session_token",
//                                                       "social_linked", "new_account"}
//   GET  /v1/user-data                              -> {"data": {"<key>": {"value": "<text>"}}}
//   PUT  /v1/user-data      {"data": {"<key>": "<text>", ...}}  -> {}
//   GET  /v1/statistics                             -> {"statistics": [{"name", "value",
//                                                       "version"}]}
//   POST /v1/social/unlink                          -> {}
//
// Every route under /v1 except the login needs "Authorization: Bearer <session_token>" (the
// token exactly as the login gave it: 64 lower-case hex digits) and acts only on that session's
// player; there is no player id in any URL. A login of a new device creates its account; each
// login starts a new session and ends the account's earlier one. Sessions expire.
//
// Statuses: 400 for a body that is not JSON or has the wrong shape, 401 without a valid
// session, 404 for an unknown route, 405 for a known route with the wrong method, 408 for a
// request that does not arrive in time, 413 for a body over kMaxBodyBytes, 415 for a body that
// is not sent as application/json, 429 (with Retry-After) for logins beyond the rate limits,
// 431 for a request head over the header limit, 507 for a write that would take the player
// over the storage quota, 500 when the database fails.
//
// Connections: a connection that waits for its next request holds no handler thread; one thread
// takes it only once a whole request head has arrived. Requests sent back to back on one
// connection (pipelined) are answered in order.

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "store.hpp"

namespace cloud {

inline constexpr std::size_t kMaxBodyBytes = 1 << 20;

// The default number of handler threads: 8 per core, and at least 64.
std::size_t DefaultThreads();

// How the service treats its clients; every member is a flag of studio-cloud.
struct ServerSettings {
  std::size_t threads = DefaultThreads();
  int read_timeout_seconds = 5;        // longest wait for the next bytes of a request
  int request_timeout_seconds = 10;    // a whole request (head and body) must arrive in this
  int keep_alive_timeout_seconds = 5;  // an idle connection is closed after this
  std::size_t keep_alive_max_requests = 100;  // a connection is closed after this many requests
  std::size_t max_header_bytes = 16 * 1024;   // request line and headers together
  // Login token buckets: a bucket holds `burst` logins and refills at `per_minute`.
  double address_logins_per_minute = 120;
  double address_login_burst = 100;
  double device_logins_per_minute = 12;
  double device_login_burst = 10;
};

// `bytes` random bytes from the operating system, as lower-case hex.
std::string RandomHex(std::size_t bytes);
// A new account's player id: 8 random bytes as hex.
std::string NewPlayerId();

class Server {
 public:
  Server(Store& store, const ServerSettings& settings);
  ~Server();

  // Binds to `host`:`port` (0: any free port) for this process alone: a port that another
  // server listens on is refused. Returns the port, or nothing with `error` saying why (for a
  // taken port, "address in use").
  std::optional<int> Bind(const std::string& host, int port, std::string& error);
  // Serves until Stop; false when serving failed.
  bool Listen();
  void Stop();

 private:
  class Http;
  class LoginLimiter;

  void AddRoutes();
  // Refuses what no route may take before its body is read: a body too large or not JSON, and
  // logins over the client address's rate. True when it answered.
  bool Screen(const httplib::Request& request, httplib::Response& response);
  // The account of the request's session; answers 401 and returns nothing without one.
  std::optional<std::int64_t> Authorize(const httplib::Request& request,
                                        httplib::Response& response);
  void Login(const httplib::Request& request, httplib::Response& response);
  void GetUserData(const httplib::Request& request, httplib::Response& response);
  void PutUserData(const httplib::Request& request, httplib::Response& response);
  void GetStatistics(const httplib::Request& request, httplib::Response& response);
  void UnlinkSocial(const httplib::Request& request, httplib::Response& response);

  Store& store_;
  ServerSettings settings_;
  int listen_socket_ = -1;
  std::unique_ptr<LoginLimiter> address_logins_;
  std::unique_ptr<LoginLimiter> device_logins_;
  std::unique_ptr<Http> http_;
};

}  // namespace cloud
