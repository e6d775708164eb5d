#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/callbacks.hpp"
#include "engine/fields.hpp"
#include "engine/object.hpp"
#include "engine/rich_text.hpp"

// The user-interface element model. Widgets are components on scene objects under a canvas;
// panels write into them, the front end draws them, tests read them.
//
// Coordinates. Widgets are authored the way common UI toolkits do it, with y growing UP:
//   - anchor_min / anchor_max are fractions of the parent's rectangle, (0,0) its bottom-left
//     corner and (1,1) its top-right corner;
//   - the widget's size is (anchor_max - anchor_min) × parent size + size_delta;
//   - pivot is a fraction of the widget's own rectangle, (0,0) bottom-left;
//   - anchored_position is the pivot's offset from the anchor reference point, the point of the
//     anchor box at the pivot fraction (for equal anchors simply the anchor point).
// Layout turns that into a Rect with y growing DOWN from the canvas top-left, in canvas units,
// so the renderer can draw it directly. Screen pixels are canvas units × the canvas scale factor.
namespace engine {
class Camera;
}

namespace engine::ui {

// An axis-aligned rectangle, x and y its top-left corner, y growing down.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(glm::vec2 point) const {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Rect Scaled(float factor) const {
    return {x * factor, y * factor, width * factor, height * factor};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of a widget, relative to its parent's rectangle (see the coordinates above).
class RectTransform : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchored_position{0.0f, 0.0f};
  glm::vec2 size_delta{100.0f, 100.0f};

  // Written by layout: the rectangle in canvas units, y down from the canvas top-left.
  Rect rect;

  // Anchors to the parent's corners with an inset on every side.
  void Stretch(float inset = 0);

  template <class Table>
  static void Describe(Table& t) {
    t.Field("anchor_min", &RectTransform::anchor_min);
    t.Field("anchor_max", &RectTransform::anchor_max);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchored_position", &RectTransform::anchored_position);
    t.Field("size_delta", &RectTransform::size_delta);
  }
};

// How a canvas with a reference size picks its scale factor from the screen: by the blend of
// width and height ratios that match_width_or_height gives, or (expand) by the smaller ratio, so
// that the canvas is never smaller than the reference size in either direction.
enum class ScreenMatch { kMatchWidthOrHeight, kExpand };

// The root of a widget tree. Everything below it is drawn in canvas units × scale_factor.
// With a reference size, layout picks the scale factor from the screen: the ratio of screen to
// reference width (match_width_or_height 0), of heights (1), or a blend between (geometric).
class Canvas : public Component {
 public:
  float scale_factor = 1.0f;
  glm::vec2 reference_size{0.0f, 0.0f};  // zero: keep scale_factor as set
  float match_width_or_height = 0.0f;
  ScreenMatch screen_match = ScreenMatch::kMatchWidthOrHeight;
  int sort_order = 0;  // canvases draw in ascending order; the highest is hit first

  template <class Table>
  static void Describe(Table& t) {
    t.Field("reference_size", &Canvas::reference_size);
    t.Field("match_width_or_height", &Canvas::match_width_or_height);
    t.Field("screen_match", &Canvas::screen_match);
    t.Field("sort_order", &Canvas::sort_order);
  }

  // Written by layout: the canvas size in canvas units (screen size / scale_factor).
  glm::vec2 size{0.0f, 0.0f};
};

enum class TextAlign { kLeft, kCenter, kRight };

// A text drawn inside its rectangle, wrapped at spaces to the rectangle's width.
class Text : public Component {
 public:
  std::string text;  // may carry <b>, <color=NAME> and <color=#RRGGBB> tags (see rich_text.hpp)
  float font_size = 24.0f;
  // Above zero: the text shrinks, down to this size, until it fits its rectangle (see
  // FittedFontSize in ui_text.hpp).
  float min_font_size = 0.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlign alignment = TextAlign::kCenter;
  bool rich_text = true;        // false: the tags are shown as written
  bool raycast_target = false;  // texts let taps through unless marked

