#pragma once

// The panels through which the player looks at and acts on one staff member: the member's
// details (skills, state, stamina, level, Fire and the end of a break), the XP award after a
// project's reviews, the encouragement taps of a studio event and the upgrade list.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_lists.hpp"
#include "staff/training.hpp"

class AnimationCurveSO;
class XPSystemUIBar;

namespace Project {
class Project;
class SharedProject;
}  // namespace Project

namespace NPC {

class NPCController;
class NPCSpawner;

// A stamina gauge: a filled image and a line of text.
class StaminaBar : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_fill", &StaminaBar::_fill);
    t.Field("_fill_text", &StaminaBar::_fill_text);
  }

  engine::ui::Image* _fill = nullptr;
  engine::ui::Text* _fill_text = nullptr;

  void UpdateFill(float fill, const std::string& fill_text);
};

// One member's own panel, opened by tapping the member: portrait, name, the four skills (with
// the gains of a finished training when it shows them), the current state, stamina, level and
// XP, the training points, and the Fire and stop-break buttons.
//
// While it follows a member (after `Show`), it refreshes the stamina bar and the stop-break
// button every `_refresh_seconds`; hiding stops that loop, and so does a member that is fired or
// leaves the office (the panel hides).
class NPCTrainingOffersPanel;

class NPCDetailsPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &NPCDetailsPanel::_canvas_group_controller);
    t.Field("_image", &NPCDetailsPanel::_image);
    t.Field("_name", &NPCDetailsPanel::_name);
    t.Field("_stat_1", &NPCDetailsPanel::_stat_1);
    t.Field("_stat_2", &NPCDetailsPanel::_stat_2);
    t.Field("_stat_3", &NPCDetailsPanel::_stat_3);
    t.Field("_stat_4", &NPCDetailsPanel::_stat_4);
    t.Field("_state_display", &NPCDetailsPanel::_state_display);
    t.Field("_training_points", &NPCDetailsPanel::_training_points);
    t.Field("_training_type", &NPCDetailsPanel::_training_type);
    t.Field("_xp_system_ui_bar", &NPCDetailsPanel::_xp_system_ui_bar);
    t.Field("_fire_npc_button", &NPCDetailsPanel::_fire_npc_button);
    t.Field("_stop_break_button", &NPCDetailsPanel::_stop_break_button);
    t.Field("_close_button", &NPCDetailsPanel::_close_button);
    t.Field("_fire_npc", &NPCDetailsPanel::_fire_npc);
    t.Field("_stamina_bar", &NPCDetailsPanel::_stamina_bar);
    t.Field("_refresh_seconds", &NPCDetailsPanel::_refresh_seconds);
    t.Field("_npc_controllers", &NPCDetailsPanel::_npc_controllers);
    t.Field("_training_offers", &NPCDetailsPanel::_training_offers);
  }

  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Image* _image = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _stat_1 = nullptr;  // animation
  engine::ui::Text* _stat_2 = nullptr;  // writing
  engine::ui::Text* _stat_3 = nullptr;  // sound
  engine::ui::Text* _stat_4 = nullptr;  // voice acting
  engine::ui::Text* _state_display = nullptr;
  engine::ui::Text* _training_points = nullptr;
  engine::ui::Text* _training_type = nullptr;  // the active training; filled by the training work
  XPSystemUIBar* _xp_system_ui_bar = nullptr;
  engine::ui::Button* _fire_npc_button = nullptr;
  engine::ui::Button* _stop_break_button = nullptr;
  engine::ui::Button* _close_button = nullptr;
  GameEventData* _fire_npc = nullptr;  // raised with the member; the roster fires it
  StaminaBar* _stamina_bar = nullptr;
  float _refresh_seconds = 0.25f;
  // The spawner's active members: a member that leaves them (fired, or gone with its office) is
  // no longer followed, since its character may come back from the pool as somebody else.
  NPCControllers* _npc_controllers = nullptr;
  NPCTrainingOffersPanel* _training_offers = nullptr;  // may be unset

  // Follows the member in the payload (an NPCController) and shows the panel.
  void Show(const engine::Box& my_object);
  void Show(NPCController* npc_controller);
  // Shows a member with the gains of its finished training (payload: the pair of the member
  // and its gains); no refresh loop runs.
  void ShowWithStats(const engine::Box& my_object);
  void UpdateText();
  void UpdateStaminaBar();
  void UpdateButtonStatus();
  void FireNPC();
  void StopBreak();
  void Hide();

  NPCController* curr_npc_controller() const { return _curr_npc_controller; }
  bool shown() const {
    return _canvas_group_controller != nullptr && _canvas_group_controller->shown();
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine UpdateWhileActive();
  void StopUpdating();
  bool StillHere() const;

  NPCController* _curr_npc_controller = nullptr;
  std::unique_ptr<TrainingStatsGranted> _training_stats_granted;
  engine::RoutineHandle _update_while_active;
  bool listening_ = false;
};

