#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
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

  friend bool operator==(const NPCSaveData&, const NPCSaveData&) = default;
};

void to_json(nlohmann::ordered_json& j, const NPCSaveData& r);
void from_json(const nlohmann::json& j, NPCSaveData& r);

}  // namespace NPC
