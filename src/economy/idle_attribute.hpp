#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/curve.hpp"
#include "engine/random.hpp"

class Currency;

// A formula that turns a level into a number. All arithmetic is 32-bit float; the result is
// widened to double only at the end. Negative levels are valid (the price of level 0 asks for
// level -1).
class Curve : public engine::Asset {
 public:
  virtual double GetValueAt(float base_value, float secondary_value, int level,
                            float offset) const = 0;
};

// secondary ^ level × base + offset.
class ExponentialIncreasing : public Curve {
 public:
  static constexpr std::string_view kTypeName = "ExponentialIncreasing";
  template <class Table>
  static void Describe(Table& /*t*/) {}
  double GetValueAt(float base_value, float secondary_value, int level,
                    float offset) const override;
};

// level × secondary + base + offset.
class LinearIncreasing : public Curve {
 public:
  static constexpr std::string_view kTypeName = "LinearIncreasing";
  template <class Table>
  static void Describe(Table& /*t*/) {}
  double GetValueAt(float base_value, float secondary_value, int level,
                    float offset) const override;
};

// The parameters of one curve.
class Attribute {
 public:
  float base_value = 0;
  float secondary_value = 1;
  float offset = 0;
  ::Curve* curve = nullptr;

  Attribute() = default;
  Attribute(const Attribute&) = default;
  Attribute& operator=(const Attribute&) = default;
  virtual ~Attribute() = default;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("base_value", &Attribute::base_value);
    t.Field("secondary_value", &Attribute::secondary_value);
    t.Field("offset", &Attribute::offset);
    t.Field("curve", &Attribute::curve);
  }

  // 0 without a curve.
  virtual double GetCurrValueAt(int level) const;
  virtual ::Curve* Curve() const { return curve; }
  virtual float BaseValue() const { return base_value; }
  virtual float SecondaryValue() const { return secondary_value; }
  void SetBaseValue(float new_value) { base_value = new_value; }
};

// One tier of an idle attribute: its levels, what a level gives and what the next one costs.
class TierAttribute {
 public:
  int curr_level = 0;
  int max_level = 0;
  Attribute value;
  Attribute cost;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("curr_level", &TierAttribute::curr_level);
    t.Field("max_level", &TierAttribute::max_level);
    t.Field("value", &TierAttribute::value);
    t.Field("cost", &TierAttribute::cost);
  }

  void Load(int level) { curr_level = level; }
  void SetBaseValue(float new_value) { value.SetBaseValue(new_value); }
  void LevelUp() { ++curr_level; }
  void LevelDown() { --curr_level; }
  // The cost at `level`, narrowed to float and rounded to a whole number, halves to even.
  double GetCostRoundedAt(int level) const;
  double GetSellValue() const;     // rounded costs of levels 0 .. curr_level - 1
  double GetSellValueMax() const;  // rounded costs of levels 0 .. max_level - 2
};

