#pragma once

// Typed containers of saved progress: a single value (DataSimple) or a keyed table
// (DataDictionary). Each has a name, a save-to-cloud flag and designer defaults; the name and the
// defaults are never saved, a loaded container takes them from its template copy.
//
// Saved form (DescribeSaved): {"save_to_cloud": bool, "Value": value, "name": text}. Reading takes
// "Value" and "save_to_cloud" and ignores "name", in any member order. Describe is the designer's
// form, read from content.

#include <fmt/format.h>

#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "persistence/json_forms.hpp"

namespace Utilities {

template <class K, class V>
struct TypeTypePair {
  K item_1{};
  V item_2{};

  TypeTypePair() = default;
  TypeTypePair(K item1, V item2) : item_1(std::move(item1)), item_2(std::move(item2)) {}

  template <class Table>
  static void Describe(Table& t) {
    t.Field("item_1", &TypeTypePair::item_1);
    t.Field("item_2", &TypeTypePair::item_2);
  }
};

// A position written as three plain numbers.
struct Vector3Simple {
  float x = 0;
  float y = 0;
  float z = 0;

  Vector3Simple() = default;
  Vector3Simple(float x_value, float y_value, float z_value) : x(x_value), y(y_value), z(z_value) {}
  explicit Vector3Simple(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
  glm::vec3 ToVector3() const { return {x, y, z}; }

  template <class Table>
  static void Describe(Table& t) {
    t.Field("x", &Vector3Simple::x);
    t.Field("y", &Vector3Simple::y);
    t.Field("z", &Vector3Simple::z);
  }

  friend bool operator==(const Vector3Simple&, const Vector3Simple&) = default;
};

}  // namespace Utilities

namespace User {

namespace containers_detail {
// How a value appears in log lines.
template <class T>
std::string Shown(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return engine::FormatBool(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return engine::FormatGeneral(value);
  } else if constexpr (std::is_same_v<T, engine::DateTime>) {
    return engine::FormatIso8601(value);
  } else {
    return ToJsonText(value);
  }
}
template <class X>
inline constexpr bool kIsList = json_detail::IsVector<X>::value;
}  // namespace containers_detail

template <class T>
class DataSimple {
 public:
  using ValueType = T;

  DataSimple() = default;
  DataSimple(std::string name, T default_value)
      : _name(std::move(name)), _default_value(std::move(default_value)) {}

  bool save_to_cloud = false;

  const T& Value() const { return _value; }
  T& Value() { return _value; }
  const std::string& name() const { return _name; }
  const T& default_value() const { return _default_value; }

  void SetValue(T value) {
    _value = std::move(value);
    _value_missing = false;
  }

  void SetDefault(bool silent) {
    if (!silent) engine::Log("[" + _name + "] Setting Defaults");
    SetValue(_default_value);
  }

  // Back to the default when the value equals `value_check`. A list never equals another list,
  // but a list the file left out (null) is restored.
  void CheckData(const T& value_check) {
    if (IsNull(_value, value_check) || _value_missing) SetDefault(true);
  }

  // Whether `data` equals `value_check`. Lists and records compare by identity, so two distinct
  // objects never match.
  static bool IsNull(const T& data, const T& value_check) {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, engine::DateTime> ||
                  std::is_same_v<T, std::string>) {
      return data == value_check;
    } else {
      return &data == &value_check;
    }
  }

  // Takes the template's name and cloud flag; the value and the default stay.
  void PortDefaultValues(const DataSimple& from) {
    _name = from._name;
    save_to_cloud = from.save_to_cloud;
  }

  // The designer's form.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_name", &DataSimple::_name);
    t.Field("save_to_cloud", &DataSimple::save_to_cloud);
  }
  // The saved form.
  template <class Table>
  static void DescribeSaved(Table& t) {
    t.Field("save_to_cloud", &DataSimple::save_to_cloud);
    t.Member("Value", &DataSimple::WriteValue, &DataSimple::ReadValue);
    t.Property("name", &DataSimple::name);
  }
  void ReadSavedNull() {}  // a container written as null keeps its value

 private:
  void WriteValue(JsonWriter& w) const { WriteJson(w, _value); }
  void ReadValue(const JsonIn& j) {
    _value_missing = containers_detail::kIsList<T> && j.is_null();
    FromJsonValue(j, _value);
  }

  std::string _name;
  T _value = ZeroValue<T>();
  T _default_value = ZeroValue<T>();
  bool _value_missing = false;  // a list the file wrote as null
};

