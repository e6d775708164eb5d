#pragma once

// A staff member's head-up display, the widgets that float over the character in the office: the
// chat bubble (an icon that shows the member's mood or an offer, and a tap target), the fill bars
// (stamina, carried amount, training progress) and the rising numbers of its contributions. They
// sit in a "Staff Badge" prefab whose root follows the character (engine::ui::WorldAnchor); the
// staff member calls them, they only animate their widgets.

#include <functional>
#include <string>
#include <vector>

#include "engine/fields.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"

namespace NPC {

// The bubble over the head: a round background with an icon in it, and a button over both that
// taps the staff member. Transparent until something is shown; a shown icon blinks as it fades.
class ChatBubble : public engine::Component {
 public:
  engine::ui::Image* _image = nullptr;  // the icon
  engine::ui::Image* _background =
      nullptr;  // the bubble behind it (looks like a button when shown)
  engine::ui::Button* _button = nullptr;
  engine::ui::CanvasGroup* _canvas_group_controller = nullptr;
  engine::ui::Color _transparent{1, 1, 1, 0};
  // The blinking of a fade: how many flashes, and how much they weaken (see engine::Ease kFlash).
  float _flashes = 5.0f;
  float _flash_period = 0.0f;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_image", &ChatBubble::_image);
    t.Field("_background", &ChatBubble::_background);
    t.Field("_button", &ChatBubble::_button);
    t.Field("_canvas_group_controller", &ChatBubble::_canvas_group_controller);
    t.Field("_transparent", &ChatBubble::_transparent);
    t.Field("_flashes", &ChatBubble::_flashes);
    t.Field("_flash_period", &ChatBubble::_flash_period);
  }

  // Paints icon and background transparent, makes `on_click` the button's only tap action, shows
  // the button and makes the bubble visible at once.
  void Setup(std::function<void()> on_click);
  // Stops a running icon fade, shows `sprite` opaque white and fades it out over `duration`
  // seconds, blinking.
  void ShowThenFade(const std::string& sprite, float duration);
  // The same for the background first (the bubble looks like a button while it fades), then
  // ShowThenFade.
  void ShowButtonThenFade(const std::string& sprite, float duration);
  // Sets the icon's sprite and hides the button (the text is not shown).
  void Show(const std::string& sprite, const std::string& text);
  void Hide() {}

  void OnCloned(const engine::CloneMap& map) override;

 private:
  // Fades `image` from opaque white to transparent, blinking; ends fully transparent.
  engine::Tween FadeOut(engine::ui::Image& image, float duration);

  engine::Tween _icon_fade_tween;
  engine::Tween _background_fade_tween;
};

// A bar over the head: a background and a fill that slides to the shown share.
class NPCFillImageUI : public engine::Component {
 public:
  engine::ui::Image* _fill_image = nullptr;
  engine::ui::Image* _background_image = nullptr;
  float _fill_duration = 0.25f;  // seconds the fill takes to reach a new share

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_fill_image", &NPCFillImageUI::_fill_image);
    t.Field("_background_image", &NPCFillImageUI::_background_image);
    t.Field("_fill_duration", &NPCFillImageUI::_fill_duration);
  }

  // The background shows whole unless curr is 0 (then empty); the fill moves from where it is to
  // curr ÷ max (a running move is stopped first). A max of 0 or less shows an empty fill.
  void UpdateUI(float curr, float max);
  void Setup(float curr, float max) { UpdateUI(curr, max); }

  void OnCloned(const engine::CloneMap& map) override;

 private:
  engine::Tween _fill_tween;
};

// One rising number: a text and an icon under a canvas group; the row prefab of a
// RisingTextDisplay carries it on its root.
class RisingTextRow : public engine::Component {
 public:
  engine::ui::RectTransform* _rect = nullptr;
  engine::ui::Text* _text = nullptr;
  engine::ui::Image* _icon = nullptr;
  engine::ui::CanvasGroup* _canvas_group = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_rect", &RisingTextRow::_rect);
    t.Field("_text", &RisingTextRow::_text);
    t.Field("_icon", &RisingTextRow::_icon);
    t.Field("_canvas_group", &RisingTextRow::_canvas_group);
  }

  void OnCloned(const engine::CloneMap& map) override;
};

// Rising numbers above the head: each Show spawns a short-lived row (text + icon) that rises and
// fades, then is put away for the next one. Rows come from `_row_prefab`, made under
// `_rows_parent` (the display's own object when not set) and reused once faded.
class RisingTextDisplay : public engine::Component {
 public:
  const engine::Prefab* _row_prefab = nullptr;  // with a RisingTextRow on its root
  engine::SceneObject* _rows_parent = nullptr;
  float _rise_distance = 30.0f;  // canvas units a row climbs from where it starts
  float _rise_duration = 1.2f;   // seconds of the climb
  float _fade_delay = 0.6f;      // seconds after the start that the row begins to fade
  float _fade_duration = 0.6f;   // seconds of the fade
  // The emphasis of a good value: its font size runs from the smallest (weight 0) to the largest
  // (weight 1).
  float _min_font_size = 11.0f;
  float _max_font_size = 17.0f;
  engine::ui::Color _color{1, 1, 1, 1};
  // The style of bad values.
  float _bad_font_size = 14.0f;
  engine::ui::Color _bad_color{0.95f, 0.35f, 0.3f, 1};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_row_prefab", &RisingTextDisplay::_row_prefab);
    t.Field("_rows_parent", &RisingTextDisplay::_rows_parent);
    t.Field("_rise_distance", &RisingTextDisplay::_rise_distance);
    t.Field("_rise_duration", &RisingTextDisplay::_rise_duration);
    t.Field("_fade_delay", &RisingTextDisplay::_fade_delay);
    t.Field("_fade_duration", &RisingTextDisplay::_fade_duration);
    t.Field("_min_font_size", &RisingTextDisplay::_min_font_size);
    t.Field("_max_font_size", &RisingTextDisplay::_max_font_size);
    t.Field("_color", &RisingTextDisplay::_color);
    t.Field("_bad_font_size", &RisingTextDisplay::_bad_font_size);
    t.Field("_bad_color", &RisingTextDisplay::_bad_color);
  }

  // `text` as given (it may carry markup) with the icon's sprite (none when empty); weight 0..1
  // sizes the emphasis.
  void Show(const std::string& text, const std::string& icon, float weight);
  // The same in the style for bad values.
  void ShowBad(const std::string& text, const std::string& icon);

  // The rows made so far, rising ones active, put-away ones inactive.
  const std::vector<RisingTextRow*>& rows() const { return rows_; }

  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Spawn(const std::string& text, const std::string& icon, float font_size,
             const engine::ui::Color& color);
  RisingTextRow* TakeRow();

  std::vector<RisingTextRow*> rows_;
};

// Registers the head-up display's components with the types content can name.
void RegisterStaffUiComponents(engine::ComponentTypes& types);

}  // namespace NPC