  template <class Table>
  static void Describe(Table& t) {
    t.Field("text", &Text::text);
    t.Field("font_size", &Text::font_size);
    t.Field("min_font_size", &Text::min_font_size);
    t.Field("color", &Text::color);
    t.Field("alignment", &Text::alignment);
    t.Field("rich_text", &Text::rich_text);
    t.Field("raycast_target", &Text::raycast_target);
  }
};

enum class FillMethod { kHorizontal, kVertical, kRadial };

class Image : public Component {
 public:
  std::string sprite;  // a sprite asset name; empty draws a plain rectangle
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float fill_amount = 1.0f;  // 0..1, how much of the image is drawn
  // Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
  FillMethod fill_method = FillMethod::kHorizontal;
  bool raycast_target = true;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("color", &Image::color);
    t.Field("fill_amount", &Image::fill_amount);
    t.Field("fill_method", &Image::fill_method);
    t.Field("raycast_target", &Image::raycast_target);
  }
};

// A widget the player can use. It can be used when interactable, live, and every canvas group
// above it (and on its own object) is interactable. Looking disabled is the renderer's business.
class Selectable : public Component {
 public:
  bool interactable = true;
  bool IsInteractable() const;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("interactable", &Selectable::interactable);
  }
};

class Button : public Selectable {
 public:
  CallbackList<> on_click;  // the tap actions
  // What a tap on the button does: runs on_click when the button can be used.
  void Click() {
    if (IsInteractable()) on_click.Invoke();
  }
};

// A horizontal bar from min_value (left) to max_value (right). The value is always within
// [min_value, max_value] and a whole number when whole_numbers is set.
class Slider : public Selectable {
 public:
  float min_value = 0.0f;
  float max_value = 1.0f;
  bool whole_numbers = false;
  Color background_color{0.2f, 0.2f, 0.2f, 1.0f};
  Color fill_color{1.0f, 1.0f, 1.0f, 1.0f};
  CallbackList<float> on_value_changed;  // after the value changed, with the new value

  template <class Table>
  static void Describe(Table& t) {
    Selectable::Describe(t);
    t.Field("min_value", &Slider::min_value);
    t.Field("max_value", &Slider::max_value);
    t.Field("whole_numbers", &Slider::whole_numbers);
    t.Field("value", &Slider::value_);
    t.Field("background_color", &Slider::background_color);
    t.Field("fill_color", &Slider::fill_color);
  }

  float value() const { return Constrain(value_); }
  void SetValue(float value);  // notifies when the value changed
  void SetValueWithoutNotify(float value);
  float normalized_value() const;  // 0..1 between min and max
  void SetNormalizedValue(float fraction);

 private:
  float Constrain(float value) const;
  float value_ = 0.0f;
};

// A one-line text box. A tap focuses it; the front end then feeds it typed text until editing
// ends (Enter, a tap elsewhere, or EndEdit).
class InputField : public Selectable {
 public:
  std::string placeholder;  // shown, dimmed, while the text is empty
  int character_limit = 0;  // in characters (UTF-8 code points); 0: no limit
  float font_size = 24.0f;
  float padding = 10.0f;  // between the frame and the text, left and right
  Color text_color{1.0f, 1.0f, 1.0f, 1.0f};
  CallbackList<const std::string&> on_value_changed;
  CallbackList<const std::string&> on_end_edit;

  template <class Table>
  static void Describe(Table& t) {
    Selectable::Describe(t);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("character_limit", &InputField::character_limit);
    t.Field("font_size", &InputField::font_size);
    t.Field("padding", &InputField::padding);
    t.Field("text_color", &InputField::text_color);
  }

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);  // cut to the limit; notifies when the text changed
  void SetTextWithoutNotify(std::string_view text);

  bool focused() const { return focused_; }
  void Focus();                       // when interactable
  void Type(std::string_view typed);  // appends, when focused
  void Backspace();                   // removes the last character, when focused
  void EndEdit();                     // unfocuses and runs on_end_edit, when focused

 private:
  void OnDisable() override { focused_ = false; }

  std::string text_;
  bool focused_ = false;
};

