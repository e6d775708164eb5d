/*
 * Turns earned XP into levels and shows the result on screen. XP is held twice, as a lifetime
 * total and as the remainder toward the next level; a save writes the total, and a load passes it
 * to the idle attribute, which returns the remainder. Adding XP to a world system levels it up at
 * once, while the persistent system waits for a separate check. The manager feeds gold changes
 * into the persistent system, and its widget redraws when that system reports a change. The bar
 * for a world system animates from the state it last recorded, so it must be set up before the
 * gain it is to show.
 */
#include "economy/xp_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "persistence/user_data_containers.hpp"

namespace {
std::string G(double x) {
  return engine::FormatGeneral(x);
}

// Explains in the log why a system with enough XP stays at its level.
void LogZeroCost(const std::string& name, double cost) {
  engine::LogWarning(fmt::format("{} cannot level up: the next level costs {} XP", name, G(cost)));
}
}  // namespace

// --- XPSystemColors --------------------------------------------------------------------------

engine::ui::Color XPSystemColors::GetColor(int rank) const {
  if (colors.empty()) return {1, 1, 1, 1};
  // Ranks outside the ramp take the nearest end: with 4 colours, rank -1 reads index 0 and rank 9
  // reads index 3.
  const int last = static_cast<int>(colors.size()) - 1;
  return colors[static_cast<std::size_t>(std::clamp(rank, 0, last))];
}

engine::ui::Color XPSystemColors::GetColorTier(int rank, int max_rank) const {
  if (colors.empty()) return {1, 1, 1, 1};
  // The casts keep the division from being an integer one, which would give 0 for every rank below
  // max_rank. With 5 colours, rank 3 of 10 gives 0.3 * 4 = 1.2, so index 1.
  const float along = static_cast<float>(rank) / static_cast<float>(max_rank) *
                      static_cast<float>(colors.size() - 1);
  // A ramp read past either end (or with no levels at all) gives its nearest colour.
  const int last = static_cast<int>(colors.size()) - 1;
  // A max_rank of 0 makes the position infinite or NaN, and converting that to int is undefined,
  // so it is tested first and takes the last colour.
  const int at =
      std::isfinite(along) ? static_cast<int>(std::clamp(along, 0.0f, float(last))) : last;
  return colors[static_cast<std::size_t>(at)];
}

// --- XPSystemWorld ---------------------------------------------------------------------------

XPSystemWorld::XPSystemWorld(const XPSystemWorld& other)
    : engine::Asset(other),
      action_on_change(other.action_on_change),
      action_on_level_up(other.action_on_level_up),
      _xp_idle_attribute(other._xp_idle_attribute),
      _curr_xp(other._curr_xp),
      _lifetime_xp(other._lifetime_xp),
      _key(other._key),
      _user_data_world_container(other._user_data_world_container),
      _xp_system_colors(other._xp_system_colors),
      _key_modifier(other._key_modifier) {
  // The initializer list copied a pointer into the other object's own attribute. Pointing at a
  // private copy keeps the two from levelling each other and from dangling when the other is
  // destroyed. If the other owns none, both keep sharing the same attribute.
  if (other.owned_attribute_ != nullptr) {
    owned_attribute_ = std::make_unique<IdleAttribute>(*other.owned_attribute_);
    _xp_idle_attribute = owned_attribute_.get();
  }
}

int XPSystemWorld::curr_level() const {
  return _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->curr_tier_curr_level();
}

int XPSystemWorld::cascade_level() const {
  return _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->GetCascadeLevel();
}

// The share of the next level's cost already earned: 25 XP toward a cost of 100 gives 0.25.
float XPSystemWorld::progress_to_level() const {
  return static_cast<float>(_curr_xp / next_cost());
}

double XPSystemWorld::next_cost() const {
  return _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->curr_cost();
}

// The cast drops any fraction, so 2.9 becomes 2.
int XPSystemWorld::curr_value() const {
  return _xp_idle_attribute == nullptr ? 0 : static_cast<int>(_xp_idle_attribute->curr_value());
}

// A key of "genre" gives "genre_lifetime_xp", and with the modifier "rock" it gives
// "genre_rock_lifetime_xp". Changing this format would orphan the totals already saved.
std::string XPSystemWorld::GetKey() const {
  if (_key_modifier.empty()) return _key + "_lifetime_xp";
  return _key + "_" + _key_modifier + "_lifetime_xp";
}

// Without a container or a stored entry the total is 0, which starts the object from scratch.
void XPSystemWorld::LoadLifetime(const std::string& key) {
  _lifetime_xp = _user_data_world_container == nullptr
                     ? 0
                     : _user_data_world_container->data.doubles.Get(key, 0);
}

