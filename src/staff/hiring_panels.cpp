/*
 * Drives the staff-hiring screens: rows are cloned from prefabs, filled with data and given
 * callbacks into the manager that owns them. A paid drive and an open offer meet only through
 * raised events, so the hire-type list never calls the candidate list directly. Polling routines
 * keep buttons and countdowns current, and each is stopped through its stored handle before
 * another is started. The hub shows one list at a time and reads the offer's remaining time from
 * the candidate manager. Pointers to widgets, events and data may be null, and the step that needs
 * them is then skipped.
 */
#include "staff/hiring_panels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/display_number_converter.hpp"
#include "economy/reward_alert.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "staff/npc_staff_manager.hpp"
#include "staff/staff_management_panel.hpp"

namespace NPC {
namespace {

using Utilities::DisplayNumberConverter;

// Clones a row prefab under the parent and returns its Row component, or null when an argument is
// missing, the content fails to load or the clone carries no such component. Callers must check
// the result before using it. Only ContentError is caught; another exception passes through to the
// caller.
template <class Row>
Row* InstantiateRow(engine::Component& owner, const engine::Prefab* prefab,
                    engine::SceneObject* parent) {
  if (prefab == nullptr || parent == nullptr) return nullptr;
  engine::SceneObject* object = nullptr;
  try {
    object = &prefab->Instantiate(*parent);
  } catch (const engine::ContentError& error) {
    engine::LogWarning(owner.name() + " " + error.what());
    return nullptr;
  }
  auto* row = object->GetComponent<Row>();
  // Without the expected component nobody would hold a pointer to this clone, so it is destroyed
  // here rather than left in the list as a stray object.
  if (row == nullptr) owner.host().Destroy(*object);
  return row;
}

// Lets callers fill optional labels without testing each one; a null label simply drops the value.
void SetText(engine::ui::Text* text, std::string value) {
  if (text != nullptr) text->text = std::move(value);
}

}  // namespace

// --- IconTextPair --------------------------------------------------------------------------------

void IconTextPair::Set(const std::string& sprite, const std::string& text) {
  if (_icon != nullptr) _icon->sprite = sprite;
  SetText(_text, text);
}

// Field pointers taken over from the source would still aim at the source's widgets. The map swaps
// them for the clone's counterparts, so writing to one row does not change another. A new widget
// pointer needs a line here too.
void IconTextPair::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _text = map.Map(_text);
}

// --- NPCHirePanel --------------------------------------------------------------------------------

void NPCHirePanel::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _button = map.Map(_button);
  _name = map.Map(_name);
  _description = map.Map(_description);
  _button_text = map.Map(_button_text);
  _ltp_stat = map.Map(_ltp_stat);
  _ltp_stat2 = map.Map(_ltp_stat2);
}

// Binds the row to a hire type and fills its widgets. The pointer is kept, not a copy, so the type
// must outlive the row. With a null type the method stops early: the texts and the button's
// handlers stay as they were.
void NPCHirePanel::Setup(NPCHireType* npc_hire_type, std::function<void(NPCHireType*)> on_click) {
  _npc_hire_type = npc_hire_type;
  _on_click = std::move(on_click);
  if (_npc_hire_type == nullptr) return;
  const NPCHireType& type = *_npc_hire_type;
  if (_icon != nullptr) _icon->sprite = type.icon;
  SetText(_name, type.display_name);
  SetText(_description, type.description);
  SetText(_button_text, DisplayNumberConverter::ConvertNumber(type.cost));
  if (_ltp_stat != nullptr)
    _ltp_stat->Set(type.default_npc_icon,
                   DisplayNumberConverter::ConvertNumber(type.results_range.min) + " - " +
                       DisplayNumberConverter::ConvertNumber(type.results_range.max));
  if (_ltp_stat2 != nullptr) {
    // Dropping the fraction keeps it out of the formatted time: 90.7 becomes 90 and reads as one
    // minute thirty.
    const double whole_seconds = std::trunc(static_cast<double>(type.duration_in_seconds));
    _ltp_stat2->Set(_time_icon,
                    engine::FormatTimeSpanGeneral(engine::TimeSpanFromSeconds(whole_seconds)));
  }
  if (_button != nullptr) {
    // Clearing first means a second Setup replaces the handler; otherwise one tap would call
    // OnClick twice.
    _button->on_click.Clear();
    _button->on_click.Add({this, "OnClick"}, [this] { OnClick(); });
  }
}