// The trainings a member can take, in its details panel: one assignment row per unlocked type,
// whose button pays for the type and starts it on the member. A member already in training is
// offered none (the details show its running training instead).
class NPCTrainingOffersPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_row_template", &NPCTrainingOffersPanel::_row_template);
    t.Field("_content", &NPCTrainingOffersPanel::_content);
    t.Field("_trainings", &NPCTrainingOffersPanel::_trainings);
    t.Field("_button_format", &NPCTrainingOffersPanel::_button_format);
    t.Field("_button_color", &NPCTrainingOffersPanel::_button_color);
  }

  const engine::Prefab* _row_template = nullptr;  // an NPCAssignTrainingPanel row
  engine::SceneObject* _content = nullptr;
  Trainings* _trainings = nullptr;
  // The button's text: {0} the type's name, {1} its currency prices.
  std::string _button_format = "{0} {1}";
  engine::ui::Color _button_color{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<NPCAssignTrainingPanel*> rows;
  // After a bought training has started (the details panel refreshes its texts).
  std::function<void()> on_bought;

  // Rows for `member`, or none without one or while it trains.
  void Show(NPCController* member);
  // The rows on offer now (active), in the order of the training list.
  std::vector<NPCAssignTrainingPanel*> OfferedRows() const;
};

// One member's row in the XP award: portrait and XP bar, animated from before the award to after.
class NPCXPPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCXPPanel::_icon);
    t.Field("_xp_system_ui_bar", &NPCXPPanel::_xp_system_ui_bar);
  }

  engine::ui::Image* _icon = nullptr;
  XPSystemUIBar* _xp_system_ui_bar = nullptr;
  NPCController* _npc_controller = nullptr;

  // Shows the member and records its level and progress as they are now.
  void Load(NPCController* npc_controller);
  void Animate();
};

// The XP award shown beside a finished project's reviews: one row per employee, and the same XP
// for each of them. The award is made once per project: only for a project this manager heard
// complete (`ProjectCompleted`), so reopening the reviews, or restoring them after a restart,
// shows the rows without paying again. Contractors get none.
//
// Order: `Setup` (the reviews panel is prepared) shows the rows with the state before the award,
// then awards; `AnimateAll` (the reviews are revealed) animates the rows to the new state. A
// completion heard after `Setup` of the same project awards at once.
class NPCXPPanelManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_npc_xp_panel_template", &NPCXPPanelManager::_npc_xp_panel_template);
    t.Field("_content_rect_transform", &NPCXPPanelManager::_content_rect_transform);
    t.Field("_staff", &NPCXPPanelManager::_staff);
    t.Field("_canvas_group_controller", &NPCXPPanelManager::_canvas_group_controller);
    t.Field("_close_button", &NPCXPPanelManager::_close_button);
    t.Field("_current_project", &NPCXPPanelManager::_current_project);
    t.Field("_xp_awarded_curve", &NPCXPPanelManager::_xp_awarded_curve);
    t.Field("_bell_curve", &NPCXPPanelManager::_bell_curve);
  }

  const engine::Prefab* _npc_xp_panel_template = nullptr;  // an NPCXPPanel row
  engine::SceneObject* _content_rect_transform = nullptr;
  NPCControllerList* _staff = nullptr;  // the employees
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Button* _close_button = nullptr;
  Project::SharedProject* _current_project = nullptr;
  AnimationCurveSO* _xp_awarded_curve = nullptr;  // XP by the project's total contributions
  AnimationCurveSO* _bell_curve = nullptr;        // a random factor over 0..2
  std::vector<NPCXPPanel*> _npc_xp_panels;

  // The current project has just completed: it is owed its award.
  void ProjectCompleted();
  void Setup();
  void AwardXP();
  void AnimateAll();
  void Hide();

  // XP given to each employee by the last award (0 before any).
  double last_award() const { return last_award_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void AwardIfOwed();
  NPCXPPanel* Row(std::size_t index);

  std::weak_ptr<Project::Project> owed_;        // completed here and not yet awarded
  std::weak_ptr<Project::Project> set_up_for_;  // the project the rows show
  double last_award_ = 0;
};

