/*
 * Builds the office's staff system on one "Staff" object and connects it to the world's load and
 * save, the office layout and the canvas. Requests arrive on channels and go to the roster; when
 * the spawner brings a member out, its signal makes StaffMemberSetup dress it with badge, effect
 * and start state, and the return signal undresses it. A world load empties the roster and runs
 * the loader, but waits for the roster's set-up if that has not happened yet. The root object
 * stays inactive until the components have their settings and references. StaffScene carries plain
 * pointers to what was built.
 */
#include "game/staff_scene.hpp"

#include <algorithm>
#include <memory>

#include "core/component_listener.hpp"
#include "economy/xp_system.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "game/content.hpp"
#include "persistence/asset_state_loader.hpp"
#include "staff/npc_ui.hpp"

namespace game {
namespace {

using engine::SceneObject;

// Looks up a part of a badge by its path and gives null when the object or the component on it is
// missing, so a badge prefab without, say, a stamina bar leaves that member field null.
template <class T>
T* InBadge(SceneObject& badge, std::string_view path) {
  SceneObject* object = engine::FindByPath(badge, badge, path);
  return object != nullptr ? object->GetComponent<T>() : nullptr;
}

// The channels the scene wires, as the designer named them.
struct StaffChannels {
  GameEventData* hire_npc_data = nullptr;        // a hire the studio pays for
  GameEventData* hire_first_npc_data = nullptr;  // a new world's first hires
  GameEventData* load_npc_data = nullptr;        // a member from the save
  GameEventData* fire_npc = nullptr;
  GameEvent* request_staff_location_manager = nullptr;
  GameEventData* register_staff_location_manager = nullptr;
  GameEventData* interrupt_soft = nullptr;  // the office moved: everybody re-enters
  GameEvent* call_boss = nullptr;           // slacking staff get back to work
  GameEventString* npc_interaction = nullptr;
  GameEventData* spawn_particle_effect = nullptr;
  GameEventData* return_particle_effect = nullptr;
  GameEventData* input_game_object_selected = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("hire_npc_data", &StaffChannels::hire_npc_data);
    t.Field("hire_first_npc_data", &StaffChannels::hire_first_npc_data);
    t.Field("load_npc_data", &StaffChannels::load_npc_data);
    t.Field("fire_npc", &StaffChannels::fire_npc);
    t.Field("request_staff_location_manager", &StaffChannels::request_staff_location_manager);
    t.Field("register_staff_location_manager", &StaffChannels::register_staff_location_manager);
    t.Field("interrupt_soft", &StaffChannels::interrupt_soft);
    t.Field("call_boss", &StaffChannels::call_boss);
    t.Field("npc_interaction", &StaffChannels::npc_interaction);
    t.Field("spawn_particle_effect", &StaffChannels::spawn_particle_effect);
    t.Field("return_particle_effect", &StaffChannels::return_particle_effect);
    t.Field("input_game_object_selected", &StaffChannels::input_game_object_selected);
  }
};

// Every member the spawner has out: employees and contractors.
std::vector<NPC::NPCController*> ActiveMembers(const NPC::NPCSpawner& spawner) {
  // Returned by value: callers loop over a copy, so a member that joins or leaves the list during
  // the loop does not disturb it. With no list set the result is empty.
  if (spawner.active_npc_controllers == nullptr) return {};
  return spawner.active_npc_controllers->value;
}

}  // namespace

// Runs from the spawner's on_spawned signal. Each part is optional: without contribution settings,
// a badge prefab or an overlay, the member simply goes without that part.
void StaffMemberSetup::Dress(NPC::NPCController& member) {
  SceneObject& object = member.object();
  if (contribution_settings != nullptr && member.contribution_controller != nullptr &&
      assets != nullptr)
    contribution_settings->Apply(*member.contribution_controller, "Staff/NPCContributionController",
                                 *assets);
  if (badge_prefab != nullptr && overlay != nullptr) {
    SceneObject& badge = badge_prefab->Instantiate(*overlay);
    badge.set_name(object.name());
    if (auto* anchor = badge.GetComponent<engine::ui::WorldAnchor>()) {
      anchor->target = &object;
      anchor->camera = camera;
    }
    member._interaction_chat_bubble = InBadge<NPC::ChatBubble>(badge, "Chat Bubble");
    member._rising_text_display = InBadge<NPC::RisingTextDisplay>(badge, "Rising Text");
    member._npc_fill_image_ui_stamina = InBadge<NPC::NPCFillImageUI>(badge, "Stamina Bar");
    member._npc_fill_image_ui_inventory = InBadge<NPC::NPCFillImageUI>(badge, "Inventory Bar");
    member._npc_fill_image_ui_progress = InBadge<NPC::NPCFillImageUI>(badge, "Progress Bar");
    badges_.emplace_back(&member, &badge);
  }
  member._slacking_off_effect.particle_effect = slacking_template;
  // A pooled member would keep the start state of its last life.
  FSM::State* start = restoring ? restored_member_state : new_member_state;
  // With restoring on, the member gets restored_member_state, otherwise new_member_state. If the
  // chosen one is not set, the member keeps the start state it already has.
  if (start != nullptr) member._start_state = start;
}

