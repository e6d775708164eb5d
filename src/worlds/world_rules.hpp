#pragma once

// What ends a world and how it is scored: conditions that watch shared counters (the lives, the
// wave index, the play timer), scores read from the same counters, and the rewards paid when the
// world is over. They only observe; what drives the counters is the scene's wiring.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "calendar/time_keeper.hpp"
#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "engine/asset.hpp"

namespace World {

// The lives counter of a world that can be lost.
class Lives : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Lives";
  Utilities::Generic::SharedInt* value = nullptr;
  GameEvent* life_lost = nullptr;
  GameEvent* out_of_lives = nullptr;
  GameEventData* _lives_to_remove = nullptr;  // a CurrencyPairing for the lost-lives animation
  CurrencyType* _type = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("value", &Lives::value);
    t.Field("life_lost", &Lives::life_lost);
    t.Field("out_of_lives", &Lives::out_of_lives);
    t.Field("_lives_to_remove", &Lives::_lives_to_remove);
    t.Field("_type", &Lives::_type);
  }

  std::int32_t Get() const { return value == nullptr ? 0 : value->Value(); }
  void Set(std::int32_t n_value);
  void Reduce(std::int32_t num, const glm::vec3& position);
};

// Best scores by level name.
class Scores : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Scores";
  std::map<std::string, std::int32_t> _scores_by_level;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_scores_by_level", &Scores::_scores_by_level);
  }

  void Load(const std::map<std::string, std::int32_t>& scores_by_level);
  std::map<std::string, std::int32_t>& Get() { return _scores_by_level; }
  // The stored score, or -1, which is then stored for the level.
  std::int32_t GetScore(const std::string& level);
  void UpdateScore(const std::string& level, std::int32_t value);
  void EnableAllLevels();
};

// One way a world can end. The base kind is never met.
class WorldCondition : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldCondition";
  std::string description;
  bool is_loss_condition = false;
  bool is_win_condition = false;
  std::int32_t max_value = 0;
  std::function<void()> _on_game_over;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("description", &WorldCondition::description);
    t.Field("is_loss_condition", &WorldCondition::is_loss_condition);
    t.Field("is_win_condition", &WorldCondition::is_win_condition);
    t.Field("max_value", &WorldCondition::max_value);
  }

  virtual void Setup(std::function<void()> game_over) { _on_game_over = std::move(game_over); }
  virtual void Breakdown() { ClearActions(); }
  virtual bool IsMet() const { return false; }
  virtual void OnWin() { GameOver(); }
  virtual void OnLoss() { GameOver(); }
  virtual void OnNeutral() { GameOver(); }

  // When met: ends the world (the flags only change how the result reads) and stops watching.
  void CheckIsMet();
  // "Success", "Fail" or "--", as the result screen shows the condition.
  std::string SuccessString() const;
  void ClearActions() { _on_game_over = nullptr; }

 private:
  void GameOver();
};

// Met when the lives counter reaches max_value.
class WorldConditionLives : public WorldCondition {
 public:
  static constexpr std::string_view kTypeName = "WorldConditionLives";
  Lives* _lives = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldCondition::Describe(t);
    t.Field("_lives", &WorldConditionLives::_lives);
  }
  void Setup(std::function<void()> game_over) override;
  void Breakdown() override;
  bool IsMet() const override;
};

// Met when the play timer reaches max_value seconds.
class WorldConditionTime : public WorldCondition {
 public:
  static constexpr std::string_view kTypeName = "WorldConditionTime";
  TimeData* _time_data = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldCondition::Describe(t);
    t.Field("_time_data", &WorldConditionTime::_time_data);
  }
  void Setup(std::function<void()> game_over) override;
  void Breakdown() override;
  bool IsMet() const override;
};

// Met when the wave index passes max_value.
class WorldConditionWave : public WorldCondition {
 public:
  static constexpr std::string_view kTypeName = "WorldConditionWave";
  Utilities::Generic::SharedInt* _curr_wave_index = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldCondition::Describe(t);
    t.Field("_curr_wave_index", &WorldConditionWave::_curr_wave_index);
  }
  void Setup(std::function<void()> game_over) override;
  void Breakdown() override;
  bool IsMet() const override;
};

