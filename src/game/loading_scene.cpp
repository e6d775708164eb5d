#include "game/loading_scene.hpp"

#include <string>

#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "worlds/world_data.hpp"

namespace game {
namespace {

// Where the loading panel comes from: the canvas prefab, the panel's path in it and the shared
// flag that tells others whether it is up.
struct PanelSettings {
  std::string prefab;
  std::string panel;
  Utilities::Generic::SharedBool* shown = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("prefab", &PanelSettings::prefab);
    t.Field("panel", &PanelSettings::panel);
    t.Field("shown", &PanelSettings::shown);
  }
};

// Each scene a group can name is built from the prefab of the scene's name, under a root object
// of that name in the newly made scene.
void RegisterScenes(engine::Host& host, const engine::AssetRegistry& assets) {
  for (const SceneData* data : assets.All<SceneData>()) {
    const std::string name = data->scene_name;
    const auto* prefab = assets.Find<engine::Prefab>(name);
    if (prefab == nullptr) {
      engine::LogWarning("[LoadingScene] no prefab for the scene \"" + name + "\"");
      continue;
    }
    host.RegisterScene(name, [&host, prefab, name](engine::Scene& scene) {
      engine::SceneObject& root = host.CreateObject(name, &scene);
      try {
        prefab->Instantiate(root);
      } catch (const engine::ContentError& error) {
        engine::LogWarning("[LoadingScene] " + std::string(error.what()));
      }
    });
  }
}

SceneGroup* GroupOf(const World::WorldContainer* container) {
  const World::WorldData* world = container != nullptr ? container->world : nullptr;
  if (world == nullptr || world->scene_data == nullptr) return nullptr;
  return world->scene_data->scene_group;
}

void BuildPanel(LoadingScene& scene, engine::Host& host, const engine::AssetRegistry& assets,
                const PanelSettings& settings, TimeManager* calendar) {
  const auto* prefab = assets.Find<engine::Prefab>(settings.prefab);
  if (prefab == nullptr) {
    engine::LogWarning("[LoadingScene] no prefab \"" + settings.prefab + "\"");
    return;
  }
  engine::SceneObject& canvas = prefab->Instantiate(host);
  engine::SceneObject* panel = engine::FindByPath(canvas, canvas, settings.panel);
  scene.panel = panel != nullptr ? panel->GetComponent<LoadingPanelController>() : nullptr;
  scene.panel_show_hide = panel != nullptr ? panel->GetComponent<engine::ui::ShowHide>() : nullptr;
  if (scene.panel == nullptr || scene.panel_show_hide == nullptr) {
    engine::LogWarning("[LoadingScene] \"" + settings.panel + "\" has no loading panel");
    scene.panel_show_hide = nullptr;
    return;
  }
  // The calendar waits under a name of its own, so that the end of the data's loading (or the
  // pause menu) cannot let it run under the panel.
  Utilities::Generic::SharedBool* shown = settings.shown;
  scene.panel_show_hide->on_show_hide.Add({scene.panel, "Pause"}, [calendar, shown](bool up) {
    if (calendar != nullptr) calendar->Pause("LoadingPanel", up);
    if (shown != nullptr) shown->SetValue(up);
  });
  // Up from the first frame: the world to load is known only once the player's data is.
  scene.panel_show_hide->Show();
}

}  // namespace

LoadingScene BuildLoadingScene(engine::Host& host, const engine::AssetRegistry& assets,
                               const AppScene& app, const WorldScene& worlds, bool loading_screen) {
  LoadingScene scene;
  const auto* settings = assets.Find<SceneSettings>("LoadingSceneSettings");
  if (settings == nullptr) {
    engine::LogWarning("[LoadingScene] no \"LoadingSceneSettings\": the worlds load no scenes");
    return scene;
  }
  RegisterScenes(host, assets);

  engine::SceneObject& root = host.CreateObject("Scene Loader");
  root.SetActive(false);
  SceneLoader& loader = root.AddComponent<SceneLoader>();
  settings->Apply(loader, "Loading/SceneLoader", assets);
  scene.loader = &loader;
  PanelSettings panel;
  settings->Apply(panel, "Loading/Panel", assets);
  if (panel.shown != nullptr) panel.shown->SetValue(false);
  if (loading_screen) BuildPanel(scene, host, assets, panel, app.calendar);

  // The panel opens again whenever the loader begins a group.
  auto& listen = root.AddComponent<ComponentListener>();
  if (engine::ui::ShowHide* show_hide = scene.panel_show_hide;
      show_hide != nullptr && loader._show_loading_screen != nullptr) {
    listen.Add(*loader._show_loading_screen, [show_hide] {
      if (!show_hide->shown()) show_hide->Show();
    });
  }
  const World::WorldContainer* world =
      worlds.manager != nullptr ? worlds.manager->_world_to_load : nullptr;
  Utilities::Generic::SharedFloat* progress = loader._loading_progress;
  auto load = [&loader, world, progress] {
    if (progress != nullptr) progress->set_value(0.0f);
    SceneGroup* group = GroupOf(world);
    if (group == nullptr) {
      // Nothing to load: the panel goes once its minimum time is up.
      engine::LogWarning("[LoadingScene] the world in play names no scene group");
      if (progress != nullptr) progress->set_value(1.0f);
      return;
    }
    loader.LoadSceneGroup(*group);
  };
  // At start, after the world scene has taken the saved world; and after a prestige, which
  // resets the world in place.
  if (app.data_manager != nullptr) app.data_manager->on_user_loaded().Add({&loader, "Load"}, load);
  if (worlds.prestige != nullptr && worlds.prestige->_reload_game_level != nullptr)
    listen.Add(*worlds.prestige->_reload_game_level, load);
  root.SetActive(true);
  return scene;
}

}  // namespace game
