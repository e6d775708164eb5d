/*
 * Turns a member's skills into whole amounts of work and sends them out as one event. A skill
 * picks a low and a high bound from two curves, a random weight picks a point between them, and
 * multipliers scale it. A working day schedules this work; the amounts are drawn when the delay
 * ends, from the data of that moment. Ordinary, editing and studio event work share one valuation.
 * The streak flag, reached through a timed offer, changes how often and what the member produces.
 * Setup() has to come first, as the working steps warn and return without an owner.
 */
#include "staff/npc_contribution_controller.hpp"

#include <array>

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace NPC {

namespace {

constexpr float kMaxDelay = 0.6f;           // of a day's first contribution
constexpr float kMultipleGap = 0.1f;        // between a day's two contributions
constexpr float kOfferSeconds = 3.0f;       // an on-fire offer waits this long for a tap
constexpr float kOnFireWorkSpeed = 3.0f;    // the work animation's speed during a streak
constexpr float kPieceSeconds = 0.25f;      // between the pieces of a rising number
constexpr int kRisingPieces = 5;            // pieces before the rest is shown at once
// Upper bounds of the draw in GenerateContributionWeighted(), themselves excluded. Of the outcomes
// 0 to 5, 4 and 5 are blockers, so off fire two in six productive draws give a blocker; a bound of
// 4 rules them out.
constexpr int kKindsWithBlockers = 6;       // four kinds of work, two blocker outcomes
constexpr int kKindsOfWork = 4;

// A missing curve counts as 0. With both bounds missing the amount still ends up as 1, through
// AtLeastOne().
float At(const AnimationCurveSO* curve, float t) {
  return curve != nullptr ? curve->Evaluate(t) : 0.0f;
}

// A whole amount of at least 1: rounded with halves to even.
int AtLeastOne(float value) {
  // For example 2.5 gives 2, 3.5 gives 4, and 0.3 rounds to 0 and is raised to 1. Zero and
  // negative values also give 1, so a contribution that takes place is never empty.
  const float rounded = engine::RoundHalfEven(value);
  return rounded <= 1.0f ? 1 : static_cast<int>(rounded);
}

// Adds to the kind's entry, or appends one, so the list keeps the order of first use and holds a
// kind once. An amount of 0 still creates the entry, which the empty maps below rely on. A null
// kind is skipped.
template <class K>
void AddTo(Project::CountList<K>& counts, K* kind, int amount) {
  if (kind == nullptr) return;
  for (auto& [entry, count] : counts) {
    if (entry == kind) {
      count += amount;
      return;
    }
  }
  counts.emplace_back(kind, amount);
}

// An unset genre or category is neutral.
float Multiplier(const Project::ProjectCategory* category) {
  return category != nullptr ? category->GetContributionMultiplier() : 1.0f;
}

}  // namespace

// Before Setup() this hands out one shared empty record, so the returned reference is valid in
// either case.
const NPCData& NPCContributionController::npc_data() const {
  static const NPCData kNone;
  return npc_controller_ != nullptr ? npc_controller_->npc_data() : kNone;
}

std::string_view NPCContributionController::member_name() const {
  return npc_controller_ != nullptr ? npc_controller_->member_name() : std::string_view();
}

// Guards the steps that use the owner and the shared settings without further null checks. The
// helpers they call may rely on it having passed.
bool NPCContributionController::Ready(std::string_view operation) const {
  if (npc_controller_ != nullptr && _npc_data_generic != nullptr) return true;
  engine::LogWarningf("[{0}] {1}: {2}", name(), operation,
                      npc_controller_ == nullptr ? "no staff member set up"
                                                 : "no shared staff settings");
  return false;
}

// Looks the project up anew on each call, so a replaced project is noticed. The pointer does not
// own the project; the callers use it at once and do not keep it across a wait.
Project::Project* NPCContributionController::project() const {
  return _current_project != nullptr ? _current_project->Value().get() : nullptr;
}

// Takes both maps by value so that they can be moved into the boxed payload. Without an event to
// raise, the result is dropped.
void NPCContributionController::Raise(Project::ContributionCounts contributions,
                                      Project::BlockerCounts blockers) {
  if (_contribute_to_project == nullptr) return;
  Project::ProjectAdjustment adjustment{std::move(contributions), std::move(blockers)};
  _contribute_to_project->Raise(member_name(), engine::Box::Of(std::move(adjustment)));
}

void NPCContributionController::Contribute() {
  if (!Ready("Contribute")) return;
  ++days_worked_;
  // With a setting of 2, the first day counts 1 and waits; the second counts 2, produces and
  // starts again from 0. A setting of 1 or less produces every day.
  const bool waiting = days_worked_ < _days_worked_for_production;
  engine::Logf("{0} {1} Contribute on_fire: {2}, should contribute: {3}", member_name(), name(),
               engine::FormatBool(is_on_fire_), engine::FormatBool(waiting));
  if (!is_on_fire_ && waiting) return;
  engine::Logf("{0} {1} Contribute on_fire: {2}, should contribute: {3} passed", member_name(),
               name(), engine::FormatBool(is_on_fire_), engine::FormatBool(waiting));
  // Reset on streak days too, so the count begins afresh when the streak ends.
  days_worked_ = 0;
  engine::Random& random = host().random();
  // The empty completion means that no step of the state graph waits for this cost.
  npc_controller_->ReduceStamina(
      _npc_data_generic->GetBellWeight30To70(random) * _npc_data_generic->stamina_work, {}, false);
  npc_controller_->SetIdleFalse();
  const float delay = random.Range(0.0f, kMaxDelay);
  Contribute(delay);
  // Both contributions hang on the same random delay, which keeps them in order: a delay of 0.4
  // puts the second at 0.5 seconds.
  if (_npc_data_generic->IsMulti(random)) Contribute(delay + kMultipleGap);
}

void NPCContributionController::Contribute(float delay) {
  const Project::Project* current = project();
  if (current == nullptr) {
    engine::LogWarningf("[{0}] Contribute: no current project", name());
    return;
  }
  // The stage is read now, not when the delay ends. A project that enters editing during the wait
  // still gets the ordinary contribution that was scheduled.
  StartRoutine(AfterDelay(delay, current->in_editing_stage
                                     ? &NPCContributionController::RemoveBlockersFromProject
                                     : &NPCContributionController::ContributeToProject));
}

// Shared by delayed contributions and the expiry of an on-fire offer. The method runs on this
// component once the wait is over.
engine::Routine NPCContributionController::AfterDelay(float delay,
                                                      void (NPCContributionController::*work)()) {
  co_await engine::WaitForSeconds{delay};
  (this->*work)();
}

void NPCContributionController::ContributeToProject() {
  if (!Ready("ContributeToProject")) return;
  Project::ContributionCounts contributions = GetEmptyContributionsDictionary();
  Project::BlockerCounts blockers = GetEmptyBlockersDictionary();
  // Runs before the draw, so a streak that fails its check here no longer helps this contribution.
  // A new offer changes nothing yet, as it needs a tap.
  HandleOnFire();
  GenerateContributionWeighted(contributions, blockers, true, false);
  Raise(std::move(contributions), std::move(blockers));
  // Comes on top of the day's cost taken in Contribute(), and is due even when the draw produced
  // nothing.
  npc_controller_->ReduceStamina(_npc_data_generic->GetBellWeight30To70(host().random()) *
                                     _npc_data_generic->stamina_contribute,
                                 {}, false);
}

void NPCContributionController::RemoveBlockersFromProject() {
  if (!Ready("RemoveBlockersFromProject")) return;
  const NPCData& data = npc_data();
  // Removing blockers draws on all four skills equally: 2, 4, 6 and 8 count as 5.
  const float skill = (data.animation + data.voice_acting + data.sound + data.writing) / 4.0f;
  const ContributionValue value = GetContributionValue(skill, false, true);
  Project::BlockerCounts blockers;
  // Negative because blockers are taken away: a value of 3 is raised and shown as -3. Without a
  // blocker kind the map stays empty, and the event still goes out.
  AddTo(blockers, _blocker_editing, -value.first);
  if (_blocker_editing != nullptr)
    npc_controller_->ShowResourceChange(-value.first, _blocker_editing->icon, value.second);
  Raise({}, std::move(blockers));
}

void NPCContributionController::HandleOnFire() {
  if (!Ready("HandleOnFire")) return;
  engine::Log(std::string(member_name()) + " " + name() + " HandleOnFire");
  // An open offer holds back any further one until it is tapped or runs out.
  if (can_go_on_fire) return;
  const ChanceToContinueFloat& on_fire = _npc_data_generic->on_fire;
  engine::Random& random = host().random();
  // The check belongs to each ordinary contribution, not to the day, so a day with two
  // contributions can test the streak twice.
  if (is_on_fire_) {
    if (on_fire.ShouldStop(_chance_to_continue_on_fire, random)) {
      engine::Logf("{0} {1} HandleOnFire STOP, failed {2}", member_name(), name(),
                   _chance_to_continue_on_fire);
      StopOnFire();
    } else {
      // A passed check replaces the chance that the next one will use.
      _chance_to_continue_on_fire = on_fire.UpdateChanceToContinue(_chance_to_continue_on_fire);
    }
    return;
  }
  if (!on_fire.ChanceForTrigger(random)) return;
  can_go_on_fire = true;
  npc_controller_->ShowFireIcon(kOfferSeconds);
  // An earlier offer's expiry must not cut this one short.
  StopRoutine(cancel_fire_routine_);
  cancel_fire_routine_ =
      StartRoutine(AfterDelay(kOfferSeconds, &NPCContributionController::CancelFireIfNotClicked));
  if (_npc_triggered_on_fire_chance != nullptr)
    _npc_triggered_on_fire_chance->Raise(member_name(), true);
}

// Turns an offer into a streak and tells listeners.
void NPCContributionController::TriggerOnFire() {
  is_on_fire_ = true;
  if (_on_fire_particle_system != nullptr) {
    _on_fire_particle_system->object().SetActive(true);
    _on_fire_particle_system->Play();
  }
  // Starts from the configured chance, so the value an earlier streak ended with does not carry
  // over.
  if (_npc_data_generic != nullptr)
    _chance_to_continue_on_fire = _npc_data_generic->on_fire.chance_to_continue;
  if (npc_controller_ != nullptr) npc_controller_->UpdateWorkSpeed(kOnFireWorkSpeed);
  if (_npc_triggered_on_fire != nullptr) _npc_triggered_on_fire->Raise(member_name(), true);
  can_go_on_fire = false;
  // Stops the offer's expiry, which has nothing left to cancel once the streak runs.
  StopRoutine(cancel_fire_routine_);
  cancel_fire_routine_ = {};
}

void NPCContributionController::CancelFireIfNotClicked() {
  can_go_on_fire = false;
  // The timer calls this as its last step, so its handle is dropped rather than stopped.
  cancel_fire_routine_ = {};
}

void NPCContributionController::StopOnFire() {
  // Makes the call harmless without a streak: the work speed is then left alone, and so is an open
  // offer.
  if (!is_on_fire_) return;
  if (_on_fire_particle_system != nullptr) {
    _on_fire_particle_system->Stop();
    _on_fire_particle_system->object().SetActive(false);
  }
  is_on_fire_ = false;
  if (npc_controller_ != nullptr) npc_controller_->UpdateWorkSpeed(1);
}

bool NPCContributionController::ShouldContribute(bool is_boosted, bool is_tired) {
  if (_npc_data_generic == nullptr) return false;
  const NPCDataGeneric& generic = *_npc_data_generic;
  // For example a base chance of 0.5 with a boost of 1.5 gives 0.75. A product of 1 or more always
  // succeeds.
  const float chance = generic.contribute_chance * (is_boosted ? generic.boosted_chance : 1.0f) *
                       (is_tired ? generic.tired_chance : 1.0f);
  return host().random().Value() <= chance;
}

void NPCContributionController::GenerateContributionWeighted(
    Project::ContributionCounts& contributions, Project::BlockerCounts& blockers,
    bool respect_on_fire, bool is_event_contribution, const std::vector<float>* weights) {
  if (!Ready("GenerateContribution")) return;
  // Studio events pass false for respect_on_fire, so a running streak neither raises their chance
  // nor narrows their kinds.
  const bool on_fire = respect_on_fire && is_on_fire_;
  if (!ShouldContribute(on_fire, false)) return;
  const int index = weights != nullptr ? GetContributionTypeWithWeight(*weights)
                                       : host().random().Range(
                                             0, on_fire ? kKindsOfWork : kKindsWithBlockers);
  engine::Logf("{0} GenerateContribution is_on_fire: {1} contribution_index: {2}", member_name(),
               engine::FormatBool(is_on_fire_), index);
  const NPCData& data = npc_data();
  // The index order is also the order of the weights, so both have to change together. Creativity
  // is fed by writing and story by voice acting.
  switch (index) {
    case 0:
      HandleContribution(contributions, data.animation, _contribution_animation, respect_on_fire,
                         is_event_contribution);
      break;
    case 1:
      HandleContribution(contributions, data.writing, _contribution_creativity, respect_on_fire,
                         is_event_contribution);
      break;
    case 2:
      HandleContribution(contributions, data.sound, _contribution_sound, respect_on_fire,
                         is_event_contribution);
      break;
    case 3:
      HandleContribution(contributions, data.voice_acting, _contribution_story, respect_on_fire,
                         is_event_contribution);
      break;
    case 4:
    case 5:
      HandleBlocker(blockers, data.writing);
      break;
    // Reached with -1, when the weighted draw found no kind; the maps then stay as they were.
    default:
      break;
  }
}

// With weights 0.7, 0.2, 0 and 0.1, a draw of 0.8 passes over 0.7 and stops at 0.9, index 1. The
// strict comparison keeps an entry of weight 0 from being picked, even by a draw of 0. An empty
// list, or a draw equal to the total, gives -1.
int NPCContributionController::GetContributionTypeWithWeight(const std::vector<float>& weights) {
  float total = 0;
  for (float weight : weights) total += weight;
  const float r = host().random().Range(0.0f, total);
  float running = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    if (running > r) return static_cast<int>(i);
  }
  return -1;
}

