#pragma once

#include <cstdint>
#include <string>

#include "persistence/data_containers.hpp"

namespace NPC {

// The saved form of one staff member (the world data set's `npcs` table, keyed by the member's
// save key). Template, icon, XP system and colour come back from the template at load.
struct NPCSaveData {
  std::string name;
  std::string template_key;
  Utilities::Vector3Simple position;  // where the member stood when saved
  float animation = 0;
  float writing = 0;
  float voice_acting = 0;
  float sound = 0;
  float salary = 0;
  float speed = 0;
  float stamina = 0;
  std::int32_t level_currency_spent = 0;
  std::string model_data_key;  // the name of the member's model asset

  template <class Table>
  static void Describe(Table& t) {
    t.Field("name", &NPCSaveData::name);
    t.Field("template_key", &NPCSaveData::template_key);
    t.Field("position", &NPCSaveData::position);
    t.Field("animation", &NPCSaveData::animation);
    t.Field("writing", &NPCSaveData::writing);
    t.Field("voice_acting", &NPCSaveData::voice_acting);
    t.Field("sound", &NPCSaveData::sound);
    t.Field("salary", &NPCSaveData::salary);
    t.Field("speed", &NPCSaveData::speed);
    t.Field("stamina", &NPCSaveData::stamina);
    t.Field("level_currency_spent", &NPCSaveData::level_currency_spent);
    t.Field("model_data_key", &NPCSaveData::model_data_key);
  }

  friend bool operator==(const NPCSaveData&, const NPCSaveData&) = default;
};

}  // namespace NPC
