#include "game/office_scene.hpp"

#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "game/content.hpp"
#include "game/economy_ui.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "persistence/asset_state_loader.hpp"

namespace game {
namespace {

using engine::Rgba;
using engine::SceneObject;
using engine::ShapeKind;

// How the office looks: its colours, the room, where desks, staff and plants stand, the camera
// and the lights. The values are the designer's ("Office/Layout" in the scene settings).
struct OfficeLayout {
  Rgba floor_color{1.0f}, rug_color{1.0f}, wall_color{1.0f}, desk_color{1.0f}, desk_leg_color{1.0f},
      monitor_color{1.0f}, screen_color{1.0f}, chair_color{1.0f}, pot_color{1.0f},
      leaves_color{1.0f};
  std::vector<Rgba> staff_colors;
  glm::vec3 room_size{10.0f, 2.6f, 14.0f};  // width, wall height, depth
  glm::vec3 rug_position{0.0f}, rug_size{1.0f};
  std::vector<float> desk_rows;     // z of each row of desks
  std::vector<float> desk_columns;  // x of each desk in a row
  std::vector<glm::vec3> staff_places;
  std::vector<glm::vec3> plant_places;
  glm::vec3 camera_position{0.0f, 10.0f, -10.0f};
  float camera_pitch = 45.0f;
  float camera_field_of_view = 50.0f;
  Rgba background{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec3 ambient_color{1.0f};
  glm::vec3 spot_position{0.0f, 6.0f, 0.0f};
  glm::vec3 spot_direction{0.0f, -1.0f, 0.0f};
  float spot_angle = 70.0f;
  float spot_range = 12.0f;
  glm::vec3 spot_color{1.0f};
  float spot_intensity = 0.0f;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("floor_color", &OfficeLayout::floor_color);
    t.Field("rug_color", &OfficeLayout::rug_color);
    t.Field("wall_color", &OfficeLayout::wall_color);
    t.Field("desk_color", &OfficeLayout::desk_color);
    t.Field("desk_leg_color", &OfficeLayout::desk_leg_color);
    t.Field("monitor_color", &OfficeLayout::monitor_color);
    t.Field("screen_color", &OfficeLayout::screen_color);
    t.Field("chair_color", &OfficeLayout::chair_color);
    t.Field("pot_color", &OfficeLayout::pot_color);
    t.Field("leaves_color", &OfficeLayout::leaves_color);
    t.Field("staff_colors", &OfficeLayout::staff_colors);
    t.Field("room_size", &OfficeLayout::room_size);
    t.Field("rug_position", &OfficeLayout::rug_position);
    t.Field("rug_size", &OfficeLayout::rug_size);
    t.Field("desk_rows", &OfficeLayout::desk_rows);
    t.Field("desk_columns", &OfficeLayout::desk_columns);
    t.Field("staff_places", &OfficeLayout::staff_places);
    t.Field("plant_places", &OfficeLayout::plant_places);
    t.Field("camera_position", &OfficeLayout::camera_position);
    t.Field("camera_pitch", &OfficeLayout::camera_pitch);
    t.Field("camera_field_of_view", &OfficeLayout::camera_field_of_view);
    t.Field("background", &OfficeLayout::background);
    t.Field("ambient_color", &OfficeLayout::ambient_color);
    t.Field("spot_position", &OfficeLayout::spot_position);
    t.Field("spot_direction", &OfficeLayout::spot_direction);
    t.Field("spot_angle", &OfficeLayout::spot_angle);
    t.Field("spot_range", &OfficeLayout::spot_range);
    t.Field("spot_color", &OfficeLayout::spot_color);
    t.Field("spot_intensity", &OfficeLayout::spot_intensity);
  }
};

SceneObject& AddShape(SceneObject& parent, std::string name, ShapeKind kind, Rgba color,
                      glm::vec3 position, glm::vec3 scale) {
  SceneObject& object = parent.CreateChild(std::move(name));
  object.set_local_position(position);
  object.set_local_scale(scale);
  auto& shape = object.AddComponent<engine::Shape>();
  shape.kind = kind;
  shape.color = color;
  return object;
}
// A desk with its legs, a monitor and a chair on its far side, so that whoever sits there faces
// the camera over the desk. The proportions are the desk model's own.
SceneObject& AddDesk(SceneObject& parent, const OfficeLayout& layout, int index, glm::vec3 at) {
  SceneObject& desk = parent.CreateChild("Desk " + std::to_string(index));
  desk.set_local_position(at);
  AddShape(desk, "Top", ShapeKind::kBox, layout.desk_color, {0, 0.75f, 0}, {1.8f, 0.08f, 0.9f});
  for (float x : {-0.8f, 0.8f})
    AddShape(desk, "Leg", ShapeKind::kBox, layout.desk_leg_color, {x, 0.37f, 0},
             {0.08f, 0.74f, 0.8f});
  AddShape(desk, "Monitor", ShapeKind::kBox, layout.monitor_color, {0, 1.05f, -0.2f},
           {0.8f, 0.5f, 0.06f});
  AddShape(desk, "Screen", ShapeKind::kBox, layout.screen_color, {0, 1.07f, -0.16f},
           {0.7f, 0.4f, 0.02f});
  SceneObject& chair = desk.CreateChild("Chair");
  chair.set_local_position({0, 0, 0.85f});
  AddShape(chair, "Seat", ShapeKind::kBox, layout.chair_color, {0, 0.45f, 0}, {0.55f, 0.1f, 0.55f});
  AddShape(chair, "Back", ShapeKind::kBox, layout.chair_color, {0, 0.8f, 0.25f},
           {0.55f, 0.6f, 0.08f});
  AddShape(chair, "Post", ShapeKind::kBox, layout.desk_leg_color, {0, 0.22f, 0},
           {0.08f, 0.44f, 0.08f});
  return desk;
}

void BuildRoom(OfficeScene& scene, SceneObject& office, const OfficeLayout& layout) {
  const float width = layout.room_size.x, wall_height = layout.room_size.y,
              depth = layout.room_size.z;
  AddShape(office, "Floor", ShapeKind::kPlane, layout.floor_color, {0, 0, 0}, {width, 1, depth});
  AddShape(office, "Rug", ShapeKind::kPlane, layout.rug_color, layout.rug_position,
           layout.rug_size);
  AddShape(office, "Back Wall", ShapeKind::kBox, layout.wall_color, {0, wall_height / 2, depth / 2},
           {width, wall_height, 0.2f});
  for (float x : {-width / 2, width / 2})
    AddShape(office, "Side Wall", ShapeKind::kBox, layout.wall_color, {x, wall_height / 2, 0},
             {0.2f, wall_height, depth});

  SceneObject& desks = office.CreateChild("Desks");
  int index = 0;
  for (float z : layout.desk_rows)
    for (float x : layout.desk_columns)
      scene.desks.push_back(&AddDesk(desks, layout, ++index, {x, 0, z}));

  SceneObject& staff = office.CreateChild("Staff");
  for (std::size_t i = 0; i < layout.staff_places.size(); ++i) {
    const Rgba color = layout.staff_colors.empty()
                           ? Rgba(1.0f)
                           : layout.staff_colors[i % layout.staff_colors.size()];
    scene.staff.push_back(&AddShape(staff, "Staff " + std::to_string(i + 1), ShapeKind::kCapsule,
                                    color, layout.staff_places[i], {0.5f, 0.5f, 0.5f}));
  }

  for (const glm::vec3& at : layout.plant_places) {
    SceneObject& plant = office.CreateChild("Plant");
    plant.set_local_position(at);
    AddShape(plant, "Pot", ShapeKind::kBox, layout.pot_color, {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    AddShape(plant, "Leaves", ShapeKind::kSphere, layout.leaves_color, {0, 0.85f, 0},
             {0.9f, 0.9f, 0.9f});
  }
}

void BuildCameraAndLight(OfficeScene& scene, engine::Host& host, const OfficeLayout& layout) {
  SceneObject& camera = host.CreateObject("Main Camera");
  camera.set_position(layout.camera_position);
  scene.camera = &camera.AddComponent<engine::Camera>();
  scene.camera->field_of_view = layout.camera_field_of_view;
  scene.camera->pitch = layout.camera_pitch;
  scene.camera->background = layout.background;

  SceneObject& light = host.CreateObject("Lighting");
  scene.lighting = &light.AddComponent<engine::Lighting>();
  scene.lighting->ambient_color = layout.ambient_color;
  engine::Spotlight& spot = scene.lighting->spotlight;
  spot.enabled = layout.spot_intensity > 0.0f;
  spot.position = layout.spot_position;
  spot.direction = layout.spot_direction;
  spot.angle = layout.spot_angle;
  spot.range = layout.spot_range;
  spot.color = layout.spot_color;
  spot.intensity = layout.spot_intensity;
}

// The object at `path` below `root`, with a warning when the prefab has none.
template <class T>
T* Part(SceneObject& root, std::string_view path) {
  SceneObject* object = engine::FindByPath(root, root, path);
  T* part = object == nullptr ? nullptr : object->GetComponent<T>();
  if (part == nullptr)
    engine::LogWarningf("[OfficeScene] the office canvas has no {0} at \"{1}\"",
                        engine::TypeLabel<T>(), path);
  return part;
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

  scene.name_field = Part<ui::InputField>(canvas, "Bottom Bar/Studio Name");
  scene.lights_slider = Part<ui::Slider>(canvas, "Bottom Bar/Lights");
  engine::Lighting* lighting = scene.lighting;
  if (scene.lights_slider != nullptr && lighting != nullptr)
    scene.lights_slider->on_value_changed.Add(
        {lighting, "SetLevel"}, [lighting](float level) { lighting->level = level; });
  scene.work_button = Part<ui::Button>(canvas, "Bottom Bar/Work Button");
  if (OfficeStatus* status = scene.status; scene.work_button != nullptr && status != nullptr)
    scene.work_button->on_click.Add({status, "DoWork"}, [status] { status->DoWork(); });

  // The coin balance at the top right and the notices above everything else.
  scene.economy = BuildEconomyUi(host, assets, canvas);
  scene.money_text = scene.economy.coin_text;
  // Loading a world's balances drops every listener of the currency: the panel listens anew.
  CurrencyUIPanel* coin_panel = scene.economy.coin_panel;
  if (auto* loader = host.FindObjectOfType<AssetStateLoader>();
      loader != nullptr && coin_panel != nullptr) {
    loader->on_loaded.Add({coin_panel, "SetCurrency"},
                          [coin_panel] { coin_panel->SetCurrency(coin_panel->_currency); });
  }
}

}  // namespace

OfficeScene BuildOfficeScene(engine::Host& host, const engine::AssetRegistry& assets) {
  OfficeScene scene;
  OfficeLayout layout;
  assets.Get<SceneSettings>("OfficeSceneSettings").Apply(layout, "Office/Layout", assets);
  scene.office = &host.CreateObject("Office");
  BuildRoom(scene, *scene.office, layout);
  BuildCameraAndLight(scene, host, layout);
  BuildUi(scene, host, assets);
  return scene;
}

}  // namespace game