// A missing currency counts as not affordable and disables the button. The check looks at coins
// only, not at whether a drive is running; PurchaseHireType makes that second check.
void NPCHirePanel::RefreshButton(const Currency* currency) {
  if (_button == nullptr || _npc_hire_type == nullptr) return;
  _button->interactable = currency != nullptr && currency->Enough(_npc_hire_type->cost);
}

void NPCHirePanel::OnClick() {
  if (_on_click) _on_click(_npc_hire_type);
}

// --- NPCHirePanelManager -------------------------------------------------------------------------

void NPCHirePanelManager::Start() {
  if (_close_button != nullptr)
    _close_button->on_click.Add({this, "Close"}, [this] { SetActive(false); });
  RefreshButtonList();
  if (_hire_in_progress != nullptr) _hire_in_progress->SetActive(false);
}

bool NPCHirePanelManager::shown() const {
  return _canvas_group_controller != nullptr && _canvas_group_controller->shown();
}

// The old refresh routine is stopped before a new one starts, so showing the list twice in a row
// leaves one routine polling. Only that routine is touched: a running drive has its own and is not
// stopped here when the list is hidden.
void NPCHirePanelManager::SetActive(bool active) {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->SetShown(active);
  if (_refresh_routine) StopRoutine(_refresh_routine);
  _refresh_routine = {};
  if (active) _refresh_routine = StartRoutine(Refresh());
}

engine::Routine NPCHirePanelManager::Refresh() {
  for (;;) {
    RefreshButtonsInList();
    co_await engine::WaitForRealSeconds{kRefreshSeconds};
  }
}

// Rebuilds the list from scratch. The row objects are destroyed before the vector is cleared,
// because the vector holds the pointers needed to find them. Null entries among the types are
// skipped, and without a type list the shop stays empty.
void NPCHirePanelManager::RefreshButtonList() {
  for (NPCHirePanel* row : _curr_hire_panels) host().Destroy(row->object());
  _curr_hire_panels.clear();
  if (_npc_hire_types == nullptr) return;
  for (NPCHireType* type : _npc_hire_types->list)
    if (type != nullptr) AddToButtonList(type);
  RefreshButtonsInList();
}

void NPCHirePanelManager::RefreshButtonsInList() {
  for (NPCHirePanel* row : _curr_hire_panels) row->RefreshButton(_currency);
}

void NPCHirePanelManager::AddToButtonList(NPCHireType* npc_hire_type) {
  auto* row = InstantiateRow<NPCHirePanel>(*this, _npc_hire_panel_template, _content_transform);
  if (row == nullptr) return;
  // The row hands its own type back on a tap. The callback captures this manager, so the manager
  // must outlive its rows.
  row->Setup(npc_hire_type, [this](NPCHireType* type) { PurchaseHireType(type); });
  _curr_hire_panels.push_back(row);
}

void NPCHirePanelManager::PurchaseHireType(NPCHireType* npc_hire_type) {
  engine::Log(name() + " PurchaseHireType");
  // These checks come before the payment, so a tap that cannot start a drive costs nothing.
  // Purchase itself is the last test: when it returns false, no event is raised and no drive
  // starts.
  if (npc_hire_type == nullptr || _is_waiting_for_hire || _currency == nullptr) return;
  if (!_currency->Purchase(npc_hire_type->cost)) return;
  if (_npc_hire_type_analytics != nullptr) _npc_hire_type_analytics->Raise(name(), true);
  HandleWaitForHireType(npc_hire_type);
  RefreshButtonsInList();
}

void NPCHirePanelManager::HandleWaitForHireType(NPCHireType* npc_hire_type) {
  if (npc_hire_type == nullptr) return;
  StartRoutine(WaitForHireType(npc_hire_type));
}

void NPCHirePanelManager::UpdateHireText(float duration_remaining) {
  SetText(_hire_in_progress_text, "Hire in progress... " + engine::FormatN0(duration_remaining));
}

namespace {
// Keys under which a running drive is stored. SaveDrive and LoadDrive must agree on them, and
// renaming one makes drives saved under the old key unreachable.
constexpr const char* kDriveKey = "hire_drive";
constexpr const char* kDriveSecondsKey = "hire_drive_seconds";
}  // namespace

