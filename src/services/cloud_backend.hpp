#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace services {

// What the service answers to a device login.
struct LoginResult {
  std::string player_id;
  std::string session_token;
  bool social_linked = false;  // a social-network account is linked to the backend account
  bool new_account = false;    // this login created the account
};

// One user-data record: the value text the game stored under the record's key.
struct Record {
  std::string value;
};

// All user-data records of the player. `data` is absent when the answer carried no data table,
// which is not the same as an empty table.
struct UserDataResult {
  std::optional<std::map<std::string, Record>> data;
};

struct PlayerStatistic {
  std::string name;
  long long value = 0;
  long long version = 0;  // raised by the service each time the value changes
};

struct PlayerStatisticsResult {
  std::optional<std::vector<PlayerStatistic>> statistics;
};

// Why a request failed: either the service answered with an error status, or the request never
// got a usable answer.
enum class TransportError {
  kNone,         // the service answered; see `http_status`
  kNoService,    // no service address is configured
  kNotLoggedIn,  // the request needs a session and there is none
  kConnection,   // could not connect, or the connection broke
  kTimeout,      // connecting or reading took too long
  kBadAnswer,    // the answer was not the JSON the request expects
};

struct CloudError {
  std::string message;  // readable text for the log
  int http_status = 0;  // set when transport is kNone
  TransportError transport = TransportError::kNone;
};

using ErrorCallback = std::function<void(const CloudError&)>;
using DoneCallback = std::function<void()>;
using LoginCallback = std::function<void(const LoginResult&)>;
using UserDataCallback = std::function<void(const UserDataResult&)>;
using StatisticsCallback = std::function<void(const PlayerStatisticsResult&)>;

// The cloud-save service as the game sees it. Every request is asynchronous: exactly one of its
// two callbacks runs later, on the host's main thread at the start of a frame, never inside the
// call itself. The client keeps the session of the last successful login and sends it with
// every other request; those fail with kNotLoggedIn before a login has succeeded.
class CloudBackend {
 public:
  virtual ~CloudBackend() = default;

  // Logs in with the device's identifier; the service creates the account of a new device.
  virtual void LoginWithDevice(const std::string& device_id, LoginCallback on_ok,
                               ErrorCallback on_error) = 0;
  // Every user-data record of the player.
  virtual void GetUserData(UserDataCallback on_ok, ErrorCallback on_error) = 0;
  // Writes the given records, replacing earlier values under the same keys.
  virtual void UpdateUserData(std::map<std::string, std::string> entries, DoneCallback on_ok,
                              ErrorCallback on_error) = 0;
  virtual void GetPlayerStatistics(StatisticsCallback on_ok, ErrorCallback on_error) = 0;
  virtual void UnlinkSocialAccount(DoneCallback on_ok, ErrorCallback on_error) = 0;

  // True once a login has succeeded (its answer has been delivered).
  virtual bool IsLoggedIn() const = 0;
  // True while some request has not had its answer delivered yet.
  virtual bool HasPendingRequests() const = 0;
};

}  // namespace services
