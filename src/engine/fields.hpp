#pragma once

// Field tables: each serialisable type declares its fields once, in a static `Describe`, and the
// one reader here fills any such object from a JSON object of designer values.
//
//   struct Range {
//     int low = 0;
//     int high = 10;
//     template <class Table> static void Describe(Table& t) {
//       t.Field("low", &Range::low);
//       t.Field("high", &Range::high);
//     }
//   };
//
// Field kinds: bool; every integer type (range-checked); float and double; std::string; enums
// (by name when EnumNames<E> is specialised, by number otherwise); glm vectors as [x, y, ...] and
// glm quaternions as [x, y, z, w]; records with their own Describe (nested objects);
// std::vector, std::map with string keys and std::optional (null = empty) of any kind; raw
// pointers to assets, written as the asset's name (null = nullptr); raw pointers to scene objects
// and components, written as a path from the object that holds them (only where the reader has
// a sink for them: in prefabs); nlohmann::json as is; and, last, any type that nlohmann can read
// through an ADL `from_json`. Where the reader has named values (a style sheet), a number or a
// vector may be written as the name of one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Asset;
class Component;
class SceneObject;

// Where a content value sits: file (or another context), asset, its type, the field path
// inside it (`pairs[0].game_event`) and, in a prefab, the object's path. Empty parts are left
// out of messages.
struct FieldLocation {
  std::string file;
  std::string asset;
  std::string type;
  std::string field;
  std::string object = {};
};

// A bad content value. what() reads like
//   content/channels.json: asset "OnDayChanged" (GameEvent), field "_debugging_on": expected a
//   bool, got "yes"
struct ContentError : std::runtime_error {
  ContentError(const FieldLocation& where, std::string_view problem);
  std::string file, asset, field, object;
};

// Names for the values of an enum, so content can write "Busy" instead of 1. Specialise with
//   template <> struct engine::EnumNames<Mood> {
//     static constexpr std::pair<Mood, std::string_view> kNames[] = {{Mood::kCalm, "Calm"}, ...};
//   };
template <class E>
struct EnumNames {};

// A reference to an asset by name, met while reading; `bind` stores the asset in the field and
// answers false when it is of a type the field cannot hold.
struct AssetReference {
  std::string name;
  std::string expected;  // the field's asset type, for messages
  std::function<bool(Asset*)> bind;
};

// A reference to a scene object or a component by path, met while reading; `bind` stores the
// object's (or its component's) address in the field and answers false when the object has no
// component of the field's type.
struct ObjectReference {
  std::string path;
  std::string expected;  // the field's component type, for messages
  std::function<bool(SceneObject*)> bind;
};

namespace fields_detail {

std::string Demangle(const char* name);
std::string Shown(const nlohmann::json& value);  // a value as an error message quotes it

template <class X>
struct IsVector : std::false_type {};
template <class X, class A>
struct IsVector<std::vector<X, A>> : std::true_type {};

template <class X>
struct IsStringMap : std::false_type {};
template <class X, class C, class A>
struct IsStringMap<std::map<std::string, X, C, A>> : std::true_type {};

template <class X>
struct IsOptional : std::false_type {};
template <class X>
struct IsOptional<std::optional<X>> : std::true_type {};

template <class X>
struct IsGlmVector : std::false_type {};
template <glm::length_t L, class X, glm::qualifier Q>
struct IsGlmVector<glm::vec<L, X, Q>> : std::true_type {};

template <class X>
struct IsGlmQuat : std::false_type {};
template <class X, glm::qualifier Q>
struct IsGlmQuat<glm::qua<X, Q>> : std::true_type {};

template <class X>
concept HasEnumNames = requires {
  EnumNames<X>::kNames;
};

template <class X>
concept AssetPointer =
    std::is_pointer_v<X> && std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<X>>>;

template <class X>
concept ObjectPointer =
    std::is_pointer_v<X> && (std::is_same_v<std::remove_pointer_t<X>, SceneObject> ||
                             std::is_base_of_v<Component, std::remove_pointer_t<X>>);

// The component U on an object (a template, so that SceneObject need only be complete where a
// component pointer is read).
template <class U, class O>
U* ComponentOn(O* object) {
  if constexpr (std::is_same_v<U, O>) {
    return object;
  } else {
    return object->template GetComponent<U>();
  }
}

template <class X>
concept FromJson = requires(const nlohmann::json& j, X& x) {
  j.get_to(x);
};

}  // namespace fields_detail

// The name messages give a type: its kTypeName when it has one.
template <class T>
std::string TypeLabel() {
  if constexpr (requires { T::kTypeName; }) {
    return std::string(T::kTypeName);
  } else {
    return fields_detail::Demangle(typeid(T).name());
  }
}

class FieldReader;

