#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/object.hpp"
#include "engine/render.hpp"

namespace Office {

// The look of one office level: the light the room is lit with and the colours of its floor and
// walls. It sits on the level's layout and puts itself on show whenever the layout is shown (on
// load and when the office moves to this level). The scene hands it the one lighting there is.
class OfficeLook : public engine::Component {
 public:
  glm::vec3 light_color{1.0f, 1.0f, 1.0f};    // the key light
  glm::vec3 ambient_color{1.0f, 1.0f, 1.0f};  // the soft light from above
  float light_intensity = 1.0f;               // the room's brightness
  engine::Rgba floor_color{0.8f, 0.6f, 0.4f, 1.0f};
  engine::Rgba wall_color{0.93f, 0.87f, 0.76f, 1.0f};
  engine::Shape* _floor = nullptr;
  std::vector<engine::Shape*> _walls;
  engine::Lighting* lighting = nullptr;  // the scene's; none: only the colours are set

  template <class Table>
  static void Describe(Table& t) {
    t.Field("light_color", &OfficeLook::light_color);
    t.Field("ambient_color", &OfficeLook::ambient_color);
    t.Field("light_intensity", &OfficeLook::light_intensity);
    t.Field("floor_color", &OfficeLook::floor_color);
    t.Field("wall_color", &OfficeLook::wall_color);
    t.Field("_floor", &OfficeLook::_floor);
    t.Field("_walls", &OfficeLook::_walls);
  }

  // Lights the room and colours the floor and walls with this level's values.
  void Apply();

  void OnEnable() override { Apply(); }
  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Office