void XPSystemWorld::LoadWithKey(const std::string& key_modifier) {
  // Stored before the load because GetKey builds the key from it; later saves then use the same
  // key.
  _key_modifier = key_modifier;
  LoadLifetime(GetKey());
  engine::Logf("{0} Loading lifetime: {1} {2} {3}", name(), _key_modifier, GetKey(),
               G(_lifetime_xp));
  // Must come before LoadCascadeCost, which works on the attribute: run on a shared one, it would
  // affect every system pointing there.
  MakeIdleAttributeUnique();
  _curr_xp = _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->LoadCascadeCost(_lifetime_xp);
  action_on_change.Invoke();
}

void XPSystemWorld::Load() {
  LoadLifetime(_key + "_lifetime_xp");
  engine::Logf("{0} Loading lifetime: {1}", name(), G(_lifetime_xp));
  MakeIdleAttributeUnique();
  _curr_xp = _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->LoadCascadeCost(_lifetime_xp);
  action_on_change.Invoke();
}

void XPSystemWorld::Save() {
  engine::Logf("{0} Saving lifetime: {1} with key {2}", name(), G(_lifetime_xp), GetKey());
  if (_user_data_world_container == nullptr) return;
  _user_data_world_container->data.doubles.Set(GetKey(), _lifetime_xp);
}

// Removes the stored total, so a later load under this key reads 0. The XP and level in memory
// stay as they are.
void XPSystemWorld::Unsave() {
  engine::Logf("{0} Unsaving lifetime: {1} with key {2}", name(), G(_lifetime_xp), GetKey());
  if (_user_data_world_container == nullptr) return;
  _user_data_world_container->data.doubles.Value().erase(GetKey());
}

// Raises both counters, since level-ups spend _curr_xp while _lifetime_xp keeps the full sum for
// saving. action_on_change is not invoked here; Refresh does that.
void XPSystemWorld::Add(double value) {
  engine::Logf("{0} Adding XP {1} to {2} lifetime: {3}", name(), G(value), G(_curr_xp),
               G(_lifetime_xp));
  _curr_xp += value;
  _lifetime_xp += value;
  CheckLevelUp();
}

bool XPSystemWorld::LevelUpReady() {
  if (_xp_idle_attribute == nullptr) return false;
  const double cost = next_cost();
  if (_curr_xp < cost) return false;
  // A level that costs nothing would never use up the XP, and the loop in CheckLevelUp would not
  // end.
  if (cost <= 0) {
    LogZeroCost(name(), cost);
    return false;
  }
  return true;
}

void XPSystemWorld::LevelUpOnce() {
  // The cost is read before the attribute levels up, because next_cost asks the attribute for its
  // current price. Listeners run last and so see the new level and the reduced XP.
  _curr_xp -= next_cost();
  _xp_idle_attribute->LevelUp();
  action_on_level_up.Invoke();
}

// A gain worth many levels levels up in a loop, one notification per level.
void XPSystemWorld::CheckLevelUp() {
  while (LevelUpReady()) LevelUpOnce();
}

// Takes one level without testing whether the XP covers it, then any further levels the remaining
// XP pays for.
void XPSystemWorld::LevelUp() {
  if (_xp_idle_attribute == nullptr) return;
  LevelUpOnce();
  CheckLevelUp();
}

void XPSystemWorld::Refresh() {
  CheckLevelUp();
  action_on_change.Invoke();
}

// The ramp spans the current tier: the level within the tier is measured against that tier's
// maximum. White stands in when the ramp or the attribute is absent.
engine::ui::Color XPSystemWorld::GetColor() const {
  if (_xp_system_colors == nullptr || _xp_idle_attribute == nullptr) return {1, 1, 1, 1};
  return _xp_system_colors->GetColorTier(curr_level(), _xp_idle_attribute->curr_tier_max_level());
}

void XPSystemWorld::MakeIdleAttributeUnique() {
  if (_xp_idle_attribute == nullptr) {
    engine::LogWarning(fmt::format("{} XPSystemWorld has no idle attribute", name()));
    return;
  }
  // On a repeated load the source may be the attribute already owned here, so the copy is finished
  // before the assignment to owned_attribute_ destroys the old one.
  auto copy = std::make_unique<IdleAttribute>(*_xp_idle_attribute);
  _xp_idle_attribute = copy.get();
  owned_attribute_ = std::move(copy);
}

// --- XPSystemPersistent ----------------------------------------------------------------------

int XPSystemPersistent::curr_level() const {
  return _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->curr_tier_curr_level();
}

