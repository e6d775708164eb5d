#include "game/economy_ui.hpp"

#include "core/component_listener.hpp"
#include "engine/log.hpp"

namespace game {

namespace ui = engine::ui;

namespace {

void BuildCoinPanel(const engine::AssetRegistry& assets, engine::SceneObject& canvas,
                    EconomyUi& built) {
  auto& panel =
      ui::CreateImage(canvas, "Coin Balance", "", ui::Placement::At({1, 1}, {-16, -22}, {200, 56}),
                      {0.08f, 0.09f, 0.12f, 0.85f})
          .object();
  built.coin_icon =
      &ui::CreateImage(panel, "Coin Icon", "", ui::Placement::At({0, 0.5f}, {8, 0}, {44, 44}));
  built.coin_text =
      &ui::CreateText(panel, "Coin Amount", "", {{0, 0}, {1, 1}, {0, 0.5f}, {60, 0}, {-68, 0}}, 30);
  built.coin_text->alignment = ui::TextAlign::kLeft;

  auto& component = panel.AddComponent<CurrencyUIPanel>();
  component._image = built.coin_icon;
  component._text = built.coin_text;
  component._currency = assets.Find<Currency>("Coins");
  if (component._currency == nullptr) engine::LogWarning("[EconomyUi] no \"Coins\" currency");
  built.coin_panel = &component;
}

void BuildAlertPanel(const engine::AssetRegistry& assets, engine::SceneObject& canvas,
                     EconomyUi& built) {
  auto& background = ui::CreateImage(canvas, "Reward Alert", "",
                                     {{0, 1}, {1, 1}, {0.5f, 1}, {0, -220}, {-60, 150}},
                                     {0.1f, 0.1f, 0.14f, 0.95f});
  engine::SceneObject& root = background.object();
  auto& panel = root.AddComponent<RewardAlertPanel>();
  panel._rect_transform = root.GetComponent<ui::RectTransform>();
  panel._canvas = canvas.GetComponent<ui::Canvas>();
  panel._confirm_button = &root.AddComponent<ui::Button>();
  auto& row = root.AddComponent<ui::HorizontalLayoutGroup>();
  row.SetPadding(10);
  row.spacing = 12;
  row.child_alignment = ui::ChildAlignment::kMiddleLeft;
  row.control_child_height = true;
  panel._horizontal_layout_group = &row;

  auto& icon_section = ui::CreateWidget(root, "Icon Section", ui::Placement::Centered({110, 110}));
  panel._icon_section = &icon_section.object();
  panel._icon_background = &ui::CreateImage(icon_section.object(), "Glow", "glow",
                                            ui::Placement::Stretch(), {1, 0.9f, 0.5f, 0.6f});
  panel._icon = &ui::CreateImage(icon_section.object(), "Icon", "", ui::Placement::Stretch(8));
  panel._icon_panel =
      &ui::CreateWidget(icon_section.object(), "Icon Panel", ui::Placement::Stretch()).object();

  auto& text_section = ui::CreateWidget(root, "Text Section", ui::Placement::Centered({340, 130}));
  panel._text_section = &text_section.object();
  auto& column = text_section.object().AddComponent<ui::VerticalLayoutGroup>();
  column.control_child_width = true;
  column.spacing = 4;

  auto& header =
      ui::CreateWidget(text_section.object(), "Header Section", ui::Placement::Centered({340, 40}));
  panel._header_section = &header.object();
  panel._header_section_vertical_layout_group =
      &header.object().AddComponent<ui::VerticalLayoutGroup>();
  panel._title_text = &ui::CreateText(header.object(), "Title", "", ui::Placement::Stretch(), 30);
  panel._description_text = &ui::CreateText(text_section.object(), "Description", "",
                                            ui::Placement::Centered({340, 56}), 24);

  auto& button_section =
      ui::CreateWidget(text_section.object(), "Button Section", ui::Placement::Centered({340, 34}));
  panel._button_visual_section = &button_section.object();
  panel._button_visual_text =
      &ui::CreateText(button_section.object(), "Button Text", "", ui::Placement::Stretch(), 24);

  panel._canvas_group_controller = &root.AddComponent<ui::ShowHide>();
  panel._canvas_group_controller->Hide();
  panel._subscribe_to_notification_channel =
      assets.Find<GameEventData>("OnNotificationPanelQueued");

  if (auto* alerts = assets.Find<GameEventData>("OnRewardAlert")) {
    auto& listener = root.AddComponent<ComponentListener>();
    listener.Setup();
    RewardAlertPanel* target = &panel;
    listener.Add(*alerts, [target](const engine::Box& info) { target->ShowPanel(info); });
  } else {
    engine::LogWarning("[EconomyUi] no \"OnRewardAlert\" channel; the alert panel hears nothing");
  }
  built.alert_panel = &panel;
  built.alert_show_hide = panel._canvas_group_controller;
}

}  // namespace

EconomyUi BuildEconomyUi(engine::Host& /*host*/, const engine::AssetRegistry& assets,
                         engine::SceneObject& canvas) {
  EconomyUi built;
  BuildCoinPanel(assets, canvas, built);
  BuildAlertPanel(assets, canvas, built);
  return built;
}

}  // namespace game
