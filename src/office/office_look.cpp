/*
 * Applies a layout's colours and light values to its floor, walls and the lighting, and redirects
 * those pointers when the layout is cloned.
 */
#include "office/office_look.hpp"

#include <algorithm>
#include <cmath>

namespace Office {

void OfficeLook::Apply() {
  if (_floor != nullptr) _floor->color = floor_color;
  for (engine::Shape* wall : _walls)
    if (wall != nullptr) wall->color = wall_color;
  if (lighting == nullptr) return;
  lighting->key_color = light_color;
  lighting->ambient_color = ambient_color;
  // The player's dimmer (the lighting's level) stays as it is.
  lighting->intensity = std::isfinite(light_intensity) ? std::max(light_intensity, 0.0f) : 1.0f;
}

// Without remapping, a clone would keep pointing at the original's shapes and recolour those
// instead of its own.
void OfficeLook::OnCloned(const engine::CloneMap& map) {
  _floor = map.Map(_floor);
  for (engine::Shape*& wall : _walls) wall = map.Map(wall);
  lighting = map.Map(lighting);
}

}  // namespace Office
