#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace engine {

// Base of polymorphic payload types, so that a boxed derived value answers for its bases too.
class Object {
 public:
  virtual ~Object() = default;
};

// A boxed value: the payload of a data channel. It holds nothing, a value it owns, or a
// reference to an object that outlives it, and answers whether it holds a given type.
// Boxing a reference allocates nothing; boxing a value allocates once.
class Box {
 public:
  Box() = default;

  template <class T>
  static Box Of(T value) {
    using V = std::decay_t<T>;
    auto owned = std::make_shared<V>(std::move(value));
    Box box = Ref(*owned);
    box.owner_ = std::move(owned);
    return box;
  }

  template <class T>
  static Box Ref(T& object) {
    Box box;
    box.pointer_ = const_cast<void*>(static_cast<const void*>(&object));
    box.type_ = &typeid(T);
    if constexpr (std::is_base_of_v<Object, T>) {
      box.as_object_ = [](void* p) -> Object* { return static_cast<T*>(p); };
    }
    return box;
  }

  bool has_value() const { return pointer_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // The held value as T when it is a T (or, for Object payloads, derives from T); else null.
  template <class T>
  T* As() const {
    if (pointer_ == nullptr) return nullptr;
    if (*type_ == typeid(T)) return static_cast<T*>(pointer_);
    if constexpr (std::is_polymorphic_v<T>) {
      if (as_object_ != nullptr) return dynamic_cast<T*>(as_object_(pointer_));
    }
    return nullptr;
  }

  template <class T>
  bool Is() const {
    return As<T>() != nullptr;
  }

  const std::type_info* type() const { return type_; }

 private:
  void* pointer_ = nullptr;
  const std::type_info* type_ = nullptr;
  Object* (*as_object_)(void*) = nullptr;
  std::shared_ptr<void> owner_;
};

}  // namespace engine
