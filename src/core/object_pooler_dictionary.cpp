/*
 * Finds or makes the pool belonging to a template, then passes requests and returns on to it. The
 * getters share one path: look the pool up, take an object from it, reset its scale. An object has
 * to come back with the template it was taken with, because the template's address is the key that
 * selects the pool. Delayed returns go through TimedActions and end in the same Return as direct
 * ones.
 */
#include "core/object_pooler_dictionary.hpp"

#include <algorithm>
#include <type_traits>

#include "core/timed_actions.hpp"
#include "engine/log.hpp"

namespace Utilities::Pooler {

using engine::SceneObject;

template <class Pool>
Pool* BasicObjectPoolerDictionary<Pool>::GetObjectPooler(SceneObject* template_object) {
  if (template_object == nullptr) {
    engine::LogWarning(name() + " - No template object to pool");
    return nullptr;
  }
  // A pool that destroyed itself on completion is gone from the object; make a new one then.
  if (auto it = _object_poolers.find(template_object); it != _object_poolers.end()) {
    const auto pools = object().template GetComponents<Pool>();
    // The stored pointer may dangle, so it is first compared by address with the live components
    // and dereferenced only after a match. The template check then rejects a newer pool that
    // happens to sit at the old address but serves another template.
    if (std::find(pools.begin(), pools.end(), it->second) != pools.end() &&
        it->second->_template_object == template_object)
      return it->second;
    _object_poolers.erase(it);
  }
  Pool& pool = object().template AddComponent<Pool>();
  // The two pool kinds take different second arguments in Setup, so the choice is made at compile
  // time and only the matching call is instantiated for each kind.
  if constexpr (std::is_same_v<Pool, ObjectPoolerUI>) {
    pool.Setup(template_object, object().template GetComponent<engine::ui::RectTransform>());
  } else {
    pool.Setup(template_object, &object());
  }
  _object_poolers[template_object] = &pool;
  return &pool;
}

template <class Pool>
void BasicObjectPoolerDictionary<Pool>::Return(SceneObject* template_object,
                                               SceneObject* game_object) {
  if (template_object == nullptr || game_object == nullptr) {
    engine::LogWarning(name() + " - Returning null gameobjects");
    return;
  }
  // The lookup can't give null here, since the template was checked above. It makes a pool if the
  // template has none yet.
  GetObjectPooler(template_object)->Return(game_object);
}

template <class Pool>
void BasicObjectPoolerDictionary<Pool>::Return(SceneObject* parent_template,
                                               SceneObject* parent_object,
                                               SceneObject* child_template,
                                               SceneObject* child_object) {
  // Each call does its own null check, so a missing child is warned about and the parent still
  // goes back.
  Return(child_template, child_object);
  Return(parent_template, parent_object);
}

template <class Pool>
void BasicObjectPoolerDictionary<Pool>::ReturnAfterDelay(SceneObject* template_object,
                                                         SceneObject* game_object, float delay) {
  // Only the pointers are kept, and Return checks them for null when the delay ends, not now.
  TimedActions::DoAfterDelay(
      *this, delay, [this, template_object, game_object] { Return(template_object, game_object); });
}

template <class Pool>
void BasicObjectPoolerDictionary<Pool>::ReturnAfterDelay(SceneObject* parent_template,
                                                         SceneObject* parent_object,
                                                         SceneObject* child_template,
                                                         SceneObject* child_object, float delay) {
  // The four pointers are copied, as references to the parameters would dangle by the time the
  // action runs. One action for both keeps the child ahead of the parent.
  TimedActions::DoAfterDelay(*this, delay, [=, this] {
    Return(parent_template, parent_object, child_template, child_object);
  });
}

template <class Pool>
SceneObject* BasicObjectPoolerDictionary<Pool>::Scaled(SceneObject* game_object) {
  // A scale set by the last user would otherwise carry over. The template's own scale is dropped
  // too: one authored at 2 is handed out at 1.
  if (game_object != nullptr) game_object->set_local_scale(glm::vec3(1.0f));
  return game_object;
}

// These match the extern declarations in the header. Another pool type needs a line in both
// places, because the member definitions are visible only here.
template class BasicObjectPoolerDictionary<ObjectPooler>;
template class BasicObjectPoolerDictionary<ObjectPoolerUI>;

namespace {
// GLM's constructor takes w first, so this is no rotation.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

SceneObject* ObjectPoolerDictionary::GetObjectAtPosition(SceneObject* template_object,
                                                         const glm::vec3& position) {
  // A null template has already been warned about in the lookup, so the getters just pass the null
  // on and callers have to expect it.
  ObjectPooler* pool = GetObjectPooler(template_object);
  return pool != nullptr ? Scaled(pool->Get(position, kIdentity, true)) : nullptr;
}

SceneObject* ObjectPoolerDictionary::GetObjectWithParent(SceneObject* template_object,
                                                         SceneObject* parent) {
  ObjectPooler* pool = GetObjectPooler(template_object);
  return pool != nullptr ? Scaled(pool->Get(glm::vec3(0.0f), kIdentity, parent, true)) : nullptr;
}

SceneObject* ObjectPoolerUIDictionary::GetObjectAtPosition(SceneObject* template_object,
                                                           const glm::vec3& position) {
  ObjectPoolerUI* pool = GetObjectPooler(template_object);
  return pool != nullptr ? Scaled(pool->Get(position, kIdentity)) : nullptr;
}

SceneObject* ObjectPoolerUIDictionary::GetObject(SceneObject* template_object) {
  ObjectPoolerUI* pool = GetObjectPooler(template_object);
  return pool != nullptr ? Scaled(pool->Get()) : nullptr;
}

}  // namespace Utilities::Pooler