void NPCContributionController::HandleContribution(
    Project::ContributionCounts& contributions, float skill_level,
    Project::ProjectContribution* project_contribution, bool /*respect_on_fire*/,
    bool is_event_contribution) {
  const ContributionValue value = GetContributionValue(skill_level, false, is_event_contribution);
  if (project_contribution == nullptr) {
    engine::LogWarningf("[{0}] HandleContribution: no kind of work set", name());
    return;
  }
  AddTo(contributions, project_contribution, value.first);
  // Only the display is spread over time; the map already holds the full amount.
  StartRoutine(ShowResourceChangeOverTime(value, project_contribution->icon));
}

// Uses the shared settings and the owner unchecked, so the caller must have passed Ready(). Level,
// critical and project multipliers play no part here.
void NPCContributionController::HandleBlocker(Project::BlockerCounts& blockers,
                                              float skill_level) {
  const float lower = At(_skill_to_blocker_lower_bound, skill_level);
  const float upper = At(_skill_to_blocker_upper_bound, skill_level);
  const float w = _npc_data_generic->GetBellWeight0To1(host().random());
  // With bounds 1 and 3, a weight of 0.5 and a production multiplier of 2, this is 2 * 2 * 2 = 8.
  const int amount = AtLeastOne((lower + (upper - lower) * w) * _production_mult * 2.0f);
  if (_blocker_editing == nullptr) {
    engine::LogWarningf("[{0}] HandleBlocker: no blocker kind set", name());
    return;
  }
  AddTo(blockers, _blocker_editing, amount);
  npc_controller_->ShowResourceChangeBad(amount, _blocker_editing->icon);
}

