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
// Every route under /v1 except the login needs "Authorization: Bearer <session_token>" and acts
// only on that session's player; there is no player id in any URL. A login of a new device
// creates its account; each login starts a new session and ends the account's earlier one.
//
// Statuses: 400 for a body that is not JSON or has the wrong shape, 401 without a valid
// session, 404 for an unknown route, 405 for a known route with the wrong method, 413 for a
// body over kMaxBodyBytes, 500 when the database fails.

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store.hpp"

namespace cloud {

inline constexpr std::size_t kMaxBodyBytes = 1 << 20;

// The default number of handler threads. A keep-alive connection holds its thread for as long as
// it stays open, idle or not, so the pool is sized by the connections it should carry at once
// rather than by the cores: 8 per core, and at least 64.
std::size_t DefaultThreads();

// `bytes` random bytes from the operating system, as lower-case hex.
std::string RandomHex(std::size_t bytes);
// A new account's player id: 8 random bytes as hex.
std::string NewPlayerId();
// The SHA-256 digest of `text`, as lower-case hex.
std::string Sha256Hex(const std::string& text);

class Server {
 public:
  // Serves with a pool of `threads` handler threads (at least one).
  Server(Store& store, std::size_t threads);

  // Binds to `host`:`port` (0: any free port) for this process alone: a port that another
  // server listens on is refused. Returns the port, or nothing with `error` saying why (for a
  // taken port, "address in use").
  std::optional<int> Bind(const std::string& host, int port, std::string& error);
  // Serves until Stop; false when serving failed.
  bool Listen() { return http_.listen_after_bind(); }
  void Stop() { http_.stop(); }

 private:
  void AddRoutes();
  // The account of the request's session; answers 401 and returns nothing without one.
  std::optional<std::int64_t> Authorize(const httplib::Request& request,
                                        httplib::Response& response);
  void Login(const httplib::Request& request, httplib::Response& response);
  void GetUserData(const httplib::Request& request, httplib::Response& response);
  void PutUserData(const httplib::Request& request, httplib::Response& response);
  void GetStatistics(const httplib::Request& request, httplib::Response& response);
  void UnlinkSocial(const httplib::Request& request, httplib::Response& response);

  Store& store_;
  int listen_socket_ = -1;
  httplib::Server http_;
};

}  // namespace cloud
