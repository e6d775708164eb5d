#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "engine/ui.hpp"

// Shared values: assets that hold one value in memory for the whole run. One component sets the
// value, others read it or hear about every set through the asset's callback list. Nothing here
// is saved; the designers give every reader and writer the same asset.
namespace Utilities::Generic {

namespace shared_detail {
// The index of a uniformly random element of a list of `count` elements, or none when the list is
// empty. Without a random source of its own it uses the current host's.
std::optional<std::size_t> RandomIndex(std::size_t count, engine::Random* random);
std::string VectorText(const glm::vec3& v);  // "(x, y, z)", each component in general form
}  // namespace shared_detail

// The base of the generic shared values. Every set notifies, also one that keeps the value;
// changing an element inside a stored list does not.
template <class T>
class Shared : public engine::Asset {
 public:
  engine::CallbackList<> OnValueChanged;
  T _value{};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &Shared::_value);
  }

  virtual const T& Value() const { return _value; }
  virtual void SetValue(T value) {
    _value = std::move(value);
    OnValueChanged.Invoke();
  }
};

// A flag whose callbacks receive the new value.
class SharedBool : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedBool";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &SharedBool::_value);
  }

  engine::CallbackList<bool> OnValueChanged;
  bool _value = false;

  bool Value() const { return _value; }
  void SetValue(bool value) {
    _value = value;
    OnValueChanged.Invoke(value);
  }
};

class SharedDouble : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedDouble";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &SharedDouble::_value);
  }

  engine::CallbackList<> OnValueChanged;
  double _value = 0;

  double Value() const { return _value; }
  void SetValue(double value) {
    _value = value;
    OnValueChanged.Invoke();
  }
};

class SharedFloat : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedFloat";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &SharedFloat::_value);
  }

  engine::CallbackList<> on_value_changed;
  float _value = 0;

  float value() const { return _value; }
  void set_value(float value) {
    _value = value;
    on_value_changed.Invoke();
  }
};

// A whole number; with _debugging every set is logged as "<asset> Value Changed: <value>".
class SharedInt : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedInt";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &SharedInt::_value);
    t.Field("_debugging", &SharedInt::_debugging);
  }

  engine::CallbackList<> OnValueChanged;
  std::int32_t _value = 0;
  bool _debugging = false;

  std::int32_t Value() const { return _value; }
  void SetValue(std::int32_t value);
};

// A 3-vector; with _debugging every set is logged as "<asset> Value Changed: (x, y, z)".
class SharedVector3 : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedVector3";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value", &SharedVector3::_value);
    t.Field("_debugging", &SharedVector3::_debugging);
  }

  engine::CallbackList<> OnValueChanged;
  glm::vec3 _value{0.0f};
  bool _debugging = false;

  const glm::vec3& Value() const { return _value; }
  void SetValue(const glm::vec3& value);
};

// A plain string field without notification.
class SharedString : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedString";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("value", &SharedString::value);
  }

  std::string value;
};

// A string that notifies on every set (shown on screen by SharedStringAdvancedUI).
class SharedStringAdvanced : public Shared<std::string> {
 public:
  static constexpr std::string_view kTypeName = "SharedStringAdvanced";
};

class SharedFloatList : public Shared<std::vector<float>> {
 public:
  static constexpr std::string_view kTypeName = "SharedFloatList";
};

class SharedIntList : public Shared<std::vector<std::int32_t>> {
 public:
  static constexpr std::string_view kTypeName = "SharedIntList";
};

class SharedStringList : public Shared<std::vector<std::string>> {
 public:
  static constexpr std::string_view kTypeName = "SharedStringList";

  // A uniformly chosen element, none when the list is empty.
  std::optional<std::string> GetRandom(engine::Random& random) const { return Pick(&random); }
  std::optional<std::string> GetRandom() const { return Pick(nullptr); }

 private:
  std::optional<std::string> Pick(engine::Random* random) const {
    const auto index = shared_detail::RandomIndex(_value.size(), random);
    if (!index) return std::nullopt;
    return _value[*index];
  }
};

// Sprites are named by their sprite asset, as ui::Image::sprite is.
class SharedSpriteList : public Shared<std::vector<std::string>> {
 public:
  static constexpr std::string_view kTypeName = "SharedSpriteList";
};

// A list without notification; concrete kinds add their kTypeName.
template <class T>
class SharedList : public engine::Asset {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("sharedList", &SharedList::sharedList);
  }

  std::vector<T> sharedList;

  // A uniformly chosen element, none when the list is empty.
  std::optional<T> GetRandom(engine::Random& random) const { return Pick(&random); }
  std::optional<T> GetRandom() const { return Pick(nullptr); }

 private:
  std::optional<T> Pick(engine::Random* random) const {
    const auto index = shared_detail::RandomIndex(sharedList.size(), random);
    if (!index) return std::nullopt;
    return sharedList[*index];
  }
};

// A first-in first-out queue, empty when the run starts; filled and drained by code only.
template <class T>
class SharedQueue : public engine::Asset {
 public:
  template <class Table>
  static void Describe(Table& /*t*/) {}

  std::queue<T> sharedQueue;
};

class SharedSceneObjectQueue : public SharedQueue<engine::SceneObject*> {
 public:
  static constexpr std::string_view kTypeName = "SharedSceneObjectQueue";
};

// Shows a SharedStringAdvanced in a text element and keeps it up to date.
class SharedStringAdvancedUI : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_shared_string", &SharedStringAdvancedUI::_shared_string);
  }

  engine::ui::Text* _text = nullptr;
  SharedStringAdvanced* _shared_string = nullptr;

  void UpdateText();

  void Start() override;
  void OnDestroy() override;
  void OnCloned(const engine::CloneMap& map) override { _text = map.Map(_text); }

 private:
  engine::CallbackId UpdateTextId() const { return {this, "UpdateText"}; }
};

}  // namespace Utilities::Generic
