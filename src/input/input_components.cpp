/*
 * Ties each input component class to its content name; a name changed here breaks content that
 * uses it.
 */
#include "input/input_components.hpp"

#include "input/pan_zoom.hpp"
#include "input/player_input_manager.hpp"
#include "input/world_click_collider.hpp"

void RegisterInputComponents(engine::ComponentTypes& types) {
  types.Register<PlayerInputManager>("PlayerInputManager");
  types.Register<PanZoom>("PanZoom");
  types.Register<WorldClickCollider>("WorldClickCollider");
}