// Fades and gates a whole subtree: effective alpha is the product of the groups on an object
// and its ancestors, interactable and blocks_raycasts hold only when they hold on all of them.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
  }
};

// Shows and hides a panel through a canvas group on its own object (added when missing): hidden
// is alpha 0, not interactable and not blocking taps, while the object stays active so that the
// panel's components keep running and a fade can bring it back. A new controller counts as shown
// and leaves the group alone; call Hide() (or set start_hidden) to start hidden. on_show_hide
// runs just before every Show (true) and Hide (false), so the panel can refresh itself first.
// A closable panel is one the player may dismiss with the back key (see CloseTopPanel).
// An exclusive panel is one of the window's main panels, which open one at a time: showing it
// first hides every other open closable panel except those inside it and those it sits in, so
// that nothing stays open behind it. A panel's own pop-ups are not exclusive and open over it.
class ShowHide : public Component {
 public:
  CallbackList<bool> on_show_hide;
  bool start_hidden = false;  // hides itself when it wakes
  bool closable = false;
  bool exclusive = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("start_hidden", &ShowHide::start_hidden);
    t.Field("closable", &ShowHide::closable);
    t.Field("exclusive", &ShowHide::exclusive);
  }
  void Awake() override {
    if (start_hidden) Hide();
  }

  void Show() { SetShown(true); }
  void Hide() { SetShown(false); }
  void SetShown(bool shown);
  void Toggle() { SetShown(!shown_); }
  bool shown() const { return shown_; }

 private:
  bool shown_ = true;
};

// A line graph in its rectangle: a plot area inset by room for the labels (left for the y
// labels, below for the x labels), axes along its left and bottom edges, the points joined in
// order by a line with a dot on each, and the label texts at their values along each axis. The
// panel that owns it writes the points, the ranges and the labels; the front end draws it.
class LineGraph : public Component {
 public:
  struct Label {
    float value = 0;  // where along the axis, in graph units
    std::string text;
  };

  std::vector<glm::vec2> points;  // graph units, drawn in order
  glm::vec2 x_range{0.0f, 1.0f};  // the graph units at the left and right edges of the plot
  glm::vec2 y_range{0.0f, 1.0f};  // at the bottom and top edges
  std::vector<Label> x_labels;
  std::vector<Label> y_labels;
  // Designer values, in canvas units where they are sizes.
  float y_label_width = 40.0f;
  float x_label_height = 16.0f;
  float font_size = 11.0f;
  float line_width = 2.0f;
  float point_radius = 3.0f;
  Color axis_color{1.0f, 1.0f, 1.0f, 0.5f};
  Color line_color{1.0f, 1.0f, 1.0f, 1.0f};
  Color point_color{1.0f, 1.0f, 1.0f, 1.0f};
  Color label_color{1.0f, 1.0f, 1.0f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("x_range", &LineGraph::x_range);
    t.Field("y_range", &LineGraph::y_range);
    t.Field("y_label_width", &LineGraph::y_label_width);
    t.Field("x_label_height", &LineGraph::x_label_height);
    t.Field("font_size", &LineGraph::font_size);
    t.Field("line_width", &LineGraph::line_width);
    t.Field("point_radius", &LineGraph::point_radius);
    t.Field("axis_color", &LineGraph::axis_color);
    t.Field("line_color", &LineGraph::line_color);
    t.Field("point_color", &LineGraph::point_color);
    t.Field("label_color", &LineGraph::label_color);
  }

