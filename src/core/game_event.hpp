#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.hpp"
#include "engine/box.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"

// Event channels: assets that one component raises and any number of listener components hear.
// A channel calls its listeners from the most recently registered to the first; a listener
// registers when it is enabled and unregisters when it is disabled, so one in an unloaded scene
// is never called.

class GameEvent;
class GameEventData;
class GameEventString;
class GameEventListener;
class GameEventDataListener;
class GameEventStringListener;

namespace channels_detail {

void LogRaise(std::string_view channel, std::string_view sender, bool started,
              std::string_view listener);
void LogRaise(std::string_view channel, std::string_view sender, std::string_view listener);
void LogMissingEvents(const engine::Component& listener);
void LogMissingResponse(const engine::Component& listener);

// The shared body of the three channel kinds; Payload is how the value is passed.
template <class Listener, class Payload>
class Channel : public engine::Asset {
 public:
  std::vector<Listener*> listeners;        // in order of registration
  bool _debugging_on = false;              // log every delivery
  std::vector<std::string> _listeners_names;  // for inspection only

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_debugging_on", &Channel::_debugging_on);
  }

  void RegisterListener(Listener& listener) {
    listeners.push_back(&listener);
    _listeners_names.push_back(listener.name());
  }

  void UnregisterListener(Listener& listener) {
    auto it = std::find(listeners.begin(), listeners.end(), &listener);
    if (it == listeners.end()) return;
    const auto removed = static_cast<std::size_t>(it - listeners.begin());
    listeners.erase(it);
    // Every raise under way keeps its place: an entry below its position moved down by one.
    for (Raising* raise = raising_; raise != nullptr; raise = raise->outer)
      if (removed < raise->position) --raise->position;
  }

  void OnEnable() override { _listeners_names.clear(); }

  // The name the raise under way was sent with (the innermost one while raises nest), for a
  // listener that must know who raised; empty outside a raise.
  std::string_view sender() const {
    return raising_ == nullptr ? std::string_view() : raising_->sender;
  }

 protected:
  // Calls every listener registered when the raise began, newest first, each entry at most once.
  // A listener added during the raise is not called by it. A listener unregistered during the
  // raise (itself or another one) is not called afterwards, and the raise goes on with the
  // entries still below it, so nobody is skipped or called twice.
  template <class Self>
  void Deliver(Self& self, std::string_view sender, Payload payload) {
    // `position` is the index of the entry called last; the ones below it are still due.
    // UnregisterListener moves it down when an entry below it goes, and appended entries sit
    // above it, so it always separates the called entries from the due ones.
    Raising raise(*this, sender);
    while (raise.position > 0) {
      --raise.position;
      if (raise.position >= listeners.size()) continue;  // the list was emptied by hand
      Listener* listener = listeners[raise.position];
      if (_debugging_on) {
        if constexpr (std::is_same_v<Payload, bool>) {
          LogRaise(name(), sender, payload, listener->name());
        } else {
          LogRaise(name(), sender, listener->name());
        }
      }
      listener->OnEventRaised(self, payload);
    }
  }

 private:
  // One raise under way; nested raises of the same channel form a chain on the stack.
  struct Raising {
// The channel points at this raise only while it lives: the destructor puts the outer one back.
// GCC 12 does not see that when it inlines the raise, and warns of a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    Raising(Channel& channel, std::string_view sender)
        : channel(channel),
          position(channel.listeners.size()),
          outer(channel.raising_),
          sender(sender) {
      channel.raising_ = this;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~Raising() { channel.raising_ = outer; }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;

    Channel& channel;
    std::size_t position;
    Raising* outer;
    std::string_view sender;
  };
  Raising* raising_ = nullptr;
};

// The shared body of the three listener kinds.
template <class Self, class ChannelType, class Payload>
class Listener : public engine::Component {
 public:
  using Response_t = engine::EventHook<Payload>;
  using Action = typename Response_t::Function;

  ChannelType* Event = nullptr;        // heard when Events is empty
  std::vector<ChannelType*> Events;    // several channels at once
  Response_t Response;
  bool _debugging_on = false;
  std::vector<std::pair<ChannelType*, bool>> Triggered;  // last value seen per channel of Events

  template <class Table>
  static void Describe(Table& t) {
    t.Field("Event", &Self::Event);
    t.Field("Events", &Self::Events);
    t.Field("_debugging_on", &Self::_debugging_on);
  }

