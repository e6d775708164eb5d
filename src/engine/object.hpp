#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/routine.hpp"

namespace engine {

class Host;
class Scene;
class SceneObject;
class Component;

namespace detail {
// Component types are numbered in the order the program first meets them (created or looked
// up), so that "is this component a T?" is answered from a table instead of a dynamic_cast,
// whose type-name comparisons made look-ups the slowest part of a frame.
std::uint32_t NextComponentTypeIndex();
template <class T>
std::uint32_t ComponentTypeIndex() {
  static const std::uint32_t index = NextComponentTypeIndex();
  return index;
}
// Per looked-up type T: for each component type index, whether such components are a T
// (0 not yet known, 1 yes, 2 no). Filled by one dynamic_cast per pair of types.
inline constexpr std::size_t kKnownComponentTypes = 1024;
template <class T>
inline std::array<std::atomic<std::uint8_t>, kKnownComponentTypes> component_is_a{};
}  // namespace detail

// During Instantiate: maps objects and components of the original to their copies, so that a
// copied component can point at the copy of its original's children instead of the originals.
class CloneMap {
 public:
  SceneObject* Map(SceneObject* original) const;
  template <class T>
  T* Map(T* original) const
    requires std::is_base_of_v<Component, T>
  {
    auto it = components_.find(original);
    return it == components_.end() ? original : static_cast<T*>(it->second);
  }

 private:
  friend class Host;
  std::unordered_map<const SceneObject*, SceneObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

// A component: behaviour attached to a scene object. The host calls the hooks:
//   Awake        once, when the component exists and its object is first active
//   OnEnable     whenever it becomes enabled on an active object
//   Start        once, at the start of the first frame in which it is enabled
//   Update       every frame while enabled; LateUpdate after all Updates and routines
//   OnDisable    whenever it stops being enabled (deactivation, SetEnabled(false), destruction)
//   OnDestroy    once, when destroyed (after OnDisable)
//   OnApplicationPause(true/false) and OnApplicationQuit, on every enabled component.
class Component {
 public:
  Component() = default;
  // Copies carry designer values only; a copy is attached afresh by Instantiate.
  Component(const Component&) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  SceneObject& object() const { return *object_; }
  Host& host() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in its hierarchy, and not destroyed.
  bool is_active_and_enabled() const { return live_; }

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // Every frame. The host stops calling a component whose type does not override these: the base
  // versions mark it the first time they run.
  virtual void Update() { skips_update_ = true; }
  virtual void LateUpdate() { skips_late_update_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // After Instantiate copied this component: remap pointers into the copied hierarchy.
  virtual void OnCloned(const CloneMap& /*map*/) {}

  // This component as a T (a base type finds derived components), or null; answered from a
  // table after the first time this component type is asked about T.
  template <class T>
  T* As();
  template <class T>
  const T* As() const {
    return const_cast<Component*>(this)->As<T>();
  }

 private:
  friend class SceneObject;
  friend class Host;

  void Refresh();  // runs Awake/OnEnable/OnDisable to match the wanted state

  SceneObject* object_ = nullptr;
  std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
  std::uint32_t type_index_ = 0;  // of the component's own (most derived) type
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroying_ = false;
  bool skips_update_ = false;
  bool skips_late_update_ = false;
  std::size_t update_slot_ = 0;  // in the host's live list
  std::size_t tick_slot_ = 0;    // in the host's ticking list
};

struct Transform {
  glm::vec3 local_position{0.0f};
  glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale{1.0f};
};

// A scene object: a name, a tag, a layer, an active flag, a place in a hierarchy, a transform
// and the components it owns. Objects are made by the host or as children of other objects and
// are owned by their parent (or, at the root, by their scene).
class SceneObject {
 public:
  SceneObject(Host& host, Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  Host& host() const { return *host_; }
  Scene& scene() const { return *scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  std::size_t child_count() const { return children_.size(); }
  SceneObject& child(std::size_t index) const { return *children_[index]; }
  SceneObject* FindChild(std::string_view name) const;  // a direct child by name
  bool IsDescendantOf(const SceneObject& ancestor) const;

  SceneObject& CreateChild(std::string name);
  // Moves this object under `parent` (null: the root of its scene). With keep_world the world
  // position, rotation and scale are kept; otherwise the local values are.
  void SetParent(SceneObject* parent, bool keep_world = true);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  const glm::vec3& local_position() const { return transform_.local_position; }
  void set_local_position(const glm::vec3& p) { transform_.local_position = p; }
  const glm::quat& local_rotation() const { return transform_.local_rotation; }
  void set_local_rotation(const glm::quat& r) { transform_.local_rotation = r; }
  const glm::vec3& local_scale() const { return transform_.local_scale; }
  void set_local_scale(const glm::vec3& s) { transform_.local_scale = s; }
  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 position() const;
  void set_position(const glm::vec3& world);
  glm::quat rotation() const;
  void set_rotation(const glm::quat& world);
  glm::vec3 lossy_scale() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  // Calls visit(T&) for every component GetComponents<T> would list, in the same order, without
  // building the list.
  template <class T, class Visit>
  void ForEachComponent(Visit&& visit) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool destroyed() const { return destroy_pending_; }

 private:
  friend class Host;
  friend class Component;

  Component& Attach(std::unique_ptr<Component> component,
                    std::unique_ptr<Component> (*clone)(const Component&),
                    std::uint32_t type_index);
  void UpdateActiveInHierarchy(bool parent_active);
  std::unique_ptr<SceneObject> DetachFromParent();
  void StopRoutinesBelow();

  Host* host_;
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  if constexpr (std::is_copy_constructible_v<T>) {
    clone = [](const Component& c) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(c));
    };
  }
  return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...), clone,
                                detail::ComponentTypeIndex<T>()));
}

template <class T>
T* Component::As() {
  std::uint8_t known = 0;
  std::atomic<std::uint8_t>* slot = nullptr;
  if (type_index_ < detail::kKnownComponentTypes) {
    slot = &detail::component_is_a<T>[type_index_];
    known = slot->load(std::memory_order_relaxed);
  }
  if (known == 0) {
    T* cast = dynamic_cast<T*>(this);
    if (slot != nullptr) slot->store(cast != nullptr ? 1 : 2, std::memory_order_relaxed);
    return cast;
  }
  if (known == 2) return nullptr;
  if constexpr (requires(Component* c) { static_cast<T*>(c); }) {
    return static_cast<T*>(this);
  } else {
    return dynamic_cast<T*>(this);
  }
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroying_)
      if (T* t = c->template As<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  for (const auto& c : components_)
    if (!c->destroying_)
      if (T* t = c->template As<T>()) found.push_back(t);
  return found;
}

template <class T, class Visit>
void SceneObject::ForEachComponent(Visit&& visit) const {
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i].get(); !c->destroying_)
      if (T* t = c->template As<T>()) visit(*t);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : children_)
    if (T* found = child->GetComponentInChildren<T>(include_inactive)) return found;
  return nullptr;
}

// A loaded scene: a named set of root objects.
class Scene {
 public:
  Scene(Host& host, std::string name) : host_(&host), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject* FindRoot(std::string_view name) const;

 private:
  friend class Host;
  friend class SceneObject;
  Host* host_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
