/*
 * Builds trees of scene objects from prefab JSON in two passes. Builder first makes objects,
 * components and children depth first, filling in plain fields and queueing references to other
 * objects in pending_. Resolve then walks the queued paths once the whole tree exists, and only
 * after that does the outermost object get its active flag. A failure on the way throws, and Build
 * destroys what was made. A prefab has to be bound to assets and component types before
 * Instantiate, or it is refused.
 */
#include "engine/prefab.hpp"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "engine/animator.hpp"
#include "engine/character_look.hpp"
#include "engine/host.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "engine/navigation.hpp"
#include "engine/particles.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace engine {
namespace {

// The entries of one object in a prefab. Left out: kept (the defaults of a new object, or the
// values of the prefab an object names).
struct ObjectForm {
  static constexpr std::string_view kTypeName = "Object";
  std::optional<std::string> name;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<glm::vec3> position;
  std::optional<glm::quat> rotation;
  std::optional<glm::vec3> scale;
  std::string prefab;
  // Read in place rather than copied (see ReadForm): the rectangle, components and children.
  const nlohmann::json* rect = nullptr;
  const nlohmann::json* components = nullptr;
  const nlohmann::json* children = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &ObjectForm::name);
    t.Field("tag", &ObjectForm::tag);
    t.Field("layer", &ObjectForm::layer);
    t.Field("active", &ObjectForm::active);
    t.Field("position", &ObjectForm::position);
    t.Field("rotation", &ObjectForm::rotation);
    t.Field("scale", &ObjectForm::scale);
    t.Field("prefab", &ObjectForm::prefab);
  }
};

// Prefabs naming prefabs deeper than this are taken for a loop.
constexpr int kDeepestNesting = 16;

// The object at `path` from `from`; "/" starts at `root`, and ".." never climbs above `top`.
SceneObject* Walk(SceneObject& from, SceneObject& root, SceneObject& top, std::string_view path) {
  SceneObject* at = &from;
  if (path.starts_with('/')) {
    at = &root;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    // With no further slash, find gives npos and the step is the rest of the path: "Top
    // Panel/Clock" gives "Top Panel", then "Clock".
    const std::size_t end = std::min(path.find('/'), path.size());
    const std::string_view step = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // The parent of `top` lies outside the tree being searched, for instance the object a prefab
      // is built under.
      if (at == &top) return nullptr;
      at = at->parent();
    } else {
      at = at->FindChild(step);
    }
    if (at == nullptr) return nullptr;
  }
  return at;
}

// Builds one tree, once: outermost_, top_active and pending_ belong to that build. Call Build,
// then Resolve, then set the active flag from top_active. Host and context are held by reference
// and must outlive the builder.
class Builder {
 public:
  Builder(Host& host, const PrefabContext& context) : host_(host), context_(context) {}

  // Builds `prefab` under `parent` (null: a root of the scene). The outermost object is made
  // inactive at once, so that nothing wakes before its references are in place.
  SceneObject& Build(const Prefab& prefab, SceneObject* parent, int depth) {
    return BuildObject(prefab, prefab.root, parent, "", nullptr, depth);
  }

  // References wait until here because a path may lead to an object built later, such as a child
  // or a following sibling. `top` bounds ".." for all of them, so a path in a nested prefab may
  // climb out of that prefab but not out of the whole tree.
  void Resolve(SceneObject& top) {
    for (const Pending& pending : pending_) {
      SceneObject* target = Walk(*pending.from, *pending.root, top, pending.reference.path);
      if (target == nullptr)
        throw ContentError(pending.where,
                           fmt::format("no object at path \"{}\"", pending.reference.path));
      if (!pending.reference.bind(target))
        throw ContentError(pending.where, fmt::format("object \"{}\" has no {}",
                                                      pending.reference.path,
                                                      pending.reference.expected));
    }
  }

  SceneObject* outermost() const { return outermost_; }
  bool top_active = true;  // the outermost object's own flag, set once the tree is built

