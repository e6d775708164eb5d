/*
 * Shows reward notices one after another and flies coins from the place of a gain to a target.
 * ShowPanel queues a copy of each notice, DisplayNextNotification takes the front one and fills
 * the widgets, and a timer ends it and, after a pause, asks for the next. Three flags decide
 * whether a new notice may start at once: one is showing, a channel is in control, or the pause is
 * running. The two coin managers take coins from a pool, give each a tween and put it back when
 * the tween completes, so a manager must outlive its coins' flights.
 */
#include "economy/reward_alert.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "core/object_pooler.hpp"
#include "core/timed_actions.hpp"
#include "economy/currency.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace {

// These helpers accept null, so a prefab may leave out widgets and the rest of the notice still
// shows.
void SetText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->text = value;
}

void ShowObject(engine::SceneObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

void ShowWidget(engine::Component* widget, bool shown) {
  if (widget == nullptr) return;
  // Turns off just this component, while ShowObject switches a whole object with its children.
  widget->SetEnabled(shown);
}

// Places a widget stretched across its parent by its left and right edge offsets.
void SetHorizontalEdges(engine::ui::RectTransform& rect, float left, float right) {
  rect.anchor_min.x = 0;
  rect.anchor_max.x = 1;
  // With the anchors at 0 and 1, the width is the parent's width plus size_delta.x, and right
  // counts from the parent's right edge, so a negative value lies inside. For a parent 1000 wide,
  // left 30, right -30 and pivot 0.5, size_delta.x is -60, the width 940 and the anchored x 30 -
  // 30 = 0.
  rect.size_delta.x = right - left;
  rect.anchored_position.x = left + rect.size_delta.x * rect.pivot.x;
}

}  // namespace

// --- RewardAlertPanel ------------------------------------------------------------------------

void RewardAlertPanel::Start() {
  // Drops whatever was queued before Start and puts the flags in the state where the next
  // ShowPanel displays at once.
  _notifications.clear();
  _notification_currently_showing = false;
  _controlled_by_notification_channel = false;
  gap_pending_ = false;
}

void RewardAlertPanel::ShowPanel(const engine::Box& panel_info) {
  const RewardAlertInfo* info = panel_info.As<RewardAlertInfo>();
  if (info == nullptr) {
    engine::Log(
        fmt::format("{} ShowPanel ignores a payload that is not a RewardAlertInfo", name()));
    return;
  }
  _notifications.push_back(*info);
  if (_subscribe_to_notification_channel != nullptr) {
    // Raised before the test below and with the panel itself as payload, so a listener that takes
    // control during the call is already seen by the test and the panel does not start the notice
    // on its own.
    _subscribe_to_notification_channel->Raise(name(), engine::Box::Ref(*this));
  }
  // While the pause between two notices runs, the timer shows the next one; showing it now as
  // well would put two notices on screen at once.
  if (!_notification_currently_showing && !_controlled_by_notification_channel && !gap_pending_) {
    DisplayNextNotification();
  }
}

void RewardAlertPanel::DisplayNextNotification(std::function<void()> on_complete) {
  // The callback stays stored after it has run. It is called when a notice's time is up and also
  // when the queue is found empty, so it must bear repeated calls.
  _on_complete = std::move(on_complete);
  DisplayNextNotification();
}

void RewardAlertPanel::DisplayNextNotification() {
  if (_notifications.empty()) {
    _notification_currently_showing = false;
    if (_on_complete) _on_complete();
    return;
  }
  // Moved out first because pop_front destroys the element. The flag is set before the display, so
  // a ShowPanel that arrives meanwhile just queues.
  RewardAlertInfo info = std::move(_notifications.front());
  _notifications.pop_front();
  _notification_currently_showing = true;
  DisplayNotification(info);
}

float RewardAlertPanel::ShortWidth() const {
  float canvas_width = 0;
  if (_canvas != nullptr) {
    // A canvas that has no size yet falls back to its reference width. Without a canvas the result
    // is 0.
    canvas_width = _canvas->size.x > 0 ? _canvas->size.x : _canvas->reference_size.x;
  }
  return canvas_width;
}

