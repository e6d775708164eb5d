/*
 * Builds listener components for the channel types and hangs them on one child object. Each Add
 * hands AddWith a small creation function, which runs at once while that child is switched off.
 * The overloads whose action takes no argument wrap it and go through the bool overloads.
 */
#include "core/component_listener.hpp"

// Repeated calls keep the first child, so an owner may call this before Add, which calls it again.
void ComponentListener::Setup() {
  if (_listener != nullptr) return;
  _listener = &object().CreateChild("Listener");
}

GameEventListener& ComponentListener::Add(GameEvent& game_event,
                                          std::function<void(bool)> action) {
  return AddWith([&](engine::SceneObject& parent) -> GameEventListener& {
    return GameEventListener::CreateComponent(parent, &game_event, std::move(action));
  });
}

GameEventListener& ComponentListener::Add(GameEvent& game_event, std::function<void()> action) {
  // The payload is dropped here, so the action cannot tell a raise with true from one with false.
  return Add(game_event, std::function<void(bool)>([action = std::move(action)](bool) { action(); }));
}

GameEventListener& ComponentListener::Add(const std::vector<GameEvent*>& game_events,
                                          std::function<void(bool)> action) {
  return AddWith([&](engine::SceneObject& parent) -> GameEventListener& {
    GameEventListener& listener =
        GameEventListener::CreateComponent(parent, game_events, std::move(action));
    // Set while the child is still off, so it already holds when the listener registers.
    listener.SetIgnoreLogicalEvents(true);
    return listener;
  });
}

GameEventListener& ComponentListener::Add(const std::vector<GameEvent*>& game_events,
                                          std::function<void()> action) {
  return Add(game_events,
             std::function<void(bool)>([action = std::move(action)](bool) { action(); }));
}

GameEventStringListener& ComponentListener::Add(GameEventString& game_event,
                                                std::function<void(const std::string&)> action) {
  return AddWith([&](engine::SceneObject& parent) -> GameEventStringListener& {
    return GameEventString::CreateComponent(parent, &game_event, std::move(action));
  });
}

GameEventDataListener& ComponentListener::Add(GameEventData& game_event,
                                              std::function<void(const engine::Box&)> action) {
  return AddWith([&](engine::SceneObject& parent) -> GameEventDataListener& {
    return GameEventData::CreateComponent(parent, &game_event, std::move(action));
  });
}
