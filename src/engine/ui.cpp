/*
 * Lays out trees of widgets, turns them into a list of things to draw and routes taps to them.
 * Layout walks each canvas from the top down and stores a rectangle in canvas units in each
 * RectTransform; drawing and hit tests read those stored rectangles times the scale factor, so
 * they are as fresh as the last layout. The host-wide draw list and hit test bring the layout up
 * to date first, while the forms taking one canvas use what is stored. Canvas groups act on whole
 * subtrees: walks down the tree apply each object's own groups, and questions about a single
 * object climb its ancestors instead.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/camera_rays.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace engine::ui {
namespace {

// Climbs from the object to its root, nearest first, and skips disabled groups. The callers
// combine values by product or by "and", so the order of visits does not matter to them.
template <class F>
void ForEachGroup(const SceneObject& object, F&& visit) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent())
    o->ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
      if (group.enabled()) visit(group);
    });
}

// Looks at this object alone: Hit comes down from above and stops at the first object that lets
// taps through, so the ancestors have already passed by then.
bool OwnGroupsBlock(const SceneObject& object) {
  bool block = true;
  object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
    if (group.enabled() && !group.blocks_raycasts) block = false;
  });
  return block;
}

// The product of the object's own enabled groups, 1 when it has none. Collect multiplies it in on
// the way down, so a group at 0.5 below another at 0.5 draws at 0.25.
float OwnGroupsAlpha(const SceneObject& object) {
  float alpha = 1;
  object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
    if (group.enabled()) alpha *= std::clamp(group.alpha, 0.0f, 1.0f);
  });
  return alpha;
}

// The rectangle of a widget inside its parent's, both y down (see the header for the convention).
Rect Place(const RectTransform& rt, const Rect& parent) {
  const glm::vec2 parent_size{parent.width, parent.height};
  const glm::vec2 anchor_lo = rt.anchor_min * parent_size;
  const glm::vec2 anchor_hi = rt.anchor_max * parent_size;
  // A negative size_delta can exceed the anchor box: a full stretch with size_delta -120 in a
  // parent 100 wide would give -20, and becomes 0.
  const glm::vec2 size = glm::max(anchor_hi - anchor_lo + rt.size_delta, glm::vec2(0.0f));
  // With anchors 0 and 1 and a pivot of 0.5 this is the middle of the parent; with equal anchors
  // the pivot term drops out.
  const glm::vec2 reference = anchor_lo + (anchor_hi - anchor_lo) * rt.pivot;
  const glm::vec2 bottom_left = reference + rt.anchored_position - size * rt.pivot;  // y up
  // Flips y by measuring the widget's top edge down from the parent's top. With a parent 100 high
  // and a widget 20 high, anchored and pivoted at 1, bottom_left.y is 80 and the result is 100 -
  // (80 + 20) = 0, the top edge.
  return {parent.x + bottom_left.x, parent.y + parent.height - (bottom_left.y + size.y), size.x,
          size.y};
}

// Depends on ChildAlignment listing its values row by row, three to a row. kMiddleRight is 5: 5 %
// 3 = 2 gives x 1.0 and 5 / 3 = 1 gives y 0.5. Reordering the enum would change the placement.
glm::vec2 AlignmentFractions(ChildAlignment alignment) {  // x: 0 left; y: 0 top
  const int index = static_cast<int>(alignment);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

// A child's rectangle as its parent's layout group placed it (placed false: not arranged).
struct Placed {
  bool placed = false;
  Rect rect;
};

// Places the group's active children, in canvas units, into placed[base + child index], and
// returns the group's own rectangle (changed when it fits its content).
Rect Arrange(const LayoutGroup& group, Rect own, std::vector<Placed>& placed, std::size_t base) {
  const auto& children = group.object().children();
  std::size_t arranged = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {  // first their own sizes
    // Asks for the child's own switch, not the whole hierarchy, so a group under an inactive
    // ancestor is still arranged.
    if (!children[i]->active_self()) continue;
    if (const auto* rt = children[i]->GetComponent<RectTransform>()) {
      // Only the size is kept; the child's own position is dropped. Stretched anchors are measured
      // against the group's rectangle as it was before any fitting.
      const Rect natural = Place(*rt, own);
      placed[base + i] = {true, {0, 0, natural.width, natural.height}};
      ++arranged;
    }
  }
  const auto size_of = [](const Placed& p) { return glm::vec2{p.rect.width, p.rect.height}; };
  const int main = group.vertical() ? 1 : 0;  // the axis children follow each other along
  const int cross = 1 - main;
  const float count = static_cast<float>(arranged);
  // Three children with spacing 10 have two gaps, 20 in all. Without the test an empty group would
  // count minus one gap.
  const float gaps = count > 0 ? group.spacing * (count - 1) : 0;
  const glm::vec2 padding_lo{group.padding_left, group.padding_top};
  const glm::vec2 padding_hi{group.padding_right, group.padding_bottom};
  const bool controls[2] = {group.control_child_width, group.control_child_height};

  if (group.fit_to_content) {
    float extent = gaps + padding_lo[main] + padding_hi[main];
    for (std::size_t i = 0; i < children.size(); ++i)
      if (placed[base + i].placed) extent += size_of(placed[base + i])[main];
    const auto* rt = group.object().GetComponent<RectTransform>();
    const glm::vec2 pivot = rt != nullptr ? rt->pivot : glm::vec2(0.5f);
    // Rectangles have y down but the pivot has y up, so only the vertical case is turned over.
    const float pivot_down = main == 1 ? 1 - pivot.y : pivot.x;  // pivot fraction, y down
    glm::vec2 origin{own.x, own.y}, size{own.width, own.height};
    // Keeps the pivot point still while the size changes. A column 100 high that needs 160 stays
    // at its top with pivot.y 1 and grows downward; with pivot.y 0.5 its top moves up by 30.
    origin[main] += (size[main] - extent) * pivot_down;
    size[main] = extent;
    own = {origin.x, origin.y, size.x, size.y};
  }

  const glm::vec2 content_origin = glm::vec2{own.x, own.y} + padding_lo;
  const glm::vec2 content_size =
      glm::max(glm::vec2{own.width, own.height} - padding_lo - padding_hi, glm::vec2(0.0f));
  // A fitted group took its length from the children's own sizes, so they keep those along the
  // main axis even when that axis is controlled. The count test also guards the division below.
  const bool share_main = controls[main] && !group.fit_to_content && count > 0;
  // With 320 units of room, gaps of 20 and three children, each gets 100. Gaps wider than the room
  // give 0, not a negative size.
  const float shared = share_main ? std::max(0.0f, (content_size[main] - gaps) / count) : 0;

  // The sizes are settled in this pass, before any positions, because the alignment below needs
  // the length of the whole block.
  float total = gaps;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Placed& p = placed[base + i];
    if (!p.placed) continue;
    glm::vec2 size = size_of(p);
    if (share_main) size[main] = shared;
    if (controls[cross]) size[cross] = content_size[cross];
    p.rect.width = size.x;
    p.rect.height = size.y;
    total += size[main];
  }
  const glm::vec2 align = AlignmentFractions(group.child_alignment);
  // The space left over is split by the alignment fraction. It can be negative: a block of 140 in
  // a space of 100, centred, starts 20 before the content's edge and overflows equally on both
  // sides.
  float cursor = content_origin[main] + (content_size[main] - total) * align[main];
  for (std::size_t i = 0; i < children.size(); ++i) {
    Placed& p = placed[base + i];
    if (!p.placed) continue;
    const glm::vec2 size = size_of(p);
    glm::vec2 origin;
    origin[main] = cursor;
    origin[cross] = content_origin[cross] + (content_size[cross] - size[cross]) * align[cross];
    p.rect = {origin.x, origin.y, size.x, size.y};
    cursor += size[main] + group.spacing;
  }
  // The caller has to store this rectangle and use it for the children, as a fitted group may have
  // moved and resized.
  return own;
}

// The screen a canvas is laid out for, which widgets anchored to the world project onto.
struct Screen {
  glm::vec2 size;  // pixels
  float scale;     // the canvas scale factor: pixels per canvas unit
};

// The rectangle of a world-anchored widget: its natural size with its pivot at the drawn point
// (moved by anchored_position, y up). Marks the anchor off view, and keeps the natural
// rectangle, when there is no point to follow or it is not in front of the camera.
Rect PlaceAtWorldPoint(WorldAnchor& anchor, const RectTransform& rt, const Rect& natural,
                       const Screen& screen) {
  // Cleared first, so that each early return below leaves the widget hidden.
  anchor.on_view = false;
  if (anchor.target == nullptr || anchor.camera == nullptr ||
      !anchor.target->active_in_hierarchy())
    return natural;
  const glm::vec3 drawn =
      WorldToScreenPoint(*anchor.camera, anchor.target->position() + anchor.offset, screen.size);
  // Points closer than the near plane are cut from the picture, and behind the camera x and y
  // mean nothing.
  const float nearest = std::max(anchor.camera->near_clip, 1e-4f);
  // Written as a negated comparison so that a depth that is not a number is refused too.
  if (!(drawn.z > nearest) || !std::isfinite(drawn.x) || !std::isfinite(drawn.y)) return natural;
  anchor.on_view = true;
  // Pixels become canvas units here: a point at pixel 300 on a canvas of scale 2 lies at 150. The
  // result is measured from the canvas corner, not from the parent, so the parent's position plays
  // no part.
  const glm::vec2 at = glm::vec2(drawn) / screen.scale +
                       glm::vec2(rt.anchored_position.x, -rt.anchored_position.y);
  // With pivot.y 0 the whole height is taken off, which puts the bottom edge on the point and the
  // widget above it.
  return {at.x - natural.width * rt.pivot.x, at.y - natural.height * (1.0f - rt.pivot.y),
          natural.width, natural.height};
}

// Whether an object is a world-anchored widget whose point was off view at the last layout:
// then it and its subtree are neither drawn nor hit.
bool HiddenOffView(const SceneObject& object) {
  // A disabled anchor hides nothing, and the widget is laid out as an ordinary one. An enabled
  // anchor starts with on_view false, so it stays hidden until a layout has found its point.
  const auto* anchor = object.GetComponent<WorldAnchor>();
  return anchor != nullptr && anchor->enabled() && !anchor->on_view;
}

// Lays out the children of an object inside its rectangle. `placed` is a stack shared by the
// whole walk: each level uses the entries above `base` for its children, so a layout allocates
// nothing once the stack has grown to the deepest level.
void LayoutBelow(SceneObject& object, Rect own, std::vector<Placed>& placed,
                 const Screen& screen) {
  const std::size_t base = placed.size();
  const std::size_t count = object.children().size();
  // The new entries start with placed false, as the previous use of this part of the stack was cut
  // off at the end of its level.
  placed.resize(base + count);
  if (const auto* group = object.GetComponent<LayoutGroup>();
      group != nullptr && group->enabled()) {
    // Has to come before the loop: it fills the entries the children read, and it may change the
    // rectangle they are placed in. The group's own rect, written by the level above, is then
    // replaced.
    own = Arrange(*group, own, placed, base);
    if (auto* rt = object.GetComponent<RectTransform>()) rt->rect = own;
  }
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject& child = *object.children()[i];
    // A child without a RectTransform passes its parent's rectangle on, so plain grouping objects
    // do not disturb the layout below them.
    Rect rect = own;
    if (auto* rt = child.GetComponent<RectTransform>()) {
      // Entries are looked up by index each time because the recursive call below may grow the
      // vector and move its storage; a reference held across it would dangle.
      rect = placed[base + i].placed ? placed[base + i].rect : Place(*rt, own);
      // The anchor is applied after a layout group's result: the widget leaves its slot for the
      // world point, but keeps the size the group gave it and its room in the row.
      if (auto* anchor = child.GetComponent<WorldAnchor>(); anchor != nullptr && anchor->enabled())
        rect = PlaceAtWorldPoint(*anchor, *rt, rect, screen);
      rt->rect = rect;
    }
    LayoutBelow(child, rect, placed, screen);
  }
  placed.resize(base);
}

// Stops at the first canvas on each branch, so a nested canvas is laid out and drawn as part of
// the outer one, at the outer scale. Each object found has a Canvas, which the sort in Canvases
// relies on without checking.
void FindCanvases(SceneObject& object, std::vector<SceneObject*>& found) {
  if (object.GetComponent<Canvas>() != nullptr) {
    found.push_back(&object);
    return;
  }
  for (const auto& child : object.children()) FindCanvases(*child, found);
}

float ScaleOf(const SceneObject& canvas_object) {
  const auto* canvas = canvas_object.GetComponent<Canvas>();
  return canvas != nullptr ? canvas->scale_factor : 1.0f;
}

// Prefers the rectangle written by layout, then the canvas size; an object with neither gives an
// empty rectangle.
Rect CanvasRect(const SceneObject& canvas_object) {
  const auto* rt = canvas_object.GetComponent<RectTransform>();
  if (rt != nullptr) return rt->rect;
  const auto* canvas = canvas_object.GetComponent<Canvas>();
  return canvas != nullptr ? Rect{0, 0, canvas->size.x, canvas->size.y} : Rect{};
}

// Walks parents before children. The rect argument is the nearest ancestor's rectangle, used by
// widgets on objects that have no RectTransform of their own.
void Collect(const SceneObject& object, Rect rect, float alpha, float scale,
             std::vector<DrawItem>& out) {
  if (!object.active_in_hierarchy() || HiddenOffView(object)) return;
  alpha *= OwnGroupsAlpha(object);
  // The group factors are at most 1, so nothing further down could become visible again and the
  // whole subtree can be skipped.
  if (alpha <= 0) return;
  if (const auto* rt = object.GetComponent<RectTransform>()) rect = rt->rect;
  // One answer serves all the widgets on the object, so a button's Image is marked unusable with
  // it. A label on a child object has no Selectable and keeps true.
  const auto* selectable = object.GetComponent<Selectable>();
  const bool interactable = selectable == nullptr || selectable->IsInteractable();
  const Rect pixels = rect.Scaled(scale);
  for (const auto& component : object.components()) {
    if (!component->is_active_and_enabled()) continue;
    const Component* c = component.get();
    WidgetKind kind;
    if (c->As<Image>()) {
      kind = WidgetKind::kImage;
    } else if (c->As<Text>()) {
      kind = WidgetKind::kText;
    } else if (c->As<Slider>()) {
      kind = WidgetKind::kSlider;
    } else if (c->As<InputField>()) {
      kind = WidgetKind::kInputField;
    } else if (c->As<LineGraph>()) {
      kind = WidgetKind::kLineGraph;
    } else {
      // A Button ends up here: it has no picture of its own, and the Image beside it is what gets
      // drawn.
      continue;
    }
    out.push_back({kind, c, pixels, alpha, scale, interactable});
  }
  for (const auto& child : object.children()) Collect(*child, rect, alpha, scale, out);
}

// Images and texts go by their own flag, and any Selectable is a target. A LineGraph is none of
// these, so taps pass through it.
bool IsRaycastTarget(const Component& c) {
  if (const auto* image = c.As<Image>()) return image->raycast_target;
  if (const auto* text = c.As<Text>()) return text->raycast_target;
  return c.As<Selectable>() != nullptr;
}

// Walks in drawing order, so the last target containing the point is the topmost.
void Hit(SceneObject& object, Rect rect, float scale, glm::vec2 point, Component*& best) {
  if (!object.active_in_hierarchy() || !OwnGroupsBlock(object) || HiddenOffView(object)) return;
  if (const auto* rt = object.GetComponent<RectTransform>()) rect = rt->rect;
  // A miss here does not end the walk, since children may reach outside their parent's rectangle
  // and can still be hit there.
  if (rect.Scaled(scale).Contains(point)) {
    // A later component on the same object replaces an earlier one, so on a button made by
    // CreateButton the Button wins over its Image.
    for (const auto& component : object.components())
      if (component->is_active_and_enabled() && IsRaycastTarget(*component)) best = component.get();
  }
  for (const auto& child : object.children()) Hit(*child, rect, scale, point, best);
}

InputField* FindFocused(const SceneObject& object) {
  InputField* focused = nullptr;
  object.ForEachComponent<InputField>([&](InputField& field) {
    if (focused == nullptr && field.focused()) focused = &field;
  });
  if (focused != nullptr) return focused;
  for (const auto& child : object.children())
    if (InputField* found = FindFocused(*child)) return found;
  return nullptr;
}

// Keeps climbing after the first match to end with the outermost canvas, the one whose scale the
// layout used.
SceneObject* OuterCanvasOf(SceneObject& object) {
  SceneObject* canvas = nullptr;
  for (SceneObject* o = &object; o != nullptr; o = o->parent())
    if (o->GetComponent<Canvas>() != nullptr) canvas = o;
  return canvas;
}

// Disabled selectables are passed over in favour of one further up, but one that is merely not
// interactable is still returned. It takes the tap and does nothing with it.
Selectable* HandlerFor(SceneObject& object) {
  for (SceneObject* o = &object; o != nullptr; o = o->parent()) {
    Selectable* handler = nullptr;
    o->ForEachComponent<Selectable>([&](Selectable& s) {
      if (handler == nullptr && s.is_active_and_enabled()) handler = &s;
    });
    if (handler != nullptr) return handler;
  }
  return nullptr;
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a character.
// "é" is the two bytes C3 A9 and counts once.
std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The first `limit` code points of text.
std::string_view CutToCodePoints(std::string_view text, std::size_t limit) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // True at the first byte of the character after the limit. For "aéb" and a limit of 2, the "b"
    // at byte 3 finds seen equal to 2, and the first three bytes, "aé", are kept.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == limit)
      return text.substr(0, i);
  }
  return text;
}

}  // namespace

// --- Widgets ---------------------------------------------------------------------------------

void RectTransform::Stretch(float inset) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  anchored_position = {0, 0};
  // With a centred pivot, an inset of 10 in a parent 100 wide leaves 80, from 10 to 90.
  size_delta = {-2 * inset, -2 * inset};
}

void WorldAnchor::OnCloned(const CloneMap& map) {
  target = map.Map(target);
  camera = map.Map(camera);
}

bool Selectable::IsInteractable() const {
  return interactable && is_active_and_enabled() && EffectiveInteractable(object());
}

// Accepts min_value and max_value in either order.
float Slider::Constrain(float value) const {
  const float lo = std::min(min_value, max_value);
  const float hi = std::max(min_value, max_value);
  // Has to be caught before the clamp, whose comparisons are all false for such a value and would
  // let it through.
  if (std::isnan(value)) {
    LogWarningf("{0} Slider: value is not a number, using {1}", name(), lo);
    return lo;
  }
  value = std::clamp(value, lo, hi);
  // Rounding can step over a fractional limit: in a range of 0 to 2.5, the value 2.5 rounds to 3
  // and is brought back to 2.
  return whole_numbers ? std::clamp(std::round(value), std::ceil(lo), std::floor(hi)) : value;
}

void Slider::SetValue(float value) {
  // Reads the old value through the present limits. If 5 is stored and the range has since shrunk
  // to 0..3, setting 3 counts as no change and notifies nobody.
  const float before = this->value();
  SetValueWithoutNotify(value);
  if (value_ != before) on_value_changed.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Constrain(value);
}

float Slider::normalized_value() const {
  // Also holds for a reversed range: from 10 down to 0, the value 2.5 gives -7.5 / -10 = 0.75.
  return max_value == min_value ? 0.0f : (value() - min_value) / (max_value - min_value);
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(min_value + (max_value - min_value) * std::clamp(fraction, 0.0f, 1.0f));
}

void InputField::SetText(std::string_view text) {
  const std::string before = text_;
  SetTextWithoutNotify(text);
  if (text_ != before) on_value_changed.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  if (character_limit > 0 && CodePoints(text) > static_cast<std::size_t>(character_limit))
    text = CutToCodePoints(text, static_cast<std::size_t>(character_limit));
  // The temporary string is needed: Backspace passes a view into text_ itself, which must be
  // copied before text_ is overwritten.
  text_ = std::string(text);
}

void InputField::Focus() {
  // Does not take the focus from another field; Tap ends that field's edit before it calls this.
  if (IsInteractable()) focused_ = true;
}

void InputField::Type(std::string_view typed) {
  // The limit is applied to the joined text, so typing into a full field cuts it back to what it
  // was and sends no notification.
  if (focused_) SetText(text_ + std::string(typed));
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  // Steps back over UTF-8 continuation bytes to the start of the last character, so that a
  // character of several bytes goes as a whole.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  SetText(std::string_view(text_).substr(0, end));
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the callbacks run, so a callback that calls EndEdit again returns at once.
  focused_ = false;
  const std::string text = text_;  // a callback may change the field
  on_end_edit.Invoke(text);
}

namespace {
// The open closable panels at or below `object`, other than `except`, in tree order.
void OpenPanels(SceneObject& object, const ShowHide& except, std::vector<ShowHide*>& found) {
  if (!object.active_in_hierarchy()) return;
  object.ForEachComponent<ShowHide>([&](ShowHide& panel) {
    if (&panel != &except && panel.closable && panel.shown()) found.push_back(&panel);
  });
  for (std::size_t i = 0; i < object.child_count(); ++i) OpenPanels(object.child(i), except, found);
}
}  // namespace

void ShowHide::SetShown(bool shown) {
  if (shown && exclusive && object().active_in_hierarchy()) {
    // Found first and hidden after: a panel's hide callbacks may change the tree.
    std::vector<ShowHide*> open;
    for (SceneObject* canvas : Canvases(host())) OpenPanels(*canvas, *this, open);
    for (ShowHide* panel : open) {
      const SceneObject& other = panel->object();
      // Checked again because hiding an earlier panel may have closed this one through its
      // callbacks. Panels on the same object, inside this one or around it stay open.
      if (!panel->shown() || &other == &object() || other.IsDescendantOf(object()) ||
          object().IsDescendantOf(other))
        continue;
      panel->Hide();
    }
    if (!open.empty()) host().InvalidateUiLayout();
  }
  // Runs while shown() still gives the old state, and also when the state does not change.
  on_show_hide.Invoke(shown);
  shown_ = shown;
  auto* group = object().GetComponent<CanvasGroup>();
  // Looked up after the callbacks, so a group that one of them added is found and not added twice.
  if (group == nullptr) group = &object().AddComponent<CanvasGroup>();
  group->alpha = shown ? 1.0f : 0.0f;
  group->interactable = shown;
  group->blocks_raycasts = shown;
}

Rect LineGraph::PlotArea(const Rect& rect, float scale) const {
  // The room for labels is capped at the rectangle's size, so a small graph shrinks to an empty
  // plot and not a negative one. At scale 1 the default label sizes leave 160 by 84 of a 200 by
  // 100 rectangle.
  const float left = std::min(std::max(y_label_width, 0.0f) * scale, rect.width);
  const float bottom = std::min(std::max(x_label_height, 0.0f) * scale, rect.height);
  return {rect.x + left, rect.y, rect.width - left, rect.height - bottom};
}

// Values outside the range are not clamped and land outside the plot. With a y_range of 0 to 10,
// the value 10 lies on the top edge and 0 on the bottom one.
glm::vec2 LineGraph::ToPlot(glm::vec2 point, const Rect& plot) const {
  const auto fraction = [](float value, glm::vec2 range) {
    const float span = range.y - range.x;
    return span == 0.0f || !std::isfinite(span) ? 0.0f : (value - range.x) / span;
  };
  return {plot.x + plot.width * fraction(point.x, x_range),
          plot.y + plot.height * (1.0f - fraction(point.y, y_range))};
}

std::string LineGraph::Description() const {
  std::string text;
  for (const Label& label : x_labels) text += (text.empty() ? "" : " ") + label.text;
  if (!y_labels.empty()) text += text.empty() ? "|" : " |";
  for (const Label& label : y_labels) text += " " + label.text;
  return text;
}

// --- Layout, drawing and input ---------------------------------------------------------------

void LayoutCanvas(SceneObject& canvas_object, glm::vec2 screen_size) {
  auto* canvas = canvas_object.GetComponent<Canvas>();
  if (canvas == nullptr) {
    LogWarningf("{0} LayoutCanvas: the object has no Canvas", canvas_object.name());
    return;
  }
  screen_size = glm::max(screen_size, glm::vec2(0.0f));
  const glm::vec2 reference = canvas->reference_size;
  // A zero screen size also keeps the previous factor, as its logarithm would be infinite.
  if (reference.x > 0 && reference.y > 0 && screen_size.x > 0 && screen_size.y > 0) {
    const float match = std::clamp(canvas->match_width_or_height, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving alike: ratios 2 and 0.5 at a match of 0.5
    // give 1, where a plain average would give 1.25. With kExpand, a 1080 by 1200 screen and a 540
    // by 960 reference have ratios 2 and 1.25, so the canvas becomes 864 by 960.
    const glm::vec2 ratio = glm::log2(screen_size / reference);
    canvas->scale_factor = canvas->screen_match == ScreenMatch::kExpand
                               ? std::exp2(std::min(ratio.x, ratio.y))
                               : std::exp2(ratio.x + (ratio.y - ratio.x) * match);
  }
  // Reached by a factor set by hand; the negated test also catches one that is not a number. The
  // correction is stored, so the division below is valid and later layouts do not repeat the
  // warning.
  if (!(canvas->scale_factor > 0)) {
    LogWarningf("{0} Canvas: scale factor {1} is not positive, using 1", canvas_object.name(),
                canvas->scale_factor);
    canvas->scale_factor = 1;
  }
  canvas->size = screen_size / canvas->scale_factor;
  const Rect rect{0, 0, canvas->size.x, canvas->size.y};
  // The canvas object covers the whole screen whatever its own anchors say.
  if (auto* rt = canvas_object.GetComponent<RectTransform>()) rt->rect = rect;
  thread_local std::vector<Placed> placed;  // kept for the next layout
  placed.clear();
  LayoutBelow(canvas_object, rect, placed, {screen_size, canvas->scale_factor});
}

void Canvases(Host& host, std::vector<SceneObject*>& found) {
  found.clear();
  for (const auto& scene : host.scenes())
    for (const auto& root : scene->roots()) FindCanvases(*root, found);
  // By sort order, keeping the order of scenes and objects among equals: an insertion sort, as
  // there are few canvases and std::stable_sort would ask for a buffer each time.
  const auto order = [](const SceneObject* o) { return o->GetComponent<Canvas>()->sort_order; };
  for (std::size_t i = 1; i < found.size(); ++i)
    for (std::size_t j = i; j > 0 && order(found[j]) < order(found[j - 1]); --j)
      std::swap(found[j], found[j - 1]);
}

std::vector<SceneObject*> Canvases(Host& host) {
  std::vector<SceneObject*> found;
  Canvases(host, found);
  return found;
}

void LayoutAll(Host& host, glm::vec2 screen_size) {
  for (SceneObject* canvas : Canvases(host)) LayoutCanvas(*canvas, screen_size);
}

std::vector<DrawItem> CollectDrawList(SceneObject& canvas_object) {
  std::vector<DrawItem> items;
  // A canvas may sit below ordinary objects. The walk starts at the canvas, so the groups above it
  // have to be counted here.
  const SceneObject* above = canvas_object.parent();
  Collect(canvas_object, CanvasRect(canvas_object), above ? EffectiveAlpha(*above) : 1.0f,
          ScaleOf(canvas_object), items);
  return items;
}

// The items point at live components, so the list must not be used after a widget in it is
// destroyed.
std::vector<DrawItem> CollectDrawList(Host& host) {
  host.EnsureUiLayout();
  std::vector<DrawItem> items;
  for (SceneObject* canvas : Canvases(host)) {
    std::vector<DrawItem> more = CollectDrawList(*canvas);
    items.insert(items.end(), more.begin(), more.end());
  }
  return items;
}

Component* HitTest(SceneObject& canvas_object, glm::vec2 point) {
  Component* best = nullptr;
  // Groups above the canvas can let taps through as well, and Hit does not look up there.
  if (canvas_object.parent() == nullptr || BlocksRaycasts(*canvas_object.parent()))
    Hit(canvas_object, CanvasRect(canvas_object), ScaleOf(canvas_object), point, best);
  return best;
}

Component* HitTest(Host& host, glm::vec2 point) {
  host.EnsureUiLayout();
  thread_local std::vector<SceneObject*> canvases;  // kept for the next hit test
  Canvases(host, canvases);
  // Goes against the drawing order, so the first canvas with a hit is the one on top.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (Component* hit = HitTest(**it, point)) return hit;
  return nullptr;
}

bool IsPointerOverUi(Host& host, glm::vec2 point) {
  return HitTest(host, point) != nullptr;
}

InputField* FocusedInputField(Host& host) {
  thread_local std::vector<SceneObject*> canvases;  // kept for the next call
  Canvases(host, canvases);
  for (SceneObject* canvas : canvases)
    if (InputField* field = FindFocused(*canvas)) return field;
  return nullptr;
}

namespace {
// The last open closable panel at or below `object` in tree order, or null.
ShowHide* LastOpenPanel(SceneObject& object) {
  if (!object.active_in_hierarchy()) return nullptr;
  for (std::size_t i = object.child_count(); i > 0; --i)
    if (ShowHide* found = LastOpenPanel(object.child(i - 1))) return found;
  const auto& components = object.components();
  for (std::size_t i = components.size(); i > 0; --i) {
    auto* panel = components[i - 1]->As<ShowHide>();
    // The alpha test leaves out panels inside a hidden one: their own shown flag is still true,
    // but the group above them brings the product to 0.
    if (panel != nullptr && panel->closable && panel->shown() && panel->is_active_and_enabled() &&
        EffectiveAlpha(object) > 0.0f)
      return panel;
  }
  return nullptr;
}
}  // namespace

ShowHide* TopClosablePanel(Host& host) {
  const std::vector<SceneObject*> canvases = Canvases(host);
  for (std::size_t i = canvases.size(); i > 0; --i)
    if (ShowHide* panel = LastOpenPanel(*canvases[i - 1])) return panel;
  return nullptr;
}

bool CloseTopPanel(Host& host) {
  ShowHide* panel = TopClosablePanel(host);
  if (panel == nullptr) return false;
  panel->Hide();
  host.InvalidateUiLayout();
  return true;
}

bool Tap(Host& host, glm::vec2 point) {
  Component* hit = HitTest(host, point);
  // Found before the edit below ends, because its callbacks may change what lies under the point.
  Selectable* handler = hit != nullptr ? HandlerFor(hit->object()) : nullptr;
  // Runs for a tap that misses the interface too, so tapping the world ends an edit. Tapping the
  // focused field again leaves the edit going.
  if (InputField* focused = FocusedInputField(host); focused != nullptr && focused != handler)
    focused->EndEdit();
  if (hit == nullptr) return false;
  // With no handler all three casts give null, nothing is done, and the tap still counts as
  // landing on the interface.
  if (auto* button = dynamic_cast<Button*>(handler)) {
    button->Click();
  } else if (auto* slider = dynamic_cast<Slider*>(handler)) {
    // Checked here because SetNormalizedValue does not ask; Click and Focus check for themselves.
    if (slider->IsInteractable()) {
      const SceneObject* canvas = OuterCanvasOf(slider->object());
      const float scale = canvas != nullptr ? ScaleOf(*canvas) : 1.0f;
      const auto* rt = slider->object().GetComponent<RectTransform>();
      const Rect rect = rt != nullptr ? rt->rect.Scaled(scale) : Rect{};
      // Both sides are in pixels: a tap at 150 on a bar from 100 to 300 sets 0.25. A tap on a
      // child that sticks out beyond the bar is clamped to the nearer end.
      if (rect.width > 0) slider->SetNormalizedValue((point.x - rect.x) / rect.width);
    }
  } else if (auto* field = dynamic_cast<InputField*>(handler)) {
    field->Focus();
  }
  // What the tap did may have moved widgets: the next reader lays the interface out again.
  host.InvalidateUiLayout();
  return true;
}

float EffectiveAlpha(const SceneObject& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
  return alpha;
}

bool EffectiveInteractable(const SceneObject& object) {
  bool all = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { all = all && g.interactable; });
  return all;
}

bool BlocksRaycasts(const SceneObject& object) {
  bool all = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { all = all && g.blocks_raycasts; });
  return all;
}

// --- Factories -------------------------------------------------------------------------------

std::string ElementPath(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) chain.push_back(o);
  std::string path;
  // The chain was gathered from the object upward, so it is read backwards to put the root first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

std::vector<Element> VisibleElements(Host& host) {
  std::vector<Element> elements;
  const SceneObject* last = nullptr;
  for (const DrawItem& item : CollectDrawList(host)) {
    SceneObject& object = item.widget->object();
    // An object's widgets are listed together, so a new object starts a new element.
    if (&object != last) {
      last = &object;
      Element element;
      element.object = &object;
      element.path = ElementPath(object);
      element.rect = item.rect;
      // A tap on the element reaches the nearest selectable on it or above (see Tap).
      element.handler = HandlerFor(object);
      element.interactable = element.handler != nullptr && element.handler->IsInteractable();
      // The later sources win: a button's label replaces this text, and a Text on the object
      // itself replaces both. A line graph's description is used only when nothing else gave a
      // text.
      if (const auto* field = object.GetComponent<InputField>()) element.text = field->text();
      if (const auto* button = object.GetComponent<Button>())
        if (const Text* label = ButtonLabel(*button)) element.text = StripRichText(label->text);
      elements.push_back(std::move(element));
    }
    if (item.kind == WidgetKind::kText) {
      const Text& text = item.as<Text>();
      elements.back().text = text.rich_text ? StripRichText(text.text) : text.text;
    }
    if (item.kind == WidgetKind::kLineGraph && elements.back().text.empty())
      elements.back().text = item.as<LineGraph>().Description();
  }
  return elements;
}

// The same lookup as Tap without its effects, so a script can ask what a tap would reach.
const Selectable* TapHandler(Host& host, glm::vec2 point) {
  Component* hit = HitTest(host, point);
  return hit != nullptr ? HandlerFor(hit->object()) : nullptr;
}

// A button and its label child carry the same text. The search starts from the last drawn, so it
// returns the label's element, which counts as interactable through the button above it. The
// pointer is into the given vector and lasts only as long as its storage.
const Element* FindElementByText(const std::vector<Element>& elements, std::string_view text,
                                 bool interactable_only) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->text == text && (it->interactable || !interactable_only)) return &*it;
  return nullptr;
}

// Siblings may share a name and so a path; the one drawn last is returned.
const Element* FindElementByPath(const std::vector<Element>& elements, std::string_view path) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->path == path) return &*it;
  return nullptr;
}

std::string DumpUi(Host& host) {
  // Made an array from the start, so an interface with nothing visible is written as an empty list
  // and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const Element& element : VisibleElements(host)) {
    list.push_back({{"path", element.path},
                    {"text", element.text},
                    {"rect",
                     {{"x", element.rect.x},
                      {"y", element.rect.y},
                      {"width", element.rect.width},
                      {"height", element.rect.height}}},
                    {"interactable", element.interactable}});
  }
  // Texts come from content and the player; a broken UTF-8 sequence must not stop the dump.
  return nlohmann::json{{"elements", std::move(list)}}.dump(
      2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Canvas& CreateCanvas(Host& host, std::string name, glm::vec2 reference_size) {
  SceneObject& object = host.CreateObject(std::move(name));
  auto& rt = object.AddComponent<RectTransform>();
  rt.anchor_min = {0, 0};
  rt.anchor_max = {0, 0};
  rt.pivot = {0, 0};
  auto& canvas = object.AddComponent<Canvas>();
  canvas.reference_size = reference_size;
  return canvas;
}

RectTransform& CreateWidget(SceneObject& parent, std::string name, const Placement& placement) {
  auto& rt = parent.CreateChild(std::move(name)).AddComponent<RectTransform>();
  rt.anchor_min = placement.anchor_min;
  rt.anchor_max = placement.anchor_max;
  rt.pivot = placement.pivot;
  rt.anchored_position = placement.anchored_position;
  rt.size_delta = placement.size_delta;
  return rt;
}

Text& CreateText(SceneObject& parent, std::string name, std::string text,
                 const Placement& placement, float font_size) {
  auto& widget = CreateWidget(parent, std::move(name), placement).object().AddComponent<Text>();
  widget.text = std::move(text);
  widget.font_size = font_size;
  return widget;
}

Image& CreateImage(SceneObject& parent, std::string name, std::string sprite,
                   const Placement& placement, Color color) {
  auto& image = CreateWidget(parent, std::move(name), placement).object().AddComponent<Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

Button& CreateButton(SceneObject& parent, std::string name, std::string label,
                     const Placement& placement) {
  SceneObject& object = CreateWidget(parent, std::move(name), placement).object();
  object.AddComponent<Image>();
  auto& button = object.AddComponent<Button>();
  // ButtonLabel finds this child by the same name, so the two must change together. The text is
  // not a raycast target by default, so taps on it reach the button behind.
  Text& text = CreateText(object, "Label", std::move(label), Placement::Stretch());
  text.color = {0, 0, 0, 1};
  return button;
}

Slider& CreateSlider(SceneObject& parent, std::string name, const Placement& placement,
                     float min_value, float max_value, float value) {
  auto& slider = CreateWidget(parent, std::move(name), placement).object().AddComponent<Slider>();
  slider.min_value = min_value;
  slider.max_value = max_value;
  // Has to follow the limits: under the default range of 0 to 1, a starting value of 5 would be
  // cut to 1.
  slider.SetValueWithoutNotify(value);
  return slider;
}

InputField& CreateInputField(SceneObject& parent, std::string name, std::string placeholder,
                             const Placement& placement, float font_size) {
  auto& field =
      CreateWidget(parent, std::move(name), placement).object().AddComponent<InputField>();
  field.placeholder = std::move(placeholder);
  field.font_size = font_size;
  return field;
}

Text* ButtonLabel(const Button& button) {
  SceneObject* label = button.object().FindChild("Label");
  return label != nullptr ? label->GetComponent<Text>() : nullptr;
}

void ClosePanelButton::Start() {
  Button* button = object().GetComponent<Button>();
  ShowHide* panel = nullptr;
  // Starts at the button's own object and stops at the nearest panel, so a button in a pop-up
  // closes the pop-up and not the panel around it.
  for (SceneObject* at = &object(); at != nullptr && panel == nullptr; at = at->parent())
    panel = at->GetComponent<ShowHide>();
  if (button == nullptr || panel == nullptr) {
    LogWarning("[ClosePanelButton] " + object().name() + " needs a Button and a panel above it");
    return;
  }
  button->on_click.Add({this, "Close"}, [panel] { panel->Hide(); });
}

}  // namespace engine::ui
