#pragma once

// The staff management list: one row per employee, each with a button that fires the member
// after the player confirms ("Fire <name>?", Yes or No). The roster does the firing; the list is
// rebuilt from the roster's staff right after, so a refused firing keeps its row.

#include <functional>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "staff/npc_lists.hpp"

namespace NPC {

class NPCController;

// One member in a list of staff: portrait, name, level and a button.
class NPCDetailsSection : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCDetailsSection::_icon);
    t.Field("_icon_background", &NPCDetailsSection::_icon_background);
    t.Field("_name", &NPCDetailsSection::_name);
    t.Field("_level_text", &NPCDetailsSection::_level_text);
    t.Field("_button", &NPCDetailsSection::_button);
  }

  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _icon_background = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _level_text = nullptr;
  engine::ui::Button* _button = nullptr;
  NPCController* _npc_controller = nullptr;

  // Shows the member; the button calls `on_button_click` when one is given.
  void Setup(NPCController* npc_controller, std::function<void()> on_button_click);
  void UpdateSection();

  void OnCloned(const engine::CloneMap& map) override;
};

class NPCStaffManagementPanelManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_staff", &NPCStaffManagementPanelManager::_staff);
    t.Field("_row_prefab", &NPCStaffManagementPanelManager::_row_prefab);
    t.Field("_content_transform", &NPCStaffManagementPanelManager::_content_transform);
    t.Field("_canvas_group_controller", &NPCStaffManagementPanelManager::_canvas_group_controller);
    t.Field("_close_button", &NPCStaffManagementPanelManager::_close_button);
    t.Field("_confirm", &NPCStaffManagementPanelManager::_confirm);
    t.Field("_confirm_text", &NPCStaffManagementPanelManager::_confirm_text);
    t.Field("_confirm_yes", &NPCStaffManagementPanelManager::_confirm_yes);
    t.Field("_confirm_no", &NPCStaffManagementPanelManager::_confirm_no);
    t.Field("fire_npc", &NPCStaffManagementPanelManager::fire_npc);
  }

  NPCControllerList* _staff = nullptr;         // the roster's employees
  const engine::Prefab* _row_prefab = nullptr;  // an NPCDetailsSection row
  engine::SceneObject* _content_transform = nullptr;  // holds the rows
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Button* _close_button = nullptr;
  engine::ui::ShowHide* _confirm = nullptr;  // the question before a firing
  engine::ui::Text* _confirm_text = nullptr;
  engine::ui::Button* _confirm_yes = nullptr;
  engine::ui::Button* _confirm_no = nullptr;
  GameEventData* fire_npc = nullptr;  // raised with the member to fire
  std::vector<NPCDetailsSection*> rows;

  // Shown: the rows are filled; hidden: the question goes too.
  void SetActive(bool status);
  // One row per employee, in the roster's order.
  void Setup();
  // Asks whether to fire the member; Yes raises `fire_npc` with it.
  void AskToFire(NPCController* npc_controller);
  NPCController* pending_fire() const { return pending_fire_; }

  void Start() override;

 private:
  void ClearRows();
  void ConfirmFire();
  void CancelFire();

  NPCController* pending_fire_ = nullptr;
};

// The roster's components content can name.
void RegisterRosterComponents(engine::ComponentTypes& types);

}  // namespace NPC
