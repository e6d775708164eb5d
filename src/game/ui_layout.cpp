/*
 * Lays JSON values over a tree of scene objects by resolving paths of names to the objects they
 * select. ApplyLayout looks a layout up in the settings, ApplyUiLayout splits each path and
 * gathers its matches, and ApplyWidget picks the component type from each part's key. Nothing is
 * kept between calls. The label passed down grows at each stage, so a warning can name the
 * settings, the path and the part.
 */
#include "game/ui_layout.hpp"

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/ui.hpp"

namespace game {
namespace {

namespace ui = engine::ui;

// "Top Panel/Weekdays" has its slash at 9, giving "Top Panel"; the next search finds none, so
// min() turns npos into the length 18 and the rest becomes "Weekdays".
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  // The <= lets a trailing slash yield a last empty name, and an empty path one empty name, so the
  // result has at least one element.
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    names.emplace_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return names;
}

// Depth-first search in child order; depth is the index of the name that this level's children
// must match, so names must not be empty. The object passed in is not itself compared.
void Match(engine::SceneObject& object, const std::vector<std::string>& names, std::size_t depth,
           std::vector<engine::SceneObject*>& found) {
  for (const auto& child : object.children()) {
    // Siblings that share a name all pass, so one path can select several objects even without
    // "*".
    if (names[depth] != "*" && child->name() != names[depth]) continue;
    if (depth + 1 == names.size()) {
      found.push_back(child.get());
    } else {
      Match(*child, names, depth + 1, found);
    }
  }
}

template <class T>
void ApplyPart(engine::SceneObject& object, const nlohmann::json& values,
               const engine::AssetRegistry& registry, const std::string& where) {
  T* part = object.GetComponent<T>();
  if (part == nullptr) {
    engine::LogWarningf("[UiLayout] {0}: the object has no such part", where);
    return;
  }
  engine::ReadFields(*part, values, registry, where);
}

template <class Group>
void ApplyGroup(engine::SceneObject& object, const nlohmann::json& values,
                const engine::AssetRegistry& registry, const std::string& where) {
  auto* group = object.GetComponent<Group>();
  // Unlike the parts handled by ApplyPart, a layout group is created on demand, so a layout can
  // arrange an object built without one.
  if (group == nullptr) group = &object.AddComponent<Group>();
  engine::ReadFields(*group, values, registry, where);
}

void ApplyWidget(engine::SceneObject& object, const nlohmann::json& parts,
                 const engine::AssetRegistry& registry, const std::string& where) {
  if (!parts.is_object()) {
    engine::LogWarningf("[UiLayout] {0}: expected an object of widget parts", where);
    return;
  }
  for (const auto& [part, values] : parts.items()) {
    const std::string at = where + " " + part;
    if (part == "rect") {
      ApplyPart<ui::RectTransform>(object, values, registry, at);
    } else if (part == "text") {
      ApplyPart<ui::Text>(object, values, registry, at);
    } else if (part == "image") {
      ApplyPart<ui::Image>(object, values, registry, at);
    } else if (part == "slider") {
      ApplyPart<ui::Slider>(object, values, registry, at);
    } else if (part == "input_field") {
      ApplyPart<ui::InputField>(object, values, registry, at);
    } else if (part == "canvas") {
      ApplyPart<ui::Canvas>(object, values, registry, at);
    } else if (part == "horizontal_layout") {
      ApplyGroup<ui::HorizontalLayoutGroup>(object, values, registry, at);
    } else if (part == "vertical_layout") {
      ApplyGroup<ui::VerticalLayoutGroup>(object, values, registry, at);
    } else {
      engine::LogWarningf("[UiLayout] {0}: unknown widget part", at);
    }
  }
}

}  // namespace

void ApplyUiLayout(engine::SceneObject& root, const nlohmann::json& widgets,
                   const engine::AssetRegistry& registry, std::string_view context) {
  if (!widgets.is_object()) {
    engine::LogWarningf("[UiLayout] {0}: expected an object of widget paths", context);
    return;
  }
  for (const auto& [path, parts] : widgets.items()) {
    const std::string where = std::string(context) + " \"" + path + "\"";
    // An empty path means the root itself, which Match could not reach because it starts with the
    // root's children.
    if (path.empty()) {
      ApplyWidget(root, parts, registry, where);
      continue;
    }
    std::vector<engine::SceneObject*> found;
    Match(root, Split(path), 0, found);
    if (found.empty()) engine::LogWarningf("[UiLayout] {0}: no such widget", where);
    for (engine::SceneObject* object : found) ApplyWidget(*object, parts, registry, where);
  }
}

void ApplyLayout(const SceneSettings& settings, const std::string& key, engine::SceneObject& root,
                 const engine::AssetRegistry& registry) {
  const nlohmann::json* widgets = settings.Find(key);
  if (widgets == nullptr) {
    engine::LogWarningf("[UiLayout] {0} has no \"{1}\" layout", settings.name(), key);
    return;
  }
  ApplyUiLayout(root, *widgets, registry, settings.name() + " " + key);
}

}  // namespace game