// The fields of T, in the order Describe declares them. Members of T's bases are accepted too,
// so a derived type's Describe can start with `Base::Describe(t)`.
template <class T>
class FieldTable {
 public:
  using Reader = std::function<void(FieldReader&, const nlohmann::json&, T&)>;

  template <class M, class C>
  FieldTable& Field(std::string_view name, M C::*member);
  // A value derived from the fields, which saves write out; content cannot set it.
  template <class G>
  FieldTable& Property(std::string_view, G) {
    return *this;
  }

  // T's table, built from T::Describe on first use.
  static const FieldTable& Of() {
    static const FieldTable table = [] {
      FieldTable built;
      T::Describe(built);
      return built;
    }();
    return table;
  }

  const Reader* Find(std::string_view name) const {
    for (const auto& [field, read] : fields_)
      if (field == name) return &read;
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, Reader>> fields_;
};

template <class X>
concept Described = requires(FieldTable<X>& table) {
  X::Describe(table);
};

// Reads values into objects, keeping track of where it is for error messages. Asset references
// go to `references`, which binds them now or later.
class FieldReader {
 public:
  using ReferenceSink = std::function<void(const FieldLocation&, AssetReference)>;
  using ObjectSink = std::function<void(const FieldLocation&, ObjectReference)>;
  // The value a name stands for (a style sheet's colour or size), or null.
  using NamedValues = std::function<const nlohmann::json*(std::string_view)>;

  FieldReader(FieldLocation where, ReferenceSink references)
      : where_(std::move(where)), references_(std::move(references)) {}

  // Where object references go; without a sink they are an error.
  void set_object_sink(ObjectSink objects) { objects_ = std::move(objects); }
  void set_named_values(NamedValues named) { named_ = std::move(named); }

  const FieldLocation& where() const { return where_; }
  FieldLocation& where() { return where_; }
  [[noreturn]] void Fail(std::string_view problem) const { throw ContentError(where_, problem); }

  // Fills the fields of `object` named in `fields`; the others keep their values.
  template <class T>
  void ReadRecord(const nlohmann::json& fields, T& object);

  template <class X>
  void Read(const nlohmann::json& value, X& out);