NPCContributionController::ContributionValue NPCContributionController::GetContributionValue(
    float skill_level, bool /*respect_on_fire*/, bool is_event_contribution) {
  if (!Ready("GetContributionValue")) return {1, 1.0f};
  const NPCDataGeneric& generic = *_npc_data_generic;
  engine::Random& random = host().random();
  const float lower = At(_skill_to_contribution_lower_bound, skill_level);
  const float upper = At(_skill_to_contribution_upper_bound, skill_level);
  const float w = generic.GetBellWeight0To1(random);
  const float level_multiplier = npc_controller_->GetLevelMultiplier();
  float mult = (is_event_contribution ? 1.0f : _production_mult) * level_multiplier;
  const bool crit = generic.IsCrit(random);
  if (crit) {
    engine::Logf("{0} {1} GetContributionValue CRIT! for {2}x", member_name(), name(),
                 generic.crit_mult);
    npc_controller_->Cheer();
    mult *= generic.crit_mult;
  }
  const float base = lower + (upper - lower) * w;
  engine::Logf(
      "{0} {1} GetContributionValue slvl {2} [{3}, {4}] => {5} \nweight: {6} lvlmult: {7} buff: "
      "{8} max_value = {9}",
      member_name(), name(), skill_level, lower, upper, base, crit ? w * generic.crit_mult : w,
      level_multiplier, mult, upper * mult);
  float total_multiplier = mult;
  // Without a project the genre and category multipliers are left out, so an event contribution
  // can still be valued.
  if (const Project::Project* current = project()) {
    total_multiplier *= Multiplier(current->settings.genre) * Multiplier(current->settings.category);
  }
  const int amount = AtLeastOne(base * total_multiplier);
  // The share of the most that was possible; a curve topping out at 0 leaves nothing to share.
  const float most = upper * total_multiplier;
  const float weight = most > 0.0f ? static_cast<float>(amount) / most : 1.0f;
  return {amount, weight};
}