engine::Routine NPCHirePanelManager::WaitForHireType(NPCHireType* npc_hire_type,
                                                     float time_passed) {
  _is_waiting_for_hire = true;
  _running_type = npc_hire_type;
  ++drives_started;
  if (_hire_in_progress != nullptr) _hire_in_progress->SetActive(true);
  const float duration = npc_hire_type->duration_in_seconds;
  UpdateHireText(duration - time_passed);
  engine::Log(engine::FormatComposite("{0} WaitForHireType {1} sec: {2}",
                                      {name(), npc_hire_type->name(), duration - time_passed}));
  // Progress lives in a member rather than a local so that SaveDrive can read it while this
  // routine is suspended.
  _time_passed = time_passed;
  while (_time_passed < duration) {
    co_await engine::WaitForRealSeconds{1.0f};
    _time_passed += 1;
    if (_time_passed < duration) UpdateHireText(duration - _time_passed);
  }
  engine::Log(name() + " WaitForHireType " + npc_hire_type->name() + " firing");
  ++drives_finished;
  // Cleared before the event is raised, so a SaveDrive made by a listener does not store a
  // finished drive. The waiting flag stays set until after the event, so a listener cannot buy the
  // next drive from inside it.
  _running_type = nullptr;
  if (_show_npc_hire_type_data != nullptr)
    _show_npc_hire_type_data->Raise(name(), engine::Box::Ref(*npc_hire_type));
  if (_hire_in_progress != nullptr) _hire_in_progress->SetActive(false);
  _is_waiting_for_hire = false;
}

void NPCHirePanelManager::SaveDrive() {
  if (_udw_container == nullptr) return;
  User::Data::UserDataWorld& world = _udw_container->data;
  // Both keys are erased first, so when no drive is running an earlier save cannot bring back one
  // that has already finished.
  world.strings.Value().erase(kDriveKey);
  world.floats.Value().erase(kDriveSecondsKey);
  if (_running_type == nullptr) return;
  world.strings.Set(kDriveKey, _running_type->name());
  world.floats.Set(kDriveSecondsKey, _time_passed);
}

// Finds the saved type by name and resumes its countdown. A type that was renamed or removed since
// the save is not found, and its drive is dropped with a warning. If several types share the name,
// the last one in the list wins.
void NPCHirePanelManager::LoadDrive() {
  if (_udw_container == nullptr || _is_waiting_for_hire || _npc_hire_types == nullptr) return;
  const User::Data::UserDataWorld& world = _udw_container->data;
  const std::string saved = world.strings.Get(kDriveKey, std::string());
  if (saved.empty()) return;
  NPCHireType* type = nullptr;
  for (NPCHireType* each : _npc_hire_types->list)
    if (each != nullptr && each->name() == saved) type = each;
  if (type == nullptr) {
    engine::LogWarningf("{0} LoadDrive: no hire type \"{1}\"; the drive is dropped", name(), saved);
    return;
  }
  // Keeps the saved progress within the type's present duration, which must not be negative. With
  // 500 seconds saved and a duration of 300, the result is 300 and the drive ends without another
  // wait.
  const float passed =
      std::clamp(world.floats.Get(kDriveSecondsKey, 0.0f), 0.0f, type->duration_in_seconds);
  StartRoutine(WaitForHireType(type, passed));
}

// --- NPCPurchasePanel ----------------------------------------------------------------------------

void NPCPurchasePanel::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _icon_background = map.Map(_icon_background);
  _button = map.Map(_button);
  _name = map.Map(_name);
  _stat_1 = map.Map(_stat_1);
  _stat_2 = map.Map(_stat_2);
  _stat_3 = map.Map(_stat_3);
  _stat_4 = map.Map(_stat_4);
  _stat_5 = map.Map(_stat_5);
  _button_text = map.Map(_button_text);
  // Iterating by reference to the pointer replaces the entries in place; a plain copy would leave
  // the vector aimed at the source's pairs.
  for (IconTextPair*& pair : _ltp_stats) pair = map.Map(pair);
}