  // No points and no labels: an empty pair of axes.
  void Reset() {
    points.clear();
    x_labels.clear();
    y_labels.clear();
  }
  // The plot area inside `rect` (both in the same units; `scale` turns canvas units into them).
  Rect PlotArea(const Rect& rect, float scale) const;
  // Where a point in graph units lies in `plot`, y down; a range of zero width maps to its start.
  glm::vec2 ToPlot(glm::vec2 point, const Rect& plot) const;
  // The labels as one line of text ("W0 W1 | $0 $600"), for listings of the interface.
  std::string Description() const;
};

// A widget that follows a point of the 3D world, such as the badge over a staff member's head:
// at each layout its rectangle is placed with its pivot where `target`'s world position plus
// `offset` is drawn through `camera` (anchored_position then moves it by canvas units, y up),
// keeping the size its anchors and size_delta give. Without a target or a camera, with the
// target switched off, or with the point not in front of the camera, it and everything below it
// are hidden: left out of drawing and hit tests until a later layout finds the point again.
// The target and the camera must outlive the anchor (or be cleared first).
class WorldAnchor : public Component {
 public:
  SceneObject* target = nullptr;
  glm::vec3 offset{0.0f, 2.0f, 0.0f};  // world units from the target's position
  const Camera* camera = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("offset", &WorldAnchor::offset);
  }

  // Written by layout: whether the point was on view at the last layout.
  bool on_view = false;

  // A copy follows the copy of its target (and looks through the copy of its camera) when they
  // were copied with it.
  void OnCloned(const CloneMap& map) override;
};

// A button that closes the panel it sits in: a tap hides the nearest ShowHide on its object or
// above it, the way the back key closes the top panel.
// The button and the panel go with their objects, so the tap action never outlives either.
class ClosePanelButton : public Component {
 public:
  void Start() override;
};

enum class ChildAlignment {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

// Arranges the active children (those with a RectTransform) of its object in a row or column,
// in child order, inside the object's rectangle less the padding. A child keeps its own size
// (size_delta) unless the group controls that axis: across the row or column a controlled child
// fills the padded width or height; along it, the controlled children share the padded space
// equally. The child alignment places the block of children within the padded space.
// With fit_to_content the group's own rectangle grows or shrinks along the arrangement axis to
// hold the children plus padding, around its pivot (a scrolling list's content).
class LayoutGroup : public Component {
 public:
  float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
  float spacing = 0;
  ChildAlignment child_alignment = ChildAlignment::kUpperLeft;
  bool control_child_width = false;
  bool control_child_height = false;
  bool fit_to_content = false;

  void SetPadding(float all) { padding_left = padding_right = padding_top = padding_bottom = all; }
  virtual bool vertical() const = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("padding_left", &LayoutGroup::padding_left);
    t.Field("padding_right", &LayoutGroup::padding_right);
    t.Field("padding_top", &LayoutGroup::padding_top);
    t.Field("padding_bottom", &LayoutGroup::padding_bottom);
    t.Field("spacing", &LayoutGroup::spacing);
    t.Field("child_alignment", &LayoutGroup::child_alignment);
    t.Field("control_child_width", &LayoutGroup::control_child_width);
    t.Field("control_child_height", &LayoutGroup::control_child_height);
    t.Field("fit_to_content", &LayoutGroup::fit_to_content);
  }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  bool vertical() const override { return true; }
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  bool vertical() const override { return false; }
};

// --- Layout, drawing and input ---------------------------------------------------------------

// Computes the Rect of every RectTransform below (and on) a canvas object, inactive ones too:
// canvas size = screen_size / scale factor (after picking the scale factor from the reference
// size, when the canvas has one); layout groups place their children before those are laid out,
// and world-anchored widgets go where their point is drawn on a screen of `screen_size` pixels.
void LayoutCanvas(SceneObject& canvas_object, glm::vec2 screen_size);
// Every root canvas of every scene (a canvas below another canvas belongs to the outer one).
void LayoutAll(Host& host, glm::vec2 screen_size);
// The root canvas objects of every scene, active or not, in drawing order (sort order, then the
// order of scenes and objects).
std::vector<SceneObject*> Canvases(Host& host);
// The same into `found` (cleared first), which keeps its room for the next call.
void Canvases(Host& host, std::vector<SceneObject*>& found);