// Can exceed 1, because Add does not level up: 150 XP toward a cost of 100 gives 1.5 until the
// next check.
float XPSystemPersistent::progress_to_level() const {
  return static_cast<float>(_curr_xp / next_cost());
}

double XPSystemPersistent::next_cost() const {
  return _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->curr_cost();
}

void XPSystemPersistent::Load() {
  _lifetime_xp = _user_data_persistent_container == nullptr
                     ? 0
                     : _user_data_persistent_container->data.doubles.Get(Key(), 0);
  engine::Logf("{0} Loading lifetime: {1}", name(), G(_lifetime_xp));
  _curr_xp = _xp_idle_attribute == nullptr ? 0 : _xp_idle_attribute->LoadCascadeCost(_lifetime_xp);
  action_on_change.Invoke();
}

void XPSystemPersistent::Save() {
  engine::Logf("{0} Saving lifetime: {1}", name(), G(_lifetime_xp));
  if (_user_data_persistent_container == nullptr) return;
  _user_data_persistent_container->data.doubles.Set(Key(), _lifetime_xp);
}

// Only counts the XP. Levels and listeners wait for CheckLevelUp and Refresh.
void XPSystemPersistent::Add(double value) {
  _curr_xp += value;
  _lifetime_xp += value;
}

// Surplus XP stays for later checks: 250 XP with costs of 100 and then 120 leaves 150 after one
// check and 30 after the second.
void XPSystemPersistent::CheckLevelUp() {
  if (_xp_idle_attribute != nullptr && _curr_xp >= next_cost()) LevelUp();
}

void XPSystemPersistent::LevelUp() {
  if (_xp_idle_attribute == nullptr) return;
  _curr_xp -= next_cost();
  _xp_idle_attribute->LevelUp();
}

void XPSystemPersistent::Refresh() {
  CheckLevelUp();
  action_on_change.Invoke();
}

// --- XPSystemManager -------------------------------------------------------------------------

void XPSystemManager::Start() {
  LoadAndListen();
}

void XPSystemManager::LoadAndListen() {
  if (_xp_system_persistent_player == nullptr) {
    engine::LogWarning(fmt::format("{} XPSystemManager has no player XP system", name()));
    return;
  }
  _xp_system_persistent_player->Load();
  // Removes the listener from the currency it was added to, as _player_gold may point elsewhere by
  // now. Doing this before adding keeps repeated calls from counting a gain twice.
  if (subscribed_ != nullptr) subscribed_->on_currency_changed.Remove(AddId());
  subscribed_ = nullptr;
  if (_player_gold != nullptr) {
    // The listener holds this pointer, not the manager's field, so assigning another player system
    // takes effect only when LoadAndListen runs again.
    XPSystemPersistent* system = _xp_system_persistent_player;
    _player_gold->on_currency_changed.Add(AddId(), [system](double value) { system->Add(value); });
    subscribed_ = _player_gold;
  }
}

void XPSystemManager::OnDestroy() {
  if (subscribed_ != nullptr) subscribed_->on_currency_changed.Remove(AddId());
  subscribed_ = nullptr;
}

void XPSystemManager::Save() {
  if (_xp_system_persistent_player != nullptr) _xp_system_persistent_player->Save();
}

void XPSystemManager::Refresh() {
  if (_xp_system_persistent_player == nullptr) return;
  _xp_system_persistent_player->CheckLevelUp();
  _xp_system_persistent_player->action_on_change.Invoke();
}

// --- XPSystemUI ------------------------------------------------------------------------------

void XPSystemUI::Start() {
  // The first draw skips the level-up animation, since the levels already held were not gained
  // just now.
  UpdateUI(true);
  if (_xp_system_persistent != nullptr) {
    _xp_system_persistent->action_on_change.Add(UpdateId(),
                                                [this] { UpdateUIWithLevelUpAnimation(); });
    subscribed_ = _xp_system_persistent;
  }
}

void XPSystemUI::OnDestroy() {
  // The sequence's callbacks hold a raw pointer to the fill image, so it must not outlive the
  // widget.
  fill_tween.Kill();
  if (subscribed_ != nullptr) subscribed_->action_on_change.Remove(UpdateId());
  subscribed_ = nullptr;
}

void XPSystemUI::OnCloned(const engine::CloneMap& map) {
  _fill_image = map.Map(_fill_image);
  _fill_image_alt = map.Map(_fill_image_alt);
  _level_text = map.Map(_level_text);
  _button = map.Map(_button);
  // The clone starts with an empty sequence, so its first UpdateUI does not kill the original's
  // animation.
  fill_tween = {};
}

