#pragma once

// How saved values become JSON and back. Objects are written with their members in a fixed order
// (nlohmann::ordered_json) and read back in any order (nlohmann::json). Written forms:
// - doubles in their shortest round-trip text, whole ones with ".0";
// - floats in their shortest float text (0.1f is written 0.1, not 0.100000001490116);
// - dates as round-trip UTC text ("2026-03-14T09:26:53.0000000Z"), also as table keys;
// - lists as arrays, tables as objects keyed by the key's text, records through their own
//   to_json / from_json.
// Reading is strict about kinds (a string where a number belongs is an error) and lenient about
// members a record lacks (they keep their defaults), so older saves stay readable.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/clock.hpp"
#include "engine/format.hpp"

NLOHMANN_JSON_NAMESPACE_BEGIN
template <>
struct adl_serializer<engine::DateTime> {
  template <class Json>
  static void to_json(Json& j, const engine::DateTime& time) {
    j = engine::FormatIso8601(time);
  }
  template <class Json>
  static void from_json(const Json& j, engine::DateTime& time) {
    if (!j.is_string()) {
      throw Json::type_error::create(302, std::string("a date must be text, not ") + j.type_name(),
                                     &j);
    }
    const auto parsed = engine::ParseIso8601(j.template get_ref<const typename Json::string_t&>());
    if (!parsed) throw Json::other_error::create(501, "not a date: " + j.dump(), &j);
    time = *parsed;
  }
};
NLOHMANN_JSON_NAMESPACE_END

namespace User {

using Json = nlohmann::ordered_json;  // written: members keep their order
using JsonIn = nlohmann::json;        // read: members in any order

// The zero value of a saved type: what a container holds before anything is set. For dates it is
// the minimum date, 0001-01-01T00:00:00Z.
engine::DateTime MinDate();
template <class T>
T ZeroValue() {
  if constexpr (std::is_same_v<T, engine::DateTime>) {
    return MinDate();
  } else {
    return T{};
  }
}

// The double whose shortest text equals the float's shortest text.
double ShortestDouble(float value);

[[noreturn]] void ThrowBadValue(const JsonIn& j, const std::string& what);

namespace json_detail {
template <class X>
struct IsVector : std::false_type {};
template <class X, class A>
struct IsVector<std::vector<X, A>> : std::true_type {};
template <class X>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class X>
struct IsOptional : std::false_type {};
template <class X>
struct IsOptional<std::optional<X>> : std::true_type {};
}  // namespace json_detail

// The member name a table key is written under.
template <class K>
std::string KeyText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else if constexpr (std::is_same_v<K, engine::DateTime>) {
    return engine::FormatIso8601(key);
  } else {
    static_assert(std::is_integral_v<K>, "table keys are strings, dates or integers");
    return std::to_string(key);
  }
}

template <class K>
K KeyFromText(const std::string& text) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else if constexpr (std::is_same_v<K, engine::DateTime>) {
    const auto parsed = engine::ParseIso8601(text);
    if (!parsed) ThrowBadValue(JsonIn(text), "a table key is not a date");
    return *parsed;
  } else {
    K key{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (error != std::errc{} || end != text.data() + text.size()) {
      ThrowBadValue(JsonIn(text), "a table key is not a whole number");
    }
    return key;
  }
}

template <class T>
Json ToJsonValue(const T& value) {
  using namespace json_detail;
  if constexpr (std::is_same_v<T, float>) {
    return ShortestDouble(value);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& item : value) array.push_back(ToJsonValue(item));
    return array;
  } else if constexpr (IsMap<T>::value) {
    // The keys are unique already: append them without the ordered object's linear search.
    Json object = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.reserve(value.size());
    for (const auto& [key, item] : value) members.emplace_back(KeyText(key), ToJsonValue(item));
    return object;
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToJsonValue(*value) : Json(nullptr);
  } else {
    return Json(value);
  }
}

template <class T>
void FromJsonValue(const JsonIn& j, T& out) {
  using namespace json_detail;
  if constexpr (std::is_floating_point_v<T>) {
    if (j.is_null()) {  // a NaN or an infinity was written as null
      out = std::numeric_limits<T>::quiet_NaN();
    } else if (j.is_number()) {
      out = static_cast<T>(j.get<double>());
    } else {
      ThrowBadValue(j, "expected a number");
    }
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    if (j.is_null()) return;
    if (!j.is_array()) ThrowBadValue(j, "expected a list");
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) FromJsonValue(j[i], out[i]);
  } else if constexpr (IsMap<T>::value) {
    if (!j.is_object()) ThrowBadValue(j, "expected a table");
    for (const auto& [key, item] : j.items()) {
      FromJsonValue(item, out[KeyFromText<typename T::key_type>(key)]);
    }
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
    } else {
      FromJsonValue(j, out.emplace());
    }
  } else {
    j.get_to(out);
  }
}

// Reads member `name` of a record into `field` when the record has it.
template <class T>
void ReadMember(const JsonIn& j, std::string_view name, T& field) {
  if (!j.is_object()) ThrowBadValue(j, "expected an object");
  const auto it = j.find(name);
  if (it != j.end()) FromJsonValue(*it, field);
}

// The whole object text, no indentation. Text that is not valid UTF-8 is replaced, not fatal.
std::string DumpCompact(const Json& j);

}  // namespace User
