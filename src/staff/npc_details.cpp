/*
 * Fills and runs the staff windows: member details, training offers, XP awards after a project,
 * the tapping bonus and the upgrade list. List panels switch all their rows off and then reuse or
 * create as many as they need through PooledRow, so an active row is a row in use. The details
 * panel holds a plain pointer to its member and rechecks that member on a timer while shown. An XP
 * award needs both ProjectCompleted and Setup for the same project, in either order, and is paid
 * once.
 */
#include "staff/npc_details.hpp"

#include <algorithm>

#include "economy/idle_attribute.hpp"
#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "projects/project.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_controller.hpp"
#include "staff/stats.hpp"

namespace NPC {
namespace {

// A row from a pool: the one at `index`, or a new one from the template.
template <class Row>
Row* PooledRow(std::vector<Row*>& rows, std::size_t index, const engine::Prefab* prefab,
               engine::SceneObject* parent, const std::string& owner) {
  // Callers count the index up from 0 without gaps, so an index past the end equals the pool's
  // size and the new row lands exactly there.
  if (index < rows.size()) {
    rows[index]->object().SetActive(true);
    return rows[index];
  }
  // Null tells the caller to stop filling its list; the callers break out of their loops, so one
  // bad template is not tried again for each remaining entry.
  if (prefab == nullptr || parent == nullptr) return nullptr;
  try {
    engine::SceneObject& made = prefab->Instantiate(*parent);
    Row* row = made.GetComponent<Row>();
    if (row == nullptr) {
      engine::LogWarning(owner + " the row \"" + made.name() + "\" has no row component");
      // The instance never entered the pool, so nothing would reuse it or switch it off if it were
      // left under the parent.
      made.host().Destroy(made);
      return nullptr;
    }
    rows.push_back(row);
    return row;
  } catch (const engine::ContentError& error) {
    engine::LogWarning(owner + " " + error.what());
    return nullptr;
  }
}

void Bind(engine::ui::Button* button, engine::Component* owner, const char* name,
          std::function<void()> action) {
  if (button == nullptr) return;
  // Removing the same owner and name first keeps a repeated Bind from running the action twice per
  // click.
  button->on_click.Remove({owner, name});
  button->on_click.Add({owner, name}, std::move(action));
}

void Unbind(engine::ui::Button* button, engine::Component* owner, const char* name) {
  if (button != nullptr) button->on_click.Remove({owner, name});
}

void SetText(engine::ui::Text* text, std::string value) {
  if (text != nullptr) text->text = std::move(value);
}

std::string SkillLine(std::string_view label, float skill, const TrainingStatsGranted* gains,
                      float gain) {
  std::string line = std::string(label) + engine::FormatF1(skill);
  // The pointer decides whether the gain is shown, not its size, so after a training a skill that
  // gained nothing still gets a zero gain beside it.
  if (gains != nullptr) line += "<color=blue>+" + engine::FormatF1(gain) + "</color>";
  return line;
}

std::string Whole(float value) {
  return engine::FormatN0(value);
}

}  // namespace

// --- StaminaBar ------------------------------------------------------------------------------

void StaminaBar::UpdateFill(float fill, const std::string& fill_text) {
  if (_fill != nullptr) _fill->fill_amount = fill;
  if (_fill_text != nullptr) _fill_text->text = fill_text;
}

// --- NPCDetailsPanel -------------------------------------------------------------------------

void NPCDetailsPanel::Awake() {
  Bind(_fire_npc_button, this, "FireNPC", [this] { FireNPC(); });
  Bind(_stop_break_button, this, "StopBreak", [this] { StopBreak(); });
  Bind(_close_button, this, "Hide", [this] { Hide(); });
  // Buying a training changes the points, the training name and the offers, and UpdateText redraws
  // all three.
  if (_training_offers != nullptr) _training_offers->on_bought = [this] { UpdateText(); };
  if (_canvas_group_controller != nullptr) {
    // Listening to the canvas group stops the refresh loop even when the group is hidden without
    // going through Hide.
    _canvas_group_controller->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) {
      if (!shown) StopUpdating();
    });
    listening_ = true;
  }
}

