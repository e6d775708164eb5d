/*
 * Assembles the worlds and prestige part of the office scene from the "WorldSceneSettings" asset:
 * managers go on one inactive "Worlds" object, panels are instantiated from prefabs on the canvas,
 * and channels are then joined to both. BuildWorldScene drives the steps and WorldScene carries
 * the pointers between them, so the managers must exist before BuildPanels hands the prestige
 * manager to the panels, and the panels before Connect subscribes them. A panel or channel that is
 * absent stays null, and the links that need it are left out while the others are still made.
 */
#include "game/world_scene.hpp"

#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"

namespace game {
namespace {

using engine::SceneObject;

// The pointer returned is the address of the component just added, so it cannot be null; callers
// keep it without owning it.
template <class T>
T* AddManager(SceneObject& object, const SceneSettings& settings, const std::string& key,
              const engine::AssetRegistry& assets) {
  T& component = object.AddComponent<T>();
  settings.Apply(component, key, assets);
  return &component;
}

// The panel prefab `name` under the canvas, and its component of type T.
template <class T>
T* AddPanel(engine::SceneObject* canvas, const engine::AssetRegistry& assets,
            std::string_view prefab) {
  // A missing canvas or prefab ends here, before anything is instantiated, so the canvas is left
  // as it was.
  const auto* made = assets.Find<engine::Prefab>(prefab);
  if (canvas == nullptr || made == nullptr) {
    engine::LogWarningf("[WorldScene] no canvas or no prefab \"{0}\"", prefab);
    return nullptr;
  }
  // The prefab is placed under the canvas before its type is checked: when its root has no T, the
  // copy stays there and the caller gets null after the warning.
  SceneObject& root = made->Instantiate(*canvas);
  T* component = root.GetComponent<T>();
  if (component == nullptr)
    engine::LogWarningf("[WorldScene] \"{0}\" has no {1}", prefab, engine::TypeLabel<T>());
  return component;
}

// Passes null through, so the result of a failed lookup can be handed straight in.
engine::ui::Button* ButtonAt(SceneObject* root) {
  return root == nullptr ? nullptr : root->GetComponent<engine::ui::Button>();
}

// Needs scene.prestige to be set already, since the menu and confirm panels receive that pointer.
// With no canvas it returns at once, the panels and buttons stay null, and Connect skips the
// listeners that would show them.
void BuildPanels(WorldScene& scene, const engine::AssetRegistry& assets, SceneObject* canvas) {
  if (canvas == nullptr) return;
  scene.menu = AddPanel<World::PrestigeMenuPanel>(canvas, assets, "Prestige Menu");
  if (scene.menu != nullptr) scene.menu->_prestige_manager = scene.prestige;
  scene.confirm = AddPanel<World::PrestigeConfirmPanel>(canvas, assets, "Prestige Confirm Panel");
  if (scene.confirm != nullptr) scene.confirm->_prestige_manager = scene.prestige;
  scene.details = AddPanel<World::PrestigeDetailsPanel>(canvas, assets, "Prestige Details Panel");
  scene.selection = AddPanel<World::WorldSelectionPanel>(canvas, assets, "World Selection Panel");
  scene.results = AddPanel<World::WorldConditionsPanel>(canvas, assets, "World Results Panel");
  // The name panel is part of the selection prefab rather than a prefab of its own. It stays null
  // when the selection, its "World Name" child or the component is absent, so users of it must
  // check.
  if (scene.selection != nullptr) {
    if (SceneObject* header = scene.selection->object().FindChild("World Name"))
      scene.name_panel = header->GetComponent<World::WorldNamePanel>();
  }
  // "Prestige" on the bottom bar opens the menu; the menu's "Worlds" opens the world list.
  scene.prestige_button = ButtonAt(engine::FindByPath(*canvas, *canvas, "Bottom Bar/Prestige Button"));
  if (scene.prestige_button == nullptr)
    engine::LogWarning("[WorldScene] the canvas has no \"Bottom Bar/Prestige Button\"");
  if (scene.menu != nullptr)
    scene.worlds_button = ButtonAt(scene.menu->object().FindChild("Worlds Button"));
  if (World::PrestigeMenuPanel* menu = scene.menu; menu != nullptr && scene.prestige_button != nullptr)
    scene.prestige_button->on_click.Add({menu, "Show"}, [menu] { menu->Show(); });
  if (World::WorldSelectionPanel* selection = scene.selection;
      selection != nullptr && scene.worlds_button != nullptr) {
    // The menu needs no null check: worlds_button is looked up inside it, so a button found means
    // the menu exists.
    World::PrestigeMenuPanel* menu = scene.menu;
    scene.worlds_button->on_click.Add({selection, "Show"}, [menu, selection] {
      menu->Hide();
      selection->Show();
    });
  }
}

// Which component hears which channel; the channels are the designer's ("WorldChannels").
struct WorldChannels {
  // A channel left null gets no listener, because Connect tests each one before subscribing.
  GameEvent* prestige_confirm = nullptr;
  GameEvent* prestige_start = nullptr;
  GameEvent* show_prestige_details = nullptr;
  GameEvent* prestige_save = nullptr;  // saves the game before the reset
  // The one channel here that carries data: the world to go to, in a box.
  GameEventData* go_to_world = nullptr;
  GameEvent* reset_current_world = nullptr;
  GameEvent* show_world_selection = nullptr;
  GameEvent* show_world_conditions = nullptr;
  GameEvent* reload = nullptr;  // the checkpoint notice
  template <class Table>
  static void Describe(Table& t) {
    // These strings are the keys read from the "Channels" entry of the settings; a key renamed
    // here no longer matches content that uses the old one.
    t.Field("prestige_confirm", &WorldChannels::prestige_confirm);
    t.Field("prestige_start", &WorldChannels::prestige_start);
    t.Field("show_prestige_details", &WorldChannels::show_prestige_details);
    t.Field("prestige_save", &WorldChannels::prestige_save);
    t.Field("go_to_world", &WorldChannels::go_to_world);
    t.Field("reset_current_world", &WorldChannels::reset_current_world);
    t.Field("show_world_selection", &WorldChannels::show_world_selection);
    t.Field("show_world_conditions", &WorldChannels::show_world_conditions);
    t.Field("reload", &WorldChannels::reload);
  }
};

// The listeners capture component pointers by value. They must not capture `scene` by reference,
// because it is a local of BuildWorldScene and the listeners outlive that call. The null tests run
// once, while connecting, so a pointer filled in later has no effect here.
void Connect(WorldScene& scene, ComponentListener& listen, const WorldChannels& channels,
             const AppScene& app) {
  World::PrestigeManager* prestige = scene.prestige;
  World::WorldManager* manager = scene.manager;
  AppManager* app_manager = app.app;
  AssetStateLoader* loader = app.asset_loader;
  // This channel opens the confirm panel and resets nothing; the prestige itself waits for
  // prestige_start, whose listener calls Do.
  if (channels.prestige_confirm != nullptr && scene.confirm != nullptr) {
    World::PrestigeConfirmPanel* confirm = scene.confirm;
    listen.Add(*channels.prestige_confirm, [confirm] { confirm->Show(); });
  }
  if (channels.prestige_start != nullptr && prestige != nullptr)
    listen.Add(*channels.prestige_start, [prestige] { prestige->Do(); });
  if (channels.show_prestige_details != nullptr && scene.details != nullptr) {
    World::PrestigeDetailsPanel* details = scene.details;
    listen.Add(*channels.show_prestige_details, [details] { details->Show(); });
  }
  if (channels.prestige_save != nullptr && app_manager != nullptr)
    listen.Add(*channels.prestige_save, [app_manager] { app_manager->Save(); });
  // This channel and the reload channel below are fields of the prestige manager, filled with its
  // own settings entry, so they do not appear in WorldChannels.
  if (prestige != nullptr && prestige->_reset_data_prestige != nullptr && loader != nullptr)
    listen.Add(*prestige->_reset_data_prestige, [loader] { loader->Prestige(); });
  // The game level after a prestige: the same office and staff with the world's money and
  // progress reset; the prestige manager starts again and the reset state is written at once, so
  // that a crash cannot bring the spent progress back.
  if (prestige != nullptr && prestige->_reload_game_level != nullptr) {
    World::PrestigeProgress* progress = scene.progress;
    World::PrestigeStartingBonus* bonus = scene.starting_bonus;
    World::WorldConditionsManager* conditions = scene.conditions;
    // Keep this order: progress is loaded and the conditions are set up before Begin, so the
    // manager starts with both renewed, and Save comes last, so the bonus is granted before the
    // state is written. The steps around Begin are skipped when their component is null; Begin
    // runs in any case.
    listen.Add(*prestige->_reload_game_level, [prestige, progress, bonus, conditions, app_manager] {
      if (progress != nullptr) progress->Load();
      if (conditions != nullptr) conditions->SetupConditions();
      prestige->Begin();
      if (bonus != nullptr) bonus->Grant();
      if (app_manager != nullptr) app_manager->Save();
    });
  }
  // Ties the prestige values to the app manager's save notification, so they are stored when it is
  // raised and no caller has to save them separately.
  if (app_manager != nullptr && app_manager->_save_notification != nullptr && prestige != nullptr)
    listen.Add(*app_manager->_save_notification, [prestige] { prestige->SavePrestigeAttributes(); });
  // The box is handed on as it comes; its content is not checked here.
  if (channels.go_to_world != nullptr && manager != nullptr)
    listen.Add(*channels.go_to_world,
               [manager](const engine::Box& world) { manager->GoToWorld(world); });
  if (channels.reset_current_world != nullptr && manager != nullptr)
    listen.Add(*channels.reset_current_world, [manager] { manager->ResetCurrentWorld(); });
  if (channels.show_world_selection != nullptr && scene.selection != nullptr) {
    World::WorldSelectionPanel* selection = scene.selection;
    listen.Add(*channels.show_world_selection, [selection] { selection->Show(); });
  }
  if (channels.show_world_conditions != nullptr && scene.results != nullptr) {
    World::WorldConditionsPanel* results = scene.results;
    listen.Add(*channels.show_world_conditions, [results] { results->Show(); });
  }
  if (channels.reload != nullptr && scene.reload != nullptr) {
    World::ReloadManager* reload = scene.reload;
    listen.Add(*channels.reload, [reload] { reload->HandleReload(); });
  }
  // The scene is not rebuilt inside the listener. It raises a shared flag for the scene's owner to
  // act on, so the objects involved in the event are not replaced while it is being handled.
  if (manager != nullptr && manager->_load_world_scene != nullptr && scene.scene_requested != nullptr) {
    Utilities::Generic::SharedBool* requested = scene.scene_requested;
    listen.Add(*manager->_load_world_scene, [requested] { requested->SetValue(true); });
  }
  if (World::PrestigeProgress* progress = scene.progress;
      progress != nullptr && progress->_progress != nullptr)
    listen.Add(*progress->_progress, [progress] { progress->Advance(); });
}

}  // namespace

WorldScene BuildWorldScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office) {
  WorldScene scene;
  const auto* settings = assets.Find<SceneSettings>("WorldSceneSettings");
  // The caller then gets a scene whose pointers are all null and whose auto_rule keeps its default
  // of 1 gem.
  if (settings == nullptr) {
    engine::LogWarning("[WorldScene] no \"WorldSceneSettings\": no worlds and no prestige");
    return scene;
  }
  SceneObject& root = host.CreateObject("Worlds");
  // Held inactive until the end of the function, so activation comes after the managers have their
  // settings, panels and listeners.
  root.SetActive(false);
  scene.manager = AddManager<World::WorldManager>(root, *settings, "Worlds/WorldManager", assets);
  scene.unlocks =
      AddManager<World::WorldUnlockManager>(root, *settings, "Worlds/WorldUnlockManager", assets);
  scene.conditions = AddManager<World::WorldConditionsManager>(
      root, *settings, "Worlds/WorldConditionsManager", assets);
  scene.reload = AddManager<World::ReloadManager>(root, *settings, "Worlds/ReloadManager", assets);
  scene.prestige =
      AddManager<World::PrestigeManager>(root, *settings, "Worlds/PrestigeManager", assets);
  scene.progress =
      AddManager<World::PrestigeProgress>(root, *settings, "Worlds/PrestigeProgress", assets);
  scene.starting_bonus = AddManager<World::PrestigeStartingBonus>(
      root, *settings, "Worlds/PrestigeStartingBonus", assets);
  // The rule is a plain struct, not a component, so it is filled in place and travels back inside
  // the returned scene.
  settings->Apply(scene.auto_rule, "AutoPlayer/Prestige", assets);
  scene.scene_requested = assets.Find<Utilities::Generic::SharedBool>("WorldSceneRequested");
  // The flag is a shared asset that may still hold true from an earlier request; clearing it keeps
  // this build from being taken for a new one.
  if (scene.scene_requested != nullptr) scene.scene_requested->SetValue(false);

  BuildPanels(scene, assets, office.canvas != nullptr ? &office.canvas->object() : nullptr);
  // Must be filled before Connect, which reads the channel pointers while it runs.
  WorldChannels channels;
  settings->Apply(channels, "Channels", assets);
  Connect(scene, root.AddComponent<ComponentListener>(), channels, app);

  // The office is the scene of every world: at start the containers take the saved world, before
  // the asset state loader reads the world's starting amounts.
  if (World::WorldManager* manager = scene.manager; manager != nullptr && app.data_manager != nullptr) {
    // Read after BuildPanels has set it. The callback loads the containers first and refreshes the
    // name afterwards, so the panel is not updated from the containers' previous world.
    World::WorldNamePanel* name_panel = scene.name_panel;
    app.data_manager->on_user_loaded().Add({manager, "LoadWorldContainers"}, [manager, name_panel] {
      manager->LoadWorldContainers();
      if (name_panel != nullptr) name_panel->Refresh();
    });
  }
  // Last step: the managers become active with everything above already connected.
  root.SetActive(true);
  return scene;
}

}  // namespace game
