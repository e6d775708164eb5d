/*
 * Brings the saved staff back once the user data has loaded, or hires a first set when no members
 * are saved. Load registers a wait whose callback is LoadNPCs, and OnDestroy withdraws it. Both
 * paths rebuild a member from its template and raise it in an event, so spawning is left to
 * whoever listens.
 */
#include "staff/npc_loader.hpp"

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_data_template.hpp"

namespace NPC {

namespace {

// The member a saved entry describes, rolled back from its template.
NPCData Rebuild(const NPCDataTemplate& data_template, const NPCSaveData& saved,
                engine::Random& random) {
  // Arguments go by position, with voice_acting ahead of sound.
  return data_template.GetNPC(random, saved.name, saved.animation, saved.writing,
                              saved.voice_acting, saved.sound, saved.level_currency_spent,
                              saved.model_data_key, saved.salary, saved.speed, saved.stamina);
}

}  // namespace

void NPCLoader::Load() {
  if (_user_data_word == nullptr) return;
  waiting_ = true;
  _user_data_word->data.IsLoaded({this, "LoadNPCs"}, [this] { LoadNPCs(); });
}

void NPCLoader::OnDestroy() {
  // The waiting callback captures this, so it must be withdrawn under the same owner and name that
  // Load registered.
  if (waiting_ && _user_data_word != nullptr) _user_data_word->data.StopWaiting({this, "LoadNPCs"});
  waiting_ = false;
}

void NPCLoader::LoadNPCs() {
  if (_user_data_word == nullptr) return;
  // A copy: the roster may save entries while the members are spawned.
  const auto saved = _user_data_word->data.npcs.Value();
  // Only an empty save leads to first hires; one whose entries all lack templates spawns nobody.
  if (saved.empty()) {
    HireFirstNPCs();
    return;
  }
  for (const auto& [save_key, entry] : saved) {
    const NPCDataTemplate* data_template =
        _valid_npc_templates != nullptr ? _valid_npc_templates->Find(entry.template_key) : nullptr;
    if (data_template == nullptr) {
      engine::LogWarningf("{0} LoadNPCs: no template \"{1}\" for {2}; skipped", name(),
                          entry.template_key, save_key);
      // One unknown template costs only its own entry: of three saved members, the other two still
      // load.
      continue;
    }
    NPCSpawnData spawn_data;
    spawn_data.position = glm::vec3(entry.position.x, entry.position.y, entry.position.z);
    spawn_data.npc_data = Rebuild(*data_template, entry, host().random());
    // Restored members carry their save key and position; first hires leave both at their
    // defaults.
    spawn_data.name = save_key;
    if (_load_npc_data != nullptr) _load_npc_data->Raise(name(), engine::Box::Of(spawn_data));
  }
}

void NPCLoader::HireFirstNPCs() {
  if (_hire_first_npc_data == nullptr) return;
  for (const NPCSaveData& first : _first_hires) {
    const NPCDataTemplate* data_template =
        _valid_npc_templates != nullptr ? _valid_npc_templates->Find(first.template_key) : nullptr;
    if (data_template == nullptr) {
      engine::LogWarningf("{0} first hire {1}: no template \"{2}\"; skipped", name(), first.name,
                          first.template_key);
      continue;
    }
    NPCSpawnData spawn_data;
    spawn_data.npc_data = Rebuild(*data_template, first, host().random());
    _hire_first_npc_data->Raise(name(), engine::Box::Of(spawn_data));
  }
}

}  // namespace NPC
