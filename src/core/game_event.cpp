/*
 * Sends a raised value to the listeners of a channel and turns each delivery into a call of the
 * listener's response. Raise passes the channel itself to Deliver, which walks the listeners and
 * calls their OnEventRaised. Data and string listeners hand the value straight on, while the bool
 * listener first applies one of its combining modes. The log helpers are ordinary functions, so
 * the templates that call them need neither the log nor the format header.
 */
#include "core/game_event.hpp"

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace channels_detail {

void LogRaise(std::string_view channel, std::string_view sender, bool started,
              std::string_view listener) {
  engine::Log(fmt::format("[GameEvent] Raising: {} from {} with started {} for {}", channel, sender,
                          engine::FormatBool(started), listener));
}

void LogRaise(std::string_view channel, std::string_view sender, std::string_view listener) {
  engine::Log(fmt::format("[GameEvent] Raising: {} from {} for {}", channel, sender, listener));
}

void LogMissingEvents(const engine::Component& listener) {
  engine::Log(listener.name() + " GameEventListener has no registered events on " +
              listener.object().name());
}

void LogMissingResponse(const engine::Component& listener) {
  engine::Log(listener.name() + " GameEventListener has no response on " +
              listener.object().name());
}

}  // namespace channels_detail

void GameEvent::Raise(std::string_view name, bool started) { Deliver(*this, name, started); }

void GameEventData::Raise(std::string_view name, const engine::Box& my_object) {
  Deliver(*this, name, my_object);
}

void GameEventString::Raise(std::string_view name, const std::string& my_object) {
  Deliver(*this, name, my_object);
}

GameEventDataListener& GameEventData::CreateComponent(
    engine::SceneObject& parent, GameEventData* new_event,
    engine::EventHook<const engine::Box&>::Function new_action) {
  return GameEventDataListener::CreateComponent(parent, new_event, std::move(new_action));
}

GameEventStringListener& GameEventString::CreateComponent(
    engine::SceneObject& parent, GameEventString* new_event,
    engine::EventHook<const std::string&>::Function new_action) {
  return GameEventStringListener::CreateComponent(parent, new_event, std::move(new_action));
}

void GameEventListener::OnEventRaised(GameEvent& game_event, bool started) {
  if (_debugging_on) {
    engine::Log(fmt::format("[GameEventListener] On {} Raising: {} with started {} and invoking {}",
                            name(), game_event.name(), engine::FormatBool(started),
                            ResponseName()));
  }
  // Tested first, so pass-through wins when both mode flags are set; it neither updates Triggered
  // nor applies the inversion.
  if (_IgnoreLogicalEvents) {
    Response.Invoke(started);
    return;
  }
  // A false raise is dropped here, so in this mode the response never hears an end.
  if (_LogicalOREvents) {
    if (started) Response.Invoke(true);
    return;
  }
  // The new value is stored before the check. With channels A and B, A true stops at B's initial
  // false; B true then fires the response; A false afterwards stops again.
  if (!Events.empty()) {
    SetTriggered(game_event, started);
    for (const auto& [channel, last] : Triggered)
      if (!last) return;
  }
  // With Events filled, only a true raise gets this far, so inversion sends false; with the single
  // Event both values arrive and inversion swaps them.
  Response.Invoke(_invert_boolean_response ? !started : started);
}

void GameEventDataListener::OnEventRaised(GameEventData& game_event, const engine::Box& my_object) {
  if (_debugging_on) {
    engine::Log("[GameEventListener] On " + name() + " Raising: " + game_event.name() +
                " and invoking " + ResponseName());
  }
  Response.Invoke(my_object);
}

void GameEventStringListener::OnEventRaised(GameEventString& game_event,
                                            const std::string& my_object) {
  if (_debugging_on) {
    engine::Log("[GameEventListener] On " + name() + " Raising: " + game_event.name() +
                " and invoking " + ResponseName());
  }
  Response.Invoke(my_object);
}