void RewardAlertPanel::ApplyStyle(NotificationStyle style) {
  _current_style = style;
  if (style == NotificationStyle::Large) return;  // keeps the previous view; nothing slides
  const bool full = style == NotificationStyle::Full;
  ShowObject(_header_section, full);
  ShowObject(_text_section, true);
  ShowObject(_icon_section, true);
  if (_horizontal_layout_group != nullptr) {
    _horizontal_layout_group->padding_left = full ? 10.0f : 100.0f;
  }
  if (_rect_transform == nullptr) return;
  // A slide still running from the previous notice would keep overwriting the position set below,
  // and the completion of a slide-out would hide the new notice.
  slide_.Kill();
  if (full) {
    SetHorizontalEdges(*_rect_transform, 30, -30);
    resting_position_ = _rect_transform->anchored_position;
    return;
  }
  const float canvas_width = ShortWidth();
  // Example with a parent as wide as the canvas, 1080, a short width of 600 and pivot 0.5: right
  // is -480, size_delta.x is -380 and the width 700, of which 100 lie beyond the left screen edge.
  // The left padding of 100 above keeps the content clear of that hidden strip.
  SetHorizontalEdges(*_rect_transform, -100, -(canvas_width - _short_style_width));
  resting_position_ = _rect_transform->anchored_position;
  const float panel_width = canvas_width + _rect_transform->size_delta.x;
  // Starts one panel width to the left of the resting place. In the example the resting x is -290
  // and the start -990, which puts the right edge at -100, just out of sight.
  _rect_transform->anchored_position.x = resting_position_.x - panel_width;
  slide_ = host()
               .tweens()
               .AnchorPos(*_rect_transform, resting_position_, _transition_duration)
               .SetEase(engine::Ease::kOutQuad);
}

void RewardAlertPanel::ClearIconPanel() {
  if (_icon_panel != nullptr) {
    // The pointers are gathered first because destroying a child can change the list being walked.
    std::vector<engine::SceneObject*> children;
    for (const auto& child : _icon_panel->children()) children.push_back(child.get());
    for (engine::SceneObject* child : children) host().Destroy(*child);
  }
  // Cleared so that HideNow does not reach for a model that was just destroyed.
  _icon_go = nullptr;
}

void RewardAlertPanel::DisplayNotification(const RewardAlertInfo& info) {
  // AnimateOut runs once per notice; without this reset the second notice would never be hidden.
  animating_out_ = false;
  if (_confirm_button != nullptr) {
    // The handlers are rebuilt for each notice, otherwise a tap would also run the on_click of
    // earlier ones. This also removes handlers that other code has added to the button.
    _confirm_button->on_click.Clear();
    _confirm_button->on_click.Add({this, "HidePanel"}, [this] { HidePanel(); });
  }
  // Must come before the content is set: the lines below switch the same sections again according
  // to what the notice holds.
  ApplyStyle(info.style);

  const bool has_title = !info.title.empty();
  SetText(_title_text, info.title);
  ShowObject(_header_section, has_title);
  ShowWidget(_title_text, has_title);
  if (_header_section_vertical_layout_group != nullptr) {
    _header_section_vertical_layout_group->padding_right = has_title ? 10.0f : 0.0f;
    _header_section_vertical_layout_group->padding_bottom = has_title ? 10.0f : 0.0f;
  }

  const bool has_description = !info.description.empty();
  SetText(_description_text, info.description);
  ShowObject(_text_section, has_description);
  ShowWidget(_description_text, has_description);

  const bool has_icon = !info.icon.empty();
  // Assigned even when empty, so the sprite of the previous notice does not linger.
  if (_icon != nullptr) _icon->sprite = info.icon;
  ShowWidget(_icon, has_icon);
  ClearIconPanel();
  if (info.game_object != nullptr && _icon_panel != nullptr) {
    // The engine's objects carry no physics, so the copy needs nothing taken off.
    engine::SceneObject& model = host().Instantiate(*info.game_object, _icon_panel);
    model.set_local_scale(_icon_size);
    model.set_local_position(_icon_position);
    model.set_local_rotation(glm::angleAxis(glm::radians(_icon_rotation), glm::vec3(0, 1, 0)));
    // The copy is switched on explicitly, since its source may be an inactive template.
    model.SetActive(true);
    _icon_go = &model;
  }
  ShowWidget(_icon_background, info.use_glow);
  // Either a model or a sprite is reason enough to keep the section.
  ShowObject(_icon_section, info.game_object != nullptr || has_icon);

  const bool has_button = !info.btn_text.empty();
  SetText(_button_visual_text, info.btn_text);
  ShowObject(_button_visual_section, has_button);

  if (info.on_click && _confirm_button != nullptr) {
    _confirm_button->on_click.Add({this, "on_click"}, info.on_click);
  }

  // Shown last, so the old content is not seen while the widgets are being filled.
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
  if (_dismiss_after_x_seconds > 0) {
    Utilities::TimedActions::DoAfterDelay(*this, _dismiss_after_x_seconds,
                                          [this] { NotificationFinishedDisplaying(); });
  }
}

