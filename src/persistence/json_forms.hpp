#pragma once

// How saved values become JSON text and back. Each saved record declares its members once, in a
// static Describe (or DescribeSaved, where the record's saved form differs from its designer
// form, as the containers' do):
//
//   template <class Table> static void Describe(Table& t) {
//     t.Field("score", &Review::score);           // written and read
//     t.Property("passed", &Review::passed);      // written only: a value derived from the fields
//   }
//   t.Member("Value", &C::WriteValue, &C::ReadValue);  // written and read by the record itself
//
// WriteJson streams a value's compact text straight from those tables, without building a JSON
// tree; FromJsonValue reads a parsed value back through the same tables. Written forms:
// - objects with their members in declaration order;
// - doubles in their shortest round-trip text, whole ones with ".0", NaN and infinities as null;
// - floats in their shortest float text (0.1f is written 0.1, not 0.100000001490116);
// - dates as round-trip UTC text ("2026-03-14T09:26:53.0000000Z"), also as table keys;
// - lists as arrays, tables as objects keyed by the key's text, absent optionals as null;
// - text as JSON strings; bytes that are not UTF-8 become U+FFFD rather than failing the save.
// Reading is strict about kinds (a string where a number belongs is an error) and lenient about
// members a record lacks (they keep their values), so older saves stay readable; members are
// accepted in any order. Numbers are checked: a whole number outside its type's range is clamped
// to it, a double to kMaxSavedMagnitude, and null, NaN or an infinity is refused (the value stays
// as it was), each with a warning, so that a hostile record never puts such a value into the
// game or back into a file.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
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
    const auto& text = j.template get_ref<const typename Json::string_t&>();
    const auto parsed = engine::ParseIso8601(text);
    if (!parsed) {
      // A date is short: anything longer is shown cut, so a hostile text never fills the log.
      constexpr std::size_t kShown = 40;
      throw Json::other_error::create(
          501, "not a date: \"" + text.substr(0, kShown) + (text.size() > kShown ? "…\"" : "\""),
          &j);
    }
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

// Throws a bad-value error naming `what` and showing the start of `j` (never all of it).
[[noreturn]] void ThrowBadValue(const JsonIn& j, const std::string& what);

// The start of a value's compact text, at most about a hundred characters and a few levels deep,
// for messages: a bad value may be huge or nested thousands deep, and neither must reach the log.
std::string Excerpt(const JsonIn& j);

// `text` cut to a length that suits one log line, marked "…" where it was cut.
std::string CutForLog(std::string_view text);

// How deeply saved values may nest. The deepest saved form is a handful of levels; a text nested
// deeper is not a save, and refusing it keeps every recursive walk of a parsed value (reading it,
// dumping it) well inside the stack.
inline constexpr int kMaxSavedDepth = 64;

namespace json_detail {
// nlohmann's own tree builder, counting how deeply the text nests as it goes; past
// kMaxSavedDepth it stops the parse with an error.
template <class J>
class DepthBoundBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<J>;
  explicit DepthBoundBuilder(J& result) : Base(result, true) {}

  bool start_object(std::size_t length) { return Deeper() && Base::start_object(length); }
  bool start_array(std::size_t length) { return Deeper() && Base::start_array(length); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

 private:
  bool Deeper() {
    if (++depth_ > kMaxSavedDepth) {
      throw J::other_error::create(
          501, "the text nests deeper than " + std::to_string(kMaxSavedDepth) + " levels",
          nullptr);
    }
    return true;
  }
  int depth_ = 0;
};
}  // namespace json_detail

// Parses saved text (a save file, a cloud record or one of its entries) as nlohmann's parse does,
// but refuses text nested deeper than kMaxSavedDepth with an error.
template <class J = JsonIn>
J ParseSaved(std::string_view text) {
  J result;
  json_detail::DepthBoundBuilder<J> builder(result);
  J::sax_parse(text, &builder);
  return result;
}

