/*
 * Holds a scene object's key with its position split into three plain floats, which `SetPosition`
 * and `GetPosition` convert from and to a glm vector.
 */
#pragma once

#include <glm/vec3.hpp>
#include <string>

// A scene object's key and position, as kept in the world data set's `Saved_game_objects` table.
class SavedSceneObject {
 public:
  SavedSceneObject() = default;
  SavedSceneObject(std::string key, const glm::vec3& position) : Key(std::move(key)) {
    SetPosition(position);
  }

  std::string Key;
  float x = 0;
  float y = 0;
  float z = 0;

  void SetPosition(const glm::vec3& position) {
    x = position.x;
    y = position.y;
    z = position.z;
  }
  glm::vec3 GetPosition() const { return {x, y, z}; }

  // These names match the ones in `to_json` and `from_json`, so a rename has to be made in all
  // three.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("Key", &SavedSceneObject::Key);
    t.Field("x", &SavedSceneObject::x);
    t.Field("y", &SavedSceneObject::y);
    t.Field("z", &SavedSceneObject::z);
  }

  friend bool operator==(const SavedSceneObject&, const SavedSceneObject&) = default;
};