void NPCPurchasePanel::Setup(const NPCData& data, std::function<void()> on_click,
                             const std::string& button_text) {
  // The row keeps its own copy because the caller may pass a temporary, as AddToNPCList does,
  // while the tap handler reads npc_data much later.
  npc_data = data;
  if (_icon != nullptr) _icon->sprite = data.icon;
  if (_icon_background != nullptr) _icon_background->color = data.rarity_color;
  SetText(_name, data.name);
  SetText(_stat_1, "Animation: " + engine::FormatN0(data.animation));
  SetText(_stat_2, "Writing: " + engine::FormatN0(data.writing));
  SetText(_stat_3, "Sound: " + engine::FormatN0(data.sound));
  SetText(_stat_4, "Voice Acting: " + engine::FormatN0(data.voice_acting));
  const auto contribution_icon = [](const Project::MinMaxProjectContribution& range) {
    return range.contribution_type != nullptr ? range.contribution_type->icon : std::string();
  };
  const NPCDataTemplate* labels = _default_template;
  // Icons and values are parallel arrays: index 0 is animation in both, index 5 is salary. Adding
  // or moving a stat means changing both, along with the order of the pairs in the prefab.
  const std::string icons[6] = {
      labels != nullptr ? contribution_icon(labels->animation) : std::string(),
      labels != nullptr ? contribution_icon(labels->writing) : std::string(),
      labels != nullptr ? contribution_icon(labels->sound) : std::string(),
      labels != nullptr ? contribution_icon(labels->voice_acting) : std::string(),
      labels != nullptr ? labels->stamina_icon : std::string(),
      labels != nullptr ? labels->salary_icon : std::string()};
  const std::string values[6] = {
      engine::FormatN0(data.animation), engine::FormatN0(data.writing),
      engine::FormatN0(data.sound),     engine::FormatN0(data.voice_acting),
      engine::FormatN0(data.stamina),   DisplayNumberConverter::ConvertNumber(data.salary)};
  // Bounded by both sizes, so a prefab with fewer pairs shows only the first stats and extra pairs
  // are left untouched.
  for (std::size_t i = 0; i < _ltp_stats.size() && i < 6; ++i)
    if (_ltp_stats[i] != nullptr) _ltp_stats[i]->Set(icons[i], values[i]);
  if (_button != nullptr) {
    _button->on_click.Clear();
    if (on_click) _button->on_click.Add({this, "OnClick"}, std::move(on_click));
  }
  // Sets the price text while keeping the button's present state; whether the candidate can be
  // bought is decided later by RefreshNPCsInList.
  RefreshButton(button_text, _button == nullptr || _button->interactable);
}

void NPCPurchasePanel::RefreshButton(const std::string& button_text, bool is_interactable) {
  SetText(_button_text, button_text);
  if (_button != nullptr) _button->interactable = is_interactable;
}

// --- NPCPurchasePanelManager ---------------------------------------------------------------------

void NPCPurchasePanelManager::Start() {
  if (_close_button != nullptr)
    _close_button->on_click.Add({this, "Close"}, [this] { SetActive(false); });
}

bool NPCPurchasePanelManager::shown() const {
  return _canvas_group_controller != nullptr && _canvas_group_controller->shown();
}

// Hiding stops the polling but keeps the rows and the offer's end, so reopening in time shows the
// same candidates. On showing, rows and desk count are brought up to date before the routine takes
// over.
void NPCPurchasePanelManager::SetActive(bool active) {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->SetShown(active);
  if (_refresh_routine) StopRoutine(_refresh_routine);
  _refresh_routine = {};
  if (!active) return;
  RefreshNPCsInList();
  UpdateFillText();
  _refresh_routine = StartRoutine(Refresh());
}

void NPCPurchasePanelManager::SetActive(const engine::Box& my_object) {
  engine::Log(name() + " SetActive");
  // A payload of another type gives null here and is ignored, leaving the current offer as it is.
  const NPCHireType* type = my_object.As<NPCHireType>();
  if (type == nullptr) return;
  engine::Log(name() + " SetActive Passed");
  ShowCandidates(*type);
}

// Starts a new offer in place of the old one, whose remaining candidates are removed even if their
// time was not up. The end is a fixed moment, so hiding the list does not pause it: with 180
// seconds, an offer made at 12:00:00 ends at 12:03:00.
void NPCPurchasePanelManager::ShowCandidates(const NPCHireType& npc_hire_type) {
  ReturnNPCsInList();
  for (NPCDataTemplate* candidate : npc_hire_type.GetDataTemplates(host().random()))
    if (candidate != nullptr) AddToNPCList(*candidate);
  UpdateFillText();
  _end_time = host().clock().UtcNow() +
              engine::TimeSpanFromSeconds(static_cast<double>(_seconds_to_purchase));
  RefreshNPCsInList();
}

