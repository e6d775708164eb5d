#include "game/economy_ui.hpp"

#include "core/component_listener.hpp"
#include "engine/log.hpp"

namespace game {

namespace ui = engine::ui;

namespace {

void BuildCoinPanel(const engine::AssetRegistry& assets, engine::SceneObject& canvas,
                    EconomyUi& built) {
  const ui::Placement unplaced;  // the designer's layout places the widgets
  auto& panel = ui::CreateImage(canvas, "Coin Balance", "", unplaced).object();
  built.coin_icon = &ui::CreateImage(panel, "Coin Icon", "", unplaced);
  built.coin_text = &ui::CreateText(panel, "Coin Amount", "", unplaced);

  auto& component = panel.AddComponent<CurrencyUIPanel>();
  component._image = built.coin_icon;
  component._text = built.coin_text;
  component._currency = assets.Find<Currency>("Coins");
  if (component._currency == nullptr) engine::LogWarning("[EconomyUi] no \"Coins\" currency");
  built.coin_panel = &component;
}

void BuildAlertPanel(const engine::AssetRegistry& assets, engine::SceneObject& canvas,
                     EconomyUi& built) {
  const ui::Placement unplaced;  // the designer's layout places the widgets
  auto& background = ui::CreateImage(canvas, "Reward Alert", "", unplaced);
  engine::SceneObject& root = background.object();
  auto& panel = root.AddComponent<RewardAlertPanel>();
  panel._rect_transform = root.GetComponent<ui::RectTransform>();
  panel._canvas = canvas.GetComponent<ui::Canvas>();
  panel._confirm_button = &root.AddComponent<ui::Button>();
  panel._horizontal_layout_group = &root.AddComponent<ui::HorizontalLayoutGroup>();

  auto& icon_section = ui::CreateWidget(root, "Icon Section", unplaced);
  panel._icon_section = &icon_section.object();
  panel._icon_background =
      &ui::CreateImage(icon_section.object(), "Glow", "glow", ui::Placement::Stretch());
  panel._icon = &ui::CreateImage(icon_section.object(), "Icon", "", unplaced);
  panel._icon_panel =
      &ui::CreateWidget(icon_section.object(), "Icon Panel", ui::Placement::Stretch()).object();

  auto& text_section = ui::CreateWidget(root, "Text Section", unplaced);
  panel._text_section = &text_section.object();
  text_section.object().AddComponent<ui::VerticalLayoutGroup>();

  auto& header = ui::CreateWidget(text_section.object(), "Header Section", unplaced);
  panel._header_section = &header.object();
  panel._header_section_vertical_layout_group =
      &header.object().AddComponent<ui::VerticalLayoutGroup>();
  panel._title_text = &ui::CreateText(header.object(), "Title", "", ui::Placement::Stretch());
  panel._description_text = &ui::CreateText(text_section.object(), "Description", "", unplaced);

  auto& button_section = ui::CreateWidget(text_section.object(), "Button Section", unplaced);
  panel._button_visual_section = &button_section.object();
  panel._button_visual_text =
      &ui::CreateText(button_section.object(), "Button Text", "", ui::Placement::Stretch());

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