// Counts the player's taps during a studio event: every tier of taps reached raises the
// encouragement bonus the event reads.
class NPCEncouragementPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_button", &NPCEncouragementPanel::_button);
    t.Field("_multiple_text", &NPCEncouragementPanel::_multiple_text);
    t.Field("_fill_image", &NPCEncouragementPanel::_fill_image);
    t.Field("_num_taps_per_tier", &NPCEncouragementPanel::_num_taps_per_tier);
    t.Field("_project_encouragement_bonus", &NPCEncouragementPanel::_project_encouragement_bonus);
    t.Field("_canvas_group_controller", &NPCEncouragementPanel::_canvas_group_controller);
    t.Field("_npc_encouraged", &NPCEncouragementPanel::_npc_encouraged);
  }

  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _multiple_text = nullptr;
  engine::ui::Image* _fill_image = nullptr;
  std::vector<int> _num_taps_per_tier;
  Utilities::Generic::SharedInt* _project_encouragement_bonus = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  GameEvent* _npc_encouraged = nullptr;
  int _num_taps = 0;
  int _curr_index = 0;

  void Setup();
  void ButtonClick();
  void HandleNextTier();
  void UpdateMultipleText();
  void UpdateFill();
  void Hide();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool AllTiersReached() const {
    return _curr_index >= static_cast<int>(_num_taps_per_tier.size());
  }
};

// One row of the upgrade list.
class NPCUpgradePanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCUpgradePanel::_icon);
    t.Field("_button", &NPCUpgradePanel::_button);
    t.Field("_name", &NPCUpgradePanel::_name);
    t.Field("_stat_1", &NPCUpgradePanel::_stat_1);
    t.Field("_stat_2", &NPCUpgradePanel::_stat_2);
    t.Field("_stat_3", &NPCUpgradePanel::_stat_3);
    t.Field("_button_text", &NPCUpgradePanel::_button_text);
    t.Field("_lvl_text", &NPCUpgradePanel::_lvl_text);
  }

  engine::ui::Image* _icon = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _stat_1 = nullptr;
  engine::ui::Text* _stat_2 = nullptr;
  engine::ui::Text* _stat_3 = nullptr;
  engine::ui::Text* _button_text = nullptr;
  engine::ui::Text* _lvl_text = nullptr;

  void Setup(const std::string& sprite, const std::string& display_name, const std::string& stat_1,
             const std::string& stat_2, const std::string& stat_3, std::function<void()> on_click);
  void Setup(NPCController* npc_controller, std::function<void()> on_click,
             const std::string& button_text);
};

// The list of every active member, each with a button that opens its details panel.
class NPCUpgradePanelManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_npc_upgrade_panel_template", &NPCUpgradePanelManager::_npc_upgrade_panel_template);
    t.Field("_content_transform", &NPCUpgradePanelManager::_content_transform);
    t.Field("_canvas_group_controller", &NPCUpgradePanelManager::_canvas_group_controller);
    t.Field("_npc_controllers", &NPCUpgradePanelManager::_npc_controllers);
    t.Field("_show_npc_details_panel", &NPCUpgradePanelManager::_show_npc_details_panel);
  }

  const engine::Prefab* _npc_upgrade_panel_template = nullptr;
  engine::SceneObject* _content_transform = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  NPCControllers* _npc_controllers = nullptr;  // the spawner's active members
  GameEventData* _show_npc_details_panel = nullptr;
  std::vector<NPCUpgradePanel*> rows;

  void SetActive(bool active);
  void Refresh();
  void UpdateNPCList();
  void ShowNPCDetailsPanel(NPCController* npc_controller);
};

// The details panels' components content can name.
void RegisterDetailsComponents(engine::ComponentTypes& types);

}  // namespace NPC
