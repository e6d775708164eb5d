#pragma once

// A button that raises a channel when tapped, so that a scene can say what a tap does without
// code: whoever listens to the channel acts.

#include "core/game_event.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

class GameEventButton : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_button", &GameEventButton::_button);
    t.Field("_game_event", &GameEventButton::_game_event);
  }

  engine::ui::Button* _button = nullptr;  // null: the button on this object
  GameEvent* _game_event = nullptr;       // raised with started = true on every tap

  void Awake() override;
  void OnDestroy() override;
  // The button it listens to (after Awake).
  engine::ui::Button* button() const { return _button; }
};