enum class WidgetKind { kImage, kText, kSlider, kInputField, kLineGraph };

// One thing to draw, from the last layout.
struct DrawItem {
  WidgetKind kind;
  const Component* widget;  // the Image, Text, Slider, InputField or LineGraph
  Rect rect;                // screen pixels, y down
  float alpha;              // the canvas groups' product; multiply the widget's own colours
  float scale;              // the canvas scale factor (font size × scale = pixels)
  bool interactable;        // false when a Selectable on the object cannot be used (draw dimmed)

  template <class T>
  const T& as() const {
    return static_cast<const T&>(*widget);
  }
};

// Every visible widget in drawing order: canvases by sort order, then parents before children,
// an object's components in the order they were added. Inactive objects, disabled widgets,
// subtrees at zero alpha and world-anchored subtrees off view are left out.
std::vector<DrawItem> CollectDrawList(SceneObject& canvas_object);
std::vector<DrawItem> CollectDrawList(Host& host);

// The topmost raycast target under a point in screen pixels: images with
// raycast_target, buttons, sliders, input fields, and texts marked as raycast targets. Inactive
// objects, disabled components, subtrees whose canvas groups do not block raycasts and
// world-anchored subtrees off view are skipped. Null when nothing is hit. The canvas form uses the canvas's last layout; the host
// forms (and Tap and the host's draw list) first bring the host's layout up to date
// (Host::EnsureUiLayout).
Component* HitTest(SceneObject& canvas_object, glm::vec2 point);
Component* HitTest(Host& host, glm::vec2 point);
bool IsPointerOverUi(Host& host, glm::vec2 point);

// Routes a tap to the topmost target: the nearest Button, Slider or InputField on the hit
// object or above it gets it (a button clicks, a slider jumps to the point, an input field takes
// focus). A focused input field that is not the one tapped ends its edit. Returns whether the
// tap landed on the user interface (and so must not reach the world below).
bool Tap(Host& host, glm::vec2 point);
// The input field being edited, if any.
InputField* FocusedInputField(Host& host);
// The panel on top: of the active canvases, from the highest sort order down, the last closable
// ShowHide in the canvas's tree order (the one drawn last) that is shown, enabled on an active
// object and not inside a hidden panel. Null when no panel is open.
ShowHide* TopClosablePanel(Host& host);
// Hides the top panel; false when none was open.
bool CloseTopPanel(Host& host);

// --- Elements, the way scripts and tests find them ------------------------------------------

// A visible element of the interface: an object of a canvas tree with at least one widget in the
// draw list (drawn, alpha above zero).
struct Element {
  const SceneObject* object = nullptr;
  std::string path;           // the object names from the canvas root down, joined by "/"
  std::string text;           // its Text without markup; a button without one: its label's
  Rect rect;                  // screen (window) pixels, y down
  bool interactable = false;  // a tap on it reaches a Selectable (on it or above) that can be used
  const Selectable* handler = nullptr;  // that Selectable, usable or not; null when none
};

// "Canvas/Bottom Bar/Work Button": the names from the root object down to `object`.
std::string ElementPath(const SceneObject& object);
// Every visible element, once per object, in drawing order (the last drawn is on top).
std::vector<Element> VisibleElements(Host& host);
// The Selectable a tap at a point in screen pixels reaches (see Tap), usable or not; null when the
// tap reaches none.
const Selectable* TapHandler(Host& host, glm::vec2 point);
// The topmost element with exactly this text (interactable ones only, when asked), or null.
const Element* FindElementByText(const std::vector<Element>& elements, std::string_view text,
                                 bool interactable_only);
// The topmost element with this path, or null.
const Element* FindElementByPath(const std::vector<Element>& elements, std::string_view path);
// The visible elements as JSON text: {"elements": [{"path", "text", "rect": {"x", "y", "width",
// "height"}, "interactable"}, ...]} in drawing order.
std::string DumpUi(Host& host);