// Anything the player levels up by paying: tiers of levels, each with a value and a cost curve.
// The position is saved as one number, the cascade level, counting every step across tiers.
class IdleAttribute : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "IdleAttribute";

  std::string display_name;
  std::string display_units;
  std::string key;
  std::string description;
  bool is_locked = false;
  std::string unlock_description;
  int index = 0;
  std::string icon;  // a sprite name
  engine::CallbackList<> on_level_up;
  std::vector<TierAttribute> tier_attributes;
  IdleAttribute* buff_attribute = nullptr;
  Currency* _currency = nullptr;
  GameEvent* _attributed_leveled_up = nullptr;
  GameEventString* _attributed_leveled_up_string = nullptr;
  GameEventData* _attributed_leveled_up_data = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &IdleAttribute::display_name);
    t.Field("display_units", &IdleAttribute::display_units);
    t.Field("key", &IdleAttribute::key);
    t.Field("description", &IdleAttribute::description);
    t.Field("is_locked", &IdleAttribute::is_locked);
    t.Field("unlock_description", &IdleAttribute::unlock_description);
    t.Field("index", &IdleAttribute::index);
    t.Field("icon", &IdleAttribute::icon);
    t.Field("tier_attributes", &IdleAttribute::tier_attributes);
    t.Field("buff_attribute", &IdleAttribute::buff_attribute);
    t.Field("_currency", &IdleAttribute::_currency);
    t.Field("_attributed_leveled_up", &IdleAttribute::_attributed_leveled_up);
    t.Field("_attributed_leveled_up_string", &IdleAttribute::_attributed_leveled_up_string);
    t.Field("_attributed_leveled_up_data", &IdleAttribute::_attributed_leveled_up_data);
  }

  // An attribute authored without tiers gets one empty tier (with a warning), so that every
  // read below has a tier to look at.
  void OnEnable() override;

  // Derived values.
  TierAttribute& curr_tier();
  const TierAttribute& curr_tier() const;
  const TierAttribute* next_tier() const;
  int curr_tier_curr_level() const { return curr_tier().curr_level; }
  int curr_tier_max_level() const { return curr_tier().max_level; }
  double curr_value() const;
  double buff_value() const;
  std::optional<double> next_value() const;
  std::optional<double> diff_value() const;
  double next_cost() const;
  double curr_cost() const;

  void Load(int tier, int level);
  void LoadWithBaseValue(int tier, int level, float base_value);
  void LoadCascade(int level);
  // Turns an accumulated amount into levels (with the usual level-up notifications) and returns
  // what is left over. Stops with a warning at a price of 0 or less, which could never be paid
  // down.
  double LoadCascadeCost(double value_to_load);
  int GetCascadeLevel() const;
  int CurrTotalLevel() const { return GetCascadeLevel(); }
  int CurrTotalMaxLevel() const;
  bool LevelsRemaining() const;
  bool TiersRemaining() const;
  bool CanLevelUp() const { return LevelsRemaining() || TiersRemaining(); }
  void TierUp();
  void LevelUp();
  void LevelDown();
  bool Upgrade();
  bool Enough() const;
  bool MoreThan(double value) const;
  double LevelUpCost() const { return next_cost(); }
  double LevelUpCostRounded() const;
  double CurrCostRounded() const;
  double MaxCost() const;
  double GetSellValue() const;
  double GetSellValueMax() const;
  Currency* GetCurrency() const { return _currency; }

 private:
  void EnsureTier();
};

// The attributes saved with the world, by key.
class IdleAttributeLoader : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "IdleAttributeLoader";

  std::vector<IdleAttribute*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &IdleAttributeLoader::list);
  }

  // Positions every attribute of the list at its saved cascade level (0 when absent).
  void Load(const std::map<std::string, int>& idle_attributes);
  // Every attribute's cascade level by key.
  std::map<std::string, int> Get() const;
  const std::map<std::string, IdleAttribute*>& dictionary() const { return _dictionary; }

 private:
  std::map<std::string, IdleAttribute*> _dictionary;
};

class IdleAttributeList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "IdleAttributeList";

  std::vector<IdleAttribute*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &IdleAttributeList::list);
  }
};

// A random range.
struct MinMaxFloat {
  float min = 0;
  float max = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("min", &MinMaxFloat::min);
    t.Field("max", &MinMaxFloat::max);
  }

  float GetInRange(engine::Random& random) const { return random.Range(min, max); }
  // Both bounds truncated toward zero; the upper one excluded.
  int GetInRangeInt(engine::Random& random) const {
    return random.Range(static_cast<int>(min), static_cast<int>(max));
  }
};

struct FloatFloatPair {
  float _value_1 = 0;
  float _value_2 = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_value_1", &FloatFloatPair::_value_1);
    t.Field("_value_2", &FloatFloatPair::_value_2);
  }
};

// A keyframed curve shared as an asset (probabilities by level, sales shapes).
class AnimationCurveSO : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "AnimationCurveSO";

  engine::AnimationCurve curve;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("curve", &AnimationCurveSO::curve);
  }

  float Evaluate(float value) const { return curve.Evaluate(value); }
  float EvaluateClamped(float value) const;
};

// The game's rule for a random pick from a list of curves: a uniformly random index from 0 to
// count - 2, so the last curve of two or more is never chosen and a list of one yields its only
// curve. Null for an empty list.
AnimationCurveSO* PickRandomCurve(const std::vector<AnimationCurveSO*>& curves,
                                  engine::Random& random);

class AnimationCurveSOList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "AnimationCurveSOList";

  std::vector<AnimationCurveSO*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("list", &AnimationCurveSOList::list);
  }

  // A curve of the list picked by PickRandomCurve.
  AnimationCurveSO* GetRandom(engine::Random& random) const;
};