// The counterpart of Dress, run when the spawner takes a member back. A member dressed without a
// badge has no entry here, and the loop ends with nothing done.
void StaffMemberSetup::Undress(NPC::NPCController& member) {
  for (auto it = badges_.begin(); it != badges_.end(); ++it) {
    if (it->first != &member) continue;
    // Destroy comes before erase, which invalidates the iterator; returning at once keeps the loop
    // from stepping it. One entry goes per call, matching the one that Dress added.
    host().Destroy(*it->second);
    badges_.erase(it);
    return;
  }
}

// Gives a reference to the roster's own list, so it changes as staff come and go. Before a roster
// or its list exists, callers get a shared empty vector; it is static because a reference to a
// local one would dangle.
const std::vector<NPC::NPCController*>& StaffScene::members() const {
  static const std::vector<NPC::NPCController*> kNone;
  return roster != nullptr && roster->staff != nullptr ? roster->staff->list : kNone;
}

StaffScene BuildStaffScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office) {
  const auto& settings = assets.Get<SceneSettings>("RosterSettings");
  const auto& scene_settings = assets.Get<SceneSettings>("StaffSceneSettings");
  StaffScene scene;
  SceneObject& root = host.CreateObject("Staff");
  // Inactive while components are added and filled; switched on at the end, when the references
  // between them are in place.
  root.SetActive(false);

  // The members' dressing: badges on their own overlay canvas, effects from one manager.
  auto& setup = root.AddComponent<StaffMemberSetup>();
  scene_settings.Apply(setup, "Staff/StaffMemberSetup", assets);
  setup.camera = office.camera;
  setup.assets = &assets;
  if (setup.overlay_prefab != nullptr) setup.overlay = &setup.overlay_prefab->Instantiate(host);
  SceneObject& effects_object = host.CreateObject("Effects");
  auto& effects = effects_object.AddComponent<Utilities::ParticleEffectsManager>();
  // Built once under the effects object; Dress then hands the same template to each member, rather
  // than building one per member.
  if (setup.slacking_off_effect != nullptr)
    setup.slacking_template = &setup.slacking_off_effect->Build(host, &effects_object);

  auto& spawner = root.AddComponent<NPC::NPCSpawner>();
  settings.Apply(spawner, "Staff/NPCSpawner", assets);
  if (office.office != nullptr) spawner._npc_parent = office.office->FindChild("Staff");
  spawner.on_spawned.Add({&setup, "Dress"},
                         [&setup](NPC::NPCController& member) { setup.Dress(member); });
  spawner.on_returned.Add({&setup, "Undress"},
                          [&setup](NPC::NPCController& member) { setup.Undress(member); });

  auto& locations = root.AddComponent<NPC::NPCStaffLocationManager>();
  settings.Apply(locations, "Staff/NPCStaffLocationManager", assets);
  locations._office_manager = office.office_manager;
  if (office.office != nullptr) {
    locations.spawn_transform = office.office->FindChild("Entrance");
    locations.contractor_waiting_area = office.office->FindChild("Contractor Waiting Area");
  }
  // The build goes on after the warning. Without an office object, both fields keep what the
  // settings gave them, null included.
  if (locations.spawn_transform == nullptr || spawner._npc_parent == nullptr)
    engine::LogWarning("[StaffScene] the office has no \"Staff\" group or \"Entrance\"");

  auto& roster = root.AddComponent<NPC::NPCStaffManager>();
  settings.Apply(roster, "Staff/NPCStaffManager", assets);
  roster._npc_spawner = &spawner;
  roster._time_manager = app.calendar;
  auto& loader = root.AddComponent<NPC::NPCLoader>();
  settings.Apply(loader, "Staff/NPCLoader", assets);

  // Which component hears which channel.
  StaffChannels channels;
  scene_settings.Apply(channels, "Staff/Channels", assets);
  auto& listen = root.AddComponent<ComponentListener>();
  // Skips a channel the settings left empty, so its action is just not connected.
  const auto hear = [&listen](GameEventData* channel, auto action) {
    if (channel != nullptr) listen.Add(*channel, action);
  };
  hear(channels.hire_npc_data, [&roster](const engine::Box& hire) { roster.Hire(hire); });
  hear(channels.hire_first_npc_data, [&roster](const engine::Box& hire) { roster.HireFree(hire); });
  // Dress runs inside Load, by way of the spawner, and reads this flag. Lowering it straight after
  // keeps the next paid or free hire on new_member_state.
  hear(channels.load_npc_data, [&roster, &setup](const engine::Box& saved) {
    setup.restoring = true;
    roster.Load(saved);
    setup.restoring = false;
  });
  hear(channels.fire_npc, [&roster](const engine::Box& member) { roster.Fire(member); });
  hear(channels.register_staff_location_manager,
       [&roster](const engine::Box& locations) { roster.RegisterStaffLocationManager(locations); });
  if (channels.request_staff_location_manager != nullptr)
    listen.Add(*channels.request_staff_location_manager,
               [&locations] { locations.RegisterStaffLocationManager(); });
  // After an office move every member re-enters through the entrance; the contractors are
  // pointed at the new layout's contractor place first.
  hear(channels.interrupt_soft, [&spawner, &roster, &locations](const engine::Box& state) {
    if (roster.contractors != nullptr)
      for (NPC::NPCController* contractor : roster.contractors->list)
        locations.SetContractorLocation(contractor);
    for (NPC::NPCController* member : ActiveMembers(spawner))
      member->InterruptSoftGameEventData(state);
  });
  hear(channels.spawn_particle_effect,
       [&effects](const engine::Box& request) { effects.Spawn(request); });
  hear(channels.return_particle_effect,
       [&effects](const engine::Box& request) { effects.ReturnEarly(request); });
  auto& input = root.AddComponent<NPC::NPCInputManager>();
  hear(channels.input_game_object_selected,
       [&input](const engine::Box& tapped) { input.Set(tapped); });

  // The world's staff come with the world, once the roster knows the office's desks (the world
  // may load before the roster and the desk finder have found each other), and go back into it
  // with every save.
  auto waiting = std::make_shared<bool>(false);
  // The old roster has to be emptied first; loading on top of it would mix the previous world's
  // employees with the new ones.
  const auto load_staff = [&roster, &loader] {
    roster.Unload();
    loader.LoadNPCs();
  };
  // Example: a world loads while roster.setup is false, so waiting becomes true and nothing is
  // loaded; when the set-up channel fires, waiting goes back to false and the staff load once. If
  // setup was already true, they load here, and a later set-up signal finds waiting false and does
  // nothing. The flag is shared because both handlers outlive this function.
  if (app.asset_loader != nullptr)
    app.asset_loader->on_loaded.Add({&loader, "LoadNPCs"}, [&roster, waiting, load_staff] {
      *waiting = !roster.setup;
      if (roster.setup) load_staff();
    });
  if (roster._staff_manager_setup != nullptr)
    listen.Add(*roster._staff_manager_setup, [waiting, load_staff] {
      if (!*waiting) return;
      *waiting = false;
      load_staff();
    });
  // Employees only: contractors sit in a separate list, and this loop does not ask them to save.
  if (app.app != nullptr && app.app->_save_notification != nullptr)
    listen.Add(*app.app->_save_notification, [&roster] {
      roster.Save();
      if (roster.staff != nullptr)
        for (NPC::NPCController* member : roster.staff->list) member->SaveNPC();
    });

  // The staff hub and the boss call on the office canvas. The staff list is the hub's second
  // tab; a finished drive opens the hub on its candidates, whose hires go to the roster.
  SceneObject* canvas = office.canvas != nullptr ? &office.canvas->object() : nullptr;
  // Without a canvas the panel pointers stay null, and the code after this block checks call_boss
  // before using it.
  if (canvas != nullptr) {
    SceneObject* panel = canvas->FindChild("Staff Management Panel");
    scene.management_panel =
        panel != nullptr ? panel->GetComponent<NPC::NPCStaffManagementPanelManager>() : nullptr;
    SceneObject* hub = canvas->FindChild("Staff Hub");
    scene.hub = hub != nullptr ? hub->GetComponent<NPC::NPCManagementPanel>() : nullptr;
    SceneObject* button = canvas->FindChild("Staff Button");
    scene.staff_button = button != nullptr ? button->GetComponent<engine::ui::Button>() : nullptr;
    if (scene.hub != nullptr) {
      NPC::NPCManagementPanel* staff_hub = scene.hub;
      staff_hub->_npc_staff_manager = &roster;
      staff_hub->_npc_staff_management_panel_manager = scene.management_panel;
      // The hub holds the hire and candidate panels, so the scene takes them from it; both stay
      // null without a hub, and the drive's save and load are then not connected.
      scene.hire_list = staff_hub->_npc_hire_panel_manager;
      scene.purchase_list = staff_hub->_npc_purchase_panel_manager;
      if (scene.purchase_list != nullptr) scene.purchase_list->_npc_staff_manager = &roster;
      if (NPC::NPCPurchasePanelManager* candidates = scene.purchase_list;
          candidates != nullptr && scene.hire_list != nullptr &&
          scene.hire_list->_show_npc_hire_type_data != nullptr)
        listen.Add(*scene.hire_list->_show_npc_hire_type_data,
                   [candidates, staff_hub](const engine::Box& hire_type) {
                     // The candidates panel gets the chosen hire type first, then the hub turns to
                     // its third panel.
                     candidates->SetActive(hire_type);
                     staff_hub->ShowPanel3();
                   });
    }
    // A drive running at a save goes into it, and comes back with the world.
    if (NPC::NPCHirePanelManager* drives = scene.hire_list; drives != nullptr) {
      if (app.app != nullptr && app.app->_save_notification != nullptr)
        listen.Add(*app.app->_save_notification, [drives] { drives->SaveDrive(); });
      if (app.asset_loader != nullptr)
        app.asset_loader->on_loaded.Add({drives, "LoadDrive"}, [drives] { drives->LoadDrive(); });
    }
    if (scene.hub != nullptr && scene.staff_button != nullptr) {
      NPC::NPCManagementPanel* staff_hub = scene.hub;
      scene.staff_button->on_click.Add({staff_hub, "Toggle"}, [staff_hub] {
        // The hub's current state decides, so a hub closed by other means still opens on the next
        // click.
        if (staff_hub->shown()) {
          staff_hub->Hide();
        } else {
          staff_hub->Show();
        }
      });
    } else {
      engine::LogWarning("[StaffScene] the office canvas has no staff hub and button");
    }
    SceneObject* boss = engine::FindByPath(*canvas, *canvas, "Bottom Bar/Call Boss Button");
    scene.call_boss = boss != nullptr ? boss->GetComponent<NPC::CallBossButton>() : nullptr;
  }
  // The boss call brings every slacking member back to work; a member who starts slacking
  // offers it again.
  if (channels.call_boss != nullptr)
    listen.Add(*channels.call_boss, [&spawner] {
      for (NPC::NPCController* member : ActiveMembers(spawner))
        if (member->is_slacking_off()) member->StopSlackingOff();
    });
  // Other interactions pass by. The button is offered only for "slacking_off", and only while
  // IsOwned is true at that moment.
  if (NPC::CallBossButton* call_boss = scene.call_boss;
      call_boss != nullptr && channels.npc_interaction != nullptr)
    listen.Add(*channels.npc_interaction, [call_boss](const std::string& what) {
      if (what == "slacking_off" && call_boss->IsOwned()) call_boss->SetActive(true);
    });

  root.SetActive(true);
  scene.roster = &roster;
  scene.locations = &locations;
  scene.spawner = &spawner;
  scene.loader = &loader;
  scene.setup = &setup;
  scene.effects = &effects;
  scene.hire = channels.hire_npc_data;
  scene.fire = channels.fire_npc;
  return scene;
}

}  // namespace game