void NPCPurchasePanelManager::AddToNPCList(const NPCDataTemplate& npc_data_template) {
  auto* row =
      InstantiateRow<NPCPurchasePanel>(*this, _npc_purchase_panel_template, _content_transform);
  if (row == nullptr) return;
  const std::string price =
      _ia_worker_purchase != nullptr ? engine::FormatN0(_ia_worker_purchase->next_cost()) : "";
  // The tap reads the candidate from the row when it happens, so it hires exactly the person
  // shown.
  row->Setup(
      npc_data_template.GetNPC(host().random()), [this, row] { PurchaseNPC(row->npc_data, row); },
      price);
  _curr_active_npc_purchase_panels.push_back(row);
}

bool NPCPurchasePanelManager::HasFreeDesk() const {
  return _npc_staff_manager != nullptr && _npc_staff_manager->CanPurchaseMoreStaff();
}

bool NPCPurchasePanelManager::PurchaseNPC(const NPCData& data,
                                          NPCPurchasePanel* npc_purchase_panel) {
  engine::Log(name() + " PurchaseNPC");
  // Passing this check also proves that the staff manager is not null, which the list-size reads
  // below rely on.
  if (!HasFreeDesk()) {
    // A full office keeps the candidate; the player learns why nothing happened.
    if (_show_notification != nullptr)
      _show_notification->Raise(
          name(), engine::Box::Of(RewardAlertInfo(kNoFreeDesk, _no_desk_sprite, nullptr, false)));
    return false;
  }
  if (_ia_worker_purchase == nullptr || _currency == nullptr ||
      !_currency->Enough(_ia_worker_purchase->next_cost()))
    return false;
  if (_npc_purchased_analytics != nullptr) _npc_purchased_analytics->Raise(name(), true);
  NPCSpawnData hire;
  hire.npc_data = data;  // copied: the row goes away below
  // Raising the event returns no result, so success is measured by the staff list growing across
  // the call. This needs the listener to add the hire before Raise returns; a hire added later
  // would count as failed and the row would stay.
  const std::size_t before =
      _npc_staff_manager->staff != nullptr ? _npc_staff_manager->staff->list.size() : 0;
  if (_hire_npc_data != nullptr) _hire_npc_data->Raise(name(), engine::Box::Of(std::move(hire)));
  const std::size_t after =
      _npc_staff_manager->staff != nullptr ? _npc_staff_manager->staff->list.size() : 0;
  const bool hired = after > before;
  if (hired) ++hires;
  auto it = std::find(_curr_active_npc_purchase_panels.begin(),
                      _curr_active_npc_purchase_panels.end(), npc_purchase_panel);
  if (hired && it != _curr_active_npc_purchase_panels.end()) {
    // The tap that hired is still running on this row's button: the row goes out of sight now
    // and is destroyed with the rest of the list.
    _curr_active_npc_purchase_panels.erase(it);
    npc_purchase_panel->object().SetActive(false);
    hired_rows_.push_back(npc_purchase_panel);
  }
  // Runs whether or not the hire succeeded, so the remaining rows show the current price and are
  // disabled if the last desk was just taken.
  RefreshNPCsInList();
  UpdateFillText();
  return hired;
}

// Gives each row the same price and state, since the price belongs to the next hire and not to a
// candidate. Without a price source the text shows 0 but the buttons stay disabled.
void NPCPurchasePanelManager::RefreshNPCsInList() {
  const double cost = _ia_worker_purchase != nullptr ? _ia_worker_purchase->next_cost() : 0;
  const bool affordable =
      _ia_worker_purchase != nullptr && _currency != nullptr && _currency->Enough(cost);
  // A full office disables the buttons too: no candidate could take a desk.
  const bool usable = affordable && HasFreeDesk();
  const std::string text = engine::FormatN0(cost);
  for (NPCPurchasePanel* row : _curr_active_npc_purchase_panels) row->RefreshButton(text, usable);
}