 private:
  struct Pending {
    FieldLocation where;
    SceneObject* from;
    SceneObject* root;  // of the prefab the reference is written in
    ObjectReference reference;
  };

  FieldReader Reader(const Prefab& prefab, const std::string& path) const {
    FieldReader reader(FieldLocation{prefab.file, prefab.name(), "Prefab", "", path},
                       [this](const FieldLocation& where, AssetReference reference) {
                         context_.assets->Bind(where, reference);
                       });
    if (context_.style != nullptr) {
      const StyleSheet* style = context_.style;
      reader.set_named_values([style](std::string_view name) { return style->Value(name); });
    }
    return reader;
  }

  // Makes the object of one node, then applies the node's entries to it. A null prefab_root marks
  // the root of a prefab, whose object becomes what "/" means for the nodes below it.
  SceneObject& BuildObject(const Prefab& prefab, const nlohmann::json& node, SceneObject* parent,
                           const std::string& parent_path, SceneObject* prefab_root, int depth) {
    std::string path = parent_path;
    // The name is taken before ReadForm checks the node, so that a mistake found there already
    // names the object, as in "Coin Balance/Coin Icon"; hence the type checks here.
    if (node.is_object() && node.contains("name") && node["name"].is_string())
      path += (path.empty() ? "" : "/") + node["name"].get<std::string>();
    FieldReader reader = Reader(prefab, path);
    const ObjectForm form = ReadForm(reader, node);

    SceneObject* object = nullptr;
    if (!form.prefab.empty()) {
      reader.where().field = "prefab";
      const Prefab* nested = context_.assets->Find<Prefab>(form.prefab);
      if (nested == nullptr) reader.Fail(fmt::format("no prefab named \"{}\"", form.prefab));
      // The first prefab is built at depth 0, so one built at depth 16 may not name another. A
      // prefab that names itself ends here instead of recursing without end.
      if (depth >= kDeepestNesting) reader.Fail("prefabs name each other in a loop");
      // The empty path and null root make the nested prefab's messages and "/" paths count from
      // its own root. Its entries are applied inside this call, so those of the naming object come
      // later and win.
      object = &BuildObject(*nested, nested->root, parent, "", nullptr, depth + 1);
      reader.where().field.clear();
      if (form.name) object->set_name(*form.name);
    } else {
      if (!form.name) reader.Fail("an object needs a name");
      object = parent != nullptr ? &parent->CreateChild(*form.name)
                                 : &host_.CreateObject(*form.name);
      // When the root names a nested prefab, the innermost one gets here first, so outermost_ is
      // set before any component is added.
      if (outermost_ == nullptr) {
        // The outermost object sleeps until the whole tree is in place.
        outermost_ = object;
        object->SetActive(false);
      }
    }
    if (prefab_root == nullptr) prefab_root = object;
    Apply(prefab, form, *object, path, prefab_root, depth, reader);
    return *object;
  }

  // The object's entries; the big ones (rectangle, components, children) stay where they are.
  static ObjectForm ReadForm(FieldReader& reader, const nlohmann::json& node) {
    // The form points into `node`, which must stay unchanged while the form is in use.
    ObjectForm form;
    if (!node.is_object()) reader.Fail("expected an object, got " + fields_detail::Shown(node));
    nlohmann::json plain = nlohmann::json::object();
    for (const auto& [key, value] : node.items()) {
      // The form's slot for a big entry. Null sends the entry to `plain`, which is read through
      // ObjectForm's field table, so unknown keys end up there too.
      const nlohmann::json** big = key == "rect"         ? &form.rect
                                   : key == "components" ? &form.components
                                   : key == "children"   ? &form.children
                                                         : nullptr;
      if (big == nullptr) {
        plain[key] = value;
        continue;
      }
      reader.where().field = key;
      if (key == "rect" ? !value.is_object() : !value.is_array())
        reader.Fail(std::string(key == "rect" ? "expected an object" : "expected an array") +
                    ", got " + fields_detail::Shown(value));
      *big = &value;
    }
    reader.where().field.clear();
    reader.ReadRecord(plain, form);
    return form;
  }

