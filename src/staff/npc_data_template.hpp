#pragma once

// What staff are rolled from: a template names the ranges of a kind of member's skills, pay,
// speed and stamina, the names it draws from and the looks it can have. Hire types are the
// recruitment drives of the hiring shop: which groups of templates their candidates come from,
// with weights, and how many come out.

#include <string>
#include <string_view>
#include <vector>

#include "economy/idle_attribute.hpp"
#include "engine/asset.hpp"
#include "engine/prefab.hpp"
#include "engine/random.hpp"
#include "engine/ui.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/npc_data.hpp"

class XPSystemWorld;

namespace NPC {

// A kind of staff member that candidates, contractors and restored members are made from.
class NPCDataTemplate : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCDataTemplate";

  std::string key;  // saved as the member's template_key
  Project::MinMaxProjectContribution animation, writing, voice_acting, sound;
  MinMaxFloat salary, speed, stamina;
  std::vector<std::string> names, surnames;
  engine::Prefab* template_ = nullptr;      // not used by the roll
  std::vector<engine::Prefab*> templates;  // not used by the roll
  std::vector<NPCModelData*> models;       // the looks to choose from
  std::string icon;                        // sprites
  std::string salary_icon;
  std::string stamina_icon;
  XPSystemWorld* xp_system = nullptr;  // every member rolled from it gets a copy
  engine::ui::Color rarity_color{1.0f, 1.0f, 1.0f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("key", &NPCDataTemplate::key);
    t.Field("animation", &NPCDataTemplate::animation);
    t.Field("writing", &NPCDataTemplate::writing);
    t.Field("voice_acting", &NPCDataTemplate::voice_acting);
    t.Field("sound", &NPCDataTemplate::sound);
    t.Field("salary", &NPCDataTemplate::salary);
    t.Field("speed", &NPCDataTemplate::speed);
    t.Field("stamina", &NPCDataTemplate::stamina);
    t.Field("names", &NPCDataTemplate::names);
    t.Field("surnames", &NPCDataTemplate::surnames);
    t.Field("template", &NPCDataTemplate::template_);
    t.Field("templates", &NPCDataTemplate::templates);
    t.Field("models", &NPCDataTemplate::models);
    t.Field("icon", &NPCDataTemplate::icon);
    t.Field("salary_icon", &NPCDataTemplate::salary_icon);
    t.Field("stamina_icon", &NPCDataTemplate::stamina_icon);
    t.Field("xp_system", &NPCDataTemplate::xp_system);
    t.Field("rarity_color", &NPCDataTemplate::rarity_color);
  }

  // A new member. Draws, in order: first name, surname, the four skills (animation, writing,
  // voice acting, sound), the model, then salary, speed and stamina.
  NPCData GetNPC(engine::Random& random) const;
  // A member with these values and a random model.
  NPCData GetNPC(engine::Random& random, std::string name, float animation_value,
                 float writing_value, float voice_acting_value, float sound_value,
                 int level_currency_spent, float salary_value, float speed_value,
                 float stamina_value) const;
  // A member with these values and the named model (a random one when none has that name).
  NPCData GetNPC(engine::Random& random, std::string name, float animation_value,
                 float writing_value, float voice_acting_value, float sound_value,
                 int level_currency_spent, std::string_view model_key, float salary_value,
                 float speed_value, float stamina_value) const;
  // A first name, a space and a surname.
  std::string GetName(engine::Random& random) const;
  // A uniformly chosen look; none when the template has no models.
  NPCModelData* GetModelData(engine::Random& random) const;
  // The look whose asset name is `model_key`, else a random one.
  NPCModelData* GetModelData(engine::Random& random, std::string_view model_key) const;
  engine::Prefab* GetTemplate(engine::Random& random) const;

 private:
  NPCData Make(NPCModelData* model, std::string name, float animation_value, float writing_value,
               float voice_acting_value, float sound_value, int level_currency_spent,
               float salary_value, float speed_value, float stamina_value) const;
};

// A list of templates.
class NPCDataTemplates : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCDataTemplates";
  std::vector<NPCDataTemplate*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &NPCDataTemplates::list);
  }

  // The template whose key is `key`, or none.
  NPCDataTemplate* Find(std::string_view template_key) const;
};

// A group of templates and how often a hire type draws from it.
struct NPCDatasWeighted {
  int weight = 0;
  NPCDataTemplates* npc_data_templates = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("weight", &NPCDatasWeighted::weight);
    t.Field("npc_data_templates", &NPCDatasWeighted::npc_data_templates);
  }
};

// A recruitment drive of the hiring shop.
class NPCHireType : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCHireType";

  std::string display_name;
  std::string description;
  std::string icon;
  std::string default_npc_icon;
  float cost = 0;                 // coins
  float duration_in_seconds = 0;  // real seconds
  std::vector<NPCDatasWeighted> valid_datas;
  MinMaxFloat results_range;  // how many candidates come out

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &NPCHireType::display_name);
    t.Field("description", &NPCHireType::description);
    t.Field("icon", &NPCHireType::icon);
    t.Field("default_npc_icon", &NPCHireType::default_npc_icon);
    t.Field("cost", &NPCHireType::cost);
    t.Field("duration_in_seconds", &NPCHireType::duration_in_seconds);
    t.Field("valid_datas", &NPCHireType::valid_datas);
    t.Field("results_range", &NPCHireType::results_range);
  }

  // The candidates' templates: as many as results_range gives (its truncated minimum included,
  // its truncated maximum excluded), each a uniform pick of the weighted list and then a
  // uniform template of that group. Templates may repeat.
  std::vector<NPCDataTemplate*> GetDataTemplates(engine::Random& random) const;
  std::vector<NPCDataTemplate*> GetDataTemplates(engine::Random& random, int count) const;
  // Each group of valid_datas `weight` times, in order.
  std::vector<NPCDataTemplates*> GetWeightedDataTemplatesList() const;
};

// The hire types, in shop order.
class NPCHireTypes : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCHireTypes";
  std::vector<NPCHireType*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &NPCHireTypes::list);
  }
};

}  // namespace NPC
