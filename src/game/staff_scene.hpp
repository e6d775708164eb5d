#pragma once

// The studio's staff in the office: until the roster exists, a short list of starting staff from
// content is spawned at the office's desks on a new world, and the staff saved with the world
// (its "npcs") are spawned back at their desks on a loaded one. Each member gets a head-up
// display (chat bubble, bars, rising numbers) on the staff overlay above its head, a break spot,
// and the office's entrance; taps on the world reach the member tapped.

#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/prefab.hpp"
#include "game/app_scene.hpp"
#include "game/content.hpp"
#include "game/office_scene.hpp"
#include "staff/npc_controller.hpp"

namespace Office {
class OfficeStaffLocation;
}
namespace NPC {
class NPCBreakRoomManager;
}

namespace game {

// Spawns, saves and removes the office's staff.
class StaffSpawner : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("member_prefab", &StaffSpawner::member_prefab);
    t.Field("badge_prefab", &StaffSpawner::badge_prefab);
    t.Field("overlay_prefab", &StaffSpawner::overlay_prefab);
    t.Field("new_member_state", &StaffSpawner::new_member_state);
    t.Field("restored_member_state", &StaffSpawner::restored_member_state);
    t.Field("slacking_off_effect", &StaffSpawner::slacking_off_effect);
    t.Field("spawn_particle_effect", &StaffSpawner::spawn_particle_effect);
    t.Field("return_particle_effect", &StaffSpawner::return_particle_effect);
    t.Field("input_game_object_selected", &StaffSpawner::input_game_object_selected);
    t.Field("contribution_settings", &StaffSpawner::contribution_settings);
    t.Field("xp_system", &StaffSpawner::xp_system);
  }

  engine::Prefab* member_prefab = nullptr;      // the member: agent, stats, controller
  engine::Prefab* badge_prefab = nullptr;       // its head-up display
  engine::Prefab* overlay_prefab = nullptr;     // the canvas the badges float on
  FSM::State* new_member_state = nullptr;       // walks in from the entrance
  FSM::State* restored_member_state = nullptr;  // sits straight down at its desk
  Utilities::ParticleEffectTemplate* slacking_off_effect = nullptr;
  GameEventData* spawn_particle_effect = nullptr;
  GameEventData* return_particle_effect = nullptr;
  GameEventData* input_game_object_selected = nullptr;
  SceneSettings* contribution_settings = nullptr;  // the members' contribution values
  XPSystemWorld* xp_system = nullptr;              // every member gets a copy
  // A new studio's staff, written as saved members (their position is the entrance's).
  std::vector<NPC::NPCSaveData> starting_staff;

  // Found in the office when the scene is built.
  engine::SceneObject* staff_parent = nullptr;
  engine::SceneObject* entrance = nullptr;
  engine::SceneObject* overlay = nullptr;
  const engine::Camera* camera = nullptr;
  std::vector<Office::OfficeStaffLocation*> desks;
  NPC::NPCBreakRoomManager* break_room = nullptr;
  User::Data::UserDataWorldContainer* world = nullptr;
  const engine::AssetRegistry* assets = nullptr;
  engine::SceneObject* slacking_template = nullptr;  // the slacking effect, built once

  // Removes every member and spawns the world's staff (or the starting staff of a new world).
  void Respawn();
  // Saves every member into the world data set.
  void SaveAll();
  const std::vector<NPC::NPCController*>& members() const { return members_; }
  // One member more: at the first free desk and break spot (without, it works where it stands),
  // starting in `start_state` (null: the prefab's). Null when the prefab has no staff member.
  NPC::NPCController* Spawn(const NPC::NPCSpawnData& spawn_data, FSM::State* start_state);

 private:
  void Remove(NPC::NPCController& member);

  std::vector<NPC::NPCController*> members_;
  std::vector<std::pair<NPC::NPCController*, engine::SceneObject*>> badges_;  // each member's
};

struct StaffScene {
  StaffSpawner* spawner = nullptr;
  Utilities::ParticleEffectsManager* effects = nullptr;
};

// Builds the staff's spawner, the effects manager they ask for effects and the overlay canvas
// for their badges, and connects the world's load and save to the spawner.
StaffScene BuildStaffScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office);

}  // namespace game