// Appends compact JSON text to a string: values, and objects and arrays of them. Commas go in by
// themselves. The text matches nlohmann's compact dump of the same values byte for byte.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out), start_(out.size()) {}

  void Null() {
    Separate();
    out_ += "null";
  }
  void Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
  }
  void Integer(std::int64_t value) {
    Separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }
  void Number(double value);
  void String(std::string_view text) {
    Separate();
    Quoted(text);
  }
  void Date(engine::DateTime time);
  void DateKey(engine::DateTime time);
  void Key(std::string_view name) {
    Separate();
    Quoted(name);
    out_ += ':';
  }
  void BeginObject() {
    Separate();
    out_ += '{';
  }
  void EndObject() { out_ += '}'; }
  void BeginArray() {
    Separate();
    out_ += '[';
  }
  void EndArray() { out_ += ']'; }

 private:
  // A comma before anything that follows a value.
  void Separate() {
    if (out_.size() == start_) return;
    const char last = out_.back();
    if (last != '{' && last != '[' && last != ':') out_ += ',';
  }
  void Quoted(std::string_view text);

  std::string& out_;
  std::size_t start_;
};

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

// A table that accepts every declaration and does nothing: asks whether T declares members.
struct NoTable {
  template <class M, class C>
  void Field(std::string_view, M C::*) {}
  template <class G>
  void Property(std::string_view, G) {}
  template <class W, class R>
  void Member(std::string_view, W, R) {}
};

template <class T>
concept HasSavedForm = requires(NoTable& t) {
  T::DescribeSaved(t);
};
template <class T>
concept HasFields = requires(NoTable& t) {
  T::Describe(t);
};
}  // namespace json_detail

// A record written and read through its member table.
template <class T>
concept SavedRecord = json_detail::HasSavedForm<T> || json_detail::HasFields<T>;

// Runs T's saved-form table on `t`.
template <class T, class Table>
void DescribeSavedForm(Table& t) {
  if constexpr (json_detail::HasSavedForm<T>) {
    T::DescribeSaved(t);
  } else {
    T::Describe(t);
  }
}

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
void WriteJson(JsonWriter& w, const T& value);

namespace json_detail {
// Writes each declared member of one object.
template <class T>
class MemberWriter {
 public:
  MemberWriter(JsonWriter& w, const T& object) : w_(w), object_(object) {}
  template <class M, class C>
  void Field(std::string_view name, M C::*member) {
    w_.Key(name);
    WriteJson(w_, object_.*member);
  }
  template <class G>
  void Property(std::string_view name, G getter) {
    w_.Key(name);
    WriteJson(w_, std::invoke(getter, object_));
  }
  template <class W, class R>
  void Member(std::string_view name, W write, R) {
    w_.Key(name);
    std::invoke(write, object_, w_);
  }

 private:
  JsonWriter& w_;
  const T& object_;
};
}  // namespace json_detail

