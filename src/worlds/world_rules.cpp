/*
 * Implements the rules that end a world, score it and pay for it. Conditions are push-driven:
 * Setup stores the game-over callback and subscribes to a shared counter, each change runs
 * CheckIsMet, and a condition that is met calls the callback and then unsubscribes itself through
 * Breakdown. Scores are pull-driven: they read the counters when asked, so their results follow
 * the live values and nothing is cached. A counter that is not wired reads as 0 in the scores.
 */
#include "worlds/world_rules.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "economy/currency_pairing.hpp"
#include "engine/box.hpp"
#include "engine/log.hpp"

namespace World {

void Lives::Set(std::int32_t n_value) {
  if (value != nullptr) value->SetValue(n_value);
}

// The counter is written before any event goes out, so listeners that read Get() see the reduced
// value. Nothing clamps it: 3 lives less 5 stores -2, which still counts as out of lives. The last
// check reads the counter again, so a change made by an earlier listener counts.
void Lives::Reduce(std::int32_t num, const glm::vec3& position) {
  const std::int32_t before = Get();
  engine::Logf("Lives Lost: {0} - {1} = {2}", before, num, before - num);
  Set(before - num);
  if (life_lost != nullptr) life_lost->Raise(name(), true);
  if (_lives_to_remove != nullptr)
    _lives_to_remove->Raise(name(), engine::Box::Of(CurrencyPairing(
                                         _type, static_cast<float>(num), position)));
  if (Get() <= 0 && out_of_lives != nullptr) out_of_lives->Raise(name(), true);
}

// Replaces the whole map; levels missing from the argument are dropped, not merged.
void Scores::Load(const std::map<std::string, std::int32_t>& scores_by_level) {
  _scores_by_level = scores_by_level;
  engine::Logf("{0} Loading scores {1}", name(), _scores_by_level.size());
  for (const auto& [level, score] : _scores_by_level) engine::Logf("{0} {1} {2}", name(), level, score);
}

// Not const because a lookup can insert. The stored -1 lets a later UpdateScore with 0 or more
// replace it.
std::int32_t Scores::GetScore(const std::string& level) {
  auto [it, inserted] = _scores_by_level.try_emplace(level, -1);
  return it->second;
}

// Keeps the higher score, but the first value for an unknown level is stored whatever it is.
void Scores::UpdateScore(const std::string& level, std::int32_t value) {
  engine::Logf("{0} Update Score {1} {2}", name(), level, value);
  auto it = _scores_by_level.find(level);
  if (it == _scores_by_level.end()) {
    _scores_by_level.emplace(level, value);
  } else if (value >= it->second) {
    it->second = value;
  }
}

// Touches only levels already in the map, and overwrites whatever score they hold.
void Scores::EnableAllLevels() {
  for (auto& [level, score] : _scores_by_level) score = 1;
}

void WorldCondition::CheckIsMet() {
  if (!IsMet()) return;
  engine::Logf("[{0}] Check IsMet {1} {2}", name(), is_win_condition ? "True" : "False",
               is_loss_condition ? "True" : "False");
  if (is_win_condition) {
    OnWin();
  } else if (is_loss_condition) {
    OnLoss();
  } else {
    OnNeutral();
  }
}

// Breakdown is virtual, so a derived condition removes its own listener before the base clears the
// callback. A check after that finds no callback to run.
void WorldCondition::GameOver() {
  // A copy: the callback may set this condition up again.
  const std::function<void()> game_over = _on_game_over;
  if (game_over) game_over();
  Breakdown();
}

// Evaluated at the moment of the call: a loss condition that has not been met reads "Success", a
// win condition in the same state "Fail".
std::string WorldCondition::SuccessString() const {
  if (is_loss_condition) return IsMet() ? "Fail" : "Success";
  if (is_win_condition) return IsMet() ? "Success" : "Fail";
  return "--";
}

// The callback is stored before subscribing, so a notification finds it in place. Breakdown must
// use the same key, this plus "CheckIsMet", to remove the listener.
void WorldConditionLives::Setup(std::function<void()> game_over) {
  WorldCondition::Setup(std::move(game_over));
  if (_lives != nullptr && _lives->value != nullptr)
    _lives->value->OnValueChanged.Add({this, "CheckIsMet"}, [this] { CheckIsMet(); });
}

void WorldConditionLives::Breakdown() {
  if (_lives != nullptr && _lives->value != nullptr)
    _lives->value->OnValueChanged.Remove({this, "CheckIsMet"});
  WorldCondition::Breakdown();
}

bool WorldConditionLives::IsMet() const { return _lives != nullptr && _lives->Get() >= max_value; }

void WorldConditionTime::Setup(std::function<void()> game_over) {
  WorldCondition::Setup(std::move(game_over));
  if (_time_data != nullptr)
    _time_data->OnTimeChanged.Add({this, "CheckIsMet"}, [this] { CheckIsMet(); });
}

void WorldConditionTime::Breakdown() {
  if (_time_data != nullptr) _time_data->OnTimeChanged.Remove({this, "CheckIsMet"});
  WorldCondition::Breakdown();
}

// Compared without rounding: with max_value 60, 59.9 seconds is not enough.
bool WorldConditionTime::IsMet() const {
  return _time_data != nullptr &&
         _time_data->GetTimeInSeconds() >= static_cast<float>(max_value);
}

void WorldConditionWave::Setup(std::function<void()> game_over) {
  WorldCondition::Setup(std::move(game_over));
  if (_curr_wave_index != nullptr)
    _curr_wave_index->OnValueChanged.Add({this, "CheckIsMet"}, [this] { CheckIsMet(); });
}

void WorldConditionWave::Breakdown() {
  if (_curr_wave_index != nullptr) _curr_wave_index->OnValueChanged.Remove({this, "CheckIsMet"});
  WorldCondition::Breakdown();
}

// Strictly greater: with max_value 10 the condition is first met at index 11.
bool WorldConditionWave::IsMet() const {
  const std::int32_t wave = _curr_wave_index == nullptr ? 0 : _curr_wave_index->Value();
  engine::Logf("{0} IsMet {1} >=? {2}", name(), wave, max_value);
  return wave > max_value;
}

// Each condition holds its own copy of the callback, and one that is met breaks down only itself.
// The others keep watching until the whole group is broken down.
void WorldConditions::Setup(const std::function<void()>& game_over) {
  for (WorldCondition* condition : conditions)
    if (condition != nullptr) condition->Setup(game_over);
}

void WorldConditions::Breakdown() {
  for (WorldCondition* condition : conditions)
    if (condition != nullptr) condition->Breakdown();
}

namespace {

// A null entry keeps its number with an empty text, as in "(1) A, (2) , (3) B".
template <class List>
std::string NumberedList(std::string_view heading, const List& list) {
  if (list.empty()) return {};
  std::string text(heading);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ", ";
    text += fmt::format("({0}) {1}", i + 1, list[i] == nullptr ? "" : list[i]->description);
  }
  return text;
}

}  // namespace

