/*
 * Converts a staff member between its live and saved forms and works out its unspent training
 * points. The two conversions copy field by field, so a field added to one must be added to the
 * other or it is lost across a save and load. FromSaveData leaves the XP system unset, so the
 * points balance means little until one is attached.
 */
#include "staff/npc_data.hpp"

#include "economy/xp_system.hpp"
#include "engine/log.hpp"

namespace NPC {

int NPCData::level_currency_available() const {
  const int earned = xp_system != nullptr ? xp_system->curr_value() : 0;
  // With 5 earned and 3 spent this gives 2. Without an XP system it is 0 less the points spent, so
  // a freshly loaded member can report a negative balance.
  return earned - level_currency_spent;
}

void NPCData::GrantStats(const TrainingStatsGranted& training_stats_granted) {
  const TrainingStatsGranted& gains = training_stats_granted;
  engine::Logf("{0} Got Stats {1} {2} {3} {4}", name, gains.animation, gains.writing,
               gains.voice_acting, gains.sound);
  animation += gains.animation;
  writing += gains.writing;
  voice_acting += gains.voice_acting;
  sound += gains.sound;
}

NPCSaveData NPCData::ToSaveData(const glm::vec3& position) const {
  NPCSaveData save_data;
  save_data.name = name;
  save_data.template_key = template_key;
  save_data.position = Utilities::Vector3Simple(position);
  save_data.animation = animation;
  save_data.writing = writing;
  save_data.voice_acting = voice_acting;
  save_data.sound = sound;
  save_data.salary = salary;
  save_data.speed = speed;
  save_data.stamina = stamina;
  save_data.level_currency_spent = level_currency_spent;
  // A resolved model's own name wins; the stored key is the fallback that carries an unresolved
  // name into the next save.
  save_data.model_data_key = model_data != nullptr ? model_data->name() : model_data_key;
  return save_data;
}

NPCData NPCData::FromSaveData(const NPCSaveData& save_data, const engine::AssetRegistry& assets) {
  NPCData data;
  data.name = save_data.name;
  data.template_key = save_data.template_key;
  data.animation = save_data.animation;
  data.writing = save_data.writing;
  data.voice_acting = save_data.voice_acting;
  data.sound = save_data.sound;
  data.salary = save_data.salary;
  data.speed = save_data.speed;
  data.stamina = save_data.stamina;
  data.level_currency_spent = save_data.level_currency_spent;
  data.model_data_key = save_data.model_data_key;
  data.model_data = assets.Find<NPCModelData>(save_data.model_data_key);
  if (data.model_data != nullptr) {
    data.template_ = data.model_data->template_;
    data.icon = data.model_data->icon;
  } else if (!save_data.model_data_key.empty()) {
    engine::LogWarningf("[NPCData] {0}: no model named \"{1}\"; the member keeps the key",
                        save_data.name, save_data.model_data_key);
  }
  return data;
}

}  // namespace NPC
