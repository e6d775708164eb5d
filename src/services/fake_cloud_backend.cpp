/*
 * Answers cloud requests from one in-memory account. Each request is first entered in the journal,
 * then Refuse may answer it with an error; otherwise the account is read or changed at once and
 * only the answer is posted to the host. The login is the exception: the session starts when its
 * answer is delivered, so a request made before that is still refused as not logged in.
 */
#include "services/fake_cloud_backend.hpp"

#include <utility>

namespace services {

FakeCloudBackend::FakeCloudBackend(engine::Host& host) : host_(host) {}

FakeCloudBackend::~FakeCloudBackend() {
  *alive_ = false;
}

void FakeCloudBackend::SetFailing(RequestKind kind, bool failing) {
  if (failing) {
    failing_.insert(kind);
  } else {
    failing_.erase(kind);
  }
}

std::vector<RequestKind> FakeCloudBackend::JournalKinds() const {
  std::vector<RequestKind> kinds;
  for (const FakeCall& call : journal_) kinds.push_back(call.kind);
  return kinds;
}

void FakeCloudBackend::Deliver(std::function<void()> answer) {
  // The counter and the alive flag are shared with the posted closure, which can therefore run
  // after this object is gone.
  ++*undelivered_;
  host_.Post([alive = alive_, undelivered = undelivered_, answer = std::move(answer)] {
    // Lowered before the answer runs, so a callback that asks HasPendingRequests does not count
    // its own request.
    --*undelivered;
    if (*alive) answer();
  });
}

bool FakeCloudBackend::Refuse(RequestKind kind, bool needs_session, const ErrorCallback& on_error) {
  CloudError error;
  // A switched failure wins over a missing session, so the error is then 503 even when logged out.
  if (failing_.contains(kind)) {
    error = {"the fake service was told to fail this request", 503, TransportError::kNone};
  } else if (needs_session && !logged_in_) {
    error = {"not logged in", 0, TransportError::kNotLoggedIn};
  } else {
    return false;
  }
  Deliver([on_error, error] { on_error(error); });
  return true;
}

void FakeCloudBackend::LoginWithDevice(const std::string& device_id, LoginCallback on_ok,
                                       ErrorCallback on_error) {
  journal_.push_back({RequestKind::kLogin, {}});
  if (Refuse(RequestKind::kLogin, false, on_error)) return;
  LoginResult result;
  // The first login that is not refused fixes the account's device. After a login with "abc", one
  // with "xyz" still yields "fake-player-abc" and `new_account` false, but a new session token.
  result.new_account = device_id_.empty();
  if (result.new_account) device_id_ = device_id;
  result.player_id = "fake-player-" + device_id_;
  result.session_token = "fake-session-" + std::to_string(++logins_);
  result.social_linked = social_linked_;
  Deliver([this, on_ok = std::move(on_ok), result] {
    logged_in_ = true;
    on_ok(result);
  });
}

void FakeCloudBackend::GetUserData(UserDataCallback on_ok, ErrorCallback on_error) {
  journal_.push_back({RequestKind::kGetUserData, {}});
  if (Refuse(RequestKind::kGetUserData, true, on_error)) return;
  UserDataResult result;
  if (!answer_without_data_table_) {
    result.data.emplace();
    // The records are copied now, so updates made before the answer arrives do not show in it.
    for (const auto& [key, value] : records_) (*result.data)[key] = Record{value};
  }
  Deliver([on_ok = std::move(on_ok), result = std::move(result)] { on_ok(result); });
}

void FakeCloudBackend::UpdateUserData(std::map<std::string, std::string> entries,
                                      DoneCallback on_ok, ErrorCallback on_error) {
  journal_.push_back({RequestKind::kUpdateUserData, entries});
  if (Refuse(RequestKind::kUpdateUserData, true, on_error)) return;
  // Merges into the stored records: keys that are not in `entries` keep their values. A refused
  // update never gets here, though its entries are in the journal.
  for (auto& [key, value] : entries) records_[key] = std::move(value);
  Deliver(std::move(on_ok));
}

void FakeCloudBackend::GetPlayerStatistics(StatisticsCallback on_ok, ErrorCallback on_error) {
  journal_.push_back({RequestKind::kGetPlayerStatistics, {}});
  if (Refuse(RequestKind::kGetPlayerStatistics, true, on_error)) return;
  Deliver(
      [on_ok = std::move(on_ok), result = PlayerStatisticsResult{statistics_}] { on_ok(result); });
}

void FakeCloudBackend::UnlinkSocialAccount(DoneCallback on_ok, ErrorCallback on_error) {
  journal_.push_back({RequestKind::kUnlinkSocialAccount, {}});
  if (Refuse(RequestKind::kUnlinkSocialAccount, true, on_error)) return;
  social_linked_ = false;
  Deliver(std::move(on_ok));
}

}  // namespace services