std::string WorldConditions::GetString() const {
  return NumberedList("<b>Conditions</b>: ", conditions);
}

// The zero check avoids a division whose result could not be converted to an integer. Example:
// value 3 of 8 with _max_score 10000 gives 3750. Only the top is capped; a negative value gives a
// negative score.
std::int32_t WorldScore::Get() const {
  if (_max_value == 0) return 0;
  const float scaled = static_cast<float>(GetValue()) / static_cast<float>(_max_value) *
                       static_cast<float>(_max_score);
  return static_cast<std::int32_t>(std::min(scaled, static_cast<float>(_max_score)));
}

// Falls as the counter rises: _max_value 20 with a counter of 5 gives 15, which scores 7500 of
// 10000. StringValue shows the raw counter instead.
std::int32_t WorldScoreLives::GetValue() const {
  return _max_value - (_lives == nullptr ? 0 : _lives->Get());
}

std::string WorldScoreLives::StringValue() const {
  return fmt::format("{0}", _lives == nullptr ? 0 : _lives->Get());
}

// Inverted in the same way, so fewer prestiges score more.
std::int32_t WorldScorePrestige::GetValue() const {
  return _max_value - (_prestiges == nullptr ? 0 : _prestiges->Value());
}

std::string WorldScorePrestige::StringValue() const {
  return fmt::format("{0}", _prestiges == nullptr ? 0 : _prestiges->Value());
}

