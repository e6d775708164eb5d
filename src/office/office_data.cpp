/*
 * Positions the office's attributes at a saved level and passes each level-up of the level
 * attribute on to on_upgrade. OfficeManager calls Load first and then subscribes to on_upgrade to
 * swap the layout.
 */
#include "office/office_data.hpp"

#include "core/game_event.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "engine/prefab.hpp"
#include "office/office_controller.hpp"
#include "office/office_locations.hpp"
#include "office/office_look.hpp"
#include "office/office_manager.hpp"
#include "office/office_panel.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"
#include "staff/break_room.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_controller.hpp"

namespace Office {

void OfficeData::Validate() const {
  if (level == nullptr) throw engine::AssetProblem("level", "an office line needs its level attribute");
}

void OfficeData::Load(int curr_level) {
  for (IdleAttribute* attribute : {level, cost, num_seats})
    if (attribute != nullptr) attribute->LoadCascade(curr_level);
  if (level == nullptr) return;
  // The owner and name identify the subscription, so removing it first keeps a repeated Load from
  // notifying twice.
  level->on_level_up.Remove({this, "Upgrade"});
  level->on_level_up.Add({this, "Upgrade"}, [this] { Upgrade(); });
}

void OfficeData::Upgrade() {
  on_upgrade.Invoke();
}

const OfficeLevelInfo* OfficeData::LevelInfo(int ahead) const {
  if (level == nullptr) return nullptr;
  // With three entries and a current level of 2, an ahead of 1 gives 3, which is past the end, so
  // the caller gets null.
  const int at = level->curr_tier_curr_level() + ahead;
  if (at < 0 || at >= static_cast<int>(level_info.size())) return nullptr;
  return &level_info[static_cast<std::size_t>(at)];
}

void RegisterOfficeAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<OfficeData>();
}

// The field tables read here need every type they point at complete.
void RegisterOfficeComponents(engine::ComponentTypes& types) {
  // Content refers to components by these strings, so they must stay unchanged even if a class is
  // renamed.
  types.Register<OfficeStaffLocation>("OfficeStaffLocation");
  types.Register<OfficeController>("OfficeController");
  types.Register<OfficeManager>("OfficeManager");
  types.Register<OfficePanel>("OfficePanel");
  types.Register<OfficeLook>("OfficeLook");
}

}  // namespace Office
