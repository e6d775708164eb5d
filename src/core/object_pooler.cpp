/*
 * Keeps copies of a template in two lists, handed out and parked, and moves them between the lists
 * instead of destroying them. Get takes a parked object or, when there is none, copies the
 * template; Hand lists it as out until ReturnObject or ReturnAll switches it off and parks it. The
 * lists hold plain pointers, so the pool registers with the host through Track, and
 * OnObjectDestroyed drops what was freed elsewhere. The world and interface pools add their own
 * placing, naming and return rules to this shared part.
 */
#include "core/object_pooler.hpp"

#include <algorithm>
#include <utility>

#include "engine/log.hpp"

namespace Utilities::Pooler {

using engine::SceneObject;
using engine::ui::RectTransform;

// --- Shared by both pool kinds ---------------------------------------------------------------

template <class Parent>
BasicObjectPool<Parent>::BasicObjectPool(const BasicObjectPool& other)
    : engine::Component(other),
      _template_object(other._template_object),
      _parent(other._parent),
      _destroy_on_complete(other._destroy_on_complete) {}

// The host holds this pool as a system, so it must be taken off before the memory goes; a pool
// that never called Track has nothing to remove.
template <class Parent>
BasicObjectPool<Parent>::~BasicObjectPool() {
  if (tracking_ != nullptr) tracking_->RemoveSystem(*this);
}

template <class Parent>
void BasicObjectPool<Parent>::Setup(SceneObject* template_object, Parent* parent) {
  _template_object = template_object;
  _parent = parent;
  _destroy_on_complete = false;
  Track();
}

// Leaves _parent as it was, so a default parent set earlier stays in use.
template <class Parent>
void BasicObjectPool<Parent>::Setup(SceneObject* template_object) {
  _template_object = template_object;
  _destroy_on_complete = false;
  Track();
}

template <class Parent>
void BasicObjectPool<Parent>::ReturnAll() {
  // Switching an object off runs its hooks, which may return further objects to this pool.
  std::vector<SceneObject*> handed_out = std::exchange(_game_objects, {});
  for (SceneObject* game_object : handed_out) {
    game_object->SetActive(false);
    Park(*game_object);
  }
  // Checked once after the loop, so a marked pool is also destroyed when nothing was handed out.
  DestroyIfComplete();
}

// Erases every matching entry, including an object parked twice. The object stays where it is in
// the scene, so a parked one remains under the pool's object.
template <class Parent>
void BasicObjectPool<Parent>::Remove(SceneObject* game_object) {
  std::erase(_game_objects, game_object);
  std::erase(_game_objects_pool, game_object);
}

// Only sets the mark. The check runs in ReturnObject and ReturnAll, so a pool with nothing out
// stays until one of them is called.
template <class Parent>
void BasicObjectPool<Parent>::DestroyOnComplete() {
  _destroy_on_complete = true;
}

template <class Parent>
std::vector<SceneObject*>& BasicObjectPool<Parent>::GetActive() {
  return _game_objects;
}

template <class Parent>
void BasicObjectPool<Parent>::OnDestroy() {
  // An object freed at once leaves the lists through OnObjectDestroyed, together with any pooled
  // object below it, so the lists are re-read after every destruction.
  for (auto* list : {&_game_objects_pool, &_game_objects}) {
    while (!list->empty()) {
      SceneObject* game_object = list->back();
      // Taken off the list before Destroy, so the loop ends even if the host frees the object
      // later.
      list->pop_back();
      host().Destroy(*game_object);
    }
  }
}

// The copy constructor takes over the template and parent without Setup, so a copied pool has to
// start tracking here.
template <class Parent>
void BasicObjectPool<Parent>::OnCloned(const engine::CloneMap& map) {
  _template_object = map.Map(_template_object);
  _parent = map.Map(_parent);
  if (_template_object != nullptr || _parent != nullptr) Track();
}

template <class Parent>
void BasicObjectPool<Parent>::Hand(SceneObject& game_object) {
  _game_objects.push_back(&game_object);
  Track();
}

// Takes from the front while Park adds at the back, so objects are reused in the order they came
// back. The erase shifts the remaining entries, a cost that grows with the number parked.
template <class Parent>
SceneObject* BasicObjectPool<Parent>::TakeParked() {
  if (_game_objects_pool.empty()) return nullptr;
  SceneObject* oldest = _game_objects_pool.front();
  _game_objects_pool.erase(_game_objects_pool.begin());
  return oldest;
}

template <class Parent>
void BasicObjectPool<Parent>::ReturnObject(SceneObject* game_object, bool only_handed_out) {
  if (game_object == nullptr) return;
  // Switched off before the search, because hooks run by this may change the lists and would
  // invalidate the iterator.
  game_object->SetActive(false);
  auto it = std::find(_game_objects.begin(), _game_objects.end(), game_object);
  if (it != _game_objects.end()) {
    _game_objects.erase(it);
  } else if (only_handed_out) {
    // A second return of the same object to a world pool ends here, so it is not parked twice.
    return;
  }
  Park(*game_object);
  DestroyIfComplete();
}

template <class Parent>
SceneObject* BasicObjectPool<Parent>::CopyTemplate(SceneObject* parent) {
  if (_template_object == nullptr) {
    engine::LogWarning(name() + " has no template object to copy");
    return nullptr;
  }
  return &host().Instantiate(*_template_object, parent);
}

template <class Parent>
void BasicObjectPool<Parent>::LogNoParent() const {
  engine::LogWarningf("{0} Called with no parent in SETUP or GET", name());
}

// The host and SetParent work with scene objects, so a rectangle is replaced by the object it
// belongs to; null stays null.
template <class Parent>
SceneObject* BasicObjectPool<Parent>::ParentObject(Parent* parent) const {
  if constexpr (std::is_same_v<Parent, SceneObject>) {
    return parent;
  } else {
    return parent != nullptr ? &parent->object() : nullptr;
  }
}

// An interface pool may park an object it never handed out, possibly the first one it knows, so
// tracking starts here as well.
template <class Parent>
void BasicObjectPool<Parent>::Park(SceneObject& game_object) {
  _game_objects_pool.push_back(&game_object);
  game_object.SetParent(&object(), false);
  Track();
}

// Needs both the mark and an empty handed-out list. With three objects out, the first two returns
// do nothing here and the third asks the host to destroy the pool after a delay of 0.2.
template <class Parent>
void BasicObjectPool<Parent>::DestroyIfComplete() {
  if (_destroy_on_complete && _game_objects.empty()) host().Destroy(*this, 0.2f);
}

// Registers at most once however often it is called, and remembers the host so that the destructor
// leaves the same one.
template <class Parent>
void BasicObjectPool<Parent>::Track() {
  if (tracking_ != nullptr) return;
  tracking_ = &host();
  tracking_->AddSystem(*this);
}

// After this a lost template makes CopyTemplate warn and return null, and a lost default parent
// does the same to the Get overloads that rely on it. A rectangle parent is read to find its
// object, so it must still be readable during this call.
template <class Parent>
void BasicObjectPool<Parent>::OnObjectDestroyed(const SceneObject& destroyed) {
  const auto is_destroyed = [&](const SceneObject* o) { return o == &destroyed; };
  std::erase_if(_game_objects, is_destroyed);
  std::erase_if(_game_objects_pool, is_destroyed);
  if (_template_object == &destroyed) _template_object = nullptr;
  if (ParentObject(_parent) == &destroyed) _parent = nullptr;
}

// The member bodies are defined in this source file, so a pool with another kind of parent needs
// its own instantiation here to link.
template class BasicObjectPool<SceneObject>;
template class BasicObjectPool<RectTransform>;

// --- World pool ------------------------------------------------------------------------------

void ObjectPooler::Return(SceneObject* game_object) {
  ReturnObject(game_object, true);
}

SceneObject* ObjectPooler::Get(const glm::vec3& position, const glm::quat& rotation,
                               bool use_unique_name) {
  if (_parent == nullptr) {
    LogNoParent();
    return nullptr;
  }
  return Get(position, rotation, _parent, use_unique_name);
}

SceneObject* ObjectPooler::Get(const glm::vec3& position, const glm::quat& rotation,
                               SceneObject* parent, bool use_unique_name) {
  // A reused object was switched off on its return and keeps its earlier name, whatever
  // use_unique_name says.
  if (SceneObject* reused = TakeParked()) {
    Hand(*reused);
    reused->SetParent(parent, false);
    reused->set_local_position(position);
    reused->set_local_rotation(rotation);
    return reused;
  }
  SceneObject* copy = CopyTemplate(parent);
  if (copy == nullptr) return nullptr;
  copy->set_position(position);
  copy->set_rotation(rotation);
  copy->SetActive(false);
  // Overrides the world position set above: with an unrotated, unscaled parent at x = 10, a
  // position of x = 2 ends at world x = 12.
  copy->set_local_position(position);
  copy->set_name(use_unique_name ? _template_object->name() + host().NewGuid()
                                 : _template_object->name());
  Hand(*copy);
  return copy;
}

// --- Interface pool --------------------------------------------------------------------------

namespace {
// Drops the depth, so (3, 4, 5) is placed at (3, 4). Without a RectTransform the object stays
// unplaced, but Get still returns it.
void PlaceAnchored(SceneObject& game_object, const glm::vec3& position) {
  if (auto* rect = game_object.GetComponent<RectTransform>()) {
    rect->anchored_position = {position.x, position.y};
  } else {
    engine::LogWarning(game_object.name() + " has no RectTransform to place it by");
  }
}
}  // namespace

void ObjectPoolerUI::Return(SceneObject* game_object) {
  ReturnObject(game_object, false);
}

SceneObject* ObjectPoolerUI::Get(const glm::vec3& position, const glm::quat& rotation) {
  if (_parent == nullptr) {
    LogNoParent();
    return nullptr;
  }
  return Get(position, rotation, _parent);
}

SceneObject* ObjectPoolerUI::Get() {
  if (_parent == nullptr) {
    LogNoParent();
    return nullptr;
  }
  return Get(_parent);
}

SceneObject* ObjectPoolerUI::Get(const glm::vec3& position, const glm::quat& rotation,
                                 RectTransform* parent) {
  if (SceneObject* reused = Reuse(parent)) {
    PlaceAnchored(*reused, position);
    reused->set_local_rotation(rotation);
    return reused;
  }
  SceneObject* copy = MakeNew(parent);
  if (copy == nullptr) return nullptr;
  copy->set_rotation(rotation);
  PlaceAnchored(*copy, position);
  Hand(*copy);
  copy->SetActive(false);
  return copy;
}

// Sets no position or rotation, so the caller must place the object; a reused one may still carry
// values from its last use.
SceneObject* ObjectPoolerUI::Get(RectTransform* parent) {
  if (SceneObject* reused = Reuse(parent)) return reused;
  SceneObject* copy = MakeNew(parent);
  if (copy == nullptr) return nullptr;
  Hand(*copy);
  copy->SetActive(false);
  return copy;
}

SceneObject* ObjectPoolerUI::Reuse(RectTransform* parent) {
  SceneObject* reused = TakeParked();
  if (reused == nullptr) return nullptr;
  // Until this call the object is in neither list and its destruction would go unnoticed, so it is
  // listed before SetParent.
  Hand(*reused);
  reused->SetParent(ParentObject(parent), false);
  return reused;
}

SceneObject* ObjectPoolerUI::MakeNew(RectTransform* parent) {
  SceneObject* copy = CopyTemplate(ParentObject(parent));
  // CopyTemplate returns null without a template, so this check also guards reading the template's
  // name.
  if (copy != nullptr) copy->set_name(_template_object->name() + host().NewGuid());
  return copy;
}

}  // namespace Utilities::Pooler