void NPCPurchasePanelManager::UpdateFillText() {
  if (_npc_staff_manager == nullptr) return;
  SetText(_fill_text,
          engine::FormatComposite("# {0} / {1}", {_npc_staff_manager->NumFullLocations(),
                                                  _npc_staff_manager->NumSpots()}));
}

// Destroys the hired rows along with the visible ones. It must not run from a row's own button
// handler, because it destroys the button that is still handling the tap.
void NPCPurchasePanelManager::ReturnNPCsInList() {
  for (NPCPurchasePanel* row : _curr_active_npc_purchase_panels) host().Destroy(row->object());
  for (NPCPurchasePanel* row : hired_rows_) host().Destroy(row->object());
  _curr_active_npc_purchase_panels.clear();
  hired_rows_.clear();
}

void NPCPurchasePanelManager::StopRefreshAndReturn() {
  if (_refresh_routine) StopRoutine(_refresh_routine);
  _refresh_routine = {};
  ReturnNPCsInList();
}

// Turns negative once the offer has ended, so callers compare with zero rather than test for
// equality.
engine::TimeSpan NPCPurchasePanelManager::time_left() const {
  return _end_time - host().clock().UtcNow();
}

// Ends an offer only while the list is shown. If time runs out while it is hidden, the first pass
// after reopening removes the candidates.
engine::Routine NPCPurchasePanelManager::Refresh() {
  for (;;) {
    RefreshNPCsInList();
    if (!_curr_active_npc_purchase_panels.empty() && time_left() <= engine::TimeSpan::zero()) {
      // The offer is over: its candidates are lost.
      _refresh_routine = {};
      ReturnNPCsInList();
      co_return;
    }
    co_await engine::WaitForRealSeconds{kRefreshSeconds};
  }
}

// --- NPCManagementPanel --------------------------------------------------------------------------

void NPCManagementPanel::Start() {
  SetText(_button_1_text, "Hire");
  SetText(_button_2_text, "Manage");
  SetText(_button_3_text, "Results");
  if (_button_1 != nullptr) _button_1->on_click.Add({this, "ShowPanel1"}, [this] { ShowPanel1(); });
  if (_button_2 != nullptr) _button_2->on_click.Add({this, "ShowPanel2"}, [this] { ShowPanel2(); });
  if (_button_3 != nullptr) _button_3->on_click.Add({this, "ShowPanel3"}, [this] { ShowPanel3(); });
  // A list's own Close button closes the whole hub.
  const auto close_with = [this](engine::ui::ShowHide* list) {
    if (list != nullptr)
      list->on_show_hide.Add({this, "CloseWithList"}, [this](bool shown_now) {
        // Only a list hidden from outside closes the hub. Hiding done by ShowPanel is ignored
        // through switching_; without that test, changing tabs would close the whole hub.
        if (!shown_now && !switching_ && shown()) Hide();
      });
  };
  if (_npc_hire_panel_manager != nullptr)
    close_with(_npc_hire_panel_manager->_canvas_group_controller);
  if (_npc_purchase_panel_manager != nullptr)
    close_with(_npc_purchase_panel_manager->_canvas_group_controller);
  if (_npc_staff_management_panel_manager != nullptr)
    close_with(_npc_staff_management_panel_manager->_canvas_group_controller);
}

bool NPCManagementPanel::shown() const {
  return _canvas_group_controller != nullptr && _canvas_group_controller->shown();
}

// Opens the hub on the tab used last. The countdown is started afresh each time because Hide stops
// it and it also ends by itself when no time is left.
void NPCManagementPanel::Show() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
  UpdateFillText();
  if (_results_countdown_routine) StopRoutine(_results_countdown_routine);
  _results_countdown_routine = StartRoutine(ResultsCountdown());
  SetLastActive();
}