template <class K, class V>
class DataDictionary {
 public:
  using Table = std::map<K, V>;
  using ValueType = Table;
  using Pair = Utilities::TypeTypePair<K, V>;

  DataDictionary() = default;
  explicit DataDictionary(std::string name) : _name(std::move(name)) {}
  DataDictionary(std::string name, Table default_keys)
      : _name(std::move(name)), _default_keys(std::move(default_keys)) {}

  bool save_to_cloud = false;

  // The current entries. Callers read with Get and a fallback, and store with Set or by writing
  // into the table.
  const Table& Value() const { return _value; }
  Table& Value() { return _value; }
  const std::string& name() const { return _name; }
  const std::vector<Pair>& default_keys_list() const { return _default_keys_list; }
  const Table& default_keys() const { return _default_keys; }

  // Rebuilds the defaults from the designer's list and starts with an empty table.
  void Setup() {
    _default_keys = GetDefaultKeys();
    SetValue({});
  }

  void SetValue(Table value) {
    _value = std::move(value);
    _value_missing = false;
  }

  void SetDefault(bool silent) {
    if (!silent) engine::Logf("[{0}] Setting Defaults {1}", _name, _value.size());
    SetValue(_default_keys);
    if (!silent) engine::Logf("[{0}] Setting Defaults {1}", _name, _value.size());
  }

  V Get(const K& key, V default_value) const {
    const auto it = _value.find(key);
    return it == _value.end() ? std::move(default_value) : it->second;
  }

  void Set(const K& key, V value) { _value.insert_or_assign(key, std::move(value)); }

  V GetDefaultKey(const K& key, V default_value) const {
    const auto it = _default_keys.find(key);
    return it == _default_keys.end() ? std::move(default_value) : it->second;
  }

  // Rebuilds a missing table from the defaults, then adds every default key the table lacks.
  void CheckData() {
    if (IsNull(*this)) SetDefault(true);
    CheckKeys();
  }

  // Takes the template's name, default list and cloud flag; the entries stay.
  void PortDefaultValues(const DataDictionary& from) {
    _name = from._name;
    _default_keys_list = from._default_keys_list;
    _default_keys = GetDefaultKeys();
    save_to_cloud = from.save_to_cloud;
  }

  // Whether the table is missing (a file that wrote it as null).
  static bool IsNull(const DataDictionary& data) { return data._value_missing; }

  // The designer's form.
  template <class FieldTable>
  static void Describe(FieldTable& t) {
    t.Field("_name", &DataDictionary::_name);
    t.Field("_default_keys_list", &DataDictionary::_default_keys_list);
    t.Field("save_to_cloud", &DataDictionary::save_to_cloud);
  }
  // The saved form; a missing table is written as null.
  template <class FieldTable>
  static void DescribeSaved(FieldTable& t) {
    t.Field("save_to_cloud", &DataDictionary::save_to_cloud);
    t.Member("Value", &DataDictionary::WriteValue, &DataDictionary::ReadValue);
    t.Property("name", &DataDictionary::name);
  }
  void ReadSavedNull() { MarkMissing(); }

 protected:
  Table GetDefaultKeys() const {
    Table keys;
    for (const Pair& pair : _default_keys_list) keys.insert_or_assign(pair.item_1, pair.item_2);
    return keys;
  }

 private:
  void MarkMissing() {
    _value.clear();
    _value_missing = true;
  }
  void WriteValue(JsonWriter& w) const {
    if (_value_missing) {
      w.Null();
    } else {
      WriteJson(w, _value);
    }
  }
  void ReadValue(const JsonIn& j) {
    if (j.is_null()) return MarkMissing();
    FromJsonValue(j, _value);  // fills the existing table
    _value_missing = false;
  }

  void CheckKeys() {
    engine::Logf("[{0}] checking {1}", _name, _default_keys.size());
    if (_default_keys.empty()) return;
    std::string report;
    for (const auto& [key, value] : _default_keys) {
      if (!_value.contains(key)) {
        report += KeyText(key) + " - missing! \n";
        _value.emplace(key, value);
      }
      report += KeyText(key) + " - " + containers_detail::Shown(value) + " \n";
    }
    engine::Log("[" + _name + "] " + report);
  }

  Table _value;
  std::string _name;
  std::vector<Pair> _default_keys_list;
  Table _default_keys;  // lookup form of the list; never saved
  bool _value_missing = false;
};

}  // namespace User
