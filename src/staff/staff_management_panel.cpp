/*
 * Shows the roster as a list of rows and lets the player fire a member after a confirming
 * question. Opening the panel builds one row per member, and a row's button stores that member as
 * pending and asks. Yes raises `fire_npc` with the member and rebuilds the list; no, or closing
 * the panel, forgets the pending member. The panel does not remove anyone itself: that is left to
 * whoever handles the event.
 */
#include "staff/staff_management_panel.hpp"

#include "economy/xp_system.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_lists.hpp"
#include "staff/npc_loader.hpp"
#include "staff/npc_queue.hpp"
#include "staff/npc_spawner.hpp"
#include "staff/npc_staff_manager.hpp"

namespace NPC {

// --- NPCDetailsSection ---------------------------------------------------------------------------

void NPCDetailsSection::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _icon_background = map.Map(_icon_background);
  _name = map.Map(_name);
  _level_text = map.Map(_level_text);
  _button = map.Map(_button);
}

void NPCDetailsSection::Setup(NPCController* npc_controller,
                              std::function<void()> on_button_click) {
  // The row keeps a plain pointer and does not own the member.
  _npc_controller = npc_controller;
  if (_button != nullptr) {
    _button->on_click.Clear();
    if (on_button_click) _button->on_click.Add({this, "OnButtonClick"}, std::move(on_button_click));
  }
  UpdateSection();
}

void NPCDetailsSection::UpdateSection() {
  // An unassigned row keeps whatever its widgets already show.
  if (_npc_controller == nullptr) return;
  const NPCData& data = _npc_controller->npc_data();
  if (_icon != nullptr) _icon->sprite = data.icon;
  if (_icon_background != nullptr) _icon_background->color = data.rarity_color;
  if (_name != nullptr)
    _name->text = data.name + (_npc_controller->is_contractor ? "  (Contractor)" : "  (Employee)");
  if (_level_text != nullptr)
    _level_text->text =
        data.xp_system != nullptr ? std::to_string(data.xp_system->curr_level()) : std::string();
}

// --- NPCStaffManagementPanelManager --------------------------------------------------------------

void NPCStaffManagementPanelManager::Start() {
  if (_close_button != nullptr)
    _close_button->on_click.Add({this, "Close"}, [this] { SetActive(false); });
  if (_confirm_yes != nullptr)
    _confirm_yes->on_click.Add({this, "ConfirmFire"}, [this] { ConfirmFire(); });
  if (_confirm_no != nullptr)
    _confirm_no->on_click.Add({this, "CancelFire"}, [this] { CancelFire(); });
}

// Opening rebuilds the rows, so they match the roster at that moment. Closing also cancels an open
// question, so a later yes cannot act on a forgotten choice.
void NPCStaffManagementPanelManager::SetActive(bool status) {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->SetShown(status);
  if (status) {
    Setup();
  } else {
    CancelFire();
  }
}

void NPCStaffManagementPanelManager::ClearRows() {
  for (NPCDetailsSection* row : rows) host().Destroy(row->object());
  rows.clear();
}

void NPCStaffManagementPanelManager::Setup() {
  // Old rows go before the checks, so a panel that lacks its list, parent or prefab ends up empty
  // instead of showing stale members.
  ClearRows();
  if (_staff == nullptr || _content_transform == nullptr || _row_prefab == nullptr) return;
  for (NPCController* member : _staff->list) {
    engine::SceneObject* row_object = nullptr;
    try {
      row_object = &_row_prefab->Instantiate(*_content_transform);
    } catch (const engine::ContentError& error) {
      engine::LogWarning(name() + " " + error.what());
      // Gives up on the whole list, since the remaining members would use the same prefab; rows
      // already made stay.
      return;
    }
    auto* row = row_object->GetComponent<NPCDetailsSection>();
    if (row == nullptr) {
      // An instance without the section component is not in `rows`, so ClearRows would never
      // remove it.
      host().Destroy(*row_object);
      continue;
    }
    row->Setup(member, [this, member] { AskToFire(member); });
    rows.push_back(row);
  }
}

void NPCStaffManagementPanelManager::AskToFire(NPCController* npc_controller) {
  // Set before the branch below because ConfirmFire takes the member from here, even when no
  // question is shown.
  pending_fire_ = npc_controller;
  if (_confirm_text != nullptr && npc_controller != nullptr)
    _confirm_text->text = "Fire " + npc_controller->npc_data().name + "?";
  if (_confirm != nullptr) {
    _confirm->Show();
  } else {
    ConfirmFire();  // a list without the question fires at once
  }
}

void NPCStaffManagementPanelManager::ConfirmFire() {
  NPCController* member = pending_fire_;
  // Cleared before the event is raised, so a second yes finds no member and returns without firing
  // again.
  pending_fire_ = nullptr;
  if (_confirm != nullptr) _confirm->Hide();
  if (member == nullptr) return;
  if (fire_npc != nullptr) fire_npc->Raise(name(), engine::Box::Ref(*member));
  // Rebuilt after the raise, so a handler that removes the member during it is already reflected
  // in the new rows.
  Setup();
}

void NPCStaffManagementPanelManager::CancelFire() {
  pending_fire_ = nullptr;
  if (_confirm != nullptr) _confirm->Hide();
}

// Also registers the roster, spawner, loader and queue types, not just the two panel classes
// defined above.
void RegisterRosterComponents(engine::ComponentTypes& types) {
  types.Register<NPCStaffManager>("NPCStaffManager");
  types.Register<NPCStaffLocationManager>("NPCStaffLocationManager");
  types.Register<NPCSpawner>("NPCSpawner");
  types.Register<Spawner>("Spawner");
  types.Register<NPCLoader>("NPCLoader");
  types.Register<NPCQueue>("NPCQueue");
  types.Register<NPCDetailsSection>("NPCDetailsSection");
  types.Register<NPCStaffManagementPanelManager>("NPCStaffManagementPanelManager");
}

}  // namespace NPC
