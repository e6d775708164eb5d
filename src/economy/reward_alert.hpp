#pragma once

#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "core/game_event.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/routine.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"

namespace Utilities::Pooler {
class ObjectPooler;
class ObjectPoolerUI;
}  // namespace Utilities::Pooler

enum class NotificationStyle { Full = 0, Short = 1, Large = 2 };

template <>
struct engine::EnumNames<NotificationStyle> {
  static constexpr std::pair<NotificationStyle, std::string_view> kNames[] = {
      {NotificationStyle::Full, "Full"},
      {NotificationStyle::Short, "Short"},
      {NotificationStyle::Large, "Large"}};
};

// The payload of the notification events: one notice for the alert panel.
class RewardAlertInfo : public engine::Object {
 public:
  std::string title;
  std::string description;
  std::string btn_text;
  std::string icon;                            // a sprite name
  engine::SceneObject* game_object = nullptr;  // a 3D model shown instead of the icon
  bool use_glow = true;
  std::function<void()> on_click;
  NotificationStyle style = NotificationStyle::Full;

  RewardAlertInfo() = default;
  // A short notice: one line of text.
  RewardAlertInfo(std::string text, std::string icon_sprite, std::function<void()> click,
                  bool glow = true)
      : description(std::move(text)),
        icon(std::move(icon_sprite)),
        use_glow(glow),
        on_click(std::move(click)),
        style(NotificationStyle::Short) {}
  RewardAlertInfo(std::string title_text, std::string description_text, std::string icon_sprite,
                  std::function<void()> click, bool glow = true)
      : title(std::move(title_text)),
        description(std::move(description_text)),
        icon(std::move(icon_sprite)),
        use_glow(glow),
        on_click(std::move(click)) {}
  RewardAlertInfo(std::string title_text, std::string description_text, engine::SceneObject* model,
                  std::function<void()> click, bool glow = true)
      : title(std::move(title_text)),
        description(std::move(description_text)),
        game_object(model),
        use_glow(glow),
        on_click(std::move(click)) {}
};

// Queues notices and shows them one after another, as a full card or a short strip that slides
// in from the side; each dismisses itself after a while.
class RewardAlertPanel : public engine::Component {
 public:
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _description_text = nullptr;
  engine::ui::Text* _button_visual_text = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _icon_background = nullptr;
  engine::ui::Button* _confirm_button = nullptr;
  glm::vec3 _icon_size{150.0f, 150.0f, 150.0f};
  glm::vec3 _icon_position{0.0f, 0.0f, -40.0f};
  float _icon_rotation = 170;
  engine::SceneObject* _icon_panel = nullptr;
  float _dismiss_after_x_seconds = 1;
  float _time_between_notifications = 0.25f;
  float _transition_duration = 0.25f;
  engine::SceneObject* _header_section = nullptr;
  engine::SceneObject* _text_section = nullptr;
  engine::SceneObject* _icon_section = nullptr;
  engine::SceneObject* _button_visual_section = nullptr;
  engine::ui::RectTransform* _rect_transform = nullptr;
  engine::ui::HorizontalLayoutGroup* _horizontal_layout_group = nullptr;
  engine::ui::VerticalLayoutGroup* _header_section_vertical_layout_group = nullptr;
  engine::ui::Canvas* _canvas = nullptr;
  GameEventData* _subscribe_to_notification_channel = nullptr;
  float _short_style_width = 425;
  engine::SceneObject* _icon_go = nullptr;
  std::deque<RewardAlertInfo> _notifications;
  bool _notification_currently_showing = false;
  bool _controlled_by_notification_channel = false;
  std::function<void()> _on_complete;
  NotificationStyle _current_style = NotificationStyle::Full;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title_text", &RewardAlertPanel::_title_text);
    t.Field("_description_text", &RewardAlertPanel::_description_text);
    t.Field("_button_visual_text", &RewardAlertPanel::_button_visual_text);
    t.Field("_canvas_group_controller", &RewardAlertPanel::_canvas_group_controller);
    t.Field("_icon", &RewardAlertPanel::_icon);
    t.Field("_icon_background", &RewardAlertPanel::_icon_background);
    t.Field("_confirm_button", &RewardAlertPanel::_confirm_button);
    t.Field("_icon_panel", &RewardAlertPanel::_icon_panel);
    t.Field("_header_section", &RewardAlertPanel::_header_section);
    t.Field("_text_section", &RewardAlertPanel::_text_section);
    t.Field("_icon_section", &RewardAlertPanel::_icon_section);
    t.Field("_button_visual_section", &RewardAlertPanel::_button_visual_section);
    t.Field("_rect_transform", &RewardAlertPanel::_rect_transform);
    t.Field("_horizontal_layout_group", &RewardAlertPanel::_horizontal_layout_group);
    t.Field("_header_section_vertical_layout_group",
            &RewardAlertPanel::_header_section_vertical_layout_group);
    t.Field("_canvas", &RewardAlertPanel::_canvas);
    t.Field("_icon_size", &RewardAlertPanel::_icon_size);
    t.Field("_icon_position", &RewardAlertPanel::_icon_position);
    t.Field("_icon_rotation", &RewardAlertPanel::_icon_rotation);
    t.Field("_dismiss_after_x_seconds", &RewardAlertPanel::_dismiss_after_x_seconds);
    t.Field("_time_between_notifications", &RewardAlertPanel::_time_between_notifications);
    t.Field("_transition_duration", &RewardAlertPanel::_transition_duration);
    t.Field("_subscribe_to_notification_channel",
            &RewardAlertPanel::_subscribe_to_notification_channel);
    t.Field("_short_style_width", &RewardAlertPanel::_short_style_width);
  }

  void ShowPanel(const engine::Box& panel_info);
  void DisplayNextNotification();
  void DisplayNextNotification(std::function<void()> on_complete);
  void ControlledByNotificationChannel() { _controlled_by_notification_channel = true; }
  void HidePanel();
  void NotificationFinishedDisplaying();

  bool waiting_between_notifications() const { return gap_pending_; }

  void Start() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void DisplayNotification(const RewardAlertInfo& info);
  void ApplyStyle(NotificationStyle style);
  void AnimateOut();
  void HideNow();
  void ClearIconPanel();
  float ShortWidth() const;

  bool gap_pending_ = false;          // waiting the pause before the next notice
  bool animating_out_ = false;        // the notice on screen is already on its way out
  glm::vec2 resting_position_{0.0f};  // where a short notice sits once slid in
  engine::Tween slide_;
};

