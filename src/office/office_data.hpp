#pragma once

// The office line the player buys: its level is an idle attribute whose value is the index of
// the layout shown, with two companions (the cost shown on the upgrade button and the number of
// seats) that level with it for free, and a name and picture per level for the office screen.

#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.hpp"
#include "engine/callbacks.hpp"

class IdleAttribute;

namespace engine {
class ComponentTypes;
}

namespace Office {

// The name and picture of one office level, as the office screen shows them.
struct OfficeLevelInfo {
  std::string picture;  // a sprite name
  std::string display_name;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("picture", &OfficeLevelInfo::picture);
    t.Field("display_name", &OfficeLevelInfo::display_name);
  }
};

class OfficeData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "OfficeData";

  std::string display_name;
  std::string key;
  IdleAttribute* level = nullptr;      // its price is the upgrade's, its value the layout index
  IdleAttribute* cost = nullptr;       // levels with `level`; shown on the upgrade button
  IdleAttribute* num_seats = nullptr;  // levels with `level`; desks are seats + 2
  std::vector<OfficeLevelInfo> level_info;  // by the level attribute's level in its tier
  engine::CallbackList<> on_upgrade;        // told after every level-up of `level`

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &OfficeData::display_name);
    t.Field("key", &OfficeData::key);
    t.Field("level", &OfficeData::level);
    t.Field("cost", &OfficeData::cost);
    t.Field("num_seats", &OfficeData::num_seats);
    t.Field("level_info", &OfficeData::level_info);
  }

  // An office line without its level attribute cannot be bought or shown.
  void Validate() const override;

  // Positions the three attributes at cascade level `curr_level`; from then on every level-up
  // of `level` tells Upgrade (once, however often the office is loaded).
  void Load(int curr_level);
  // Tells `on_upgrade`.
  void Upgrade();
  // The entry for the level attribute's current level (or that level + `ahead`); null when the
  // list has none.
  const OfficeLevelInfo* LevelInfo(int ahead = 0) const;
};

// The office's asset types and the components content can name.
void RegisterOfficeAssets(engine::AssetRegistry& registry);
void RegisterOfficeComponents(engine::ComponentTypes& types);

}  // namespace Office
