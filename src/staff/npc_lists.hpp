#pragma once

// Shared lists of staff that several components read: the roster's employees and contractors,
// every member the spawner has out, and plain lists of member data. They hold run-time state
// only; content names them so that components share one list.

#include <string_view>
#include <vector>

#include "engine/asset.hpp"
#include "staff/npc_data.hpp"

namespace NPC {

class NPCController;

// A list of staff members (the employees, or the contractors).
class NPCControllerList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCControllerList";
  template <class Table>
  static void Describe(Table&) {}

  std::vector<NPCController*> list;
};

// Every member the spawner has active.
class NPCControllers : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCControllers";
  template <class Table>
  static void Describe(Table&) {}

  std::vector<NPCController*> value;
};

// A list of member data.
class NPCList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCList";
  template <class Table>
  static void Describe(Table&) {}

  std::vector<NPCData> npc_datas;
};

// Lets content hold the roster's lists, the staff templates and the hire types.
void RegisterRosterAssets(engine::AssetRegistry& registry);

}  // namespace NPC
