#pragma once

#include "engine/callbacks.hpp"
#include "engine/object.hpp"

// A tappable thing in the office: the player input manager calls it when a tap that began on this
// object's collider ends, short or long. What a tap does is bound by the scene to the two hooks.
class WorldClickCollider : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table&) {}

  engine::EventHook<> _on_short_click;
  engine::EventHook<> _on_long_click;

  void OnShortClick() { _on_short_click.Invoke(); }
  void OnLongClick() { _on_long_click.Invoke(); }
};