  // Adds a listener of this kind to `parent` hearing `new_event`, whose response calls
  // `new_action`. The host enables it at once when `parent` is active, before the channel is set,
  // so callers that need it registered deactivate `parent` around this call.
  static Self& CreateComponent(engine::SceneObject& parent, ChannelType* new_event,
                               Action new_action) {
    Self& listener = parent.AddComponent<Self>();
    listener.Event = new_event;
    listener.Response = Response_t{};
    listener.Response.Add({nullptr, "action"}, std::move(new_action));
    return listener;
  }
  static Self& CreateComponent(engine::SceneObject& parent, std::vector<ChannelType*> new_events,
                               Action new_action) {
    Self& listener = parent.AddComponent<Self>();
    listener.Events = std::move(new_events);
    listener.Response = Response_t{};
    listener.Response.Add({nullptr, "action"}, std::move(new_action));
    return listener;
  }

  // Sets the channel and replaces the response; the caller re-registers by disabling and
  // enabling the component.
  void UpdateComponent(ChannelType* new_event, Action new_action) {
    Event = new_event;
    Response = Response_t{};
    Response.Add({nullptr, "action"}, std::move(new_action));
  }

  void UnregisterListeners() {
    if (Events.empty()) {
      if (Event != nullptr) Event->UnregisterListener(static_cast<Self&>(*this));
    } else {
      for (ChannelType* channel : Events)
        if (channel != nullptr) channel->UnregisterListener(static_cast<Self&>(*this));
    }
  }

  // Registers with its channels; with several, each starts untriggered.
  void OnEnable() override {
    Triggered.clear();
    if (Events.empty()) {
      if (Event != nullptr) Event->RegisterListener(static_cast<Self&>(*this));
    } else {
      for (ChannelType* channel : Events) {
        if (channel == nullptr) continue;
        channel->RegisterListener(static_cast<Self&>(*this));
        SetTriggered(*channel, false);
      }
    }
    if (Events.empty() && Event == nullptr) LogMissingEvents(*this);
    if (Response.empty()) LogMissingResponse(*this);
  }

  void OnDisable() override { UnregisterListeners(); }

 protected:
  void SetTriggered(ChannelType& channel, bool value) {
    for (auto& [heard, last] : Triggered) {
      if (heard == &channel) {
        last = value;
        return;
      }
    }
    Triggered.emplace_back(&channel, value);
  }

  // The name the debug lines give for the response.
  std::string ResponseName() const {
    if (!Response.FirstPersistentName().empty()) return Response.FirstPersistentName();
    const std::string first = Response.FirstName();
    return first.empty() ? "(no response)" : first;
  }
};

}  // namespace channels_detail

// A channel carrying a bool `started`: true for begin or on, false for end or off.
class GameEvent : public channels_detail::Channel<GameEventListener, bool> {
 public:
  static constexpr std::string_view kTypeName = "GameEvent";
  void Raise(std::string_view name, bool started);
};

// A channel carrying any object.
class GameEventData : public channels_detail::Channel<GameEventDataListener, const engine::Box&> {
 public:
  static constexpr std::string_view kTypeName = "GameEventData";
  void Raise(std::string_view name, const engine::Box& my_object);
  static GameEventDataListener& CreateComponent(engine::SceneObject& parent, GameEventData* new_event,
                                                engine::EventHook<const engine::Box&>::Function new_action);
};

// A channel carrying a string.
class GameEventString
    : public channels_detail::Channel<GameEventStringListener, const std::string&> {
 public:
  static constexpr std::string_view kTypeName = "GameEventString";
  void Raise(std::string_view name, const std::string& my_object);
  static GameEventStringListener& CreateComponent(
      engine::SceneObject& parent, GameEventString* new_event,
      engine::EventHook<const std::string&>::Function new_action);
};

// Hears plain channels. With several channels it combines them: AND (the default; the response
// fires while every channel's last value is true), OR (any true raise) or pass-through.
class GameEventListener
    : public channels_detail::Listener<GameEventListener, GameEvent, bool> {
 public:
  bool _LogicalOREvents = false;
  bool _IgnoreLogicalEvents = false;
  bool _invert_boolean_response = false;

  template <class Table>
  static void Describe(Table& t) {
    Listener::Describe(t);
    t.Field("_LogicalOREvents", &GameEventListener::_LogicalOREvents);
    t.Field("_IgnoreLogicalEvents", &GameEventListener::_IgnoreLogicalEvents);
    t.Field("_invert_boolean_response", &GameEventListener::_invert_boolean_response);
  }

  bool IgnoreLogicalEvents() const { return _IgnoreLogicalEvents; }
  void SetIgnoreLogicalEvents(bool ignore) { _IgnoreLogicalEvents = ignore; }

  virtual void OnEventRaised(GameEvent& game_event, bool started);
};

class GameEventDataListener
    : public channels_detail::Listener<GameEventDataListener, GameEventData, const engine::Box&> {
 public:
  virtual void OnEventRaised(GameEventData& game_event, const engine::Box& my_object);
};

class GameEventStringListener
    : public channels_detail::Listener<GameEventStringListener, GameEventString,
                                       const std::string&> {
 public:
  virtual void OnEventRaised(GameEventString& game_event, const std::string& my_object);
};