// Moves one flying coin to its target and hands it back when it arrives.
class CurrencyAnimation : public engine::Component {
 public:
  std::function<void(engine::SceneObject&)> on_complete;

  void Setup(std::function<void(engine::SceneObject&)> complete, const glm::vec3& to_position);
  void MoveTo(const glm::vec3& position);
};

// Flies a few coins through the 3D scene from where money was earned.
class CurrencyAnimationManager : public engine::Component {
 public:
  engine::SceneObject* coin_template = nullptr;
  Utilities::Pooler::ObjectPooler* object_pooler = nullptr;
  float random_adjustment = 1;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("random_adjustment", &CurrencyAnimationManager::random_adjustment);
  }

  static constexpr int kCoins = 3;

  // my_object: a CurrencyPair.
  void Spawn(const engine::Box& my_object);
  void Return(engine::SceneObject& game_object);
};

class CurrencyAnimationUI : public engine::Component {
 public:
  engine::ui::RectTransform* rect_transform = nullptr;
  std::function<void(engine::SceneObject&)> on_complete;

  void Setup(std::function<void(engine::SceneObject&)> complete, const glm::vec2& to_position);
  void MoveTo(const glm::vec2& position);
  // Flies from where the coin stands to `position` in `duration` seconds after `delay`, bowed
  // `arc_height` canvas units to the side of the straight line (0 flies straight).
  void MoveTo(const glm::vec2& position, float duration, float arc_height, float delay);
};

// Flies a few coin widgets over the screen from where money was earned to the balance display.
// When a coin arrives, the target gives a short pulse (when pulse_scale is not 1).
class CurrencyAnimationUIManager : public engine::Component {
 public:
  engine::SceneObject* coin_template = nullptr;
  engine::ui::RectTransform* rect_transform = nullptr;
  engine::ui::RectTransform* final_transform = nullptr;
  engine::Camera* camera = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  Utilities::Pooler::ObjectPoolerUI* object_pooler = nullptr;
  float random_adjustment = 0.25f;
  int coin_count = 3;            // coins per gain
  float duration = 1.0f;         // seconds of one coin's flight
  float launch_interval = 0.0f;  // seconds between two coins' starts
  float arc_height = 0.0f;       // how far a flight bows from the straight line, canvas units
  float pulse_scale = 1.0f;      // the target's size at the height of its pulse
  float pulse_duration = 0.2f;   // seconds of the whole pulse

  template <class Table>
  static void Describe(Table& t) {
    t.Field("random_adjustment", &CurrencyAnimationUIManager::random_adjustment);
    t.Field("coin_count", &CurrencyAnimationUIManager::coin_count);
    t.Field("duration", &CurrencyAnimationUIManager::duration);
    t.Field("launch_interval", &CurrencyAnimationUIManager::launch_interval);
    t.Field("arc_height", &CurrencyAnimationUIManager::arc_height);
    t.Field("pulse_scale", &CurrencyAnimationUIManager::pulse_scale);
    t.Field("pulse_duration", &CurrencyAnimationUIManager::pulse_duration);
  }

  // Coins above this many per gain are not flown: a designer's typo must not flood the screen.
  static constexpr int kMaxCoins = 32;

  // my_object: a CurrencyPair, whose screen start and target are filled in place.
  void Spawn(const engine::Box& my_object);
  void Return(engine::SceneObject& game_object);

 private:
  void Pulse();

  engine::Tween pulsing_;
  glm::vec2 rest_size_{0.0f};
  glm::vec3 ScreenPoint(const glm::vec3& world) const;
};
