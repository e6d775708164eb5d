#pragma once

// The button that calls the boss into the office: slacking staff get back to work when the boss
// shows up. It is offered while the boss-call upgrade of the current tier is owned, and a tap
// spends it: the button hides until the scene offers it again (SetActive).

#include "core/game_event_button.hpp"
#include "core/shared.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace NPC {

class CallBossButton : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &CallBossButton::_canvas_group_controller);
    t.Field("_curr_tier_index", &CallBossButton::_curr_tier_index);
    t.Field("_idle_attribute_list", &CallBossButton::_idle_attribute_list);
    t.Field("_game_event_button", &CallBossButton::_game_event_button);
  }

  engine::ui::ShowHide* _canvas_group_controller = nullptr;  // the button's visibility
  Utilities::Generic::SharedInt* _curr_tier_index = nullptr;
  IdleAttributeList* _idle_attribute_list = nullptr;  // one boss-call attribute per tier
  GameEventButton* _game_event_button = nullptr;      // raises the boss-call channel

  void Start() override;
  void OnDestroy() override;
  // Shown when the list has an attribute at the current tier index whose tier level is above 0.
  void UpdateButtonStatus();
  void SetActive(bool active);
  // Whether the current tier's boss call is owned (what UpdateButtonStatus shows).
  bool IsOwned() const;
  bool shown() const {
    return _canvas_group_controller != nullptr && _canvas_group_controller->shown();
  }

 private:
  engine::ui::Button* listened_ = nullptr;
};

}  // namespace NPC