 private:
  // Appends a segment to the field path while it lives.
  class Step {
   public:
    Step(FieldReader& reader, std::string_view segment)
        : path_(reader.where_.field), size_(path_.size()) {
      if (!path_.empty() && !segment.starts_with('[')) path_ += '.';
      path_ += segment;
    }
    ~Step() { path_.resize(size_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    std::string& path_;
    std::size_t size_;
  };

  [[noreturn]] void Expected(std::string_view what, const nlohmann::json& got) const {
    Fail("expected " + std::string(what) + ", got " + fields_detail::Shown(got));
  }

  template <class X>
  void ReadInteger(const nlohmann::json& value, X& out);
  template <class E>
  void ReadEnum(const nlohmann::json& value, E& out);
  template <class X>
  void ReadVector(const nlohmann::json& value, std::vector<X>& out);
  template <class X>
  void ReadComponents(const nlohmann::json& value, X* components, int count);

  // The value a string names, for fields that are not strings; throws when it names none.
  const nlohmann::json& Named(const nlohmann::json& value) const;

  FieldLocation where_;
  ReferenceSink references_;
  ObjectSink objects_;
  NamedValues named_;
};

template <class T>
template <class M, class C>
FieldTable<T>& FieldTable<T>::Field(std::string_view name, M C::*member) {
  static_assert(std::is_base_of_v<C, T>, "a field must be a member of the type or of its bases");
  M T::*own = member;
  fields_.emplace_back(std::string(name), [own](FieldReader& reader, const nlohmann::json& value,
                                                T& object) { reader.Read(value, object.*own); });
  return *this;
}

template <class T>
void FieldReader::ReadRecord(const nlohmann::json& fields, T& object) {
  if (!fields.is_object()) Expected("an object", fields);
  const FieldTable<T>& table = FieldTable<T>::Of();
  for (const auto& [name, value] : fields.items()) {
    Step step(*this, name);
    const auto* read = table.Find(name);
    if (read == nullptr) Fail(TypeLabel<T>() + " has no such field");
    (*read)(*this, value, object);
  }
}

template <class X>
void FieldReader::Read(const nlohmann::json& value, X& out) {
  using namespace fields_detail;
  if constexpr (std::is_same_v<X, bool>) {
    if (!value.is_boolean()) Expected("a bool", value);
    out = value.get<bool>();
  } else if constexpr (std::is_integral_v<X>) {
    ReadInteger(value, out);
  } else if constexpr (std::is_floating_point_v<X>) {
    if (value.is_string() && named_) return Read(Named(value), out);
    if (!value.is_number()) Expected("a number", value);
    const double number = value.get<double>();
    if (std::abs(number) > std::numeric_limits<X>::max()) Expected("a smaller number", value);
    out = static_cast<X>(number);
  } else if constexpr (std::is_same_v<X, std::string>) {
    if (!value.is_string()) Expected("a string", value);
    out = value.get<std::string>();
  } else if constexpr (std::is_enum_v<X>) {
    ReadEnum(value, out);
  } else if constexpr (IsGlmVector<X>::value) {
    if (value.is_string() && named_) return Read(Named(value), out);
    ReadComponents(value, &out[0], X::length());
  } else if constexpr (IsGlmQuat<X>::value) {
    typename X::value_type xyzw[4];
    ReadComponents(value, xyzw, 4);
    out.x = xyzw[0];
    out.y = xyzw[1];
    out.z = xyzw[2];
    out.w = xyzw[3];
  } else if constexpr (IsVector<X>::value) {
    ReadVector(value, out);
  } else if constexpr (IsStringMap<X>::value) {
    if (!value.is_object()) Expected("an object", value);
    out.clear();
    for (const auto& [key, item] : value.items()) {
      Step step(*this, "[\"" + key + "\"]");
      Read(item, out[key]);
    }
  } else if constexpr (IsOptional<X>::value) {
    if (value.is_null()) {
      out.reset();
    } else {
      Read(value, out.emplace());
    }
  } else if constexpr (AssetPointer<X>) {
    using U = std::remove_pointer_t<X>;
    out = nullptr;
    if (value.is_null()) return;
    if (!value.is_string()) Expected("an asset name", value);
    references_(where_, AssetReference{value.get<std::string>(), TypeLabel<std::remove_cv_t<U>>(),
                                       [&out](Asset* asset) {
                                         out = dynamic_cast<U*>(asset);
                                         return out != nullptr;
                                       }});
  } else if constexpr (ObjectPointer<X>) {
    using U = std::remove_pointer_t<X>;
    out = nullptr;
    if (value.is_null()) return;
    if (!value.is_string()) Expected("a path to an object", value);
    if (!objects_) Fail("a reference to a scene object can only be made in a prefab");
    objects_(where_, ObjectReference{value.get<std::string>(), TypeLabel<U>(),
                                     [&out](SceneObject* object) {
                                       out = fields_detail::ComponentOn<U>(object);
                                       return out != nullptr;
                                     }});
  } else if constexpr (Described<X>) {
    ReadRecord(value, out);
  } else if constexpr (std::is_same_v<X, nlohmann::json>) {
    out = value;
  } else {
    static_assert(FromJson<X>,
                  "no way to read this field: give the type a Describe or a from_json");
    try {
      value.get_to(out);
    } catch (const nlohmann::json::exception& e) {
      Fail(e.what());
    }
  }
}

template <class X>
void FieldReader::ReadInteger(const nlohmann::json& value, X& out) {
  const auto in_range = [](auto n) { return std::in_range<X>(n); };
  const bool fits = value.is_number_unsigned()  ? in_range(value.get<std::uint64_t>())
                    : value.is_number_integer() ? in_range(value.get<std::int64_t>())
                                                : false;
  if (!fits) {
    using Limits = std::numeric_limits<X>;
    Expected("an integer from " + std::to_string(+Limits::min()) + " to " +
                 std::to_string(+Limits::max()),
             value);
  }
  out = value.is_number_unsigned() ? static_cast<X>(value.get<std::uint64_t>())
                                   : static_cast<X>(value.get<std::int64_t>());
}

template <class E>
void FieldReader::ReadEnum(const nlohmann::json& value, E& out) {
  if constexpr (fields_detail::HasEnumNames<E>) {
    std::string names;
    for (const auto& [enumerator, name] : EnumNames<E>::kNames) {
      if (value.is_string() && value.get<std::string>() == name) {
        out = enumerator;
        return;
      }
      names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    Expected("one of " + names, value);
  } else {
    std::underlying_type_t<E> number{};
    Read(value, number);
    out = static_cast<E>(number);
  }
}

template <class X>
void FieldReader::ReadVector(const nlohmann::json& value, std::vector<X>& out) {
  if (!value.is_array()) Expected("an array", value);
  out.clear();
  out.resize(value.size());  // sized first: references bind to elements that stay in place
  for (std::size_t i = 0; i < value.size(); ++i) {
    Step step(*this, "[" + std::to_string(i) + "]");
    if constexpr (std::is_same_v<X, bool>) {
      bool item = false;
      Read(value[i], item);
      out[i] = item;
    } else {
      Read(value[i], out[i]);
    }
  }
}

template <class X>
void FieldReader::ReadComponents(const nlohmann::json& value, X* components, int count) {
  if (!value.is_array() || value.size() != static_cast<std::size_t>(count)) {
    Expected("an array of " + std::to_string(count) + " numbers", value);
  }
  for (int i = 0; i < count; ++i) {
    Step step(*this, "[" + std::to_string(i) + "]");
    Read(value[i], components[i]);
  }
}

}  // namespace engine
