#include "game/staff_scene.hpp"

#include <algorithm>

#include "core/component_listener.hpp"
#include "economy/xp_system.hpp"
#include "effects/particle_effects.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "game/content.hpp"
#include "office/office_locations.hpp"
#include "persistence/asset_state_loader.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_ui.hpp"

namespace game {
namespace {

using engine::SceneObject;

// The starting staff list, as the designer wrote it.
struct StartingStaff {
  std::vector<NPC::NPCSaveData> members;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("members", &StartingStaff::members);
  }
};

// A member's data from its saved form, with the look its model gives it.
NPC::NPCData FromSaved(const NPC::NPCSaveData& saved, const engine::AssetRegistry& assets) {
  NPC::NPCData data = NPC::NPCData::FromSaveData(saved, assets);
  if (data.model_data != nullptr) {
    data.template_ = data.model_data->template_;
    data.icon = data.model_data->icon;
  }
  return data;
}

template <class T>
T* InBadge(SceneObject& badge, std::string_view path) {
  SceneObject* object = engine::FindByPath(badge, badge, path);
  return object != nullptr ? object->GetComponent<T>() : nullptr;
}

}  // namespace

NPC::NPCController* StaffSpawner::Spawn(const NPC::NPCSpawnData& spawn_data,
                                        FSM::State* start_state) {
  if (member_prefab == nullptr || staff_parent == nullptr) return nullptr;
  SceneObject& object = member_prefab->Instantiate(*staff_parent);
  auto* member = object.GetComponent<NPC::NPCController>();
  if (member == nullptr) {
    engine::LogWarningf("[StaffSpawner] the prefab \"{0}\" has no NPCController",
                        member_prefab->name());
    host().Destroy(object);
    return nullptr;
  }
  // A new member's key is the template's name and a new GUID (seeded, so a seeded run names its
  // staff the same way every time); a loaded member keeps the key it was saved under.
  object.set_name(spawn_data.name.empty() ? member_prefab->name() + host().NewGuid()
                                          : spawn_data.name);
  object.set_position(spawn_data.position);

  // The look: the model the member was rolled with, as a child it turns and animates.
  SceneObject* model = nullptr;
  if (spawn_data.npc_data.template_ != nullptr) {
    model = &spawn_data.npc_data.template_->Instantiate(object);
  }
  if (contribution_settings != nullptr && member->contribution_controller != nullptr)
    contribution_settings->Apply(*member->contribution_controller,
                                 "Staff/NPCContributionController", *assets);

  // The head-up display floats over the member on the overlay.
  if (badge_prefab != nullptr && overlay != nullptr) {
    SceneObject& badge = badge_prefab->Instantiate(*overlay);
    badge.set_name(object.name());
    if (auto* anchor = badge.GetComponent<engine::ui::WorldAnchor>()) {
      anchor->target = &object;
      anchor->camera = camera;
    }
    member->_interaction_chat_bubble = InBadge<NPC::ChatBubble>(badge, "Chat Bubble");
    member->_rising_text_display = InBadge<NPC::RisingTextDisplay>(badge, "Rising Text");
    member->_npc_fill_image_ui_stamina = InBadge<NPC::NPCFillImageUI>(badge, "Stamina Bar");
    member->_npc_fill_image_ui_inventory = InBadge<NPC::NPCFillImageUI>(badge, "Inventory Bar");
    member->_npc_fill_image_ui_progress = InBadge<NPC::NPCFillImageUI>(badge, "Progress Bar");
    badges_.emplace_back(member, &badge);
  }

  member->spawn_transform = entrance;
  member->_slacking_off_effect.particle_effect = slacking_template;
  // The first free desk and break spot.
  for (Office::OfficeStaffLocation* desk : desks) {
    if (desk->npc_controller != nullptr) continue;
    desk->npc_controller = member;
    member->office_staff_location = desk;
    break;
  }
  if (member->office_staff_location == nullptr)
    engine::LogWarningf("[StaffSpawner] no free desk for {0}", object.name());
  if (break_room != nullptr && break_room->AddToEmptyLocation(member) == nullptr)
    engine::LogWarningf("[StaffSpawner] no free break spot for {0}", object.name());

  NPC::NPCSpawnData data = spawn_data;
  if (data.npc_data.xp_system == nullptr) data.npc_data.xp_system = xp_system;
  if (start_state != nullptr) member->_start_state = start_state;
  members_.push_back(member);
  member->Setup(
      data, [this, member] { Remove(*member); }, model);
  if (member->npc_animator != nullptr && member->npc_animator->animator() != nullptr)
    member->npc_animator->SetCycleOffset(host().random().Range(0.0f, 1.0f));
  return member;
}

