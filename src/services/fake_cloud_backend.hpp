#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/host.hpp"
#include "services/cloud_backend.hpp"

namespace services {

enum class RequestKind {
  kLogin,
  kGetUserData,
  kUpdateUserData,
  kGetPlayerStatistics,
  kUnlinkSocialAccount,
};

// One request as the fake received it, for tests that check what was asked and in which order.
struct FakeCall {
  RequestKind kind;
  std::map<std::string, std::string> entries;  // the written records of kUpdateUserData
};

// An in-process stand-in for the cloud-save service with one player account kept in memory.
// Each request kind can be switched to fail; answers are posted to the host like the real
// client's, so they arrive at the start of the next frame.
class FakeCloudBackend : public CloudBackend {
 public:
  explicit FakeCloudBackend(engine::Host& host);
  ~FakeCloudBackend() override;

  void LoginWithDevice(const std::string& device_id, LoginCallback on_ok,
                       ErrorCallback on_error) override;
  void GetUserData(UserDataCallback on_ok, ErrorCallback on_error) override;
  void UpdateUserData(std::map<std::string, std::string> entries, DoneCallback on_ok,
                      ErrorCallback on_error) override;
  void GetPlayerStatistics(StatisticsCallback on_ok, ErrorCallback on_error) override;
  void UnlinkSocialAccount(DoneCallback on_ok, ErrorCallback on_error) override;
  bool IsLoggedIn() const override { return logged_in_; }
  bool HasPendingRequests() const override { return *undelivered_ > 0; }

  // Makes every later request of `kind` fail (with status 503) until switched back.
  void SetFailing(RequestKind kind, bool failing);
  // Makes user-data answers come without a data table.
  void set_answer_without_data_table(bool on) { answer_without_data_table_ = on; }

  // The account's state, readable and seedable by tests.
  const std::map<std::string, std::string>& records() const { return records_; }
  void SetRecord(const std::string& key, std::string value) { records_[key] = std::move(value); }
  void SetStatistics(std::vector<PlayerStatistic> statistics) {
    statistics_ = std::move(statistics);
  }
  void set_social_linked(bool linked) { social_linked_ = linked; }
  bool social_linked() const { return social_linked_; }
  const std::string& device_id() const { return device_id_; }  // of the account, once created

  // Every request received, in order, including those that failed.
  const std::vector<FakeCall>& journal() const { return journal_; }
  std::vector<RequestKind> JournalKinds() const;
  void ClearJournal() { journal_.clear(); }

 private:
  // Runs `answer` at the start of the next frame unless this fake is gone by then.
  void Deliver(std::function<void()> answer);
  // Delivers the failure when `kind` is switched to fail or needs a missing session.
  bool Refuse(RequestKind kind, bool needs_session, const ErrorCallback& on_error);

  engine::Host& host_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> undelivered_ = std::make_shared<int>(0);
  std::set<RequestKind> failing_;
  bool answer_without_data_table_ = false;
  bool logged_in_ = false;
  int logins_ = 0;

  std::string device_id_;
  std::map<std::string, std::string> records_;
  std::vector<PlayerStatistic> statistics_;
  bool social_linked_ = false;
  std::vector<FakeCall> journal_;
};

}  // namespace services
