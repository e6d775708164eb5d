/*
 * Builds the two type tables that designer content depends on, then loads a content folder against
 * them. Asset types go into the registry the caller passes in, while component types go into one
 * table shared by the whole process, where prefabs find them by string. LoadContent joins the two
 * in a fixed order: asset types, then the files, then Finish, then binding the prefabs to the
 * component table. A new asset or component type has to be entered here, or in one of the module
 * functions called from here, before content can name it.
 */
#include "game/content.hpp"

#include "analytics/analytics_events.hpp"
#include "calendar/time_keeper.hpp"
#include "calendar/time_manager.hpp"
#include "core/app_manager.hpp"
#include "core/data_trigger.hpp"
#include "core/game_event.hpp"
#include "core/game_event_button.hpp"
#include "core/loading_panel_controller.hpp"
#include "core/pause_menu_panel.hpp"
#include "core/scene_loader.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/economy_assets.hpp"
#include "economy/reward_alert.hpp"
#include "economy/shared_currency_queue.hpp"
#include "effects/particle_effects.hpp"
#include "engine/animator.hpp"
#include "engine/ui_look.hpp"
#include "events/events_manager.hpp"
#include "game/office_status.hpp"
#include "input/input_components.hpp"
#include "marketing/marketing_manager.hpp"
#include "office/office_data.hpp"
#include "persistence/backend_manager.hpp"
#include "persistence/persistence_assets.hpp"
#include "projects/new_project_panels.hpp"
#include "projects/project_panels.hpp"
#include "projects/projects_assets.hpp"
#include "staff/break_room.hpp"
#include "staff/call_boss_button.hpp"
#include "staff/collision_manager.hpp"
#include "staff/fsm_actions.hpp"
#include "staff/hiring_panels.hpp"
#include "staff/nav_mesh_controller.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_details.hpp"
#include "staff/npc_lists.hpp"
#include "staff/npc_ui.hpp"
#include "staff/point_of_interest.hpp"
#include "staff/staff_management_panel.hpp"
#include "staff/training.hpp"
#include "tutorial/tutorial.hpp"
#include "ui/currency_change_display.hpp"
#include "worlds/prestige.hpp"
#include "worlds/world_data.hpp"
#include "worlds/world_manager.hpp"

