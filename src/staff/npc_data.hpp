#pragma once

// A staff member's identity and skills as they travel from hiring to the save file, the looks a
// member can be given, and what the spawner is handed to make one.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/asset.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "staff/npc_save_data.hpp"

class XPSystemWorld;

namespace NPC {

// One look a staff member can have: its portrait and the character model to spawn. Its asset
// name is the key save files keep (`model_data_key`).
class NPCModelData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCModelData";
  std::string icon;                     // a sprite name
  engine::Prefab* template_ = nullptr;  // the character model

  template <class Table>
  static void Describe(Table& t) {
    t.Field("icon", &NPCModelData::icon);
    t.Field("template", &NPCModelData::template_);
  }
};

// The skill gains of one completed training.
struct TrainingStatsGranted {
  float animation = 0;
  float writing = 0;
  float voice_acting = 0;
  float sound = 0;
};

// A staff member's identity and skills: rolled at hiring, carried by the member, saved as an
// NPCSaveData. Copying copies every field; the XP system stays shared until the member's set-up
// gives it a copy of its own.
struct NPCData {
  std::string name;          // first name, a space and a surname
  std::string template_key;  // the template it was rolled from
  float animation = 0;       // feeds animation work
  float writing = 0;         // feeds creativity work and blockers
  float voice_acting = 0;    // feeds story work
  float sound = 0;           // feeds sound work; also the carried-amount bar's size
  float salary = 0;          // a year's pay in coins, charged by the day
  float speed = 0;           // walking speed in stat units
  float stamina = 0;         // the stamina maximum
  std::int32_t level_currency_spent = 0;  // training points already spent
  engine::Prefab* template_ = nullptr;    // the character model, from the model data
  NPCModelData* model_data = nullptr;
  std::string icon;                       // the portrait, from the model data
  XPSystemWorld* xp_system = nullptr;     // level and XP; not owned
  engine::ui::Color rarity_color{1.0f, 1.0f, 1.0f, 1.0f};
  // The model key the member was saved with. Kept when no model asset of that name exists, so
  // saving again never loses it.
  std::string model_data_key;

  // Training points earned and not yet spent: the XP system's current value less the points
  // spent (no XP system counts as none earned).
  int level_currency_available() const;
  void SpendLevelCurrency(int value) { level_currency_spent += value; }
  // Adds a finished training's gains to the four skills.
  void GrantStats(const TrainingStatsGranted& training_stats_granted);

  // The saved form, standing at `position`.
  NPCSaveData ToSaveData(const glm::vec3& position) const;
  // A member from its saved form. The model comes back from the asset the save names (a name
  // with no asset is logged and kept); template, portrait, XP system and colour are the
  // template's to restore.
  static NPCData FromSaveData(const NPCSaveData& save_data, const engine::AssetRegistry& assets);
};

// What the spawner is given to make a staff member.
struct NPCSpawnData {
  glm::vec3 position{0.0f};
  NPCData npc_data;
  std::string name;  // empty for a new hire; the save key of a loaded member
};

}  // namespace NPC