void NPCDetailsPanel::OnDestroy() {
  Unbind(_fire_npc_button, this, "FireNPC");
  Unbind(_stop_break_button, this, "StopBreak");
  Unbind(_close_button, this, "Hide");
  // The flag records that Awake really added the listener, so the canvas group is touched only if
  // it was set at that time. The handlers capture `this` and must not outlive the panel.
  if (listening_) _canvas_group_controller->on_show_hide.Remove({this, "OnShowHide"});
  listening_ = false;
  if (_training_offers != nullptr) _training_offers->on_bought = nullptr;
}

void NPCDetailsPanel::Show(const engine::Box& my_object) {
  Show(my_object.As<NPCController>());
}

void NPCDetailsPanel::Show(NPCController* npc_controller) {
  if (npc_controller == nullptr) return;
  _curr_npc_controller = npc_controller;
  // Gains left from an earlier ShowWithStats would otherwise be printed beside this member's
  // skills.
  _training_stats_granted.reset();
  UpdateText();
  UpdateStaminaBar();
  UpdateButtonStatus();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
  // Showing a second member while the panel is open would otherwise overwrite the handle of the
  // first loop and leave two loops running.
  StopUpdating();
  _update_while_active = StartRoutine(UpdateWhileActive());
}

void NPCDetailsPanel::ShowWithStats(const engine::Box& my_object) {
  const auto* pair = my_object.As<std::pair<NPCController*, TrainingStatsGranted>>();
  if (pair == nullptr || pair->first == nullptr) return;
  _curr_npc_controller = pair->first;
  // The gains are copied because UpdateText reads them again later, for example after a training
  // is bought, when the box may be gone.
  _training_stats_granted = std::make_unique<TrainingStatsGranted>(pair->second);
  // The loop of an earlier Show ends here and no new one starts, so this view is not refreshed on
  // a timer.
  StopUpdating();
  UpdateText();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

engine::Routine NPCDetailsPanel::UpdateWhileActive() {
  for (;;) {
    // The wait comes first because Show has just drawn everything. The member can leave during the
    // wait, so it is checked again before anything is redrawn.
    co_await engine::WaitForSeconds{_refresh_seconds};
    if (!StillHere()) {
      Hide();  // stops this loop
      co_return;
    }
    UpdateStaminaBar();
    UpdateButtonStatus();
  }
}

bool NPCDetailsPanel::StillHere() const {
  if (_curr_npc_controller == nullptr || _curr_npc_controller->is_fired) return false;
  // With no list assigned, the null and fired checks alone decide.
  if (_npc_controllers == nullptr) return true;
  const auto& active = _npc_controllers->value;
  return std::find(active.begin(), active.end(), _curr_npc_controller) != active.end();
}

void NPCDetailsPanel::StopUpdating() {
  if (_update_while_active) StopRoutine(_update_while_active);
  // Clearing the handle makes a second call do nothing. That happens on an ordinary close: Hide
  // stops the loop, and then the canvas group's hide event asks for the same.
  _update_while_active = {};
}

void NPCDetailsPanel::UpdateText() {
  if (_curr_npc_controller == nullptr) return;
  const NPCData& data = _curr_npc_controller->npc_data();
  const TrainingStatsGranted* gains = _training_stats_granted.get();
  // A zeroed set lets the lines below read a gain without a branch each; `gains` itself stays null
  // so that SkillLine leaves the gain out.
  const TrainingStatsGranted none;
  const TrainingStatsGranted& g = gains != nullptr ? *gains : none;
  if (_image != nullptr) _image->sprite = data.icon;
  SetText(_name, data.name);
  SetText(_stat_1, SkillLine("<b>Animation</b>: ", data.animation, gains, g.animation));
  SetText(_stat_2, SkillLine("<b>Writing</b>: ", data.writing, gains, g.writing));
  SetText(_stat_3, SkillLine("<b>Sound</b>: ", data.sound, gains, g.sound));
  SetText(_stat_4, SkillLine("<b>Voice Acting</b>: ", data.voice_acting, gains, g.voice_acting));
  const FSM::State* state = _curr_npc_controller->current_state;
  SetText(_state_display, state != nullptr ? state->display_name : std::string());
  if (_xp_system_ui_bar != nullptr) _xp_system_ui_bar->Setup(data.xp_system);
  SetText(_training_points, engine::FormatN0(data.level_currency_available()));
  const TrainingType* training = _curr_npc_controller->curr_active_training_type;
  SetText(_training_type, training != nullptr ? training->display_name : std::string());
  // The offers are rebuilt with every text update, which is how they disappear once the member has
  // started a training.
  if (_training_offers != nullptr) _training_offers->Show(_curr_npc_controller);
}

void NPCDetailsPanel::UpdateStaminaBar() {
  if (_curr_npc_controller == nullptr || _stamina_bar == nullptr) return;
  const StatsController* stats = _curr_npc_controller->stats_controller;
  if (stats == nullptr || stats->stamina == nullptr) return;
  const float current = stats->stamina->current_value();
  const float maximum = stats->stamina->default_value();
  // A member without stamina shows an empty bar rather than a fraction of nothing.
  const float fill = maximum > 0 ? current / maximum : 0.0f;
  // A stamina of 30 out of 120 fills a quarter of the bar and reads "30 / 120".
  _stamina_bar->UpdateFill(fill, Whole(current) + " / " + Whole(maximum));
}

void NPCDetailsPanel::UpdateButtonStatus() {
  if (_stop_break_button == nullptr) return;
  const bool on_break = _curr_npc_controller != nullptr && _curr_npc_controller->is_on_break();
  _stop_break_button->interactable = on_break;
  _stop_break_button->object().SetActive(on_break);
}

void NPCDetailsPanel::StopBreak() {
  // The break may have ended since the last timed refresh, so the button can still be showing when
  // there is nothing left to stop.
  if (_curr_npc_controller == nullptr || !_curr_npc_controller->is_on_break()) return;
  _curr_npc_controller->ForceStopTakeBreak(true, nullptr);
  UpdateButtonStatus();
  UpdateStaminaBar();
}

void NPCDetailsPanel::FireNPC() {
  // Hide clears the current member, so the pointer is kept here for the event. Hiding first means
  // the panel no longer refers to the member while listeners act on the firing.
  NPCController* member = _curr_npc_controller;
  if (member == nullptr) return;
  Hide();
  if (_fire_npc != nullptr) _fire_npc->Raise(name(), engine::Box::Ref(*member));
}

void NPCDetailsPanel::Hide() {
  StopUpdating();
  _curr_npc_controller = nullptr;
  _training_stats_granted.reset();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// --- NPCTrainingOffersPanel -----------------------------------------------------------------

void NPCTrainingOffersPanel::Show(NPCController* member) {
  // Switching the rows off before the checks means an early return leaves no offers on show, as
  // for a member already in training.
  for (NPCAssignTrainingPanel* row : rows) row->object().SetActive(false);
  if (member == nullptr || member->curr_active_training_type != nullptr || _trainings == nullptr)
    return;
  std::size_t used = 0;
  for (TrainingType* type : _trainings->values) {
    if (type == nullptr || !type->unlocked) continue;
    NPCAssignTrainingPanel* row = PooledRow(rows, used, _row_template, _content, name());
    if (row == nullptr) break;
    std::string prices;
    // Each price is the currency's icon, if it has one, followed by the amount, with a space
    // between prices. Costs of 500 and 20 without icons read "500 20".
    for (const CurrencyCostPairing& pairing : type->currency_cost_pairings) {
      if (!prices.empty()) prices += " ";
      const CurrencyType* currency = pairing.currency != nullptr ? pairing.currency->type : nullptr;
      if (currency != nullptr && !currency->icon.empty())
        prices += "<sprite name=\"" + currency->icon + "\">";
      prices += engine::FormatN0(pairing.cost);
    }
    // The training starts before the callback runs, because the redraw it triggers reads the
    // member's active training. The row keeps plain pointers to the member and the training until
    // it is set up again.
    const auto bought = [this, member, type] {
      member->StartTraining(*type);
      if (on_bought) on_bought();
    };
    row->Setup(member->npc_data(), bought,
               engine::FormatComposite(_button_format, {type->display_name, prices}), _button_color,
               type);
    ++used;
  }
}

std::vector<NPCAssignTrainingPanel*> NPCTrainingOffersPanel::OfferedRows() const {
  std::vector<NPCAssignTrainingPanel*> offered;
  for (NPCAssignTrainingPanel* row : rows)
    if (row->object().active_self()) offered.push_back(row);
  return offered;
}

// --- NPCXPPanel ------------------------------------------------------------------------------

void NPCXPPanel::Load(NPCController* npc_controller) {
  _npc_controller = npc_controller;
  if (npc_controller == nullptr) return;
  if (_icon != nullptr) _icon->sprite = npc_controller->npc_data().icon;
  if (_xp_system_ui_bar != nullptr) _xp_system_ui_bar->Setup(npc_controller->npc_data().xp_system);
}

void NPCXPPanel::Animate() {
  // A bar that was never given an XP system has no gain to animate.
  if (_xp_system_ui_bar != nullptr && _xp_system_ui_bar->_xp_system_world != nullptr)
    _xp_system_ui_bar->AnimateXPGain();
}

// --- NPCXPPanelManager -----------------------------------------------------------------------

void NPCXPPanelManager::Awake() {
  Bind(_close_button, this, "Hide", [this] { Hide(); });
}

void NPCXPPanelManager::OnDestroy() {
  Unbind(_close_button, this, "Hide");
}

void NPCXPPanelManager::ProjectCompleted() {
  if (_current_project == nullptr) return;
  // The project is held weakly, so a waiting award does not keep it alive, and an award for a
  // project that is gone lapses. The expired check below stops two empty pointers from counting as
  // the same project.
  owed_ = _current_project->Value();
  // The rows may already show this project (its reviews panel opened first): award now.
  if (!set_up_for_.expired() && set_up_for_.lock() == owed_.lock()) AwardIfOwed();
}

NPCXPPanel* NPCXPPanelManager::Row(std::size_t index) {
  return PooledRow(_npc_xp_panels, index, _npc_xp_panel_template, _content_rect_transform, name());
}

void NPCXPPanelManager::Setup() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
  for (NPCXPPanel* row : _npc_xp_panels) row->object().SetActive(false);
  std::size_t used = 0;
  if (_staff != nullptr) {
    for (NPCController* member : _staff->list) {
      // AwardXP skips contractors in the same way; the two tests must agree, or rows would appear
      // for members who are paid nothing.
      if (member == nullptr || member->is_contractor) continue;
      NPCXPPanel* row = Row(used);
      if (row == nullptr) break;
      row->Load(member);
      ++used;
    }
  }
  set_up_for_ =
      _current_project != nullptr ? _current_project->Value() : std::shared_ptr<Project::Project>();
  // The award comes after the rows are loaded, so on this path each bar is set up before the XP is
  // added and AnimateAll can follow.
  AwardIfOwed();
}

void NPCXPPanelManager::AwardIfOwed() {
  const std::shared_ptr<Project::Project> owed = owed_.lock();
  // An award is paid only while its project is still the current one. Otherwise it stays owed
  // until a later call matches or another completion replaces it.
  if (owed == nullptr || _current_project == nullptr || owed != _current_project->Value()) return;
  // Cleared before paying, so opening the panel again for the same project awards nothing more.
  owed_.reset();
  AwardXP();
}

void NPCXPPanelManager::AwardXP() {
  const Project::Project* project =
      _current_project != nullptr ? _current_project->Value().get() : nullptr;
  if (project == nullptr) return;
  const float contributions = static_cast<float>(project->GetTotalContributions());
  // Without this curve the award is 0, and the steps below still run with that amount.
  const float awarded =
      _xp_awarded_curve != nullptr ? _xp_awarded_curve->Evaluate(contributions) : 0.0f;
  // One factor is drawn for the whole award, not one per member. The draw is doubled, so 0.25
  // reads the curve at 0.5 and the curve is used from 0 to 2. An award of 100 with a factor of 1.5
  // gives each paid member 150. Without the curve the factor is 1 and nothing is drawn.
  const float factor = _bell_curve != nullptr
                           ? _bell_curve->Evaluate(2.0f * host().random().Range(0.0f, 1.0f))
                           : 1.0f;
  const double xp = static_cast<double>(awarded * factor);
  last_award_ = xp;
  engine::Log(name() + " [AwardXP] Granting xp " + engine::FormatGeneral(xp));
  if (_staff == nullptr) return;
  for (NPCController* member : _staff->list) {
    if (member == nullptr || member->is_contractor) continue;
    XPSystemWorld* xp_system = member->npc_data().xp_system;
    if (xp_system == nullptr) continue;
    engine::Log(name() + " [AwardXP] Granting xp " + engine::FormatGeneral(xp) + " to " +
                member->npc_data().name + " " + xp_system->name() + " " + xp_system->name());
    xp_system->Add(xp);
  }
}

void NPCXPPanelManager::AnimateAll() {
  for (NPCXPPanel* row : _npc_xp_panels)
    if (row->object().active_self()) row->Animate();
}

void NPCXPPanelManager::Hide() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// --- NPCEncouragementPanel -------------------------------------------------------------------

void NPCEncouragementPanel::Awake() {
  Bind(_button, this, "ButtonClick", [this] { ButtonClick(); });
  Hide();
}

void NPCEncouragementPanel::OnDestroy() {
  Unbind(_button, this, "ButtonClick");
}

void NPCEncouragementPanel::Setup() {
  _num_taps = 0;
  _curr_index = 0;
  // The bonus lives outside the panel, so it is reset here or the tiers of the last round would
  // carry into this one.
  if (_project_encouragement_bonus != nullptr) _project_encouragement_bonus->SetValue(0);
  SetText(_multiple_text, std::string());
  if (_fill_image != nullptr) _fill_image->fill_amount = 0;
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

void NPCEncouragementPanel::ButtonClick() {
  // Once all tiers are reached a tap raises no event and counts for nothing. The tier lookup below
  // relies on this check to have a current tier.
  if (AllTiersReached()) return;
  if (_npc_encouraged != nullptr) _npc_encouraged->Raise(name(), true);
  ++_num_taps;
  // Equality is enough because taps rise by one and restart at 0 with each tier, so the target
  // cannot be jumped over. It does require each tier to need at least one tap. With tiers of 3 and
  // 5, the third tap ends the first tier and five more end the second.
  if (_num_taps == _num_taps_per_tier[static_cast<std::size_t>(_curr_index)]) HandleNextTier();
  UpdateFill();
}

void NPCEncouragementPanel::HandleNextTier() {
  if (AllTiersReached()) return;
  // The index goes up before the text is written, so finishing the first tier shows "x1".
  ++_curr_index;
  if (_project_encouragement_bonus != nullptr)
    _project_encouragement_bonus->SetValue(_project_encouragement_bonus->Value() + 1);
  _num_taps = 0;
  UpdateMultipleText();
}

void NPCEncouragementPanel::UpdateMultipleText() {
  SetText(_multiple_text, "x" + std::to_string(_curr_index));
}

void NPCEncouragementPanel::UpdateFill() {
  if (_fill_image == nullptr) return;
  float fill = 0;
  if (!AllTiersReached()) {
    // The tap that completes a tier also empties the bar, so the bar is scaled to be full one tap
    // earlier. A tier of 5 shows 0.25, 0.5, 0.75 and 1 for the first four taps, and the fifth
    // starts the next tier at 0.
    const int needed = _num_taps_per_tier[static_cast<std::size_t>(_curr_index)] - 1;
    // A tier of one tap has no bar to fill.
    fill = needed > 0 ? static_cast<float>(_num_taps) / static_cast<float>(needed) : 0.0f;
  }
  _fill_image->fill_amount = fill;
}

void NPCEncouragementPanel::Hide() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// --- NPCUpgradePanel -------------------------------------------------------------------------

void NPCUpgradePanel::Setup(const std::string& sprite, const std::string& display_name,
                            const std::string& stat_1, const std::string& stat_2,
                            const std::string& stat_3, std::function<void()> on_click) {
  if (_icon != nullptr) _icon->sprite = sprite;
  SetText(_name, display_name);
  SetText(_stat_1, stat_1);
  SetText(_stat_2, stat_2);
  SetText(_stat_3, stat_3);
  SetText(_lvl_text, std::string());
  if (_button != nullptr) {
    // Pooled rows are set up again for other members. A handler left from the last use would still
    // open the previous member, so all of them are cleared, even when no new one is given.
    _button->on_click.Clear();
    if (on_click) _button->on_click.Add({this, "OnClick"}, std::move(on_click));
  }
}

void NPCUpgradePanel::Setup(NPCController* npc_controller, std::function<void()> on_click,
                            const std::string& button_text) {
  if (npc_controller == nullptr) return;
  const NPCData& data = npc_controller->npc_data();
  Setup(data.icon, data.name, "Damage " + Whole(data.animation), "Speed " + Whole(data.writing),
        "Capacity " + Whole(data.sound), std::move(on_click));
  // The general Setup does not touch the button's text, so it is written here.
  SetText(_button_text, button_text);
}

// --- NPCUpgradePanelManager ------------------------------------------------------------------

void NPCUpgradePanelManager::SetActive(bool active) {
  // The list is rebuilt only on opening; while the panel stays open, staff changes appear after a
  // call to Refresh.
  if (active) UpdateNPCList();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->SetShown(active);
}

void NPCUpgradePanelManager::Refresh() {
  UpdateNPCList();
}

void NPCUpgradePanelManager::UpdateNPCList() {
  // The rows go off before the null check, so a panel without a staff list shows none instead of
  // old ones.
  for (NPCUpgradePanel* row : rows) row->object().SetActive(false);
  if (_npc_controllers == nullptr) return;
  std::size_t used = 0;
  for (NPCController* member : _npc_controllers->value) {
    if (member == nullptr) continue;
    NPCUpgradePanel* row =
        PooledRow(rows, used, _npc_upgrade_panel_template, _content_transform, name());
    if (row == nullptr) break;
    // The handler keeps a plain pointer to the member, so the list has to be rebuilt once a member
    // is gone.
    row->Setup(
        member, [this, member] { ShowNPCDetailsPanel(member); }, "Upgrade");
    ++used;
  }
}

void NPCUpgradePanelManager::ShowNPCDetailsPanel(NPCController* npc_controller) {
  // This only raises an event that refers to the member; opening the details window is left to
  // whoever listens.
  if (npc_controller != nullptr && _show_npc_details_panel != nullptr)
    _show_npc_details_panel->Raise(name(), engine::Box::Ref(*npc_controller));
}

void RegisterDetailsComponents(engine::ComponentTypes& types) {
  types.Register<StaminaBar>("StaminaBar");
  types.Register<NPCDetailsPanel>("NPCDetailsPanel");
  types.Register<NPCXPPanel>("NPCXPPanel");
  types.Register<NPCXPPanelManager>("NPCXPPanelManager");
  types.Register<NPCEncouragementPanel>("NPCEncouragementPanel");
  types.Register<NPCUpgradePanel>("NPCUpgradePanel");
  types.Register<NPCUpgradePanelManager>("NPCUpgradePanelManager");
  types.Register<NPCTrainingOffersPanel>("NPCTrainingOffersPanel");
}

}  // namespace NPC
