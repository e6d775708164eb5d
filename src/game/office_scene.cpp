#include "game/office_scene.hpp"

#include <array>
#include <string>

#include "calendar/time_manager.hpp"
#include "game/content.hpp"
#include "game/economy_ui.hpp"
#include "persistence/asset_state_loader.hpp"

namespace game {
namespace {

using engine::Rgba;
using engine::SceneObject;
using engine::ShapeKind;

constexpr Rgba kFloor{0.80f, 0.60f, 0.40f, 1.0f};
constexpr Rgba kRug{0.62f, 0.28f, 0.22f, 1.0f};
constexpr Rgba kWall{0.93f, 0.87f, 0.76f, 1.0f};
constexpr Rgba kDesk{0.55f, 0.36f, 0.22f, 1.0f};
constexpr Rgba kDeskLeg{0.30f, 0.22f, 0.16f, 1.0f};
constexpr Rgba kMonitor{0.12f, 0.13f, 0.16f, 1.0f};
constexpr Rgba kScreen{0.35f, 0.65f, 0.90f, 1.0f};
constexpr Rgba kChair{0.25f, 0.32f, 0.45f, 1.0f};
constexpr Rgba kPot{0.75f, 0.45f, 0.30f, 1.0f};
constexpr Rgba kLeaves{0.30f, 0.60f, 0.30f, 1.0f};
constexpr std::array<Rgba, 4> kStaffColors{{{0.90f, 0.45f, 0.35f, 1.0f},
                                            {0.35f, 0.60f, 0.85f, 1.0f},
                                            {0.95f, 0.75f, 0.30f, 1.0f},
                                            {0.55f, 0.45f, 0.80f, 1.0f}}};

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
// the camera over the desk.
SceneObject& AddDesk(SceneObject& parent, int index, glm::vec3 at) {
  SceneObject& desk = parent.CreateChild("Desk " + std::to_string(index));
  desk.set_local_position(at);
  AddShape(desk, "Top", ShapeKind::kBox, kDesk, {0, 0.75f, 0}, {1.8f, 0.08f, 0.9f});
  for (float x : {-0.8f, 0.8f})
    AddShape(desk, "Leg", ShapeKind::kBox, kDeskLeg, {x, 0.37f, 0}, {0.08f, 0.74f, 0.8f});
  AddShape(desk, "Monitor", ShapeKind::kBox, kMonitor, {0, 1.05f, -0.2f}, {0.8f, 0.5f, 0.06f});
  AddShape(desk, "Screen", ShapeKind::kBox, kScreen, {0, 1.07f, -0.16f}, {0.7f, 0.4f, 0.02f});
  SceneObject& chair = desk.CreateChild("Chair");
  chair.set_local_position({0, 0, 0.85f});
  AddShape(chair, "Seat", ShapeKind::kBox, kChair, {0, 0.45f, 0}, {0.55f, 0.1f, 0.55f});
  AddShape(chair, "Back", ShapeKind::kBox, kChair, {0, 0.8f, 0.25f}, {0.55f, 0.6f, 0.08f});
  AddShape(chair, "Post", ShapeKind::kBox, kDeskLeg, {0, 0.22f, 0}, {0.08f, 0.44f, 0.08f});
  return desk;
}

void BuildRoom(OfficeScene& scene, SceneObject& office) {
  constexpr float kWidth = 10.0f, kDepth = 14.0f, kWallHeight = 2.6f;
  AddShape(office, "Floor", ShapeKind::kPlane, kFloor, {0, 0, 0}, {kWidth, 1, kDepth});
  AddShape(office, "Rug", ShapeKind::kPlane, kRug, {0, 0.01f, 4.6f}, {4.5f, 1, 2.6f});
  AddShape(office, "Back Wall", ShapeKind::kBox, kWall, {0, kWallHeight / 2, kDepth / 2},
           {kWidth, kWallHeight, 0.2f});
  for (float x : {-kWidth / 2, kWidth / 2})
    AddShape(office, "Side Wall", ShapeKind::kBox, kWall, {x, kWallHeight / 2, 0},
             {0.2f, kWallHeight, kDepth});

  SceneObject& desks = office.CreateChild("Desks");
  int index = 0;
  for (float z : {-4.2f, -1.2f, 1.8f})
    for (float x : {-2.0f, 2.0f}) scene.desks.push_back(&AddDesk(desks, ++index, {x, 0, z}));

  SceneObject& staff = office.CreateChild("Staff");
  const std::array<glm::vec3, 4> places{
      {{-2.0f, 0.75f, -3.35f}, {2.0f, 0.75f, -0.35f}, {-2.0f, 0.75f, 2.65f}, {0.6f, 0.5f, 4.6f}}};
  for (std::size_t i = 0; i < places.size(); ++i)
    scene.staff.push_back(&AddShape(staff, "Staff " + std::to_string(i + 1), ShapeKind::kCapsule,
                                    kStaffColors[i], places[i], {0.5f, 0.5f, 0.5f}));

  for (float x : {-4.2f, 4.2f}) {
    SceneObject& plant = office.CreateChild("Plant");
    plant.set_local_position({x, 0, 6.0f});
    AddShape(plant, "Pot", ShapeKind::kBox, kPot, {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    AddShape(plant, "Leaves", ShapeKind::kSphere, kLeaves, {0, 0.85f, 0}, {0.9f, 0.9f, 0.9f});
  }
}

void BuildCameraAndLight(OfficeScene& scene, engine::Host& host) {
  SceneObject& camera = host.CreateObject("Main Camera");
  camera.set_position({0, 11.0f, -11.5f});
  scene.camera = &camera.AddComponent<engine::Camera>();
  scene.camera->field_of_view = 50.0f;
  scene.camera->pitch = 48.0f;
  scene.camera->background = {0.16f, 0.14f, 0.13f, 1.0f};

  SceneObject& light = host.CreateObject("Lighting");
  scene.lighting = &light.AddComponent<engine::Lighting>();
  scene.lighting->ambient_color = {1.0f, 0.96f, 0.9f};
  engine::Spotlight& spot = scene.lighting->spotlight;
  spot.enabled = true;
  spot.position = {0, 6.0f, 0};
  spot.direction = {0, -1, 0.1f};
  spot.angle = 70.0f;
  spot.range = 12.0f;
  spot.color = {1.0f, 0.85f, 0.6f};
  spot.intensity = 0.5f;
}

void BuildUi(OfficeScene& scene, engine::Host& host, const engine::AssetRegistry& assets) {
  const auto& settings = assets.Get<SceneSettings>("OfficeSceneSettings");
  namespace ui = engine::ui;
  scene.canvas = &ui::CreateCanvas(host, "Canvas");
  SceneObject& canvas = scene.canvas->object();
  auto& status = canvas.AddComponent<OfficeStatus>();
  settings.Apply(status, "Canvas/OfficeStatus", assets);
  scene.status = &status;

  // The top panel: the calendar on the left (date, month, year, week, time and a light for
  // each weekday), the coins on the right, the day's progress below.
  SceneObject& top =
      ui::CreateImage(canvas, "Top Panel", "", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 112}},
                      {0.13f, 0.15f, 0.20f, 1.0f})
          .object();
  SceneObject& clock_object = top.CreateChild("Clock");
  clock_object.SetActive(false);  // wakes once its texts are in place
  ui::Text* clock_texts[4] = {};
  const char* captions[4] = {"Day", "Month", "Year", "Week"};
  for (int i = 0; i < 4; ++i) {
    const float x = 20.0f + 62.0f * static_cast<float>(i);
    ui::CreateText(top, std::string(captions[i]) + " Caption", captions[i],
                   {{0, 1}, {0, 1}, {0, 1}, {x, -8}, {58, 18}}, 15)
        .color = {0.7f, 0.72f, 0.8f, 1};
    clock_texts[i] =
        &ui::CreateText(top, captions[i], "", {{0, 1}, {0, 1}, {0, 1}, {x, -26}, {58, 40}}, 34);
  }
  scene.date_text = clock_texts[0];
  scene.time_text =
      &ui::CreateText(top, "Time", "", {{0, 1}, {0, 1}, {0, 1}, {234, -72}, {100, 20}}, 18);
  auto& clock = clock_object.AddComponent<ClockManager>();
  clock._date_text = clock_texts[0];
  clock._month_text = clock_texts[1];
  clock._year_text = clock_texts[2];
  clock._week_text = clock_texts[3];
  clock._time_text = scene.time_text;
  const char* weekdays = "MTWTFSS";
  for (int i = 0; i < 7; ++i) {
    const glm::vec2 at{20.0f + 30.0f * static_cast<float>(i), -74};
    auto& light = ui::CreateImage(top, std::string("Weekday ") + std::to_string(i + 1), "",
                                  {{0, 1}, {0, 1}, {0, 1}, at, {26, 16}}, clock._off_day_color);
    ui::CreateText(light.object(), "Letter", std::string(1, weekdays[i]),
                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 12)
        .color = {0.1f, 0.1f, 0.12f, 1};
    clock._day_of_week_indicators.push_back(&light);
  }
  settings.Apply(clock, "Clock/ClockManager", assets);
  for (ui::Image* light : clock._day_of_week_indicators) light->color = clock._off_day_color;
  clock_object.SetActive(true);
  scene.clock = &clock;

  ui::CreateImage(top, "Day Bar Back", "", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-48, 8}},
                  {1, 1, 1, 0.15f});
  auto& day_bar = ui::CreateImage(
      top, "Day Bar", "", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-48, 8}}, {0.95f, 0.75f, 0.3f, 1});
  day_bar.raycast_target = false;

  auto& panel = canvas.AddComponent<TopPanel>();
  panel.day_bar = &day_bar;
  panel.Refresh();
  scene.top_panel = &panel;

  // The bottom bar: the studio's name, a light dimmer and the work button.
  SceneObject& bottom =
      ui::CreateImage(canvas, "Bottom Bar", "", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150}},
                      {0.13f, 0.15f, 0.20f, 1.0f})
          .object();
  bottom.AddComponent<ui::CanvasGroup>();  // lets the bar fade as one
  // The controls take the left part of the bar and the button the right part, so that they
  // keep apart at every UI scale.
  scene.name_field = &ui::CreateInputField(bottom, "Studio Name", "Studio name",
                                           {{0, 1}, {0.58f, 1}, {0, 1}, {20, -20}, {-28, 44}});
  scene.name_field->font_size = 20;
  ui::CreateText(bottom, "Lights Label", "<color=#FFD27F>Lights</color>",
                 {{0, 0}, {0, 0}, {0, 0.5f}, {20, 42}, {80, 40}}, 20)
      .alignment = ui::TextAlign::kLeft;
  scene.lights_slider = &ui::CreateSlider(
      bottom, "Lights", {{0, 0}, {0.58f, 0}, {0, 0.5f}, {108, 42}, {-124, 16}}, 0.2f, 1.0f, 1.0f);
  scene.lights_slider->fill_color = {0.95f, 0.75f, 0.3f, 1};
  engine::Lighting* lighting = scene.lighting;
  scene.lights_slider->on_value_changed.Add({lighting, "SetLevel"},
                                            [lighting](float level) { lighting->level = level; });

  scene.work_button = &ui::CreateButton(bottom, "Work Button", "<b>Work</b>",
                                        {{0.62f, 0}, {1, 1}, {1, 0.5f}, {-20, 0}, {-20, -40}});
  scene.work_button->object().GetComponent<ui::Image>()->color = {0.95f, 0.75f, 0.3f, 1};
  if (ui::Text* label = ui::ButtonLabel(*scene.work_button)) {
    label->font_size = 34;
    label->color = {0.15f, 0.1f, 0.05f, 1};
  }
  scene.work_button->on_click.Add({&status, "DoWork"}, [&status] { status.DoWork(); });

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
  scene.office = &host.CreateObject("Office");
  BuildRoom(scene, *scene.office);
  BuildCameraAndLight(scene, host);
  BuildUi(scene, host, assets);
  return scene;
}

}  // namespace game
