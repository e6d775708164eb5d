#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

// Object pools: instead of creating and destroying short-lived objects (floating numbers, list
// rows, icons), a pool hands out copies of one template and parks returned ones, switched off,
// under its own object for the next request. Every object comes out switched off; the caller
// switches it on once it is positioned.
namespace Utilities::Pooler {

// What the world pool and the interface pool share. Parent is the kind of default parent: a
// scene object for world pools, a rectangle for interface pools.
//
// The pool hears from the host when an object it knows is freed elsewhere (as a host system), so
// it never holds on to a destroyed object or template.
template <class Parent>
class BasicObjectPool : public engine::Component, private engine::System {
 public:
  std::vector<engine::SceneObject*> _game_objects;       // handed out, not yet returned
  std::vector<engine::SceneObject*> _game_objects_pool;  // returned, waiting for reuse
  engine::SceneObject* _template_object = nullptr;
  Parent* _parent = nullptr;
  bool _destroy_on_complete = false;

  BasicObjectPool() = default;
  // A copy (of a copied object) keeps the designer values, not the objects.
  BasicObjectPool(const BasicObjectPool& other);
  ~BasicObjectPool() override;

  virtual void Setup(engine::SceneObject* template_object, Parent* parent);
  virtual void Setup(engine::SceneObject* template_object);
  virtual void Return(engine::SceneObject* game_object) = 0;
  // Switches off and parks every handed-out object.
  virtual void ReturnAll();
  // Forgets the object without destroying it.
  virtual void Remove(engine::SceneObject* game_object);
  // Destroys the pool once nothing is handed out any more.
  virtual void DestroyOnComplete();
  virtual std::vector<engine::SceneObject*>& GetActive();

  // Destroys every object the pool knows, parked or handed out.
  void OnDestroy() override;
  void OnCloned(const engine::CloneMap& map) override;

 protected:
  void Hand(engine::SceneObject& game_object);  // adds it to the handed-out list
  engine::SceneObject* TakeParked();            // the oldest parked object, or null
  // Switches the object off and parks it; with only_handed_out, one the pool did not hand out is
  // only switched off.
  void ReturnObject(engine::SceneObject* game_object, bool only_handed_out);
  // A copy of the template under `parent`, or null (with a warning) without a template.
  engine::SceneObject* CopyTemplate(engine::SceneObject* parent);
  void LogNoParent() const;
  engine::SceneObject* ParentObject(Parent* parent) const;

 private:
  void Park(engine::SceneObject& game_object);
  void DestroyIfComplete();
  void Track();
  void Advance(const engine::Time& /*time*/) override {}
  void OnObjectDestroyed(const engine::SceneObject& object) override;

  engine::Host* tracking_ = nullptr;  // the host the pool listens to, once it knows an object
};

extern template class BasicObjectPool<engine::SceneObject>;
extern template class BasicObjectPool<engine::ui::RectTransform>;

// A pool of objects placed in the world.
class ObjectPooler : public BasicObjectPool<engine::SceneObject> {
 public:
  using BasicObjectPool::BasicObjectPool;

  // Only objects this pool handed out are parked; any other is just switched off.
  void Return(engine::SceneObject* game_object) override;
  // At `position` and `rotation` (local) under the default parent; with use_unique_name a new
  // copy's name gets a unique identifier appended. Null when the pool has no default parent.
  virtual engine::SceneObject* Get(const glm::vec3& position, const glm::quat& rotation,
                                   bool use_unique_name);
  virtual engine::SceneObject* Get(const glm::vec3& position, const glm::quat& rotation,
                                   engine::SceneObject* parent, bool use_unique_name);
};

// A pool of interface elements, placed by their anchored position. New copies are always named
// uniquely. A returned object is parked even when this pool did not hand it out, so returning
// one twice parks it twice.
class ObjectPoolerUI : public BasicObjectPool<engine::ui::RectTransform> {
 public:
  using BasicObjectPool::BasicObjectPool;

  void Return(engine::SceneObject* game_object) override;
  // Under the default parent; null when the pool has none.
  virtual engine::SceneObject* Get(const glm::vec3& position, const glm::quat& rotation);
  virtual engine::SceneObject* Get();
  virtual engine::SceneObject* Get(const glm::vec3& position, const glm::quat& rotation,
                                   engine::ui::RectTransform* parent);
  // A new copy is made under `parent`; a reused object is only moved there.
  virtual engine::SceneObject* Get(engine::ui::RectTransform* parent);

 private:
  engine::SceneObject* Reuse(engine::ui::RectTransform* parent);
  engine::SceneObject* MakeNew(engine::ui::RectTransform* parent);
};

}  // namespace Utilities::Pooler
