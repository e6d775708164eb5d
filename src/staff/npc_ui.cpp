/*
 * Animates the widgets that float over a staff member by setting sprites, text and fill amounts
 * and starting tweens on them. The bubble and the bar keep handles to their tweens, because a new
 * call must stop the old animation before it drives the same widget. Rising numbers work from a
 * pool: a request takes an inactive row or instantiates one, resets it, then starts a climb and a
 * fade, and the end of the fade deactivates the row and so frees it for reuse. Cloned components
 * point at the copied widgets and start without running tweens of their own.
 */
#include "staff/npc_ui.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace NPC {
namespace {

constexpr engine::ui::Color kOpaqueWhite{1, 1, 1, 1};

// Logs that a widget the component needs was not set in its prefab; true when it is missing.
template <class T>
bool Missing(const T* widget, const engine::Component& owner, const char* field) {
  if (widget != nullptr) return false;
  engine::LogWarning(fmt::format("[{}] {} is not set", owner.name(), field));
  return true;
}

}  // namespace

// --- ChatBubble ------------------------------------------------------------------------------

void ChatBubble::Setup(std::function<void()> on_click) {
  // The checks short-circuit, so one call logs just the first missing widget and changes nothing.
  // The canvas group is optional and is tested separately below.
  if (Missing(_image, *this, "_image") || Missing(_background, *this, "_background") ||
      Missing(_button, *this, "_button"))
    return;
  // Both fades stop before the colours are set; a tween still running would overwrite the
  // transparent paint on its next step.
  _icon_fade_tween.Kill();
  _background_fade_tween.Kill();
  _image->color = _transparent;
  _background->color = _transparent;
  // Clearing first keeps repeated setups from stacking actions, so a tap runs the latest callback
  // once. An empty `on_click` leaves the button without an action.
  _button->on_click.Clear();
  if (on_click) _button->on_click.Add({this, "OnClick"}, std::move(on_click));
  _button->SetEnabled(true);
  if (_canvas_group_controller != nullptr) {
    _canvas_group_controller->alpha = 1;
    _canvas_group_controller->interactable = true;
    _canvas_group_controller->blocks_raycasts = true;
  }
}

// Starts from opaque white whatever the previous fade left behind, which is alpha 0 once one has
// finished. The caller keeps the returned handle and must kill the earlier fade of the same image
// first.
engine::Tween ChatBubble::FadeOut(engine::ui::Image& image, float duration) {
  image.color = kOpaqueWhite;
  // Written as a negated comparison so that a NaN duration also takes this branch, along with zero
  // and negative ones.
  if (!(duration > 0)) {  // nothing to blink through: gone at once
    image.color.a = 0;
    return {};
  }
  engine::ui::Image* faded = &image;
  // An even number of flashes would end where it started; the fade always ends transparent.
  return host()
      .tweens()
      .Fade(image, 0, duration)
      .SetEase(engine::Ease::kFlash, _flashes, _flash_period)
      .OnComplete([faded] { faded->color.a = 0; });
}

void ChatBubble::ShowThenFade(const std::string& sprite, float duration) {
  if (Missing(_image, *this, "_image")) return;
  _icon_fade_tween.Kill();
  _image->sprite = sprite;
  _icon_fade_tween = FadeOut(*_image, duration);
}

// Background and icon fade through separate handles but start in the same call with the same
// duration, so they blink together.
void ChatBubble::ShowButtonThenFade(const std::string& sprite, float duration) {
  if (Missing(_background, *this, "_background")) return;
  _background_fade_tween.Kill();
  _background_fade_tween = FadeOut(*_background, duration);
  ShowThenFade(sprite, duration);
}

void ChatBubble::Show(const std::string& sprite, const std::string& /*text*/) {
  if (Missing(_image, *this, "_image") || Missing(_button, *this, "_button")) return;
  _image->sprite = sprite;
  _button->SetEnabled(false);
}

void ChatBubble::OnCloned(const engine::CloneMap& map) {
  // The copied pointers still name the original's widgets until they are mapped; without this the
  // copy would paint the original's bubble.
  _image = map.Map(_image);
  _background = map.Map(_background);
  _button = map.Map(_button);
  _canvas_group_controller = map.Map(_canvas_group_controller);
  _icon_fade_tween = {};  // the original's fades are not the copy's
  _background_fade_tween = {};
}

// --- NPCFillImageUI --------------------------------------------------------------------------

void NPCFillImageUI::UpdateUI(float curr, float max) {
  if (Missing(_fill_image, *this, "_fill_image") ||
      Missing(_background_image, *this, "_background_image"))
    return;
  // Only an exact 0 empties the background. A small or negative `curr` still shows the whole bar
  // behind an empty or nearly empty fill.
  _background_image->fill_amount = curr == 0 ? 0.0f : 1.0f;
  // For example, 30 of 120 gives 0.25 and 150 of 120 is capped at 1. The finite test is needed
  // because clamp would let a NaN through; such input, or a `max` of 0 or less, gives 0.
  const float share =
      max > 0 && std::isfinite(curr / max) ? std::clamp(curr / max, 0.0f, 1.0f) : 0.0f;
  // Killed in both branches, so an earlier slide cannot move the fill away from a share that is
  // set directly.
  _fill_tween.Kill();
  if (_fill_duration > 0) {
    _fill_tween = host().tweens().FillAmount(*_fill_image, share, _fill_duration);
  } else {
    _fill_image->fill_amount = share;
  }
}

