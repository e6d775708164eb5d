/*
 * Converts a `SavedSceneObject` to and from a JSON object. Both directions must use the same four
 * member names; coordinates pass through `ShortestDouble` only when written.
 */
#include "persistence/saved_scene_object.hpp"

#include "persistence/json_forms.hpp"

void to_json(nlohmann::ordered_json& j, const SavedSceneObject& r) {
  j = nlohmann::ordered_json{{"Key", r.Key},
                             {"x", User::ShortestDouble(r.x)},
                             {"y", User::ShortestDouble(r.y)},
                             {"z", User::ShortestDouble(r.z)}};
}

void from_json(const nlohmann::json& j, SavedSceneObject& r) {
  User::ReadMember(j, "Key", r.Key);
  User::ReadMember(j, "x", r.x);
  User::ReadMember(j, "y", r.y);
  User::ReadMember(j, "z", r.z);
}
