#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "engine/object.hpp"

// Lets code subscribe to channels without scene wiring: each Add creates a listener component on
// a child object named "Listener" and forwards the channel's payload to the given callback.
class ComponentListener : public engine::Component {
 public:
  engine::SceneObject* _listener = nullptr;

  // Creates the "Listener" child once; Add calls it when nobody did.
  void Setup();

  GameEventListener& Add(GameEvent& game_event, std::function<void(bool)> action);
  GameEventListener& Add(GameEvent& game_event, std::function<void()> action);
  GameEventListener& Add(const std::vector<GameEvent*>& game_events,
                         std::function<void(bool)> action);
  GameEventListener& Add(const std::vector<GameEvent*>& game_events, std::function<void()> action);
  GameEventStringListener& Add(GameEventString& game_event,
                               std::function<void(const std::string&)> action);
  GameEventDataListener& Add(GameEventData& game_event,
                             std::function<void(const engine::Box&)> action);

 private:
  // Creates a listener with the "Listener" object switched off, so that it registers only once
  // its channel and response are set. Every listener already there re-registers as well and so
  // becomes one of the most recently registered, in the order they sit on the object.
  template <class Create>
  auto& AddWith(Create create) {
    Setup();
    _listener->SetActive(false);
    auto& listener = create(*_listener);
    _listener->SetActive(true);
    return listener;
  }
};