namespace game {

// Fills only the registry it is given and remembers nothing, so each new registry needs its own
// pass. LoadContent makes this call itself before it reads a file.
void RegisterAssetTypes(engine::AssetRegistry& registry) {
  using namespace Utilities::Generic;
  registry.RegisterType<GameEvent>();
  registry.RegisterType<GameEventData>();
  registry.RegisterType<GameEventString>();
  registry.RegisterType<DataTriggerIntIntPair>();
  registry.RegisterType<SharedBool>();
  registry.RegisterType<SharedDouble>();
  registry.RegisterType<SharedFloat>();
  registry.RegisterType<SharedInt>();
  registry.RegisterType<SharedVector3>();
  registry.RegisterType<SharedString>();
  registry.RegisterType<SharedStringAdvanced>();
  registry.RegisterType<SharedFloatList>();
  registry.RegisterType<SharedIntList>();
  registry.RegisterType<SharedStringList>();
  registry.RegisterType<SharedSpriteList>();
  registry.RegisterType<SharedCurrencyQueue>();
  registry.RegisterType<SharedSceneObjectQueue>();
  registry.RegisterType<SceneData>();
  registry.RegisterType<SceneGroup>();
  registry.RegisterType<ExternalData>();
  registry.RegisterType<SharedPlayerStatisticResult>();
  registry.RegisterType<TimeData>();
  registry.RegisterType<SceneSettings>();
  // Prefabs and style sheets load in the same pass as the other assets; prefabs are tied to their
  // component types only later, at the end of LoadContent.
  registry.RegisterType<engine::Prefab>();
  registry.RegisterType<engine::StyleSheet>();
  // From here on mostly whole modules register their own assets, so a type added to such a module
  // belongs in that module's function rather than in the list above.
  engine::ui::RegisterLookAssets(registry);
  User::Data::RegisterPersistenceAssets(registry);
  RegisterEconomyAssets(registry);
  Project::RegisterProjectAssets(registry);
  Marketing::RegisterMarketingAssets(registry);
  Office::RegisterOfficeAssets(registry);
  World::RegisterWorldAssets(registry);
  Utilities::Analytics::RegisterAnalyticsAssets(registry);
  FSM::RegisterBehaviourAssets(registry);
  NPC::RegisterRosterAssets(registry);
  Utilities::RegisterEffectsAssets(registry);
  Events::RegisterEventsAssets(registry);
  Utilities::Tutorial::RegisterTutorialAssets(registry);
  registry.RegisterType<engine::AnimatorPoseRules>();
}

// The lambda runs on the first call only, and the language guarantees a single run even when first
// calls overlap. Later calls return the same object, so its address can be handed on, as
// LoadContent does.
const engine::ComponentTypes& GameComponentTypes() {
  static const engine::ComponentTypes types = [] {
    engine::ComponentTypes made;
    engine::RegisterEngineComponents(made);
    // The string is what a prefab writes and is independent of the C++ name: NPC::NPCController
    // goes by "NPCController". Renaming the class leaves content working, but changing the string
    // breaks each prefab that uses it.
    made.Register<ClockManager>("ClockManager");
    made.Register<LoadingPanelController>("LoadingPanelController");
    RegisterEconomyComponents(made);
    Marketing::RegisterMarketingComponents(made);
    Office::RegisterOfficeComponents(made);
    Project::RegisterProjectPanelComponents(made);
    Project::RegisterNewProjectComponents(made);
    RegisterInputComponents(made);
    made.Register<OfficeStatus>("OfficeStatus");
    made.Register<TopPanel>("TopPanel");
    made.Register<FSM::NavMeshController>("NavMeshController");
    made.Register<FSM::PointSensor>("PointSensor");
    made.Register<NPC::NPCController>("NPCController");
    made.Register<NPC::NPCAnimator>("NPCAnimator");
    made.Register<NPC::NPCContributionController>("NPCContributionController");
    made.Register<NPC::Stat>("Stat");
    made.Register<NPC::StatsController>("StatsController");
    made.Register<NPC::BreakRoomLocation>("BreakRoomLocation");
    made.Register<NPC::NPCBreakRoomManager>("NPCBreakRoomManager");
    made.Register<NPC::NPCInputManager>("NPCInputManager");
    made.Register<NPC::CallBossButton>("CallBossButton");
    made.Register<NPC::CollisionManager>("CollisionManager");
    made.Register<GameEventButton>("GameEventButton");
    made.Register<PauseMenuPanel>("PauseMenuPanel");
    // Unlike the other names spelled out in this function, this one keeps its qualifier, joined by
    // a dot where C++ has "::".
    made.Register<PointOfInterest::InteractionCollider>("PointOfInterest.InteractionCollider");
    NPC::RegisterStaffUiComponents(made);
    NPC::RegisterRosterComponents(made);
    NPC::RegisterHiringComponents(made);
    NPC::RegisterDetailsComponents(made);
    NPC::RegisterTrainingComponents(made);
    Events::RegisterEventsComponents(made);
    Utilities::Tutorial::RegisterTutorialComponents(made);
    World::RegisterWorldComponents(made);
    World::RegisterPrestigeComponents(made);
    Utilities::RegisterUiComponents(made);
    return made;
  }();
  return types;
}

// Nothing is caught here: an error while reading or finishing reaches the caller before the
// prefabs are bound, leaving the registry only partly prepared.
void LoadContent(engine::AssetRegistry& registry, const std::filesystem::path& folder) {
  RegisterAssetTypes(registry);
  registry.LoadDirectory(folder);
  // Has to follow the whole folder, so that a reference may point to an asset from a file read
  // later.
  registry.Finish();
  // Needs the finished registry. The component table is static, so the pointer to it stays valid
  // after this call returns.
  engine::BindPrefabs(registry, {nullptr, &GameComponentTypes(), nullptr});
}

}  // namespace game
