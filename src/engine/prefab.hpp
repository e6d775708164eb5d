#pragma once

// Prefabs: trees of scene objects written as content and built by the engine. A prefab is an
// asset ("Prefab") whose "root" is one object:
//
//   { "Prefab": { "Coin Balance": { "root": {
//       "name": "Coin Balance",
//       "rect": { "anchor_min": [0.62, 1], "anchor_max": [1, 1], "pivot": [1, 1],
//                 "anchored_position": [-8, -8], "size_delta": [-12, 48] },
//       "components": [
//         { "type": "Image", "color": "panel_dark" },
//         { "type": "CurrencyUIPanel", "_image": "Coin Icon", "_text": "Coin Amount",
//           "_currency": "Coins" } ],
//       "children": [
//         { "name": "Coin Icon", "rect": { ... }, "components": [ { "type": "Image" } ] },
//         { "name": "Coin Amount", "rect": { ... },
//           "components": [ { "type": "Text", "style": "balance" } ] } ] } } } }
//
// An object has a name, a tag, a layer, an active flag, a transform (position, rotation as a
// quaternion [x, y, z, w], scale) or a UI rectangle ("rect": the RectTransform's fields), its
// components in order and its children. Instead of its own tree an object may name another
// prefab ("prefab": "Reward Alert"): that prefab is built in its place, and the object's own
// entries (name, flags, rect, transform, components, children) are applied on top of it.
//
// A component is its registered type name and its fields, read through the type's field table.
// "style" names a style of the style sheet, whose fields come first. Fields that hold an asset
// name the asset; fields that hold a scene object or a component name an object by path from the
// object the component is on: "Label", "Top Panel/Clock", "../Title", "" (the object itself),
// "/Sections" (from the root of the prefab the path is written in). A number or a vector field
// may name a colour or size of the style sheet instead of writing it.
//
// Every mistake — an unknown type, field, asset, style or path, a path to an object without the
// wanted component — throws a ContentError naming the prefab's file, the object and the field.
// The tree is built inactive and every reference resolved before it wakes.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/asset.hpp"
#include "engine/fields.hpp"
#include "engine/object.hpp"

namespace engine {

class Host;

// The component types content can name, each registered once under its type name.
class ComponentTypes {
 public:
  struct Type {
    std::function<Component&(SceneObject&)> add;
    std::function<void(FieldReader&, const nlohmann::json&, Component&)> read;
  };

  template <class T>
  void Register(std::string name);
  const Type* Find(std::string_view name) const;

 private:
  std::map<std::string, Type, std::less<>> types_;
};

// The engine's own components: the UI model's widgets and groups, shapes, camera, lighting,
// characters' looks and animators, particle systems, navigation and colliders.
void RegisterEngineComponents(ComponentTypes& types);

// Colours, sizes and text styles by role, which prefabs name instead of writing values. There is
// one in the content.
class StyleSheet : public Asset {
 public:
  static constexpr std::string_view kTypeName = "StyleSheet";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("colors", &StyleSheet::colors);
    t.Field("sizes", &StyleSheet::sizes);
    t.Field("styles", &StyleSheet::styles);
  }

  std::map<std::string, nlohmann::json> colors;  // name: [r, g, b, a]
  std::map<std::string, nlohmann::json> sizes;   // name: a number or a vector
  std::map<std::string, nlohmann::json> styles;  // name: fields of a component

  // The colour or size of that name, or null.
  const nlohmann::json* Value(std::string_view name) const;
};

class Prefab;

// What prefabs are built with: the assets they name, the component types and the style sheet.
// It must outlive the prefabs bound to it.
struct PrefabContext {
  const AssetRegistry* assets = nullptr;
  const ComponentTypes* types = nullptr;
  const StyleSheet* style = nullptr;  // null: names of styles are errors
};

class Prefab : public Asset {
 public:
  static constexpr std::string_view kTypeName = "Prefab";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("root", &Prefab::root);
  }

  nlohmann::json root;
  std::string file;  // where it was written, for messages

  void Bind(const PrefabContext& context) { context_ = context; }
  bool bound() const { return context_.assets != nullptr && context_.types != nullptr; }

  // Builds the tree under `parent`, or as a root of the host's active scene when null, and
  // returns its root. Throws a ContentError on a mistake (nothing of the tree is left behind).
  SceneObject& Instantiate(SceneObject& parent) const;
  SceneObject& Instantiate(Host& host) const;

 private:
  PrefabContext context_;
};

// Binds every prefab of the registry to `context` (with the registry's style sheet, when the
// context names none) and remembers each one's file.
void BindPrefabs(AssetRegistry& registry, PrefabContext context);

// Builds every bound prefab once under an inactive object and removes it again, so that a mistake
// in a prefab that is only built later (a row) fails start-up instead.
void CheckPrefabs(Host& host, const AssetRegistry& registry);

// The object at `path` from `from` (see the path form above; "/" starts at `root`), or null.
SceneObject* FindByPath(SceneObject& from, SceneObject& root, std::string_view path);

template <class T>
void ComponentTypes::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  types_[std::move(name)] =
      Type{[](SceneObject& object) -> Component& { return object.AddComponent<T>(); },
           [](FieldReader& reader, const nlohmann::json& fields, Component& component) {
             if constexpr (Described<T>) {
               reader.ReadRecord(fields, static_cast<T&>(component));
             } else {
               if (!fields.empty()) reader.Fail("the component has no fields to set");
             }
           }};
}

}  // namespace engine