void XPSystemUI::UpdateUI(bool skip_level_up_animation) {
  if (_xp_system_persistent == nullptr) return;
  const int new_level = _xp_system_persistent->curr_level();
  int old_level = 0;
  if (_level_text != nullptr) {
    // The text shows the level with group separators ("1,000"): read it without them, or every
    // level from the first would seem gained again.
    std::string shown = _level_text->text;
    std::erase(shown, ',');
    int parsed = 0;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), parsed);
    // The whole text must be a number; a label such as "Lvl 3" leaves the old level at 0.
    if (error == std::errc() && end == shown.data() + shown.size()) old_level = parsed;
    _level_text->text = engine::FormatN0(new_level);
  }
  const float progress = _xp_system_persistent->progress_to_level();
  engine::Logf("{0} Setting fill: {1} {2} {3}", name(), G(_xp_system_persistent->curr_xp()),
               G(_xp_system_persistent->next_cost()), engine::FormatGeneral(progress));
  // Stops the previous animation before a new one drives the same image.
  fill_tween.Kill();
  if (_fill_image_alt == nullptr) return;
  engine::Tweens& tweens = host().tweens();
  fill_tween = tweens.NewSequence();
  if (!skip_level_up_animation && old_level < new_level) {
    engine::ui::Image* fill = _fill_image_alt;
    // Going from level 3 to 5 fills the bar and empties it twice, then the last step runs to the
    // new progress. The label already shows 5 during all of this.
    for (int level = old_level; level < new_level; ++level) {
      fill_tween.Append(tweens.FillAmount(*fill, 1.0f, 2.0f));
      fill_tween.AppendCallback([fill] { fill->fill_amount = 0; });
    }
  }
  fill_tween.Append(tweens.FillAmount(*_fill_image_alt, progress, 2.0f));
}

// --- XPSystemUIBar ---------------------------------------------------------------------------

void XPSystemUIBar::Setup(XPSystemWorld* xp_system_world) {
  _xp_system_world = xp_system_world;
  UpdateFill();
}

void XPSystemUIBar::SetFill(float fill) {
  if (_fill_image != nullptr) _fill_image->fill_amount = fill;
}

void XPSystemUIBar::UpdateFill() {
  if (_xp_system_world == nullptr) return;
  const int level = _xp_system_world->curr_level();
  const float progress = _xp_system_world->progress_to_level();
  if (_level_text != nullptr) _level_text->text = engine::FormatComposite("Lvl {0}", {level});
  engine::Logf("{0} Updating fill {1} = {2} / {3}", name(), engine::FormatGeneral(progress),
               G(_xp_system_world->curr_xp()), G(_xp_system_world->next_cost()));
  SetFill(progress);
  // This record is where the next AnimateXPGain starts. Calling UpdateFill between a gain and its
  // animation would leave nothing to animate.
  _curr_level = level;
  _curr_progress = progress;
}

void XPSystemUIBar::AnimateXPGain() {
  if (_xp_system_world == nullptr) return;
  StartRoutine(AnimateProgress());
}

engine::Routine XPSystemUIBar::AnimateProgress() {
  // Targets are read once; XP earned while the animation runs appears in the closing UpdateFill.
  const int target_level = _xp_system_world->curr_level();
  const float target_progress = _xp_system_world->progress_to_level();
  engine::Logf("{0} AnimateProgress {1} <? {2} && {3} <? {4}", name(), _curr_level, target_level,
               engine::FormatGeneral(_curr_progress), engine::FormatGeneral(target_progress));
  // Each phase lasts one second of frame time and advances at the end of every frame.
  while (_curr_level < target_level) {
    float elapsed = 0;
    while (elapsed < 1.0f) {
      co_await engine::EndOfFrame{};
      elapsed += host().time().delta_time;
      // The last frame usually overshoots one second, and the clamp makes it land exactly on a
      // full bar.
      const float t = std::clamp(elapsed, 0.0f, 1.0f);
      // Starting at 0.4, half a second in gives 0.4 + 0.5 * 0.6 = 0.7.
      SetFill(_curr_progress + t * (1.0f - _curr_progress));
    }
    ++_curr_level;
    _curr_progress = 0;
    SetFill(0);
    if (_level_text != nullptr)
      _level_text->text = engine::FormatComposite("Lvl {0}", {_curr_level});
  }
  float elapsed = 0;
  while (elapsed < 1.0f) {
    co_await engine::EndOfFrame{};
    elapsed += host().time().delta_time;
    const float t = std::clamp(elapsed, 0.0f, 1.0f);
    SetFill(_curr_progress + t * (target_progress - _curr_progress));
  }
  // Redraws from the live values and records them as the start of the next animation.
  UpdateFill();
}
