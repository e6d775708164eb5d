/*
 * Runs the two panels of a studio event. The prompt receives an event, fills reusable rows with
 * employees and then contractors, and a tap on a row charges any contractor fee, raises the choice
 * as an EventChoice and hides the prompt. The summary is reset by Show, then counts contributions
 * and displays blocker amounts as they arrive; its button stays disabled until HandleDone and then
 * closes it. References to widgets and assets may be null, and most steps skip the ones that are.
 */
#include "events/event_panels.hpp"

#include <fmt/format.h>

#include "economy/currency.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/tween.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_lists.hpp"

namespace Events {
namespace {

void SetText(engine::ui::Text* text, std::string value) {
  if (text != nullptr) text->text = std::move(value);
}

}  // namespace

// --- EventPromptPanel ------------------------------------------------------------------------

void EventPromptPanel::Awake() {
  if (_show_hide != nullptr) _show_hide->Hide();
}

// Rows are pooled: an existing row is switched on again, and a new one is made only past the end
// of rows_. AddRow passes shown_rows_, which never exceeds rows_.size(), so a new row lands at the
// requested index. Null means no row could be made.
EventStaffRow* EventPromptPanel::Row(std::size_t index) {
  if (index < rows_.size()) {
    rows_[index]->object().SetActive(true);
    return rows_[index];
  }
  if (_row_prefab == nullptr || _rows_parent == nullptr) return nullptr;
  try {
    engine::SceneObject& made = _row_prefab->Instantiate(*_rows_parent);
    auto* row = made.GetComponent<EventStaffRow>();
    if (row == nullptr) {
      engine::LogWarning("[EventPromptPanel] the row \"" + made.name() + "\" has no row component");
      // The instance already sits under the rows' parent, so it is destroyed rather than left
      // there as a row nobody fills.
      host().Destroy(made);
      return nullptr;
    }
    rows_.push_back(row);
    return row;
  } catch (const engine::ContentError& error) {
    engine::LogWarning(std::string("[EventPromptPanel] ") + error.what());
    return nullptr;
  }
}

void EventPromptPanel::AddRow(NPC::NPCController& member, EventData& event, bool contractor) {
  EventStaffRow* row = Row(shown_rows_);
  // The counter moves only after a row is obtained, so a failed row leaves no gap and the next
  // member asks for the same index.
  if (row == nullptr) return;
  ++shown_rows_;
  row->member = &member;
  const NPC::NPCData& data = member.npc_data();
  SetText(row->_name, data.name);
  const auto stat = static_cast<std::size_t>(event.stat_to_use);
  // Skill names are looked up by the enum's number; with no name at that index the detail shows
  // just the value.
  std::string detail = stat < _skill_names.size() ? _skill_names[stat] + " " : std::string();
  detail += engine::FormatF1(StatValue(member, event.stat_to_use));
  // The format comes from content rather than a literal, so fmt::runtime is needed and its
  // placeholders are checked only when the row is filled.
  if (contractor && !_contractor_fee_text.empty())
    detail += fmt::format(fmt::runtime(_contractor_fee_text), engine::FormatN0(data.salary));
  SetText(row->_detail, std::move(detail));
  if (row->_icon != nullptr) row->_icon->sprite = data.icon;
  if (row->_button != nullptr) {
    // A reused row may still carry the handler for the member it showed last time. Removing it
    // under the same key keeps one tap from choosing that member as well.
    row->_button->on_click.Remove({this, "Choose"});
    NPC::NPCController* chosen = &member;
    EventData* chosen_event = &event;
    row->_button->on_click.Add({this, "Choose"}, [this, chosen, chosen_event] {
      ChooseNPCForEvent(*chosen, *chosen_event);
    });
  }
}

void EventPromptPanel::ShowEventPrompt(const engine::Box& event_data_object) {
  EventData* event = event_data_object.As<EventData>();
  if (event == nullptr) {
    engine::LogWarning("[EventPromptPanel] ShowEventPrompt | not an event");
    return;
  }
  event_ = event;
  SetText(_title, event->display_name);
  SetText(_description, "Who do you want to have " + event->description + "?");
  // Every row is hidden and the count reset before filling. If five rows exist and three members
  // are listed now, the last two stay hidden.
  for (EventStaffRow* row : rows_) row->object().SetActive(false);
  shown_rows_ = 0;
  if (_staff != nullptr)
    for (NPC::NPCController* member : _staff->list)
      if (member != nullptr) AddRow(*member, *event, false);
  if (_contractors != nullptr)
    for (NPC::NPCController* member : _contractors->list)
      if (member != nullptr) AddRow(*member, *event, true);
  if (_show_hide != nullptr) _show_hide->Show();
}

void EventPromptPanel::ChooseNPCForEvent(NPC::NPCController& npc_controller,
                                         EventData& event_data) {
  // The fee is the salary shown on the row. Payment comes before the choice is raised, so a failed
  // purchase returns with event_ and the prompt unchanged and another member can be chosen.
  if (npc_controller.is_contractor) {
    const double fee = npc_controller.npc_data().salary;
    if (_currency == nullptr || !_currency->Purchase(fee)) {
      engine::Log("[EventPromptPanel] ChooseNPCForEvent | cannot pay " +
                  npc_controller.npc_data().name);
      return;
    }
  }
  if (_choose_npc_for_event != nullptr)
    _choose_npc_for_event->Raise(name(), engine::Box::Of(EventChoice{&npc_controller, &event_data}));
  event_ = nullptr;
  if (_show_hide != nullptr) _show_hide->Hide();
}

// --- EventsContributionSummaryPanel ----------------------------------------------------------

void EventsContributionSummaryPanel::Awake() {
  if (_button != nullptr) {
    // Removing the key before adding it keeps a single handler if Awake runs again.
    _button->on_click.Remove({this, "OnClick"});
    _button->on_click.Add({this, "OnClick"}, [this] { OnClick(); });
  }
  if (_show_hide != nullptr) _show_hide->Hide();
}

void EventsContributionSummaryPanel::OnDestroy() {
  // The handler captures this, so it must leave the button before the panel is gone.
  if (_button != nullptr) _button->on_click.Remove({this, "OnClick"});
}

void EventsContributionSummaryPanel::Show() {
  SetText(_status_text, "Contributing...");
  // Keeps the summary from being closed by its button while contributions are still arriving;
  // HandleDone enables it again.
  if (_button != nullptr) _button->interactable = false;
  totals_.fill(0);
  for (engine::ui::Text* text : _value_texts) SetText(text, "0");
  for (std::size_t i = 0; i < _icons.size(); ++i) {
    if (_icons[i] == nullptr) continue;
    if (i < _contributions.size() && _contributions[i] != nullptr) {
      // Icons follow the order of _contributions, and the one directly after them belongs to the
      // blocker: with four contributions, that is index 4.
      _icons[i]->sprite = _contributions[i]->icon;
    } else if (i == _contributions.size() && _blocker_editing != nullptr) {
      _icons[i]->sprite = _blocker_editing->icon;
    }
  }
  if (_show_hide != nullptr) _show_hide->Show();
}

void EventsContributionSummaryPanel::Shake(engine::ui::Text& text) {
  engine::SceneObject& object = text.object();
  // Earlier tweens on the value are killed first, so contributions in quick succession do not
  // leave several scale tweens competing. The value then grows to _shake_scale and returns to 1,
  // about 0.2 seconds in total with the defaults.
  host().tweens().Kill(object, true);
  host().tweens().Scale(object, _shake_scale, _shake_seconds).OnComplete([&object, this] {
    object.host().tweens().Scale(object, 1.0f, _shake_seconds);
  });
}

void EventsContributionSummaryPanel::AddContribution(const engine::Box& my_object) {
  const EventContribution* pair = my_object.As<EventContribution>();
  // EventsManager::Contribute sends a null kind when the member has no contribution controller;
  // such a payload changes nothing here.
  if (pair == nullptr || pair->first == nullptr) return;
  for (std::size_t i = 0; i < _contributions.size() && i < totals_.size(); ++i) {
    if (_contributions[i] != pair->first) continue;
    // The amount is added to the running total of the matching kind: 12 followed by 3 shows 15.
    // Kinds not in the list are ignored.
    totals_[i] += pair->second;
    if (i < _value_texts.size() && _value_texts[i] != nullptr) {
      _value_texts[i]->text = engine::FormatN0(totals_[i]);
      Shake(*_value_texts[i]);
    }
    return;
  }
}

void EventsContributionSummaryPanel::AddBlocker(const engine::Box& my_object) {
  const auto* pair = my_object.As<std::pair<Project::ProjectBlocker*, int>>();
  const std::size_t row = _contributions.size();
  if (pair == nullptr || row >= _value_texts.size() || _value_texts[row] == nullptr) return;
  // The amount replaces the displayed text instead of being added, and totals_ is not touched.
  _value_texts[row]->text = std::to_string(pair->second);
}

void EventsContributionSummaryPanel::HandleDone() {
  SetText(_status_text, "Ok");
  if (_button != nullptr) _button->interactable = true;
}

void EventsContributionSummaryPanel::OnClick() {
  if (_show_hide != nullptr) _show_hide->Hide();
}

}  // namespace Events
