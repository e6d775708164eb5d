#pragma once

// The studio event's two panels: the prompt that asks which staff member handles an event, and
// the summary that counts the member's contributions as they arrive.

#include <array>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "events/events_manager.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/npc_lists.hpp"

namespace Events {

// One member on the prompt: name, the skill the event draws on, and (for a contractor) the fee.
class EventStaffRow : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_name", &EventStaffRow::_name);
    t.Field("_detail", &EventStaffRow::_detail);
    t.Field("_icon", &EventStaffRow::_icon);
    t.Field("_button", &EventStaffRow::_button);
  }

  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _detail = nullptr;
  engine::ui::Image* _icon = nullptr;
  engine::ui::Button* _button = nullptr;

  NPC::NPCController* member = nullptr;  // the member the row shows
};

// "Who do you want to have …?": one row per employee, then per contractor; a tap chooses.
class EventPromptPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_choose_npc_for_event", &EventPromptPanel::_choose_npc_for_event);
    t.Field("_title", &EventPromptPanel::_title);
    t.Field("_description", &EventPromptPanel::_description);
    t.Field("_staff", &EventPromptPanel::_staff);
    t.Field("_contractors", &EventPromptPanel::_contractors);
    t.Field("_currency", &EventPromptPanel::_currency);
    t.Field("_show_hide", &EventPromptPanel::_show_hide);
    t.Field("_row_prefab", &EventPromptPanel::_row_prefab);
    t.Field("_rows_parent", &EventPromptPanel::_rows_parent);
    t.Field("_skill_names", &EventPromptPanel::_skill_names);
    t.Field("_contractor_fee_text", &EventPromptPanel::_contractor_fee_text);
  }

  GameEventData* _choose_npc_for_event = nullptr;  // payload: EventChoice
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _description = nullptr;
  NPC::NPCControllerList* _staff = nullptr;
  NPC::NPCControllerList* _contractors = nullptr;
  Currency* _currency = nullptr;  // pays the contractors
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::Prefab* _row_prefab = nullptr;
  engine::SceneObject* _rows_parent = nullptr;
  // The skills' names on the rows, by Events::Stat order ("Animation", "Writing", ...).
  std::vector<std::string> _skill_names;
  // A contractor's row detail after the skill; "{0}" is the fee.
  std::string _contractor_fee_text;

  // Shows the prompt for the event in the payload; anything but an EventData is ignored.
  void ShowEventPrompt(const engine::Box& event_data_object);
  // A contractor is paid first; an unpaid contractor is not chosen and the prompt stays.
  void ChooseNPCForEvent(NPC::NPCController& npc_controller, EventData& event_data);

  bool shown() const { return _show_hide != nullptr && _show_hide->shown(); }
  EventData* event() const { return event_; }
  const std::vector<EventStaffRow*>& rows() const { return rows_; }
  std::size_t rows_shown() const { return shown_rows_; }

  void Awake() override;

 private:
  EventStaffRow* Row(std::size_t index);
  void AddRow(NPC::NPCController& member, EventData& event, bool contractor);

  EventData* event_ = nullptr;
  std::vector<EventStaffRow*> rows_;
  std::size_t shown_rows_ = 0;
};

// The running count of an event's contributions, one row per kind; closed by its button once the
// event is done.
class EventsContributionSummaryPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_button", &EventsContributionSummaryPanel::_button);
    t.Field("_status_text", &EventsContributionSummaryPanel::_status_text);
    t.Field("_show_hide", &EventsContributionSummaryPanel::_show_hide);
    t.Field("_value_texts", &EventsContributionSummaryPanel::_value_texts);
    t.Field("_icons", &EventsContributionSummaryPanel::_icons);
    t.Field("_contributions", &EventsContributionSummaryPanel::_contributions);
    t.Field("_blocker_editing", &EventsContributionSummaryPanel::_blocker_editing);
    t.Field("_shake_scale", &EventsContributionSummaryPanel::_shake_scale);
    t.Field("_shake_seconds", &EventsContributionSummaryPanel::_shake_seconds);
  }

  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _status_text = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  // The five rows' values and icons: animation, creativity, sound, story, the editing blocker.
  std::vector<engine::ui::Text*> _value_texts;
  std::vector<engine::ui::Image*> _icons;
  // The four kinds counted, in the rows' order.
  std::vector<Project::ProjectContribution*> _contributions;
  Project::ProjectBlocker* _blocker_editing = nullptr;
  float _shake_scale = 1.2f;    // a value grows this much when it changes
  float _shake_seconds = 0.1f;  // and takes this long to grow and again to shrink

  void Show();
  void AddContribution(const engine::Box& my_object);
  // A blocker amount shown as it is on the fifth row.
  void AddBlocker(const engine::Box& my_object);
  void HandleDone();
  void OnClick();

  bool shown() const { return _show_hide != nullptr && _show_hide->shown(); }
  int total(std::size_t row) const { return row < totals_.size() ? totals_[row] : 0; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void Shake(engine::ui::Text& text);

  std::array<int, 4> totals_{};
};

}  // namespace Events
