#include "game/office_scene.hpp"

#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "game/economy_ui.hpp"
#include "input/pan_zoom.hpp"
#include "office/office_controller.hpp"
#include "office/office_data.hpp"
#include "persistence/asset_state_loader.hpp"
#include "staff/fsm.hpp"

namespace game {
namespace {

using engine::SceneObject;

// The object at `path` below `root`, with a warning when the prefab has none.
template <class T>
T* Part(SceneObject& root, std::string_view path) {
  SceneObject* object = engine::FindByPath(root, root, path);
  T* part = object == nullptr ? nullptr : object->GetComponent<T>();
  if (part == nullptr)
    engine::LogWarningf("[OfficeScene] {0} has no {1} at \"{2}\"", root.name(),
                        engine::TypeLabel<T>(), path);
  return part;
}

// The office manager on the office's root: its layouts are the children of "Layouts" in order,
// its walkable floor the surface on "Navigation". It loads the saved level when the persistent
// data set is loaded and writes it back with every save.
Office::OfficeManager& BuildOfficeLevels(SceneObject& office, const engine::AssetRegistry& assets,
                                         const AppScene& app) {
  auto& manager = office.AddComponent<Office::OfficeManager>();
  assets.Get<SceneSettings>("OfficeSceneSettings").Apply(manager, "Office/OfficeManager", assets);
  if (SceneObject* layouts = office.FindChild("Layouts")) {
    for (const auto& layout : layouts->children())
      if (auto* controller = layout->GetComponent<Office::OfficeController>())
        manager.office_controllers.push_back(controller);
  }
  if (manager.office_controllers.empty())
    engine::LogWarning("[OfficeScene] the office has no layouts under \"Layouts\"");
  manager._nav_mesh_surface = Part<engine::NavMeshSurface>(office, "Navigation");
  manager.Load();
  if (app.app != nullptr && app.app->_save_notification != nullptr)
    office.AddComponent<ComponentListener>().Add(*app.app->_save_notification,
                                                 [&manager] { manager.Save(); });
  return manager;
}

// The office panel on the canvas, opened and closed by the bar's office button.
void BuildOfficePanel(OfficeScene& scene, SceneObject& canvas) {
  namespace ui = engine::ui;
  scene.office_panel = Part<Office::OfficePanel>(canvas, "Office Panel");
  scene.office_button = Part<ui::Button>(canvas, "Office Button");
  if (scene.office_panel == nullptr || scene.office_button == nullptr) return;
  if (ui::ShowHide* show_hide = scene.office_panel->_canvas_group_controller)
    scene.office_button->on_click.Add({show_hide, "Toggle"}, [show_hide] { show_hide->Toggle(); });
}

void BuildUi(OfficeScene& scene, engine::Host& host, const engine::AssetRegistry& assets) {
  namespace ui = engine::ui;
  // The widgets, their rectangles, texts and styles are the designer's ("Office Canvas"); the
  // code connects what content cannot: buttons to what they do.
  SceneObject& canvas = assets.Get<engine::Prefab>("Office Canvas").Instantiate(host);
  scene.canvas = Part<ui::Canvas>(canvas, "");
  scene.status = Part<OfficeStatus>(canvas, "");
  scene.top_panel = Part<TopPanel>(canvas, "");
  scene.clock = Part<ClockManager>(canvas, "Top Panel/Clock");
  if (scene.clock != nullptr) {
    scene.date_text = scene.clock->_date_text;
    scene.time_text = scene.clock->_time_text;
    // Every weekday starts unlit; the clock lights today's.
    for (ui::Image* light : scene.clock->_day_of_week_indicators)
      if (light != nullptr) light->color = scene.clock->_off_day_color;
  }
  if (scene.top_panel != nullptr) scene.top_panel->Refresh();

  scene.name_button = Part<ui::Button>(canvas, "Bottom Bar/Studio Name");
  scene.lights_slider = Part<ui::Slider>(canvas, "Bottom Bar/Lights");
  engine::Lighting* lighting = scene.lighting;
  if (scene.lights_slider != nullptr && lighting != nullptr)
    scene.lights_slider->on_value_changed.Add({lighting, "SetLevel"},
                                              [lighting](float level) { lighting->level = level; });
  scene.work_button = Part<ui::Button>(canvas, "Bottom Bar/Work Button");
  if (OfficeStatus* status = scene.status; scene.work_button != nullptr && status != nullptr)
    scene.work_button->on_click.Add({status, "DoWork"}, [status] { status->DoWork(); });

  // The coin balance at the top right and the notices above everything else.
  scene.economy = BuildEconomyUi(host, assets, canvas);
  BuildOfficePanel(scene, canvas);
  scene.money_text = scene.economy.coin_text;
  // Loading a world's balances drops every listener of the currencies: the balance's panels
  // (the coins, and the gems and edits beside them) listen anew.
  auto* loader = host.FindObjectOfType<AssetStateLoader>();
  if (CurrencyUIPanel* coin_panel = scene.economy.coin_panel;
      loader != nullptr && coin_panel != nullptr) {
    std::vector<CurrencyUIPanel*> panels{coin_panel};
    for (const auto& child : coin_panel->object().children())
      if (auto* panel = child->GetComponent<CurrencyUIPanel>()) panels.push_back(panel);
    for (CurrencyUIPanel* panel : panels)
      loader->on_loaded.Add({panel, "SetCurrency"},
                            [panel] { panel->SetCurrency(panel->_currency); });
  }
}

// The camera follows the player's hands: a press remembers where the pivot was, a drag moves it
// from there and a zoom step raises or lowers the camera.
void ConnectPanZoom(PanZoom& pan_zoom, const engine::AssetRegistry& assets) {
  auto& ears = pan_zoom.object().AddComponent<ComponentListener>();
  if (auto* pressed = assets.Find<GameEvent>("OnMouseButtonDown"))
    ears.Add(*pressed, [&pan_zoom] { pan_zoom.SaveCameraPosition(); });
  if (auto* dragged = assets.Find<GameEventData>("OnInputDrag"))
    ears.Add(*dragged,
             [&pan_zoom](const engine::Box& by) { pan_zoom.UpdateCameraAxisPosition(by); });
  if (auto* zoomed = assets.Find<GameEventData>("OnInputZoom"))
    ears.Add(*zoomed, [&pan_zoom](const engine::Box& step) { pan_zoom.Zoom(step); });
}

}  // namespace

OfficeScene BuildOfficeScene(engine::Host& host, const engine::AssetRegistry& assets,
                             const AppScene& app) {
  OfficeScene scene;
  // The room, its layouts, desks, staff and plants, the camera and the light are the designer's.
  scene.office = &assets.Get<engine::Prefab>("Office").Instantiate(host);
  scene.office_manager = &BuildOfficeLevels(*scene.office, assets, app);
  // The camera hangs from its pivot; a drag pans the pivot and the wheel or a pinch zooms.
  SceneObject& camera_axis = assets.Get<engine::Prefab>("Main Camera").Instantiate(host);
  scene.camera = Part<engine::Camera>(camera_axis, "Main Camera");
  if (auto* pan_zoom = Part<PanZoom>(camera_axis, "Main Camera")) ConnectPanZoom(*pan_zoom, assets);
  SceneObject& light = assets.Get<engine::Prefab>("Lighting").Instantiate(host);
  scene.lighting = Part<engine::Lighting>(light, "");
  BuildUi(scene, host, assets);
  return scene;
}

}  // namespace game
