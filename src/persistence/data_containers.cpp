/*
 * Converts positions to and from JSON objects through the overloads nlohmann finds by
 * argument-dependent lookup.
 */
#include "persistence/data_containers.hpp"

namespace Utilities {

void to_json(nlohmann::ordered_json& j, const Vector3Simple& v) {
  j = nlohmann::ordered_json::object();
  // Widening 0.1f directly would write 0.10000000149011612; the shortest double writes 0.1.
  j.emplace("x", User::ShortestDouble(v.x));
  j.emplace("y", User::ShortestDouble(v.y));
  j.emplace("z", User::ShortestDouble(v.z));
}

void from_json(const nlohmann::json& j, Vector3Simple& v) {
  User::ReadMember(j, "x", v.x);
  User::ReadMember(j, "y", v.y);
  User::ReadMember(j, "z", v.z);
}

}  // namespace Utilities