void NPCFillImageUI::OnCloned(const engine::CloneMap& map) {
  _fill_image = map.Map(_fill_image);
  _background_image = map.Map(_background_image);
  _fill_tween = {};
}

// --- Rising numbers --------------------------------------------------------------------------

void RisingTextRow::OnCloned(const engine::CloneMap& map) {
  _rect = map.Map(_rect);
  _text = map.Map(_text);
  _icon = map.Map(_icon);
  _canvas_group = map.Map(_canvas_group);
}

void RisingTextDisplay::Show(const std::string& text, const std::string& icon, float weight) {
  // A NaN or infinite weight counts as medium emphasis. With the default sizes 11 and 17, weight
  // 0.5 gives 11 + 6 * 0.5 = 14, and weight 2 is capped at 17.
  const float w = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.5f;
  Spawn(text, icon, _min_font_size + (_max_font_size - _min_font_size) * w, _color);
}

void RisingTextDisplay::ShowBad(const std::string& text, const std::string& icon) {
  Spawn(text, icon, _bad_font_size, _bad_color);
}

// Prefers a row that has been put away, so the pool grows only when every existing row is still
// showing. The row comes back with its old content, and a new one is not reset either: Spawn does
// that. Null means the reason has been logged and the number is dropped.
RisingTextRow* RisingTextDisplay::TakeRow() {
  for (RisingTextRow* row : rows_)
    if (!row->object().active_self()) return row;
  if (_row_prefab == nullptr) {
    engine::LogWarning(fmt::format("[{}] has no row prefab", name()));
    return nullptr;
  }
  engine::SceneObject& parent = _rows_parent != nullptr ? *_rows_parent : object();
  engine::SceneObject* made = nullptr;
  try {
    made = &_row_prefab->Instantiate(parent);
  } catch (const engine::ContentError& error) {
    engine::LogWarning(fmt::format("[{}] {}", name(), error.what()));
    return nullptr;
  }
  auto* row = made->GetComponent<RisingTextRow>();
  // Spawn uses the rect and the canvas group unconditionally, so a row without them is refused
  // here. Text and icon may be absent.
  if (row == nullptr || row->_rect == nullptr || row->_canvas_group == nullptr) {
    engine::LogWarning(fmt::format(
        "[{}] the row prefab needs a RisingTextRow with its _rect and _canvas_group", name()));
    // Without this, each failed request would leave another unusable object under the parent.
    host().Destroy(*made);
    return nullptr;
  }
  rows_.push_back(row);
  return row;
}

void RisingTextDisplay::Spawn(const std::string& text, const std::string& icon, float font_size,
                              const engine::ui::Color& color) {
  RisingTextRow* row = TakeRow();
  if (row == nullptr) return;
  engine::SceneObject& row_object = row->object();
  engine::Tweens& tweens = host().tweens();
  // A reused row may still be finishing its climb.
  tweens.Kill(row->_rect->object());
  tweens.Kill(row->_canvas_group->object());
  if (row->_text != nullptr) {
    row->_text->text = text;
    row->_text->font_size = font_size;
    row->_text->color = color;
    row->_text->object().SetActive(!text.empty());  // an icon alone stands in the middle
  }
  if (row->_icon != nullptr) {
    row->_icon->sprite = icon;
    row->_icon->object().SetActive(!icon.empty());
  }
  // The last show left a reused row at alpha 0 and up to `_rise_distance` above its start, so both
  // are restored before it becomes visible.
  row->_canvas_group->alpha = 1;
  row->_rect->anchored_position = {0, 0};
  // Being active is also what marks the row as taken for TakeRow.
  row_object.SetActive(true);
  row_object.host().InvalidateUiLayout();

  // With the defaults the climb lasts 1.2 s and the fade runs from 0.6 s to 1.2 s, so they end
  // together. A longer climb outlasts the fade and is still running when the row is put away,
  // hence the kills above.
  tweens.AnchorPos(*row->_rect, {0, _rise_distance}, std::max(_rise_duration, 0.0f))
      .SetEase(engine::Ease::kOutQuad);
  // The fade ends the row's show: it is put away for the next number. Destroying the row kills
  // the tween without running this.
  tweens.Fade(*row->_canvas_group, 0, std::max(_fade_duration, 0.0f))
      .SetDelay(std::max(_fade_delay, 0.0f))
      .SetEase(engine::Ease::kLinear)
      .OnComplete([&row_object] { row_object.SetActive(false); });
}

void RisingTextDisplay::OnCloned(const engine::CloneMap& map) {
  // Rows copied along with the display stay its rows; others belong to the original.
  std::vector<RisingTextRow*> mapped;
  for (RisingTextRow* row : rows_)
    if (RisingTextRow* copy = map.Map(row); copy != row) mapped.push_back(copy);
  rows_ = std::move(mapped);
  _rows_parent = map.Map(_rows_parent);
}

// The strings are the names content uses, so they must stay the same if a class is renamed.
void RegisterStaffUiComponents(engine::ComponentTypes& types) {
  types.Register<ChatBubble>("ChatBubble");
  types.Register<NPCFillImageUI>("NPCFillImageUI");
  types.Register<RisingTextRow>("RisingTextRow");
  types.Register<RisingTextDisplay>("RisingTextDisplay");
}

}  // namespace NPC
