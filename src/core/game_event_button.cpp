/*
 * Hooks a keyed handler onto a button's click in Awake and removes it by the same key in
 * OnDestroy.
 */
#include "core/game_event_button.hpp"

void GameEventButton::Awake() {
  if (_button == nullptr) _button = object().GetComponent<engine::ui::Button>();
  if (_button == nullptr) return;
  _button->on_click.Add({this, "Raise"}, [this] {
    if (_game_event != nullptr) _game_event->Raise(object().name(), true);
  });
}

void GameEventButton::OnDestroy() {
  if (_button != nullptr) _button->on_click.Remove({this, "Raise"});
}
