#pragma once

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "core/object_pooler.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

// Pool registries: one pool per template, made on first request as a component on the
// registry's own object (and so destroyed with it, taking every pooled object along).
namespace Utilities::Pooler {

template <class Pool>
class BasicObjectPoolerDictionary : public engine::Component {
 public:
  std::unordered_map<const engine::SceneObject*, Pool*> _object_poolers;

  BasicObjectPoolerDictionary() = default;
  // A copied registry starts without pools; it makes its own on demand.
  BasicObjectPoolerDictionary(const BasicObjectPoolerDictionary& other)
      : engine::Component(other) {}

  // The pool of `template_object`, made on the first request. Null without a template.
  Pool* GetObjectPooler(engine::SceneObject* template_object);

  // Parks the object in its template's pool; warns and does nothing when either is missing.
  void Return(engine::SceneObject* template_object, engine::SceneObject* game_object);
  // Returns a child object first, then the parent object it belongs to.
  void Return(engine::SceneObject* parent_template, engine::SceneObject* parent_object,
              engine::SceneObject* child_template, engine::SceneObject* child_object);
  void ReturnAfterDelay(engine::SceneObject* template_object, engine::SceneObject* game_object,
                        float delay);
  void ReturnAfterDelay(engine::SceneObject* parent_template, engine::SceneObject* parent_object,
                        engine::SceneObject* child_template, engine::SceneObject* child_object,
                        float delay);

 protected:
  // The handed-out object with its local scale reset to one.
  static engine::SceneObject* Scaled(engine::SceneObject* game_object);
};

extern template class BasicObjectPoolerDictionary<ObjectPooler>;
extern template class BasicObjectPoolerDictionary<ObjectPoolerUI>;

// The registry of world pools; new pools park and place under the registry's object.
class ObjectPoolerDictionary : public BasicObjectPoolerDictionary<ObjectPooler> {
 public:
  // At `position` with the identity rotation, uniquely named, local scale one.
  engine::SceneObject* GetObjectAtPosition(engine::SceneObject* template_object,
                                           const glm::vec3& position);
  // At the origin of `parent`, uniquely named, local scale one.
  engine::SceneObject* GetObjectWithParent(engine::SceneObject* template_object,
                                           engine::SceneObject* parent);
};

// The registry of interface pools; new pools place under the registry's own rectangle.
class ObjectPoolerUIDictionary : public BasicObjectPoolerDictionary<ObjectPoolerUI> {
 public:
  // At anchored `position` with the identity rotation, local scale one.
  engine::SceneObject* GetObjectAtPosition(engine::SceneObject* template_object,
                                           const glm::vec3& position);
  // Under the registry's rectangle, local scale one.
  engine::SceneObject* GetObject(engine::SceneObject* template_object);
};

}  // namespace Utilities::Pooler
