#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"

class Currency;
class IdleAttribute;

// A colour per level.
class XPSystemColors : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "XPSystemColors";

  std::vector<engine::ui::Color> colors;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("colors", &XPSystemColors::colors);
  }

  // The colour at `rank`, the last one past the end; white for an empty ramp.
  engine::ui::Color GetColor(int rank) const;
  // The colour at rank / max_rank of the way along the ramp (float, truncated).
  engine::ui::Color GetColorTier(int rank, int max_rank) const;
};

// Experience points turned into levels for one object (a category, a genre, a staff member),
// saved in the current world. Only the lifetime XP is saved; the level is rebuilt from it on
// every load.
class XPSystemWorld : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "XPSystemWorld";

  engine::CallbackList<> action_on_change;
  engine::CallbackList<> action_on_level_up;
  IdleAttribute* _xp_idle_attribute = nullptr;
  double _curr_xp = 0;
  double _lifetime_xp = 0;
  std::string _key;
  User::Data::UserDataWorldContainer* _user_data_world_container = nullptr;
  XPSystemColors* _xp_system_colors = nullptr;
  std::string _key_modifier;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_xp_idle_attribute", &XPSystemWorld::_xp_idle_attribute);
    t.Field("_key", &XPSystemWorld::_key);
    t.Field("_user_data_world_container", &XPSystemWorld::_user_data_world_container);
    t.Field("_xp_system_colors", &XPSystemWorld::_xp_system_colors);
    t.Field("_key_modifier", &XPSystemWorld::_key_modifier);
  }

  XPSystemWorld() = default;
  // A copy gets a copy of the attribute the original owns (one level track per object).
  XPSystemWorld(const XPSystemWorld& other);
  XPSystemWorld& operator=(const XPSystemWorld&) = delete;

  double curr_xp() const { return _curr_xp; }
  double lifetime_xp() const { return _lifetime_xp; }
  int curr_level() const;
  // The level counted across tiers (the tiers' levels before this one, then this one's).
  int cascade_level() const;
  float progress_to_level() const;
  double next_cost() const;
  int curr_value() const;

  std::string GetKey() const;
  void LoadWithKey(const std::string& key_modifier);
  void Load();
  void Save();
  void Unsave();
  void Add(double value);
  void CheckLevelUp();
  void LevelUp();
  void Refresh();
  engine::ui::Color GetColor() const;
  void MakeIdleAttributeUnique();

 private:
  void LoadLifetime(const std::string& key);
  bool LevelUpReady();
  void LevelUpOnce();

  std::unique_ptr<IdleAttribute> owned_attribute_;
};

// The player's XP: the same idea, saved in the persistent data set so that it survives
// prestige. It gains at most one level per check.
class XPSystemPersistent : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "XPSystemPersistent";

  engine::CallbackList<> action_on_change;
  IdleAttribute* _xp_idle_attribute = nullptr;
  double _curr_xp = 0;
  double _lifetime_xp = 0;
  std::string _key;
  User::Data::UserDataPersistentContainer* _user_data_persistent_container = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_xp_idle_attribute", &XPSystemPersistent::_xp_idle_attribute);
    t.Field("_key", &XPSystemPersistent::_key);
    t.Field("_user_data_persistent_container",
            &XPSystemPersistent::_user_data_persistent_container);
  }

  double curr_xp() const { return _curr_xp; }
  double lifetime_xp() const { return _lifetime_xp; }
  int curr_level() const;
  float progress_to_level() const;
  double next_cost() const;

  void Load();
  void Save();
  void Add(double value);
  void CheckLevelUp();
  void LevelUp();
  void Refresh();

 private:
  std::string Key() const { return _key + "_lifetime_xp"; }
};

// Feeds the player's XP from the gold balance.
class XPSystemManager : public engine::Component {
 public:
  XPSystemPersistent* _xp_system_persistent_player = nullptr;
  Currency* _player_gold = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_xp_system_persistent_player", &XPSystemManager::_xp_system_persistent_player);
    t.Field("_player_gold", &XPSystemManager::_player_gold);
  }

  void Save();
  void Refresh();
  // Loads the player's XP and listens to the gold again: what Start does, and what a newly
  // loaded world needs, since loading the balances drops every listener of the gold.
  void LoadAndListen();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::CallbackId AddId() const { return {this, "Add"}; }
  Currency* subscribed_ = nullptr;
};

// A plain authored grouping of XP systems.
class XPSystemList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "XPSystemList";
  template <class Table>
  static void Describe(Table& /*t*/) {}
};

// The player's level and a filling bar, animated through gained levels.
class XPSystemUI : public engine::Component {
 public:
  engine::ui::Image* _fill_image = nullptr;
  engine::ui::Image* _fill_image_alt = nullptr;
  engine::ui::Text* _level_text = nullptr;
  engine::ui::Button* _button = nullptr;
  XPSystemPersistent* _xp_system_persistent = nullptr;
  engine::Sequence fill_tween;  // the running fill animation

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_fill_image", &XPSystemUI::_fill_image);
    t.Field("_fill_image_alt", &XPSystemUI::_fill_image_alt);
    t.Field("_level_text", &XPSystemUI::_level_text);
    t.Field("_button", &XPSystemUI::_button);
    t.Field("_xp_system_persistent", &XPSystemUI::_xp_system_persistent);
  }

  void UpdateUI(bool skip_level_up_animation);
  void UpdateUIWithLevelUpAnimation() { UpdateUI(false); }

  void Start() override;
  void OnDestroy() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  engine::CallbackId UpdateId() const { return {this, "UpdateUIWithLevelUpAnimation"}; }
  XPSystemPersistent* subscribed_ = nullptr;
};

// One XP system's level and bar; animates a gain from the state recorded before it.
class XPSystemUIBar : public engine::Component {
 public:
  engine::ui::Text* _level_text = nullptr;
  engine::ui::Image* _fill_image = nullptr;
  XPSystemWorld* _xp_system_world = nullptr;
  int _curr_level = 0;
  float _curr_progress = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_level_text", &XPSystemUIBar::_level_text);
    t.Field("_fill_image", &XPSystemUIBar::_fill_image);
  }

  void Setup(XPSystemWorld* xp_system_world);
  void UpdateFill();
  void AnimateXPGain();

  void OnCloned(const engine::CloneMap& map) override {
    _level_text = map.Map(_level_text);
    _fill_image = map.Map(_fill_image);
  }

 private:
  engine::Routine AnimateProgress();
  void SetFill(float fill);
};
