/*
 * Converts a staff member's saved record to and from JSON. Both directions use the same key
 * strings, so a key changed on one side must change on the other or the value is lost on the next
 * load.
 */
#include "staff/npc_save_data.hpp"

namespace NPC {

using User::ReadMember;
using User::ToJsonValue;

// ordered_json keeps the keys in the order written here. Vector and float fields pass through
// ToJsonValue, while the strings and the integer go in directly.
void to_json(nlohmann::ordered_json& j, const NPCSaveData& r) {
  j = nlohmann::ordered_json{{"name", r.name},
                             {"template_key", r.template_key},
                             {"position", ToJsonValue(r.position)},
                             {"animation", ToJsonValue(r.animation)},
                             {"writing", ToJsonValue(r.writing)},
                             {"voice_acting", ToJsonValue(r.voice_acting)},
                             {"sound", ToJsonValue(r.sound)},
                             {"salary", ToJsonValue(r.salary)},
                             {"speed", ToJsonValue(r.speed)},
                             {"stamina", ToJsonValue(r.stamina)},
                             {"level_currency_spent", r.level_currency_spent},
                             {"model_data_key", r.model_data_key}};
}

// Members are looked up by key, so their order in the saved text does not matter.
void from_json(const nlohmann::json& j, NPCSaveData& r) {
  ReadMember(j, "name", r.name);
  ReadMember(j, "template_key", r.template_key);
  ReadMember(j, "position", r.position);
  ReadMember(j, "animation", r.animation);
  ReadMember(j, "writing", r.writing);
  ReadMember(j, "voice_acting", r.voice_acting);
  ReadMember(j, "sound", r.sound);
  ReadMember(j, "salary", r.salary);
  ReadMember(j, "speed", r.speed);
  ReadMember(j, "stamina", r.stamina);
  ReadMember(j, "level_currency_spent", r.level_currency_spent);
  ReadMember(j, "model_data_key", r.model_data_key);
}

}  // namespace NPC