// Writes `value` in its saved form.
template <class T>
void WriteJson(JsonWriter& w, const T& value) {
  using namespace json_detail;
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_enum_v<T>) {
    w.Integer(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>,
                  "saved whole numbers fit a 64-bit signed integer");
    w.Integer(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    w.Number(ShortestDouble(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    w.Number(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.String(value);
  } else if constexpr (std::is_same_v<T, engine::DateTime>) {
    w.Date(value);
  } else if constexpr (IsVector<T>::value) {
    w.BeginArray();
    for (const auto& item : value) WriteJson(w, item);
    w.EndArray();
  } else if constexpr (IsMap<T>::value) {
    w.BeginObject();
    for (const auto& [key, item] : value) {
      if constexpr (std::is_same_v<typename T::key_type, std::string>) {
        w.Key(key);
      } else if constexpr (std::is_same_v<typename T::key_type, engine::DateTime>) {
        w.DateKey(key);
      } else {
        w.Key(KeyText(key));
      }
      WriteJson(w, item);
    }
    w.EndObject();
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      WriteJson(w, *value);
    } else {
      w.Null();
    }
  } else {
    static_assert(SavedRecord<T>, "no saved form: give the type a Describe");
    w.BeginObject();
    MemberWriter<T> members(w, value);
    DescribeSavedForm<T>(members);
    w.EndObject();
  }
}

// The compact JSON text of `value` in its saved form.
template <class T>
std::string ToJsonText(const T& value) {
  std::string text;
  JsonWriter w(text);
  WriteJson(w, value);
  return text;
}

template <class T>
void FromJsonValue(const JsonIn& j, T& out);

// The largest magnitude a saved double may have. Money and experience never come near it; a
// larger one (a hostile record) is brought down to it, so that sums and products of saved values
// stay finite.
inline constexpr double kMaxSavedMagnitude = 1e300;

namespace json_detail {
// Says that a saved number was out of range and what is read instead.
void LogOutOfRange(const JsonIn& j, const std::string& instead);

// A whole number from a saved number, clamped to T's range (a fraction is cut toward zero, as
// the conversion always did). Anything but a number (or a bool) is an error.
template <class T>
T ReadWhole(const JsonIn& j) {
  using Limits = std::numeric_limits<T>;
  if (j.is_boolean()) return static_cast<T>(j.get<bool>());
  if (j.is_number_unsigned()) {
    const auto value = j.get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(Limits::max())) return static_cast<T>(value);
    LogOutOfRange(j, std::to_string(Limits::max()));
    return Limits::max();
  }
  if (j.is_number_integer()) {
    const auto value = j.get<std::int64_t>();
    if (value >= static_cast<std::int64_t>(Limits::min()) &&
        (value < 0 || static_cast<std::uint64_t>(value) <= static_cast<std::uint64_t>(Limits::max())))
      return static_cast<T>(value);
    const T clamped = value < 0 ? Limits::min() : Limits::max();
    LogOutOfRange(j, std::to_string(clamped));
    return clamped;
  }
  if (j.is_number_float()) {
    const double value = j.get<double>();
    // Compared as doubles: the type's bounds, rounded to a double, may lie just outside it.
    if (value > static_cast<double>(Limits::min()) - 1 && value < static_cast<double>(Limits::max())) {
      return static_cast<T>(value);
    }
    const T clamped = value < 0 ? Limits::min() : Limits::max();
    LogOutOfRange(j, std::to_string(clamped));
    return clamped;
  }
  ThrowBadValue(j, "expected a whole number");
}

// A floating-point number from a saved number: finite, within the type's range and
// kMaxSavedMagnitude. Null (how a NaN or an infinity was written) and an infinity leave `out` as
// it was.
template <class T>
void ReadReal(const JsonIn& j, T& out) {
  if (j.is_null()) {
    LogOutOfRange(j, "the value it had");
    return;
  }
  if (!j.is_number()) ThrowBadValue(j, "expected a number");
  const double value = j.get<double>();
  if (!std::isfinite(value)) {
    LogOutOfRange(j, "the value it had");
    return;
  }
  const double limit =
      std::min(kMaxSavedMagnitude, static_cast<double>(std::numeric_limits<T>::max()));
  if (std::fabs(value) > limit) {
    LogOutOfRange(j, value < 0 ? "-" + std::to_string(limit) : std::to_string(limit));
    out = static_cast<T>(value < 0 ? -limit : limit);
    return;
  }
  out = static_cast<T>(value);
}

// Reads each declared member an object has; the others keep their values.
template <class T>
class MemberReader {
 public:
  MemberReader(const JsonIn& j, T& object) : j_(j), object_(object) {}
  template <class M, class C>
  void Field(std::string_view name, M C::*member) {
    const auto it = j_.find(name);
    if (it != j_.end()) FromJsonValue(*it, object_.*member);
  }
  template <class G>
  void Property(std::string_view, G) {}  // derived from the fields: nothing to read
  template <class W, class R>
  void Member(std::string_view name, W, R read) {
    const auto it = j_.find(name);
    if (it != j_.end()) std::invoke(read, object_, *it);
  }

 private:
  const JsonIn& j_;
  T& object_;
};
}  // namespace json_detail

// Reads `out` from its saved form. Tables are filled (their existing entries stay), lists and
// simple values replaced. A record written as null is an error unless it says what null means
// (ReadSavedNull).
template <class T>
void FromJsonValue(const JsonIn& j, T& out) {
  using namespace json_detail;
  if constexpr (std::is_floating_point_v<T>) {
    ReadReal(j, out);
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    out = ReadWhole<T>(j);
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(ReadWhole<std::underlying_type_t<T>>(j));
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
  } else if constexpr (SavedRecord<T>) {
    if constexpr (requires { out.ReadSavedNull(); }) {
      if (j.is_null()) return out.ReadSavedNull();
    }
    if (!j.is_object()) ThrowBadValue(j, "expected an object");
    MemberReader<T> members(j, out);
    DescribeSavedForm<T>(members);
    // A record whose members must hold together (a date's hour and month) puts them right.
    if constexpr (requires { out.AfterSavedRead(); }) out.AfterSavedRead();
  } else {
    j.get_to(out);
  }
}

// The whole object text, no indentation. Text that is not valid UTF-8 is replaced, not fatal.
std::string DumpCompact(const Json& j);

}  // namespace User