namespace {

// Drops the fraction and treats negative time as 0.
std::int64_t WholeSeconds(const TimeData* time_data) {
  if (time_data == nullptr) return 0;
  return static_cast<std::int64_t>(std::max(0.0f, time_data->GetTimeInSeconds()));
}

}  // namespace

// Subtracts in 64 bits and floors at 0, so the result fits 32 bits again. With _max_value 3600,
// 900.7 seconds played leaves 2700.
std::int32_t WorldScoreTime::GetValue() const {
  const std::int64_t left = static_cast<std::int64_t>(_max_value) - WholeSeconds(_time_data);
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, left));
}

std::string WorldScoreTime::StringValue() const {
  const std::int64_t seconds = WholeSeconds(_time_data);
  // 93784 seconds splits into 1 day, 2 hours and 3 minutes, shown as "1d 02:03"; the 4 seconds
  // left are dropped.
  const std::int64_t days = seconds / 86400;
  const std::int64_t hours = seconds / 3600 % 24;
  const std::int64_t minutes = seconds / 60 % 60;
  if (days >= 1) return fmt::format("{0}d {1:02}:{2:02}", days, hours, minutes);
  return fmt::format("{0:02}:{1:02}:{2:02}", hours, minutes, seconds % 60);
}

// One below the index, so index 11 counts as 10; an index of 0 or a missing one gives -1.
std::int32_t WorldScoreWave::GetValue() const {
  return (_curr_wave_index == nullptr ? 0 : _curr_wave_index->Value()) - 1;
}

std::string WorldScoreWave::StringValue() const { return fmt::format("{0}", GetValue()); }

std::int32_t WorldScores::Get() const {
  std::int32_t total = 0;
  for (const WorldScore* score : scores)
    if (score != nullptr) total += score->Get();
  return total;
}

std::int32_t WorldScores::GetMaxScore() const {
  std::int32_t total = 0;
  for (const WorldScore* score : scores)
    if (score != nullptr) total += score->GetMaxScore();
  return total;
}

// Null scores are skipped, so rows can be fewer than the entries numbered by GetString.
std::vector<std::pair<std::string, std::int32_t>> WorldScores::GetList() const {
  std::vector<std::pair<std::string, std::int32_t>> list;
  for (const WorldScore* score : scores)
    if (score != nullptr)
      list.emplace_back(score->description + " (" + score->StringValue() + ")", score->Get());
  return list;
}

std::string WorldScores::GetString() const { return NumberedList("<b>Score</b>: ", scores); }

void WorldRewardCurrency::GrantReward() {
  if (_currency == nullptr) {
    engine::LogWarning("[" + name() + "] GrantReward: no currency");
    return;
  }
  _currency->Add(_amount, true);
}

// The amount is read when the reward is granted, so it reflects the shared value at that moment.
void WorldRewardCurrencyBasedOnSharedDouble::GrantReward() {
  if (_currency == nullptr || _amount == nullptr) {
    engine::LogWarning("[" + name() + "] GrantReward: no currency or amount");
    return;
  }
  _currency->Add(_amount->Value(), true);
}

// WorldReward is not registered: it is abstract and declares no kTypeName.
void RegisterWorldRuleAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<Lives>();
  registry.RegisterType<Scores>();
  registry.RegisterType<WorldCondition>();
  registry.RegisterType<WorldConditionLives>();
  registry.RegisterType<WorldConditionTime>();
  registry.RegisterType<WorldConditionWave>();
  registry.RegisterType<WorldConditions>();
  registry.RegisterType<WorldScore>();
  registry.RegisterType<WorldScoreLives>();
  registry.RegisterType<WorldScoreNone>();
  registry.RegisterType<WorldScorePrestige>();
  registry.RegisterType<WorldScoreTime>();
  registry.RegisterType<WorldScoreWave>();
  registry.RegisterType<WorldScores>();
  registry.RegisterType<WorldRewardCurrency>();
  registry.RegisterType<WorldRewardCurrencyBasedOnSharedDouble>();
}

}  // namespace World