  void Apply(const Prefab& prefab, const ObjectForm& form, SceneObject& object,
             const std::string& path, SceneObject* prefab_root, int depth, FieldReader& reader) {
    if (form.tag) object.set_tag(*form.tag);
    if (form.layer) object.set_layer(*form.layer);
    if (form.position) object.set_local_position(*form.position);
    if (form.rotation) object.set_local_rotation(*form.rotation);
    if (form.scale) object.set_local_scale(*form.scale);
    if (form.active) {
      // The outermost object must sleep until Resolve is done, so its flag is only noted. If a
      // nested prefab says false and the object naming it says true, the later true stands.
      if (&object == outermost_) {
        top_active = *form.active;
      } else {
        object.SetActive(*form.active);
      }
    }

    // Relative paths start at the object the fields are on, "/" paths at the prefab's root. The
    // sink has to be in place before the rectangle and components are read.
    reader.set_object_sink([this, &object, prefab_root](const FieldLocation& where,
                                                        ObjectReference reference) {
      pending_.push_back({where, &object, prefab_root, std::move(reference)});
    });
    if (form.rect) {
      // A nested prefab may already have brought a rectangle; this entry is then applied on top of
      // it.
      auto* rect = object.GetComponent<ui::RectTransform>();
      if (rect == nullptr) rect = &object.AddComponent<ui::RectTransform>();
      reader.where().field = "rect";
      reader.ReadRecord(*form.rect, *rect);
    }
    if (form.components != nullptr)
      for (std::size_t i = 0; i < form.components->size(); ++i)
        AddComponent((*form.components)[i], i, object, reader);
    reader.where().field.clear();
    // Children listed here are written in this prefab even when the object came from a nested one,
    // so they keep this prefab's path and root.
    if (form.children != nullptr)
      for (const nlohmann::json& child : *form.children)
        BuildObject(prefab, child, &object, path, prefab_root, depth);
  }

  void AddComponent(const nlohmann::json& entry, std::size_t index, SceneObject& object,
                    FieldReader& reader) {
    reader.where().field = fmt::format("components[{}]", index);
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      reader.Fail("a component needs a \"type\"");
    const std::string type = entry["type"].get<std::string>();
    reader.where().field = type;
    const ComponentTypes::Type* made = context_.types->Find(type);
    if (made == nullptr) reader.Fail(fmt::format("no component type named \"{}\"", type));
    nlohmann::json fields = nlohmann::json::object();
    if (entry.contains("style")) {
      const nlohmann::json& style = entry["style"];
      // Stays null for a style that is not a string, an unknown name or an absent style sheet; all
      // three fail below.
      const nlohmann::json* styled = nullptr;
      if (style.is_string() && context_.style != nullptr) {
        auto it = context_.style->styles.find(style.get<std::string>());
        if (it != context_.style->styles.end()) styled = &it->second;
      }
      if (styled == nullptr || !styled->is_object())
        reader.Fail(fmt::format("no style named {}", fields_detail::Shown(style)));
      fields = *styled;
    }
    // The entry's own fields overwrite those of the style: a style with size 24 and an entry with
    // size 30 give 30.
    for (const auto& [name, value] : entry.items())
      if (name != "type" && name != "style") fields[name] = value;
    // The component is added to the object first and filled in place, so a wrong field leaves it
    // in the tree that Build destroys.
    made->read(reader, fields, made->add(object));
  }

  Host& host_;
  const PrefabContext& context_;
  std::vector<Pending> pending_;
  SceneObject* outermost_ = nullptr;
};

SceneObject& Build(Host& host, const Prefab& prefab, const PrefabContext& context,
                   SceneObject* parent) {
  if (context.assets == nullptr || context.types == nullptr)
    throw ContentError(FieldLocation{prefab.file, prefab.name(), "Prefab", "", ""},
                       "the prefab is not bound to the game's content");
  Builder builder(host, context);
  try {
    SceneObject& top = builder.Build(prefab, parent, 0);
    builder.Resolve(top);
    top.SetActive(builder.top_active);
    return top;
  } catch (...) {
    // Nothing of a broken tree stays behind.
    if (builder.outermost() != nullptr) host.Destroy(*builder.outermost());
    throw;
  }
}

}  // namespace

