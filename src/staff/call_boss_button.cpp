/*
 * Shows the boss-call button while the current tier's attribute has a level above 0, and hides it
 * on a tap. Ownership is read only when UpdateButtonStatus runs, so a later change needs another
 * call.
 */
#include "staff/call_boss_button.hpp"

namespace NPC {

void CallBossButton::Start() {
  UpdateButtonStatus();
  if (_game_event_button == nullptr || _game_event_button->button() == nullptr) return;
  listened_ = _game_event_button->button();
  // The same key removes the listener in OnDestroy; without that the button would call into a
  // destroyed component.
  listened_->on_click.Add({this, "Hide"}, [this] { SetActive(false); });
}

void CallBossButton::OnDestroy() {
  if (listened_ != nullptr) listened_->on_click.Remove({this, "Hide"});
}

bool CallBossButton::IsOwned() const {
  if (_curr_tier_index == nullptr || _idle_attribute_list == nullptr) return false;
  const int index = _curr_tier_index->Value();
  const auto& list = _idle_attribute_list->list;
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  const IdleAttribute* attribute = list[static_cast<std::size_t>(index)];
  return attribute != nullptr && attribute->curr_tier_curr_level() > 0;
}

void CallBossButton::UpdateButtonStatus() {
  SetActive(IsOwned());
}

void CallBossButton::SetActive(bool active) {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->SetShown(active);
}

}  // namespace NPC