void StaffSpawner::Remove(NPC::NPCController& member) {
  std::erase(members_, &member);
  for (Office::OfficeStaffLocation* desk : desks)
    if (desk->npc_controller == &member) desk->npc_controller = nullptr;
  if (break_room != nullptr) break_room->RemoveFromLocation(&member);
  for (auto it = badges_.begin(); it != badges_.end(); ++it) {
    if (it->first != &member) continue;
    host().Destroy(*it->second);
    badges_.erase(it);
    break;
  }
  host().Destroy(member.object());
}

void StaffSpawner::Respawn() {
  while (!members_.empty()) Remove(*members_.back());
  if (world == nullptr) return;
  const auto& saved = world->data.npcs.Value();
  if (saved.empty()) {
    // A new studio: its starting staff walk in from the entrance.
    for (const NPC::NPCSaveData& starting : starting_staff) {
      NPC::NPCSpawnData spawn;
      spawn.npc_data = FromSaved(starting, *assets);
      spawn.position = entrance != nullptr ? entrance->position() : glm::vec3(0.0f);
      Spawn(spawn, new_member_state);
    }
    SaveAll();
    return;
  }
  // Staff saved with the world sit back down at their desks, under the keys they were saved
  // with (their XP is found again by them).
  for (const auto& [key, entry] : saved) {
    NPC::NPCSpawnData spawn;
    spawn.name = key;
    spawn.position = glm::vec3(entry.position.x, entry.position.y, entry.position.z);
    spawn.npc_data = FromSaved(entry, *assets);
    Spawn(spawn, restored_member_state);
  }
}

void StaffSpawner::SaveAll() {
  for (NPC::NPCController* member : members_) member->SaveNPC();
}

StaffScene BuildStaffScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office) {
  const auto& settings = assets.Get<SceneSettings>("StaffSceneSettings");
  StaffScene scene;
  SceneObject& root = host.CreateObject("Staff Spawner");
  root.SetActive(false);
  auto& spawner = root.AddComponent<StaffSpawner>();
  settings.Apply(spawner, "Staff/Spawner", assets);
  StartingStaff starting;
  settings.Apply(starting, "Staff/StartingStaff", assets);
  spawner.starting_staff = std::move(starting.members);
  spawner.camera = office.camera;
  spawner.assets = &assets;
  if (office.office != nullptr) {
    spawner.staff_parent = office.office->FindChild("Staff");
    spawner.entrance = office.office->FindChild("Entrance");
    if (SceneObject* break_room =
            office.first_layout != nullptr ? office.first_layout->FindChild("Break Room") : nullptr)
      spawner.break_room = break_room->GetComponent<NPC::NPCBreakRoomManager>();
  }
  for (SceneObject* desk : office.desks)
    if (auto* location = desk->GetComponent<Office::OfficeStaffLocation>())
      spawner.desks.push_back(location);
  if (spawner.staff_parent == nullptr || spawner.entrance == nullptr)
    engine::LogWarning("[StaffScene] the office has no \"Staff\" group or \"Entrance\"");
  if (spawner.overlay_prefab != nullptr)
    spawner.overlay = &spawner.overlay_prefab->Instantiate(host);
  if (app.asset_loader != nullptr) spawner.world = app.asset_loader->_data_world;

  // The effects staff ask for, from one manager.
  SceneObject& effects_object = host.CreateObject("Effects");
  auto& effects = effects_object.AddComponent<Utilities::ParticleEffectsManager>();
  scene.effects = &effects;
  if (spawner.slacking_off_effect != nullptr)
    spawner.slacking_template = &spawner.slacking_off_effect->Build(host, &effects_object);

  auto& listen = root.AddComponent<ComponentListener>();
  auto& input = root.AddComponent<NPC::NPCInputManager>();
  if (spawner.spawn_particle_effect != nullptr)
    listen.Add(*spawner.spawn_particle_effect,
               [&effects](const engine::Box& request) { effects.Spawn(request); });
  if (spawner.return_particle_effect != nullptr)
    listen.Add(*spawner.return_particle_effect,
               [&effects](const engine::Box& request) { effects.ReturnEarly(request); });
  if (spawner.input_game_object_selected != nullptr)
    listen.Add(*spawner.input_game_object_selected,
               [&input](const engine::Box& tapped) { input.Set(tapped); });
  // The world's staff come with the world, and go back into it with every save.
  if (app.asset_loader != nullptr)
    app.asset_loader->on_loaded.Add({&spawner, "Respawn"}, [&spawner] { spawner.Respawn(); });
  if (app.app != nullptr && app.app->_save_notification != nullptr)
    listen.Add(*app.app->_save_notification, [&spawner] { spawner.SaveAll(); });
  root.SetActive(true);
  scene.spawner = &spawner;
  return scene;
}

}  // namespace game