// The pointer stays valid while other types are registered, since map entries do not move.
const ComponentTypes::Type* ComponentTypes::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

// A name that is both a colour and a size gives the colour.
const nlohmann::json* StyleSheet::Value(std::string_view name) const {
  if (auto it = colors.find(std::string(name)); it != colors.end()) return &it->second;
  if (auto it = sizes.find(std::string(name)); it != sizes.end()) return &it->second;
  return nullptr;
}

SceneObject& Prefab::Instantiate(SceneObject& parent) const {
  return Build(parent.host(), *this, context_, &parent);
}

SceneObject& Prefab::Instantiate(Host& host) const {
  return Build(host, *this, context_, nullptr);
}

// `context` is a copy, so completing it leaves the caller's alone. The prefabs keep its pointers,
// so the registry, component types and style sheet must outlive them.
void BindPrefabs(AssetRegistry& registry, PrefabContext context) {
  if (context.style == nullptr) {
    const auto sheets = registry.All<StyleSheet>();
    if (!sheets.empty()) context.style = sheets.front();
  }
  context.assets = &registry;
  for (Prefab* prefab : registry.All<Prefab>()) {
    prefab->file = registry.FileOf(prefab->name());
    prefab->Bind(context);
  }
}

// Instantiate sets each tree's own active flag, and the inactive holder above keeps the trees
// asleep even so. They gather under it until all are built or one throws, and go with it in both
// cases.
void CheckPrefabs(Host& host, const AssetRegistry& registry) {
  SceneObject& holder = host.CreateObject("Prefab Check");
  holder.SetActive(false);
  try {
    for (const Prefab* prefab : registry.All<Prefab>())
      if (prefab->bound()) prefab->Instantiate(holder);
  } catch (...) {
    host.Destroy(holder);
    throw;
  }
  host.Destroy(holder);
}

// `root` is also the limit for "..", so a path climbing past it gives null.
SceneObject* FindByPath(SceneObject& from, SceneObject& root, std::string_view path) {
  return Walk(from, root, root, path);
}

// The strings are what content writes as "type", so changing one breaks the prefabs that use it.
// Register assigns into a map: the order here is free, and a repeated name would replace the
// earlier entry.
void RegisterEngineComponents(ComponentTypes& types) {
  types.Register<ui::RectTransform>("RectTransform");
  types.Register<ui::Canvas>("Canvas");
  types.Register<ui::Text>("Text");
  types.Register<ui::Image>("Image");
  types.Register<ui::Button>("Button");
  types.Register<ui::Slider>("Slider");
  types.Register<ui::InputField>("InputField");
  types.Register<ui::CanvasGroup>("CanvasGroup");
  types.Register<ui::ShowHide>("ShowHide");
  types.Register<ui::ClosePanelButton>("ClosePanelButton");
  types.Register<ui::LineGraph>("LineGraph");
  types.Register<ui::VerticalLayoutGroup>("VerticalLayoutGroup");
  types.Register<ui::HorizontalLayoutGroup>("HorizontalLayoutGroup");
  types.Register<ui::WorldAnchor>("WorldAnchor");
  types.Register<Shape>("Shape");
  types.Register<Camera>("Camera");
  types.Register<Lighting>("Lighting");
  types.Register<CharacterLook>("CharacterLook");
  types.Register<Animator>("Animator");
  types.Register<ParticleSystem>("ParticleSystem");
  types.Register<NavMeshAgent>("NavMeshAgent");
  types.Register<NavMeshObstacle>("NavMeshObstacle");
  types.Register<NavMeshFloor>("NavMeshFloor");
  types.Register<NavMeshSurface>("NavMeshSurface");
  types.Register<BoxCollider>("BoxCollider");
  types.Register<SphereCollider>("SphereCollider");
  types.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