std::pair<Project::ProjectContribution*, int>
NPCContributionController::ContributeToProjectForEvent(Events::Stat stat_to_use) {
  if (!Ready("ContributeToProjectForEvent")) return {nullptr, 0};
  Project::ContributionCounts contributions = GetEmptyContributionsDictionary();
  Project::BlockerCounts blockers = GetEmptyBlockersDictionary();
  // By kind: animation, creativity, sound, story.
  std::vector<float> weights;
  // Each row adds up to 1 and leans towards the stat's own kinds. A stat outside these cases
  // leaves the list empty, and nothing is produced.
  switch (stat_to_use) {
    case Events::Stat::Animation: weights = {0.7f, 0.2f, 0.0f, 0.1f}; break;
    case Events::Stat::Writing: weights = {0.1f, 0.4f, 0.0f, 0.5f}; break;
    case Events::Stat::VoiceActing: weights = {0.2f, 0.2f, 0.3f, 0.3f}; break;
    case Events::Stat::Sound: weights = {0.0f, 0.2f, 0.7f, 0.1f}; break;
  }
  if (!weights.empty()) GenerateContributionWeighted(contributions, blockers, false, true, &weights);
  // The draw adds to one kind at most, so the first positive entry is the whole result. If there
  // is none, no event is raised and no stamina is taken.
  for (const auto& [kind, amount] : contributions) {
    if (amount <= 0) continue;
    // Copied out before the map is moved into the event. The loop must end here too, since it
    // would go on over a map that has been moved from.
    const std::pair<Project::ProjectContribution*, int> produced{kind, amount};
    Raise(std::move(contributions), std::move(blockers));
    npc_controller_->ReduceStamina(_npc_data_generic->GetBellWeight30To70(host().random()) *
                                       _npc_data_generic->stamina_focus_contribute,
                                   {}, false);
    return produced;
  }
  return {nullptr, 0};
}