void RewardAlertPanel::HideNow() {
  ShowObject(_icon_go, false);
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

void RewardAlertPanel::AnimateOut() {
  if (animating_out_) return;  // a tap and the dismiss timer both end the same notice
  animating_out_ = true;
  if (_current_style != NotificationStyle::Short || _rect_transform == nullptr) {
    HideNow();
    return;
  }
  // Ends a slide-in that has not finished, so two tweens do not pull at the same position.
  slide_.Kill();
  // The same sum as in ApplyStyle, so the panel leaves to where it came from: in the example
  // there, from -290 back to -990.
  const float panel_width = ShortWidth() + _rect_transform->size_delta.x;
  const glm::vec2 away{resting_position_.x - panel_width, resting_position_.y};
  slide_ = host()
               .tweens()
               .AnchorPos(*_rect_transform, away, _transition_duration)
               .SetEase(engine::Ease::kOutQuad)
               .OnComplete([this] {
                 // Hides before restoring the position; the other way round, the panel would jump
                 // back into view.
                 HideNow();
                 if (_rect_transform != nullptr)
                   _rect_transform->anchored_position = resting_position_;
               });
}

void RewardAlertPanel::HidePanel() {
  // A tap only hides the panel. The showing flag and the queue stay as they are until the dismiss
  // timer calls NotificationFinishedDisplaying, so the next notice keeps its time.
  AnimateOut();
}

void RewardAlertPanel::NotificationFinishedDisplaying() {
  AnimateOut();
  // Cleared before the callback, so the callback finds the panel free. Under a channel the method
  // stops after it and leaves the next notice to the channel.
  _notification_currently_showing = false;
  if (_on_complete) _on_complete();
  if (_controlled_by_notification_channel) return;
  // During the pause ShowPanel just queues, and the timer then shows the front notice. The flag is
  // cleared first, because an empty queue at that point must let a later ShowPanel start at once.
  gap_pending_ = true;
  Utilities::TimedActions::DoAfterDelay(*this, _time_between_notifications, [this] {
    gap_pending_ = false;
    DisplayNextNotification();
  });
}

void RewardAlertPanel::OnCloned(const engine::CloneMap& map) {
  // Walks over the addresses of the fields, so each pointer is replaced in place by its
  // counterpart in the copy.
  for (engine::ui::Text** text : {&_title_text, &_description_text, &_button_visual_text})
    *text = map.Map(*text);
  _canvas_group_controller = map.Map(_canvas_group_controller);
  _icon = map.Map(_icon);
  _icon_background = map.Map(_icon_background);
  _confirm_button = map.Map(_confirm_button);
  for (engine::SceneObject** object :
       {&_icon_panel, &_header_section, &_text_section, &_icon_section, &_button_visual_section})
    *object = map.Map(*object);
  _rect_transform = map.Map(_rect_transform);
  _horizontal_layout_group = map.Map(_horizontal_layout_group);
  _header_section_vertical_layout_group = map.Map(_header_section_vertical_layout_group);
  _canvas = map.Map(_canvas);
  _icon_go = nullptr;
  // A copied handle would still refer to the original's slide, and killing it from the copy could
  // stop that one.
  slide_ = {};
}

// --- Flying coins in the scene ---------------------------------------------------------------

void CurrencyAnimation::Setup(std::function<void(engine::SceneObject&)> complete,
                              const glm::vec3& to_position) {
  // Stored before the move starts. The completion reads the field when the tween ends, so a reused
  // coin reports to its latest receiver.
  on_complete = std::move(complete);
  MoveTo(to_position);
}

void CurrencyAnimation::MoveTo(const glm::vec3& position) {
  host().tweens().Move(object(), position, 1.0f).OnComplete([this] {
    if (on_complete) on_complete(object());
  });
}

void CurrencyAnimationManager::Spawn(const engine::Box& my_object) {
  const CurrencyPair* pair = my_object.As<CurrencyPair>();
  if (pair == nullptr || object_pooler == nullptr) {
    engine::LogWarning(fmt::format("{} Spawn needs a CurrencyPair and a pool", name()));
    return;
  }
  engine::Random& random = host().random();
  for (int i = 0; i < kCoins; ++i) {
    // Each axis is drawn separately, so the coins start inside a cube around the source: with 0.5,
    // up to 0.5 away along each axis. Every coin uses three numbers from the host's generator,
    // even if the pool then yields none.
    const glm::vec3 offset{random.Range(-random_adjustment, random_adjustment),
                           random.Range(-random_adjustment, random_adjustment),
                           random.Range(-random_adjustment, random_adjustment)};
    engine::SceneObject* coin =
        object_pooler->Get(pair->from_position + offset, glm::quat(1, 0, 0, 0), false);
    if (coin == nullptr) continue;
    coin->SetActive(true);
    auto* animation = coin->GetComponent<CurrencyAnimation>();
    // Added once per coin; the component stays on the pooled object for its next flight.
    if (animation == nullptr) animation = &coin->AddComponent<CurrencyAnimation>();
    animation->Setup([this](engine::SceneObject& done) { Return(done); }, pair->to_position);
  }
}

void CurrencyAnimationManager::Return(engine::SceneObject& game_object) {
  if (object_pooler != nullptr) object_pooler->Return(&game_object);
}

// --- Flying coins on the screen overlay ------------------------------------------------------

void CurrencyAnimationUI::Setup(std::function<void(engine::SceneObject&)> complete,
                                const glm::vec2& to_position) {
  on_complete = std::move(complete);
  MoveTo(to_position);
}

void CurrencyAnimationUI::MoveTo(const glm::vec2& position) {
  MoveTo(position, 1.0f, 0.0f, 0.0f);
}

void CurrencyAnimationUI::MoveTo(const glm::vec2& position, float duration, float arc_height,
                                 float delay) {
  if (rect_transform == nullptr)
    rect_transform = object().GetComponent<engine::ui::RectTransform>();
  if (rect_transform == nullptr) return;
  // A negative time becomes 0, and a NaN or infinite duration becomes 1 second, so the tween gets
  // a usable number.
  const float seconds = std::isfinite(duration) ? std::max(duration, 0.0f) : 1.0f;
  const float wait = std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f;
  const auto done = [this] {
    if (on_complete) on_complete(object());
  };
  if (arc_height == 0.0f || !std::isfinite(arc_height)) {
    host().tweens().AnchorPos(*rect_transform, position, seconds).SetDelay(wait).OnComplete(done);
    return;
  }
  // A quadratic curve whose middle point stands arc_height to the side of the straight line.
  const glm::vec2 start = rect_transform->anchored_position;
  // From (0, 0) to (100, 0) with an arc of 20, side is (0, 1) and bend (50, 20). The curve is
  // pulled towards bend without touching it: halfway it is at (50, 10). For a zero distance side
  // is zero, which avoids a division by zero.
  const glm::vec2 way = position - start;
  const float length = glm::length(way);
  const glm::vec2 side = length > 0 ? glm::vec2(-way.y, way.x) / length : glm::vec2(0.0f);
  const glm::vec2 bend = (start + position) * 0.5f + side * arc_height;
  engine::ui::RectTransform* rect = rect_transform;
  host()
      .tweens()
      .To<float>(
          &object(), [] { return 0.0f; },
          [rect, start, bend, position](float t) {
            // The weights give exactly start at t = 0 and position at t = 1. The captured values
            // are copies, since this runs long after MoveTo has returned.
            const float u = 1.0f - t;
            rect->anchored_position = u * u * start + 2.0f * u * t * bend + t * t * position;
          },
          1.0f, seconds)
      .SetDelay(wait)
      .OnComplete(done);
}

glm::vec3 CurrencyAnimationUIManager::ScreenPoint(const glm::vec3& world) const {
  if (camera == nullptr || canvas == nullptr) return glm::vec3(0.0f);
  const glm::vec2 pixels = canvas->size * canvas->scale_factor;
  if (pixels.x <= 0 || pixels.y <= 0) return glm::vec3(0.0f);
  const glm::vec4 clip =
      camera->ProjectionMatrix(pixels.x / pixels.y) * camera->ViewMatrix() * glm::vec4(world, 1.0f);
  if (clip.w == 0) return glm::vec3(0.0f);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  // Maps -1..1 to pixels from the bottom left: x = 0.5 on 800 pixels gives 1.5 * 0.5 * 800 = 600.
  // The third part is clip.w, not a screen coordinate.
  return {(ndc.x + 1) * 0.5f * pixels.x, (ndc.y + 1) * 0.5f * pixels.y, clip.w};
}

void CurrencyAnimationUIManager::Spawn(const engine::Box& my_object) {
  CurrencyPair* pair = my_object.As<CurrencyPair>();
  if (pair == nullptr || object_pooler == nullptr) {
    engine::LogWarning(fmt::format("{} Spawn needs a CurrencyPair and a pool", name()));
    return;
  }
  // The canvas and the target's rectangle as the last layout left them: a window lays the
  // interface out every frame, and a run without one must not pay a layout for every gain.
  const float scale = canvas != nullptr && canvas->scale_factor > 0 ? canvas->scale_factor : 1.0f;
  // A screen position of practically zero length counts as not given and is worked out from the
  // world position. Dividing by the scale turns pixels into canvas units, so 600 pixels at scale 2
  // become 300. The result is written into the pair in the box.
  if (glm::dot(pair->from_position_screen, pair->from_position_screen) < 1e-10f) {
    pair->from_position_screen = ScreenPoint(pair->from_position) / scale;
  }
  if (final_transform != nullptr) {
    // The target's centre in pixels, y up from the bottom-left as screen points are.
    const float canvas_height = canvas != nullptr ? canvas->size.y : 0.0f;
    // The target's rectangle counts y downwards, hence the flip: in a canvas 1000 high, a centre
    // at 100 becomes 900. A set target replaces the pair's own to_position.
    const glm::vec2 centre = final_transform->rect.center();
    pair->to_position = glm::vec3(centre.x * scale, (canvas_height - centre.y) * scale, 0) / scale;
  }
  const int count = std::clamp(coin_count, 0, kMaxCoins);
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* coin = object_pooler->Get();
    if (coin == nullptr) continue;
    auto* rect = coin->GetComponent<engine::ui::RectTransform>();
    // Placed before it is switched on, so a reused coin does not flash up where its last flight
    // ended.
    if (rect != nullptr) rect->anchored_position = glm::vec2(pair->from_position_screen);
    coin->SetActive(true);
    auto* animation = coin->GetComponent<CurrencyAnimationUI>();
    if (animation == nullptr) animation = &coin->AddComponent<CurrencyAnimationUI>();
    animation->rect_transform = rect;
    // Set directly because Setup would at once start a straight one-second flight.
    animation->on_complete = [this](engine::SceneObject& done) {
      Return(done);
      Pulse();
    };
    // Each coin bows a little differently (from random_adjustment less to as much more), so that a
    // handful reads as a handful. The spread is even rather than drawn: a look must not use up
    // the game's random numbers, which decide the play.
    const float spread =
        count > 1 ? 2.0f * static_cast<float>(i) / static_cast<float>(count - 1) - 1.0f : 0.0f;
    // With five coins, an arc of 100 and an adjustment of 0.2, the spread runs -1, -0.5, 0, 0.5, 1
    // and the arcs are 80, 90, 100, 110, 120. A single coin has spread 0 and flies the plain arc.
    const float arc = arc_height * (1.0f + random_adjustment * spread);
    animation->MoveTo(glm::vec2(pair->to_position), duration, arc,
                      launch_interval * static_cast<float>(i));
  }
}

void CurrencyAnimationUIManager::Pulse() {
  if (final_transform == nullptr || pulse_scale == 1.0f || !std::isfinite(pulse_scale)) return;
  engine::ui::RectTransform* target = final_transform;
  engine::Tweens& tweens = host().tweens();
  // A pulse already running restarts from the target's resting size.
  if (!pulsing_.IsActive()) rest_size_ = target->size_delta;
  pulsing_.Kill();
  target->size_delta = rest_size_;
  // Half the time grows and the second, reversed loop shrinks. A size of 100 with scale 1.2 and
  // 0.3 seconds reaches 120 after 0.15 and is back at 100 after 0.3.
  const float half = std::max(pulse_duration, 0.0f) * 0.5f;
  pulsing_ = tweens
                 .To<glm::vec2>(
                     &target->object(), [target] { return target->size_delta; },
                     [target](glm::vec2 size) { target->size_delta = size; },
                     rest_size_ * pulse_scale, half)
                 .SetLoops(2, engine::LoopType::kYoyo);
}

void CurrencyAnimationUIManager::Return(engine::SceneObject& game_object) {
  if (object_pooler != nullptr) object_pooler->Return(&game_object);
}
