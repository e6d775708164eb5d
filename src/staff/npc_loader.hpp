#pragma once

// Turns the staff saved with the world into spawn requests once the world data set has loaded:
// each saved member whose template is known is rebuilt from its saved values and raised on
// `_load_npc_data` under its save key. A member whose template is unknown is skipped and its
// save entry left as it is. A world without saved staff gets the designer's first hires
// instead, raised on `_hire_first_npc_data` (the roster hires them free of charge and they walk
// in through the entrance).

#include <vector>

#include "core/game_event.hpp"
#include "engine/object.hpp"
#include "persistence/user_data_containers.hpp"
#include "staff/npc_data_template.hpp"
#include "staff/npc_save_data.hpp"

namespace NPC {

class NPCLoader : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_user_data_word", &NPCLoader::_user_data_word);
    t.Field("_load_npc_data", &NPCLoader::_load_npc_data);
    t.Field("_valid_npc_templates", &NPCLoader::_valid_npc_templates);
    t.Field("_hire_first_npc_data", &NPCLoader::_hire_first_npc_data);
    t.Field("_first_hires", &NPCLoader::_first_hires);
  }

  User::Data::UserDataWorldContainer* _user_data_word = nullptr;
  GameEventData* _load_npc_data = nullptr;
  NPCDataTemplates* _valid_npc_templates = nullptr;
  // A new studio's staff, written like saved members (the position is not used).
  GameEventData* _hire_first_npc_data = nullptr;
  std::vector<NPCSaveData> _first_hires;

  // Runs LoadNPCs once the world data set has loaded (and again after every world switch).
  void Load();
  void LoadNPCs();

  void OnDestroy() override;

 private:
  void HireFirstNPCs();
  bool waiting_ = false;
};

}  // namespace NPC
