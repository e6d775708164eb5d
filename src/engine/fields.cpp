/*
 * Holds the parts of field reading that need no templates. A ContentError's message is put
 * together from the non-empty parts of its location, followed by the problem. The other helpers
 * look up named style values and turn type names and JSON values into text for such messages.
 */
#include "engine/fields.hpp"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <regex>

namespace engine {
namespace {

std::string Message(const FieldLocation& where, std::string_view problem) {
  std::string place;
  if (!where.asset.empty()) {
    place = fmt::format("asset \"{}\"", where.asset);
    if (!where.type.empty()) place += fmt::format(" ({})", where.type);
  }
  if (!where.object.empty()) {
    if (!place.empty()) place += ", ";
    place += fmt::format("object \"{}\"", where.object);
  }
  if (!where.field.empty()) {
    if (!place.empty()) place += ", ";
    place += fmt::format("field \"{}\"", where.field);
  }
  std::string text = where.file.empty() ? "" : where.file + ": ";
  if (!place.empty()) text += place + ": ";
  return text + std::string(problem);
}

}  // namespace

ContentError::ContentError(const FieldLocation& where, std::string_view problem)
    : std::runtime_error(Message(where, problem)),
      file(where.file),
      asset(where.asset),
      field(where.field),
      object(where.object) {}

const nlohmann::json& FieldReader::Named(const nlohmann::json& value) const {
  const std::string name = value.get<std::string>();
  const nlohmann::json* found = named_(name);
  // A name that leads to another string is refused, so Read, which calls itself with the result,
  // cannot follow names in a circle.
  if (found == nullptr || found->is_string()) Fail(fmt::format("no style value named \"{}\"", name));
  return *found;
}

namespace fields_detail {

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  if (status != 0 || !readable) return name;
  // Messages speak of types as content does: without their namespaces.
  static const std::regex kQualifier(R"((\w+|\(anonymous namespace\))::)");
  return std::regex_replace(readable.get(), kQualifier, "");
}

std::string Shown(const nlohmann::json& value) {
  constexpr std::size_t kLongest = 60;
  // The replace handler keeps dump from throwing on invalid UTF-8, which would hide the content
  // error being reported.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

}  // namespace fields_detail
}  // namespace engine
