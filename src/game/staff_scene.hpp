#pragma once

// The studio's staff in the office: the roster with its spawner, loader and desk finder, the
// effects staff ask for, the members' head-up badges, the staff hub on the canvas (hire types,
// the staff list, candidates) and the boss-call button.
//
// A world's load, in order: every employee of the previous world goes back to the pool (its save
// stays); the loader raises the world's saved staff on the load channel (or, for a new world,
// the roster's first hires on the first-hire channel); the roster spawns each and seats it. A
// save asks the roster for its salary dates and every employee for its own entry.

#include <vector>

#include "core/game_event.hpp"
#include "effects/particle_effects.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/prefab.hpp"
#include "game/app_scene.hpp"
#include "game/content.hpp"
#include "game/office_scene.hpp"
#include "staff/call_boss_button.hpp"
#include "staff/hiring_panels.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_loader.hpp"
#include "staff/npc_spawner.hpp"
#include "staff/npc_staff_manager.hpp"
#include "staff/staff_management_panel.hpp"

namespace game {

// Dresses each member the spawner makes for the office before its set-up: its badge on the
// overlay (chat bubble, bars, rising numbers), its contribution values, its slacking effect, and —
// for a member loaded from the save — the state that sits it straight back down. A member going
// back to the pool loses its badge.
class StaffMemberSetup : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("badge_prefab", &StaffMemberSetup::badge_prefab);
    t.Field("overlay_prefab", &StaffMemberSetup::overlay_prefab);
    t.Field("new_member_state", &StaffMemberSetup::new_member_state);
    t.Field("restored_member_state", &StaffMemberSetup::restored_member_state);
    t.Field("slacking_off_effect", &StaffMemberSetup::slacking_off_effect);
    t.Field("contribution_settings", &StaffMemberSetup::contribution_settings);
  }

  engine::Prefab* badge_prefab = nullptr;       // a member's head-up display
  engine::Prefab* overlay_prefab = nullptr;     // the canvas the badges float on
  FSM::State* new_member_state = nullptr;       // a hire walks in from the entrance
  FSM::State* restored_member_state = nullptr;  // a loaded member sits straight down
  Utilities::ParticleEffectTemplate* slacking_off_effect = nullptr;
  SceneSettings* contribution_settings = nullptr;  // the members' contribution values

  // Found when the scene is built.
  engine::SceneObject* overlay = nullptr;
  const engine::Camera* camera = nullptr;
  const engine::AssetRegistry* assets = nullptr;
  engine::SceneObject* slacking_template = nullptr;  // the slacking effect, built once
  bool restoring = false;                            // the members spawned now come from the save

  void Dress(NPC::NPCController& member);
  void Undress(NPC::NPCController& member);

 private:
  std::vector<std::pair<NPC::NPCController*, engine::SceneObject*>> badges_;  // each member's
};

struct StaffScene {
  NPC::NPCStaffManager* roster = nullptr;
  NPC::NPCStaffLocationManager* locations = nullptr;
  NPC::NPCSpawner* spawner = nullptr;
  NPC::NPCLoader* loader = nullptr;
  StaffMemberSetup* setup = nullptr;
  Utilities::ParticleEffectsManager* effects = nullptr;
  NPC::NPCStaffManagementPanelManager* management_panel = nullptr;
  NPC::NPCManagementPanel* hub = nullptr;            // the staff hub: Hire, Manage, Results
  NPC::NPCHirePanelManager* hire_list = nullptr;     // the hub's hire types
  NPC::NPCPurchasePanelManager* purchase_list = nullptr;  // the hub's candidates
  engine::ui::Button* staff_button = nullptr;  // opens and closes the staff hub
  NPC::CallBossButton* call_boss = nullptr;
  GameEventData* hire = nullptr;  // hire requests (payload: NPC::NPCSpawnData)
  GameEventData* fire = nullptr;  // fire requests (payload: the member)

  // The studio's employees, in the roster's order (contractors are not among them).
  const std::vector<NPC::NPCController*>& members() const;
};

// Builds the staff's components in the host's active scene, the overlay for their badges and
// their effects, and connects them to the world's load and save, the office and the canvas.
StaffScene BuildStaffScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office);

}  // namespace game