void NPCManagementPanel::Hide() {
  if (_results_countdown_routine) StopRoutine(_results_countdown_routine);
  _results_countdown_routine = {};
  HideAll();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// An index of -1 matches no tab: each list is hidden and each tab drawn inactive, while the
// remembered tab stays the same for the next Show.
void NPCManagementPanel::HideAll() {
  ShowPanel(-1);
}
void NPCManagementPanel::ShowPanel1() {
  ShowPanel(1);
}
void NPCManagementPanel::ShowPanel2() {
  ShowPanel(2);
}

// Opens the results from either state. With the hub closed, it stores tab 3 as the last one and
// lets Show do the rest, including starting the countdown.
void NPCManagementPanel::ShowPanel3() {
  if (!shown()) {
    _last_index_active = 3;
    Show();
    return;
  }
  // A new offer while the hub is open: its countdown starts again.
  if (_results_countdown_routine) StopRoutine(_results_countdown_routine);
  _results_countdown_routine = StartRoutine(ResultsCountdown());
  ShowPanel(3);
}

void NPCManagementPanel::SetLastActive() {
  ShowPanel(_last_index_active);
}

// Switches to the tab with the given number, counted from 1, or to none. For index 2, the second
// button gets the active sprite, lists 1 and 3 are hidden if shown, and the staff list is
// activated. Choosing the tab already open activates its list again, which refreshes it.
void NPCManagementPanel::ShowPanel(int index) {
  switching_ = true;
  if (index > 0) _last_index_active = index;
  engine::ui::Button* buttons[3] = {_button_1, _button_2, _button_3};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] == nullptr) continue;
    if (auto* image = buttons[i]->object().GetComponent<engine::ui::Image>())
      image->sprite = i + 1 == index ? _active_button : _inactive_button;
  }
  // Hide the others first so that only one list is shown at any time.
  if (index != 1 && _npc_hire_panel_manager != nullptr && _npc_hire_panel_manager->shown())
    _npc_hire_panel_manager->SetActive(false);
  if (index != 2 && _npc_staff_management_panel_manager != nullptr &&
      _npc_staff_management_panel_manager->_canvas_group_controller != nullptr &&
      _npc_staff_management_panel_manager->_canvas_group_controller->shown())
    _npc_staff_management_panel_manager->SetActive(false);
  if (index != 3 && _npc_purchase_panel_manager != nullptr && _npc_purchase_panel_manager->shown())
    _npc_purchase_panel_manager->SetActive(false);
  if (index == 1 && _npc_hire_panel_manager != nullptr) _npc_hire_panel_manager->SetActive(true);
  if (index == 2 && _npc_staff_management_panel_manager != nullptr)
    _npc_staff_management_panel_manager->SetActive(true);
  if (index == 3 && _npc_purchase_panel_manager != nullptr)
    _npc_purchase_panel_manager->SetActive(true);
  switching_ = false;
}

void NPCManagementPanel::UpdateFillText() {
  if (_npc_staff_manager == nullptr) return;
  SetText(_button_2_subtext,
          engine::FormatComposite("# {0} / {1}", {_npc_staff_manager->NumFullLocations(),
                                                  _npc_staff_manager->NumSpots()}));
}

// Shows the offer's remaining time on the third tab and clears the text when it is over. It ends
// itself then, so a new offer needs a new start from Show or ShowPanel3.
engine::Routine NPCManagementPanel::ResultsCountdown() {
  for (;;) {
    const engine::TimeSpan left = _npc_purchase_panel_manager != nullptr
                                      ? _npc_purchase_panel_manager->time_left()
                                      : engine::TimeSpan::zero();
    if (left <= engine::TimeSpan::zero()) {
      SetText(_button_3_subtext, "");
      _results_countdown_routine = {};
      co_return;
    }
    // Whole seconds, rounded down, with the seconds padded to two digits: 125.8 seconds left gives
    // 125 and reads 2:05.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    SetText(_button_3_subtext,
            engine::FormatComposite("{0}:{1}", {static_cast<std::int64_t>(seconds / 60),
                                                fmt::format("{:02}", seconds % 60)}));
    co_await engine::WaitForRealSeconds{kCountdownSeconds};
  }
}

// The strings are the names content uses for these components, so changing one breaks content that
// still uses the old name. A new component class in this group must be added here to be found by
// name.
void RegisterHiringComponents(engine::ComponentTypes& types) {
  types.Register<IconTextPair>("IconTextPair");
  types.Register<NPCHirePanel>("NPCHirePanel");
  types.Register<NPCHirePanelManager>("NPCHirePanelManager");
  types.Register<NPCPurchasePanel>("NPCPurchasePanel");
  types.Register<NPCPurchasePanelManager>("NPCPurchasePanelManager");
  types.Register<NPCManagementPanel>("NPCManagementPanel");
  types.Register<NPCHireActivePanel>("NPCHireActivePanel");
}

}  // namespace NPC
