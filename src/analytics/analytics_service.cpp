/*
 * Passes events to the service once it is ready and holds them back until then. Start asks for the
 * dependency status, Update takes the answer from the mailbox, and Continue turns "available" into
 * `setup` and sends what was stored. The other LogEvent overloads all end in the one that takes a
 * parameter list, so the choice between sending and storing is made in one place. LogDialogueEvent
 * goes around it and calls the service directly.
 */
#include "analytics/analytics_service.hpp"

#include <fmt/format.h>

#include "engine/log.hpp"

namespace Utilities::Analytics {
namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void AnalyticsServiceManager::SetService(std::unique_ptr<services::AnalyticsService> service) {
  service_ = std::move(service);
}

void AnalyticsServiceManager::Start() {
  engine::Logf("{0} {1} Start", name(), TrueFalse(setup));
  // With no service nothing is asked, so Start leads to no answer and LogEvent keeps storing.
  if (service_ == nullptr) return;
  // The mailbox outlives this component if the answer comes late.
  std::shared_ptr<Mailbox> mailbox = mailbox_;
  service_->CheckDependencies([mailbox](std::string status) {
    std::lock_guard lock(mailbox->mutex);
    mailbox->status = std::move(status);
  });
}

void AnalyticsServiceManager::Update() {
  std::optional<std::string> status;
  {
    // The lock covers just the swap, so Continue can call the service without holding up a thread
    // that delivers an answer. Swapping with an empty optional also clears the mailbox, so an
    // answer is handled once.
    std::lock_guard lock(mailbox_->mutex);
    status.swap(mailbox_->status);
  }
  if (status) Continue(*status);
}

void AnalyticsServiceManager::Continue(const std::string& status) {
  engine::Logf("{0} {1} Continue {2}", name(), TrueFalse(setup), status);
  if (status != "available") {
    engine::Logf("{0} {1} Continue - NotAvailable {2}", name(), TrueFalse(setup), "True");
    engine::LogError(
        fmt::format("{} Could not resolve all analytics service dependencies: {}", name(), status));
    return;
  }
  // The stored list is kept after sending, so a second "available" would send it all again without
  // this return.
  if (setup) return;  // ready once, and stays ready
  engine::Logf("{0} {1} Continue - Available", name(), TrueFalse(setup));
  app = service_.get();
  if (app != nullptr) app->EnableDataCollection();
  setup = true;
  for (const AnalyticsEvent& stored : _analytics_events)
    if (app != nullptr) app->LogEvent(stored.event_name, stored.parameters);
}

void AnalyticsServiceManager::LogEvent(const std::string& event_name,
                                       const AnalyticsParameters& parameters) {
  if (setup) {
    engine::Log(name() + " Setup - firing event");
    if (app != nullptr) app->LogEvent(event_name, parameters);
    return;
  }
  engine::Log(name() + " Not Setup - not firing event");
  _analytics_events.emplace_back(event_name, parameters);
}

void AnalyticsServiceManager::LogEvent(const AnalyticsEvent& analytics_event) {
  LogEvent(analytics_event.event_name, analytics_event.parameters);
}

void AnalyticsServiceManager::LogEvent(const std::string& event_name,
                                       const std::string& parameter_name) {
  LogEvent(event_name, AnalyticsParameters{{parameter_name, std::string("success")}});
}

void AnalyticsServiceManager::LogEvent(const std::string& event_name, const std::string& world,
                                       const std::string& level, const std::string& prestige) {
  LogEvent(event_name, AnalyticsParameters{{services::kParameterLocation, world},
                                           {services::kParameterLevel, level},
                                           {services::kParameterIndex, prestige}});
}

void AnalyticsServiceManager::LogDialogueEvent(const engine::Box& my_object) {
  if (!setup || app == nullptr) return;
  std::string parameter;
  // A payload that holds no string leaves the parameter name empty.
  if (const auto* text = my_object.As<std::string>()) parameter = *text;
  app->LogEvent("npc_dialogue_data", AnalyticsParameters{{parameter, std::string("success")}});
}

}  // namespace Utilities::Analytics