class WorldConditions : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldConditions";
  std::vector<WorldCondition*> conditions;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("conditions", &WorldConditions::conditions);
  }
  void Setup(const std::function<void()>& game_over);
  void Breakdown();
  // "<b>Conditions</b>: (1) ..., (2) ..."; empty without conditions.
  std::string GetString() const;
};

// One part of a world's score, out of _max_score. The base kind is worth nothing.
class WorldScore : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldScore";
  std::string description;
  std::int32_t _max_value = 1;
  std::int32_t _max_score = 10000;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("description", &WorldScore::description);
    t.Field("_max_value", &WorldScore::_max_value);
    t.Field("_max_score", &WorldScore::_max_score);
  }

  virtual std::int32_t GetValue() const { return 0; }
  virtual std::string StringValue() const { return {}; }
  // The value's share of _max_value scaled to _max_score (no more), in float, truncated.
  std::int32_t Get() const;
  std::int32_t GetMaxScore() const { return _max_score; }
};

class WorldScoreLives : public WorldScore {
 public:
  static constexpr std::string_view kTypeName = "WorldScoreLives";
  Lives* _lives = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldScore::Describe(t);
    t.Field("_lives", &WorldScoreLives::_lives);
  }
  std::int32_t GetValue() const override;
  std::string StringValue() const override;
};

// The marker of a world scored by completion alone.
class WorldScoreNone : public WorldScore {
 public:
  static constexpr std::string_view kTypeName = "WorldScoreNone";
  template <class Table>
  static void Describe(Table& t) {
    WorldScore::Describe(t);
  }
  std::int32_t GetValue() const override { return -1; }
};

class WorldScorePrestige : public WorldScore {
 public:
  static constexpr std::string_view kTypeName = "WorldScorePrestige";
  Utilities::Generic::SharedInt* _prestiges = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldScore::Describe(t);
    t.Field("_prestiges", &WorldScorePrestige::_prestiges);
  }
  std::int32_t GetValue() const override;
  std::string StringValue() const override;
};

class WorldScoreTime : public WorldScore {
 public:
  static constexpr std::string_view kTypeName = "WorldScoreTime";
  TimeData* _time_data = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldScore::Describe(t);
    t.Field("_time_data", &WorldScoreTime::_time_data);
  }
  std::int32_t GetValue() const override;
  // "01:02:03", or "1d 02:03" from one day on.
  std::string StringValue() const override;
};

class WorldScoreWave : public WorldScore {
 public:
  static constexpr std::string_view kTypeName = "WorldScoreWave";
  Utilities::Generic::SharedInt* _curr_wave_index = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    WorldScore::Describe(t);
    t.Field("_curr_wave_index", &WorldScoreWave::_curr_wave_index);
  }
  std::int32_t GetValue() const override;
  std::string StringValue() const override;
};

class WorldScores : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldScores";
  std::vector<WorldScore*> scores;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("scores", &WorldScores::scores);
  }
  std::int32_t Get() const;
  std::int32_t GetMaxScore() const;
  // Per score: (description + " (" + StringValue() + ")", Get()).
  std::vector<std::pair<std::string, std::int32_t>> GetList() const;
  std::string GetString() const;  // "<b>Score</b>: (1) ..."
};

// Something paid once when a world is over.
class WorldReward : public engine::Asset {
 public:
  virtual void GrantReward() = 0;
};

class WorldRewardCurrency : public WorldReward {
 public:
  static constexpr std::string_view kTypeName = "WorldRewardCurrency";
  Currency* _currency = nullptr;
  double _amount = 0;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &WorldRewardCurrency::_currency);
    t.Field("_amount", &WorldRewardCurrency::_amount);
  }
  void GrantReward() override;
};

class WorldRewardCurrencyBasedOnSharedDouble : public WorldReward {
 public:
  static constexpr std::string_view kTypeName = "WorldRewardCurrencyBasedOnSharedDouble";
  Currency* _currency = nullptr;
  Utilities::Generic::SharedDouble* _amount = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &WorldRewardCurrencyBasedOnSharedDouble::_currency);
    t.Field("_amount", &WorldRewardCurrencyBasedOnSharedDouble::_amount);
  }
  void GrantReward() override;
};

void RegisterWorldRuleAssets(engine::AssetRegistry& registry);

}  // namespace World