// Kinds that are not set are left out by AddTo(), so the list can be shorter than four.
Project::ContributionCounts NPCContributionController::GetEmptyContributionsDictionary() const {
  Project::ContributionCounts counts;
  for (Project::ProjectContribution* kind :
       {_contribution_animation, _contribution_story, _contribution_creativity,
        _contribution_sound})
    AddTo(counts, kind, 0);
  return counts;
}

Project::BlockerCounts NPCContributionController::GetEmptyBlockersDictionary() const {
  Project::BlockerCounts counts;
  AddTo(counts, _blocker_editing, 0);
  return counts;
}

// Takes the icon by value, because the routine outlives the call that started it.
engine::Routine NPCContributionController::ShowResourceChangeOverTime(ContributionValue value,
                                                                      std::string icon) {
  const auto [amount, weight] = value;
  int remaining = amount;
  int pieces = kRisingPieces;
  engine::Random& random = host().random();
  while (remaining > 0) {
    // The upper bound is excluded, so a random piece leaves at least 1 and a remainder of 1 needs
    // its own case. After five pieces the sixth takes whatever is left, which bounds the display's
    // length.
    const int piece = pieces > 0 ? (remaining == 1 ? 1 : random.Range(1, remaining)) : remaining;
    engine::Logf("{0} ShowResourceChangeOverTime {1}, {2}, {3}", member_name(), amount, pieces,
                 piece);
    remaining -= piece;
    // Each piece carries its part of the emphasis: 4 out of 10 at a weight of 0.8 shows with 0.32,
    // and the parts add up to the full weight.
    if (npc_controller_ != nullptr)
      npc_controller_->ShowResourceChange(piece, icon,
                                          weight * static_cast<float>(piece) /
                                              static_cast<float>(amount));
    --pieces;
    co_await engine::WaitForSeconds{kPieceSeconds};
  }
}

}  // namespace NPC
