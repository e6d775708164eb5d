#pragma once

#include <glm/glm.hpp>

class CurrencyType;

// A currency kind, an amount and where in the world it happened: the payload of the event that
// announces lost lives, and the element of the shared currency queue.
struct CurrencyPairing {
  CurrencyType* type = nullptr;
  float value = 0;
  glm::vec3 world_position{0.0f};

  CurrencyPairing() = default;
  CurrencyPairing(CurrencyType* type_value, float amount, const glm::vec3& position)
      : type(type_value), value(amount), world_position(position) {}
};