// Effective values of the canvas groups on an object and its ancestors.
float EffectiveAlpha(const SceneObject& object);
bool EffectiveInteractable(const SceneObject& object);
bool BlocksRaycasts(const SceneObject& object);

// --- Factories for the composition code ------------------------------------------------------

// Where a new widget goes, in the authoring convention above.
struct Placement {
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchored_position{0.0f, 0.0f};
  glm::vec2 size_delta{100.0f, 100.0f};

  // Anchor and pivot at the same fraction of the parent, e.g. {0, 1} for the top-left corner.
  static Placement At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {anchor, anchor, anchor, position, size};
  }
  static Placement Centered(glm::vec2 size, glm::vec2 position = {0, 0}) {
    return At({0.5f, 0.5f}, position, size);
  }
  static Placement Stretch(float inset = 0) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
  }
};

// A root object with a RectTransform and a Canvas of that reference size.
Canvas& CreateCanvas(Host& host, std::string name, glm::vec2 reference_size = {540, 960});
// A child object with a RectTransform placed as given.
RectTransform& CreateWidget(SceneObject& parent, std::string name, const Placement& placement);
Text& CreateText(SceneObject& parent, std::string name, std::string text,
                 const Placement& placement, float font_size = 24.0f);
Image& CreateImage(SceneObject& parent, std::string name, std::string sprite,
                   const Placement& placement, Color color = {1, 1, 1, 1});
// An Image and a Button on one object, with a stretched child "Label" Text.
Button& CreateButton(SceneObject& parent, std::string name, std::string label,
                     const Placement& placement);
Slider& CreateSlider(SceneObject& parent, std::string name, const Placement& placement,
                     float min_value = 0, float max_value = 1, float value = 0);
InputField& CreateInputField(SceneObject& parent, std::string name, std::string placeholder,
                             const Placement& placement, float font_size = 24.0f);
// The Text of a button made by CreateButton (its "Label" child), or null.
Text* ButtonLabel(const Button& button);

}  // namespace engine::ui

// The names content uses for the UI model's choices.
template <>
struct engine::EnumNames<engine::ui::TextAlign> {
  static constexpr std::pair<engine::ui::TextAlign, std::string_view> kNames[] = {
      {engine::ui::TextAlign::kLeft, "Left"},
      {engine::ui::TextAlign::kCenter, "Center"},
      {engine::ui::TextAlign::kRight, "Right"}};
};
template <>
struct engine::EnumNames<engine::ui::FillMethod> {
  static constexpr std::pair<engine::ui::FillMethod, std::string_view> kNames[] = {
      {engine::ui::FillMethod::kHorizontal, "Horizontal"},
      {engine::ui::FillMethod::kVertical, "Vertical"},
      {engine::ui::FillMethod::kRadial, "Radial"}};
};
template <>
struct engine::EnumNames<engine::ui::ScreenMatch> {
  static constexpr std::pair<engine::ui::ScreenMatch, std::string_view> kNames[] = {
      {engine::ui::ScreenMatch::kMatchWidthOrHeight, "MatchWidthOrHeight"},
      {engine::ui::ScreenMatch::kExpand, "Expand"}};
};
template <>
struct engine::EnumNames<engine::ui::ChildAlignment> {
  using A = engine::ui::ChildAlignment;
  static constexpr std::pair<A, std::string_view> kNames[] = {
      {A::kUpperLeft, "UpperLeft"},       {A::kUpperCenter, "UpperCenter"},
      {A::kUpperRight, "UpperRight"},     {A::kMiddleLeft, "MiddleLeft"},
      {A::kMiddleCenter, "MiddleCenter"}, {A::kMiddleRight, "MiddleRight"},
      {A::kLowerLeft, "LowerLeft"},       {A::kLowerCenter, "LowerCenter"},
      {A::kLowerRight, "LowerRight"}};
};
