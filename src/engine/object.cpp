/*
 * Keeps a tree of scene objects and runs the hooks of their components as activity changes. A
 * change of the enabled flag, the active flag, the parent or the component list ends in
 * Component::Refresh, which compares the wanted state with the current one and calls only the
 * hooks that are due. Activity is cached per object and pushed down the tree, while world
 * transforms are computed on demand by walking up the parents. Parents own their children and
 * scenes own their roots, so moving an object hands over its unique_ptr.
 */
#include "engine/object.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace engine {

namespace detail {
// Relaxed order is enough: callers need distinct numbers, not ordering with other memory.
std::uint32_t NextComponentTypeIndex() {
  static std::atomic<std::uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// An object that was not copied maps to itself, so a reference leading out of the copied hierarchy
// keeps its target.
SceneObject* CloneMap::Map(SceneObject* original) const {
  auto it = objects_.find(original);
  return it == objects_.end() ? original : it->second;
}

// --- Component -------------------------------------------------------------------------------

Component::~Component() = default;

Host& Component::host() const { return object_->host(); }
const std::string& Component::name() const { return object_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Refresh();
}

// Awake depends on the object being active but not on enabled_, so a disabled component still
// awakes. The flag is set first, so that a Refresh caused from within Awake does not run it twice.
void Component::Refresh() {
  const SceneObject& owner = *object_;
  if (!awoken_ && !destroying_ && owner.active_in_hierarchy()) {
    awoken_ = true;
    Awake();
  }
  // Computed after Awake, which may itself have changed enabled_ or the object's activity.
  const bool want = awoken_ && enabled_ && !destroying_ && owner.active_in_hierarchy();
  if (want == live_) return;
  // Set before the hooks run, so that a hook calling SetEnabled compares against the new state and
  // is not entered again for the same change.
  live_ = want;
  if (want) {
    host().MakeLive(*this);
    OnEnable();
  } else {
    host().MakeDead(*this);
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return host().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { host().StopRoutine(handle); }
void Component::StopAllRoutines() { host().StopRoutinesOf(*this); }

// --- SceneObject -----------------------------------------------------------------------------

SceneObject::SceneObject(Host& host, Scene& scene, std::string name)
    : host_(&host), scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, so that nothing below outlives the object it hangs from.
  children_.clear();
  components_.clear();
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  UpdateActiveInHierarchy(parent_ == nullptr || parent_->active_in_hierarchy_);
}

// An unchanged result ends the descent, since the children depend on this object only through it.
// For example, activating an object under an inactive parent changes active_self_ and nothing
// else.
void SceneObject::UpdateActiveInHierarchy(bool parent_active) {
  const bool now = parent_active && active_self_ && !destroy_pending_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  // Routines stop before any OnDisable runs, including those of components that are not enabled,
  // which Refresh would pass over.
  if (!now) {
    for (const auto& c : components_) host_->StopRoutinesOf(*c);
  }
  // Index loops: hooks may add components or children while this runs.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->Refresh();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  auto child = std::make_unique<SceneObject>(*host_, *scene_, std::move(name));
  child->parent_ = this;
  // Copied directly, without a refresh, because the new child has no components to notify yet.
  child->active_in_hierarchy_ = active_in_hierarchy_;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  auto& siblings = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == this) {
      std::unique_ptr<SceneObject> self = std::move(*it);
      siblings.erase(it);
      return self;
    }
  }
  return nullptr;
}

namespace {
// The setter is passed in because scene_ is private: a lambda written inside a SceneObject member
// may assign it, this free function may not.
void SetSceneBelow(SceneObject& object, Scene& scene, void (*set)(SceneObject&, Scene&)) {
  set(object, scene);
  for (const auto& child : object.children()) SetSceneBelow(*child, scene, set);
}
}  // namespace

void SceneObject::SetParent(SceneObject* parent, bool keep_world) {
  if (parent == parent_) return;
  if (parent == this || (parent != nullptr && parent->IsDescendantOf(*this))) {
    LogWarning(fmt::format("[SceneObject] {} cannot become a child of its own descendant", name_));
    return;
  }
  // Read before detaching, because all three are derived from the old parent chain.
  const glm::vec3 world_position = position();
  const glm::quat world_rotation = rotation();
  const glm::vec3 world_scale = lossy_scale();

  // Must precede the changes to parent_ and scene_, which tell it which list holds this object.
  std::unique_ptr<SceneObject> self = DetachFromParent();
  parent_ = parent;
  if (parent != nullptr) {
    if (parent->scene_ != scene_)
      SetSceneBelow(*this, *parent->scene_, [](SceneObject& o, Scene& s) { o.scene_ = &s; });
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  // The setters convert through the new parent_, already in place. A world scale of 2 under a
  // parent scaled by 4 gives a local scale of 0.5.
  if (keep_world) {
    set_position(world_position);
    set_rotation(world_rotation);
    const glm::vec3 parent_scale = parent != nullptr ? parent->lossy_scale() : glm::vec3(1.0f);
    transform_.local_scale = world_scale / parent_scale;
  }
  UpdateActiveInHierarchy(parent == nullptr || parent->active_in_hierarchy_);
}

// Applied to a point from right to left: scale, then rotation, then translation.
glm::mat4 SceneObject::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), transform_.local_position);
  m *= glm::mat4_cast(transform_.local_rotation);
  return glm::scale(m, transform_.local_scale);
}

glm::mat4 SceneObject::WorldMatrix() const {
  return parent_ != nullptr ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::position() const {
  if (parent_ == nullptr) return transform_.local_position;
  return glm::vec3(parent_->WorldMatrix() * glm::vec4(transform_.local_position, 1.0f));
}

// Under an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored as
// (2, 0, 0).
void SceneObject::set_position(const glm::vec3& world) {
  transform_.local_position =
      parent_ == nullptr ? world
                         : glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1.0f));
}

glm::quat SceneObject::rotation() const {
  return parent_ != nullptr ? parent_->rotation() * transform_.local_rotation
                            : transform_.local_rotation;
}

void SceneObject::set_rotation(const glm::quat& world) {
  transform_.local_rotation =
      parent_ != nullptr ? glm::inverse(parent_->rotation()) * world : world;
}

// A product per axis that ignores rotations between the levels, so it cannot express the skew that
// a rotated child gets under an unevenly scaled parent.
glm::vec3 SceneObject::lossy_scale() const {
  return parent_ != nullptr ? parent_->lossy_scale() * transform_.local_scale
                            : transform_.local_scale;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component,
                               std::unique_ptr<Component> (*clone)(const Component&),
                               std::uint32_t type_index) {
  // The back pointer must be set before Refresh, which reads the owner and may run Awake and
  // OnEnable before this call returns.
  component->object_ = this;
  component->clone_ = clone;
  component->type_index_ = type_index;
  components_.push_back(std::move(component));
  // Refers to the component itself, not its slot in the vector, so it stays valid if a hook adds
  // components and the vector reallocates.
  Component& added = *components_.back();
  added.Refresh();
  return added;
}

SceneObject* Scene::FindRoot(std::string_view name) const {
  for (const auto& root : roots_)
    if (root->name() == name) return root.get();
  return nullptr;
}

}  // namespace engine
