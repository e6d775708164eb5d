#include "persistence/json_forms.hpp"

#include <array>

namespace User {

engine::DateTime MinDate() {
  return engine::MakeUtc(1, 1, 1);
}

double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::array<char, 64> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double shortest = 0;
  std::from_chars(text.data(), written.ptr, shortest);
  return shortest;
}

void ThrowBadValue(const JsonIn& j, const std::string& what) {
  throw JsonIn::other_error::create(501, what + ", got " + j.dump(), &j);
}

std::string DumpCompact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace User
