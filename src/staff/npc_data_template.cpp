/*
 * Rolls new staff members from a template's ranges and picks which templates a hire type offers as
 * candidates. The GetNPC overloads differ in which values they draw and which they are given, and
 * they all finish in Make, which copies the template's key, XP system and colour and takes the
 * looks from the model. Candidate picking has two stages, a weighted group and then a template
 * inside it, and both go through the same uniform Pick.
 */
#include "staff/npc_data_template.hpp"

#include "staff/npc_lists.hpp"

namespace NPC {

namespace {

// A uniformly chosen entry; none from an empty list.
template <class T>
const T* Pick(const std::vector<T>& list, engine::Random& random) {
  // Returning before the draw means an empty list uses up no random number. It also keeps the
  // index below from being taken into a list with no entries.
  if (list.empty()) return nullptr;
  return &list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
}

}  // namespace

std::string NPCDataTemplate::GetName(engine::Random& random) const {
  const std::string* first = Pick(names, random);
  const std::string* last = Pick(surnames, random);
  // The space is added even when a part is missing, so an empty first-name list with the surname
  // "Lee" gives " Lee".
  return (first != nullptr ? *first : std::string()) + " " +
         (last != nullptr ? *last : std::string());
}

NPCModelData* NPCDataTemplate::GetModelData(engine::Random& random) const {
  NPCModelData* const* model = Pick(models, random);
  // Null can come from an empty list or from a null entry that was picked, so callers must handle
  // it in either case.
  return model != nullptr ? *model : nullptr;
}

NPCModelData* NPCDataTemplate::GetModelData(engine::Random& random,
                                            std::string_view model_key) const {
  // The first match wins and takes no random number; only the fallback draws one.
  for (NPCModelData* model : models)
    if (model != nullptr && model->name() == model_key) return model;
  return GetModelData(random);
}

engine::Prefab* NPCDataTemplate::GetTemplate(engine::Random& random) const {
  engine::Prefab* const* chosen = Pick(templates, random);
  return chosen != nullptr ? *chosen : nullptr;
}

NPCData NPCDataTemplate::Make(NPCModelData* model, std::string name, float animation_value,
                              float writing_value, float voice_acting_value, float sound_value,
                              int level_currency_spent, float salary_value, float speed_value,
                              float stamina_value) const {
  NPCData data;
  data.name = std::move(name);
  data.template_key = key;
  data.animation = animation_value;
  data.writing = writing_value;
  data.voice_acting = voice_acting_value;
  data.sound = sound_value;
  data.salary = salary_value;
  data.speed = speed_value;
  data.stamina = stamina_value;
  data.level_currency_spent = level_currency_spent;
  data.model_data = model;
  // Without a model the key, character model and portrait stay empty, and ToSaveData then writes
  // an empty key.
  if (model != nullptr) {
    data.model_data_key = model->name();
    data.template_ = model->template_;
    data.icon = model->icon;
  }
  // This is the template's own pointer, so XP added through it before the member has a copy would
  // reach the other members rolled from the same template.
  data.xp_system = xp_system;
  data.rarity_color = rarity_color;
  return data;
}

NPCData NPCDataTemplate::GetNPC(engine::Random& random) const {
  // Each draw has its own statement because C++ does not fix the order in which function arguments
  // are evaluated. Drawn inside the Make call, the same seed could give different members on
  // different compilers.
  std::string name = GetName(random);
  const float animation_value = random.Range(animation.min, animation.max);
  const float writing_value = random.Range(writing.min, writing.max);
  const float voice_acting_value = random.Range(voice_acting.min, voice_acting.max);
  const float sound_value = random.Range(sound.min, sound.max);
  NPCModelData* model = GetModelData(random);
  const float salary_value = salary.GetInRange(random);
  const float speed_value = speed.GetInRange(random);
  const float stamina_value = stamina.GetInRange(random);
  return Make(model, std::move(name), animation_value, writing_value, voice_acting_value,
              sound_value, 0, salary_value, speed_value, stamina_value);
}

NPCData NPCDataTemplate::GetNPC(engine::Random& random, std::string name, float animation_value,
                                float writing_value, float voice_acting_value, float sound_value,
                                int level_currency_spent, float salary_value, float speed_value,
                                float stamina_value) const {
  // The model is the only draw among these arguments, so their evaluation order cannot change the
  // result.
  return Make(GetModelData(random), std::move(name), animation_value, writing_value,
              voice_acting_value, sound_value, level_currency_spent, salary_value, speed_value,
              stamina_value);
}

NPCData NPCDataTemplate::GetNPC(engine::Random& random, std::string name, float animation_value,
                                float writing_value, float voice_acting_value, float sound_value,
                                int level_currency_spent, std::string_view model_key,
                                float salary_value, float speed_value, float stamina_value) const {
  return Make(GetModelData(random, model_key), std::move(name), animation_value, writing_value,
              voice_acting_value, sound_value, level_currency_spent, salary_value, speed_value,
              stamina_value);
}

NPCDataTemplate* NPCDataTemplates::Find(std::string_view template_key) const {
  for (NPCDataTemplate* data_template : list)
    if (data_template != nullptr && data_template->key == template_key) return data_template;
  return nullptr;
}

std::vector<NPCDataTemplates*> NPCHireType::GetWeightedDataTemplatesList() const {
  std::vector<NPCDataTemplates*> weighted;
  // Weights 3 and 1 give A, A, A, B, so a uniform pick finds A three times in four. A weight of
  // zero or less adds nothing, while a null group still takes up its share of the list.
  for (const NPCDatasWeighted& entry : valid_datas)
    for (int i = 0; i < entry.weight; ++i) weighted.push_back(entry.npc_data_templates);
  return weighted;
}

std::vector<NPCDataTemplate*> NPCHireType::GetDataTemplates(engine::Random& random) const {
  return GetDataTemplates(random, results_range.GetInRangeInt(random));
}

std::vector<NPCDataTemplate*> NPCHireType::GetDataTemplates(engine::Random& random,
                                                            int count) const {
  std::vector<NPCDataTemplate*> chosen;
  const std::vector<NPCDataTemplates*> weighted = GetWeightedDataTemplatesList();
  // This return also guarantees that Pick finds an entry in the loop, which is why `group` is
  // dereferenced there without a check.
  if (weighted.empty()) return chosen;
  for (int i = 0; i < count; ++i) {
    NPCDataTemplates* const* group = Pick(weighted, random);
    // A null group, an empty group or a null template uses up its turn without a retry, so the
    // result can be shorter than `count`.
    if (*group == nullptr) continue;
    NPCDataTemplate* const* data_template = Pick((*group)->list, random);
    if (data_template != nullptr && *data_template != nullptr) chosen.push_back(*data_template);
  }
  return chosen;
}

void RegisterRosterAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<NPCControllerList>();
  registry.RegisterType<NPCControllers>();
  registry.RegisterType<NPCList>();
  registry.RegisterType<NPCDataTemplate>();
  registry.RegisterType<NPCDataTemplates>();
  registry.RegisterType<NPCHireType>();
  registry.RegisterType<NPCHireTypes>();
}

}  // namespace NPC
