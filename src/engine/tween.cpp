/*
 * Animates values over time, with each tween held in a slot and addressed by slot and generation.
 * Factory functions wrap a target's getter and setter into a record, and handles adjust it.
 * Advance moves the tweens without a parent in creation order, while a sequence drives its
 * children from its own playhead. MoveTo turns a time into a loop and a local time, then either
 * writes an eased value or hands the stretch to RenderPass. User callbacks may create or kill
 * tweens on the way, so ended slots stay reserved until the outermost advance calls Compact.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/log.hpp"

namespace engine {

namespace {

// Stands for "no slot": a record without a parent, or a sequence item that is a callback.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Turning point k of a flash (see Ease): the fraction of the way to the end.
float FlashTurn(int k, int n, float period) {
  if (k == 0) return 0.0f;
  const float at = static_cast<float>(k) / static_cast<float>(n);
  // Odd turns are the peaks. A negative period lowers the early ones: with n = 4 and period = -1,
  // turn 1 reaches 0.25 and turn 3 reaches 0.75.
  if (k % 2 == 1) return period < 0 ? 1.0f + period * (1.0f - at) : 1.0f;
  // Even turns are the dips. A positive period raises the later ones: with n = 4 and period = 1,
  // turn 2 stops at 0.5 and turn 4 at 1.
  return period > 0 ? period * at : 0.0f;
}

// Splits the progress into n straight segments between turning points. With overshoot 2 and period
// 0, p = 0.25 gives 0.5, p = 0.5 gives 1 and p = 1 gives 0, so an even count ends back at the
// start value.
float Flash(float p, float overshoot, float period) {
  const int n = overshoot >= 1.5f ? static_cast<int>(std::lround(std::min(overshoot, 1e4f))) : 1;
  period = std::clamp(period, -1.0f, 1.0f);
  const float scaled = p * static_cast<float>(n);
  // At p = 1 the product equals n, one past the last segment; the cap keeps it in that segment
  // with s = 1.
  const int step = std::min(static_cast<int>(scaled), n - 1);
  const float s = scaled - static_cast<float>(step);
  const float a = FlashTurn(step, n, period);
  return a + (FlashTurn(step + 1, n, period) - a) * s;
}

// Where a tween is at `active` seconds past its delay: which loop, how far into it, and
// whether it has played all its loops.
struct Phase {
  std::int64_t loop = 0;
  double local = 0;
  bool done = false;
};

Phase PhaseAt(double active, double duration, int loops) {
  active = std::max(active, 0.0);
  // A zero duration is over at once, even when looping forever; this also keeps the division below
  // away from zero.
  if (duration <= 0) return {loops < 0 ? 0 : loops - 1, 0.0, true};
  // The finish is reported as the end of the last loop, not as the start of one more: duration 2
  // with 3 loops at 6 seconds gives loop 2, local 2. At 5 seconds the code below gives loop 2,
  // local 1.
  if (loops >= 0 && active >= duration * loops) return {loops - 1, duration, true};
  const auto loop = static_cast<std::int64_t>(std::floor(active / duration));
  return {loop, active - static_cast<double>(loop) * duration, false};
}

// Tells whether a loop runs from start to end; in the other loop types the odd loops, counted from
// 0, run backwards.
bool Forward(LoopType type, std::int64_t loop) {
  return type == LoopType::kRestart || loop % 2 == 0;
}

float CheckedDuration(float duration) {
  // NaN fails this comparison too, so it also ends up as 0.
  if (duration >= 0) return duration;
  LogWarningf("Tween: duration {} is not a number of seconds >= 0; using 0", duration);
  return 0.0f;
}

}  // namespace

float EaseValue(Ease ease, float p, float overshoot, float period) {
  // Written so that NaN falls to 0 as well as negative progress.
  p = p > 0 ? std::min(p, 1.0f) : 0.0f;
  constexpr float kPi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::kLinear:
      return p;
    case Ease::kInQuad:
      return p * p;
    case Ease::kOutQuad:
      return p * (2.0f - p);
    case Ease::kInOutQuad:
      return p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (1.0f - p) * (1.0f - p);
    case Ease::kInSine:
      // The sine eases return an exact 1 at the end instead of a rounded cosine or sine, because
      // Apply copies the target value only once the result reaches 1.
      return p >= 1.0f ? 1.0f : 1.0f - std::cos(p * kPi / 2.0f);
    case Ease::kOutSine:
      return p >= 1.0f ? 1.0f : std::sin(p * kPi / 2.0f);
    case Ease::kInOutSine:
      return p >= 1.0f ? 1.0f : (1.0f - std::cos(p * kPi)) / 2.0f;
    case Ease::kFlash:
      return Flash(p, overshoot, period);
  }
  return p;
}

// One placed tween (or callback, when slot is kNone) of a sequence.
struct Tweens::SequenceItem {
  // Start and end are seconds within one loop of the sequence; the span covers the child's delay
  // and all its loops.
  double start = 0;
  double end = 0;
  std::uint32_t slot = kNone;
  // Carries the generation, so that a child killed on its own is noticed and skipped.
  detail::TweenId id;
  std::function<void()> callback;
};

struct Tweens::SequenceData {
  std::vector<SequenceItem> items;  // by start time; equal starts in the order placed
  double last_append = 0;           // where the latest Append went, for Join
};

struct Tweens::Record {
  // Raised by End and kept when the slot is reused, which makes handles to earlier tweens fail in
  // Find.
  std::uint32_t generation = 0;
  // Cleared at once by End, while the slot itself is freed later by Compact.
  bool alive = false;
  bool started = false;    // past its delay, start value read
  bool completed = false;  // OnComplete has run
  bool has_from = false;
  bool ignore_time_scale = false;
  Kind kind = Kind::kFloat;
  Ease ease = Ease::kOutQuad;
  LoopType loop_type = LoopType::kRestart;
  int loops = 1;
  std::uint32_t parent = kNone;  // the sequence driving it
  // Compared by address to find the tweens of an object; null for sequences, which therefore never
  // match one.
  const SceneObject* target = nullptr;
  float duration = 0;  // of one loop
  float delay = 0;
  float overshoot = 1;
  float period = 0;
  double time = 0;  // seconds since it was first advanced, delay included
  glm::vec4 from{0.0f};
  glm::vec4 to{0.0f};
  std::function<glm::vec4()> get;
  std::function<void(const glm::vec4&)> set;
  std::function<void()> on_complete;
  std::unique_ptr<SequenceData> sequence;
};

// Defined here because destroying the records needs the complete Record and SequenceData types.
Tweens::Tweens() = default;
Tweens::~Tweens() = default;

detail::TweenId Tweens::Create(Kind kind, const SceneObject* target, const glm::vec4& to,
                               float duration, std::function<glm::vec4()> get,
                               std::function<void(const glm::vec4&)> set) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    // Callers hold references to records across user callbacks that may create tweens, so growing
    // the table must leave existing records in place.
    records_.emplace_back();
  }
  Record& r = records_[slot];
  // The generation must survive the reset; starting again from 0 could make an old handle match
  // the new tween.
  const std::uint32_t generation = r.generation;
  r = Record{};
  r.generation = generation;
  r.alive = true;
  r.kind = kind;
  r.ease = default_ease_;
  r.target = target;
  r.duration = CheckedDuration(duration);
  r.to = to;
  r.get = std::move(get);
  r.set = std::move(set);
  ++alive_;
  order_.push_back(slot);
  return {slot, generation};
}

// Returns null for an ended tween, a stale generation or a slot out of range, so setters on a dead
// handle do nothing.
Tweens::Record* Tweens::Find(detail::TweenId id) {
  if (id.slot >= records_.size()) return nullptr;
  Record& r = records_[id.slot];
  return r.alive && r.generation == id.generation ? &r : nullptr;
}

const Tweens::Record* Tweens::Find(detail::TweenId id) const {
  return const_cast<Tweens*>(this)->Find(id);
}

// ---------------------------------------------------------------------------------------------
// Ready-made tweens

Tween Tweens::Move(SceneObject& object, const glm::vec3& to, float duration) {
  // The closures hold a raw pointer. Passing the object as the target lets OnObjectDestroyed end
  // the tween before that pointer goes stale.
  SceneObject* o = &object;
  return To(
      o, [o] { return o->position(); }, [o](const glm::vec3& p) { o->set_position(p); }, to,
      duration);
}

Tween Tweens::LocalMove(SceneObject& object, const glm::vec3& to, float duration) {
  SceneObject* o = &object;
  return To(
      o, [o] { return o->local_position(); }, [o](const glm::vec3& p) { o->set_local_position(p); },
      to, duration);
}

Tween Tweens::Rotate(SceneObject& object, const glm::quat& to, float duration) {
  SceneObject* o = &object;
  return To(
      o, [o] { return o->rotation(); }, [o](const glm::quat& q) { o->set_rotation(q); }, to,
      duration);
}

Tween Tweens::LocalRotate(SceneObject& object, const glm::quat& to, float duration) {
  SceneObject* o = &object;
  return To(
      o, [o] { return o->local_rotation(); }, [o](const glm::quat& q) { o->set_local_rotation(q); },
      to, duration);
}

Tween Tweens::LocalRotate(SceneObject& object, const glm::vec3& euler_degrees, float duration) {
  const glm::vec3 r = glm::radians(euler_degrees);
  // The rightmost factor acts first: the turn about z, then x, then y.
  const glm::quat to = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                       glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                       glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return LocalRotate(object, to, duration);
}

Tween Tweens::Scale(SceneObject& object, const glm::vec3& to, float duration) {
  SceneObject* o = &object;
  return To(
      o, [o] { return o->local_scale(); }, [o](const glm::vec3& s) { o->set_local_scale(s); }, to,
      duration);
}

Tween Tweens::Scale(SceneObject& object, float to, float duration) {
  return Scale(object, glm::vec3(to), duration);
}

Tween Tweens::Color(ui::Image& image, const ui::Color& to, float duration) {
  // A component tween is registered under the component's object, which is what destruction and
  // Kill by object look for.
  ui::Image* i = &image;
  return To(
      &image.object(), [i] { return i->color; }, [i](const ui::Color& c) { i->color = c; }, to,
      duration);
}

Tween Tweens::Color(ui::Text& text, const ui::Color& to, float duration) {
  ui::Text* t = &text;
  return To(
      &text.object(), [t] { return t->color; }, [t](const ui::Color& c) { t->color = c; }, to,
      duration);
}

Tween Tweens::Fade(ui::Image& image, float alpha, float duration) {
  ui::Image* i = &image;
  return To(
      &image.object(), [i] { return i->color.a; }, [i](float a) { i->color.a = a; }, alpha,
      duration);
}

Tween Tweens::Fade(ui::Text& text, float alpha, float duration) {
  ui::Text* t = &text;
  return To(
      &text.object(), [t] { return t->color.a; }, [t](float a) { t->color.a = a; }, alpha,
      duration);
}

Tween Tweens::Fade(ui::CanvasGroup& group, float alpha, float duration) {
  ui::CanvasGroup* g = &group;
  return To(
      &group.object(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, duration);
}

Tween Tweens::FillAmount(ui::Image& image, float to, float duration) {
  ui::Image* i = &image;
  return To(
      &image.object(), [i] { return i->fill_amount; }, [i](float f) { i->fill_amount = f; }, to,
      duration);
}

Tween Tweens::AnchorPos(ui::RectTransform& rect, const glm::vec2& to, float duration) {
  ui::RectTransform* r = &rect;
  return To(
      &rect.object(), [r] { return r->anchored_position; },
      [r](const glm::vec2& p) { r->anchored_position = p; }, to, duration);
}

Sequence Tweens::NewSequence() {
  // The duration starts at 0 and grows with each placement. No getter or setter is needed, since
  // MoveTo hands sequences to RenderPass before a value would be written.
  const detail::TweenId id = Create(Kind::kSequence, nullptr, glm::vec4(0.0f), 0.0f, {}, {});
  if (spare_sequences_.empty()) {
    records_[id.slot].sequence = std::make_unique<SequenceData>();
  } else {
    // Reuses the data of an ended sequence, whose item list Compact emptied but left its capacity.
    records_[id.slot].sequence = std::move(spare_sequences_.back());
    spare_sequences_.pop_back();
  }
  return Sequence(this, id);
}

// ---------------------------------------------------------------------------------------------
// Settings

void Tweens::SetFrom(detail::TweenId id, Kind kind, const glm::vec4& from) {
  Record* r = Find(id);
  if (r == nullptr) return;
  // Values of different kinds share the same vec4 storage, so one of another kind would be misread
  // when interpolated.
  if (r->kind != kind) {
    LogWarning("Tween: SetFrom with a value of another type than the tween animates; ignored");
    return;
  }
  r->from = from;
  // Makes MoveTo keep this value instead of reading the target's when the tween starts.
  r->has_from = true;
}

void Tweens::SetEase(detail::TweenId id, Ease ease, float overshoot, float period) {
  if (Record* r = Find(id)) {
    r->ease = ease;
    r->overshoot = overshoot;
    r->period = period;
  }
}

void Tweens::SetDelay(detail::TweenId id, float seconds) {
  Record* r = Find(id);
  if (r == nullptr) return;
  // Place has already counted the delay in the item's end time, so a later change would put the
  // two out of step.
  if (r->parent != kNone || r->started) {
    LogWarning("Tween: SetDelay on a tween that is in a sequence or has started; ignored");
    return;
  }
  r->delay = CheckedDuration(seconds);
}

void Tweens::SetLoops(detail::TweenId id, int count, LoopType type) {
  Record* r = Find(id);
  if (r == nullptr) return;
  if (r->parent != kNone) {
    LogWarning("Tween: SetLoops on a tween that is in a sequence; ignored");
    return;
  }
  // Any negative count means forever and is stored as -1; 0 becomes 1.
  r->loops = count < 0 ? -1 : std::max(count, 1);
  r->loop_type = type;
}

void Tweens::SetIgnoreTimeScale(detail::TweenId id, bool ignore) {
  // Matters only for a tween without a parent, as Advance reads it there; a child follows its
  // sequence's clock.
  if (Record* r = Find(id)) r->ignore_time_scale = ignore;
}

void Tweens::OnComplete(detail::TweenId id, std::function<void()> callback) {
  if (Record* r = Find(id)) r->on_complete = std::move(callback);
}

// ---------------------------------------------------------------------------------------------
// Sequences

Tweens::SequenceData* Tweens::Building(detail::TweenId sequence) {
  Record* s = Find(sequence);
  if (s == nullptr) return nullptr;
  // RenderPass walks the item list while callbacks run, so the list must not change from the first
  // move on.
  if (s->started) {
    LogWarning("Tween: a sequence cannot change once it has started; ignored");
    return nullptr;
  }
  return s->sequence.get();
}

void Tweens::Place(detail::TweenId sequence, detail::TweenId tween, Placement placement, float at) {
  SequenceData* data = Building(sequence);
  if (data == nullptr) return;
  Record* t = Find(tween);
  if (t == nullptr) {
    LogWarning("Tween: a tween that ended or was killed cannot join a sequence; ignored");
    return;
  }
  bool nested_in_itself = false;
  // Climbs from the receiving sequence through its parents. If B is inside A, placing A into B
  // meets A on the way up and is refused; accepted, the two would drive each other without end.
  for (std::uint32_t up = sequence.slot; up != kNone; up = records_[up].parent)
    nested_in_itself |= up == tween.slot;
  if (t->started || t->parent != kNone || nested_in_itself) {
    LogWarning("Tween: only a tween that has not started and is in no sequence can join one");
    return;
  }
  // An endless child would have no end time to place the following items after.
  if (t->loops < 0) {
    LogWarning("Tween: a tween that loops forever plays once inside a sequence");
    t->loops = 1;
  }
  // From here on Advance skips the tween and only the sequence moves it.
  t->parent = sequence.slot;
  // Measured once, at placement, so a nested sequence must be filled before it is placed.
  const double length = t->delay + static_cast<double>(t->duration) * t->loops;
  Record& s = records_[sequence.slot];
  // Appending starts at the current end, joining at the start of the latest append. After
  // appending 2 s and 1 s, the starts are 0 and 2; joining a 3 s tween then starts it at 2 and
  // stretches the sequence to 5.
  double start = s.duration;
  if (placement == Placement::kAppend) data->last_append = start;
  if (placement == Placement::kJoin) start = data->last_append;
  if (placement == Placement::kInsert) start = std::max(at, 0.0f);
  s.duration = std::max(s.duration, static_cast<float>(start + length));

  auto by_start = [](double time, const SequenceItem& item) { return time < item.start; };
  // The upper bound puts an item behind those with the same start, so simultaneous items play in
  // the order they were placed.
  auto where = std::upper_bound(data->items.begin(), data->items.end(), start, by_start);
  data->items.insert(where, SequenceItem{start, start + length, tween.slot, tween, {}});
}

Sequence& Sequence::Append(const Tween& tween) {
  if (owner_ != nullptr) owner_->Place(id_, tween.id_, Tweens::Placement::kAppend, 0);
  return *this;
}

Sequence& Sequence::Append(const Sequence& sequence) {
  if (owner_ != nullptr) owner_->Place(id_, sequence.id_, Tweens::Placement::kAppend, 0);
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (owner_ != nullptr) owner_->Place(id_, tween.id_, Tweens::Placement::kJoin, 0);
  return *this;
}

Sequence& Sequence::Insert(float at_time, const Tween& tween) {
  if (owner_ != nullptr) owner_->Place(id_, tween.id_, Tweens::Placement::kInsert, at_time);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Building must succeed first: it proves that the slot is valid and that the sequence has not
  // started.
  if (owner_ == nullptr || owner_->Building(id_) == nullptr) return *this;
  // Adds time without an item. The start used by Join does not move, so a join after an interval
  // still lines up with the latest append.
  owner_->records_[id_.slot].duration += CheckedDuration(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (owner_ == nullptr) return *this;
  if (Tweens::SequenceData* data = owner_->Building(id_)) {
    const double at = owner_->records_[id_.slot].duration;
    // No item starts later than the current duration, so adding at the back keeps the list sorted
    // by start.
    data->items.push_back(Tweens::SequenceItem{at, at, kNone, {kNone, 0}, std::move(callback)});
  }
  return *this;
}

float Sequence::duration() const {
  const Tweens::Record* r = owner_ != nullptr ? owner_->Find(id_) : nullptr;
  return r != nullptr ? r->duration : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Playing

void Tweens::Apply(Record& r, std::int64_t loop, double local) {
  // Without a duration there is no progress to measure, so the tween shows its end value.
  float p = r.duration > 0 ? static_cast<float>(local / r.duration) : 1.0f;
  // Mirrored before easing, so a backward loop retraces the forward curve. From 0 to 10 in 2 s
  // with kOutQuad, local 0.5 gives 4.375 in loop 0 and 9.375 in loop 1.
  if (!Forward(r.loop_type, loop)) p = 1.0f - p;
  const float e = EaseValue(r.ease, p, r.overshoot, r.period);
  glm::vec4 value;
  // The end values are copied instead of interpolated, so a finished tween lands on its target
  // without rounding error.
  if (e >= 1.0f) {
    value = r.to;
  } else if (e <= 0.0f) {
    value = r.from;
  } else if (r.kind == Kind::kQuat) {
    // Slerp keeps the rotation a unit quaternion; mixing the components would not.
    value = Pack(glm::slerp(Unpack<glm::quat>(r.from), Unpack<glm::quat>(r.to), e));
  } else {
    value = glm::mix(r.from, r.to, e);
  }
  r.set(value);
}

// Moves a tween to `time` seconds since it was first advanced (delay included), or to its end
// when `finish` is set. Returns whether it has played all its loops. For a sequence, runs the
// callbacks and tweens the playhead passes; those may kill it (check `alive` afterwards).
bool Tweens::MoveTo(std::uint32_t slot, double time, bool finish) {
  Record& r = records_[slot];
  const double active = time - r.delay;
  // Must be read before the time is overwritten, since a sequence plays the stretch between the
  // two.
  double previous = r.time - r.delay;
  r.time = time;
  if (!r.started) {
    // Still within the delay: nothing is read or written. Finishing skips the rest of the delay.
    if (active < 0 && !finish) return false;
    r.started = true;
    // Read at the first move and not at creation, so a tween later in a sequence starts from where
    // the earlier ones left the target.
    if (!r.has_from && r.get) r.from = r.get();
    // Minus infinity lets the first pass include items that start at exactly 0.
    previous = -kInfinity;
  }

  Phase now = PhaseAt(active, r.duration, r.loops);
  // An endless tween has no last loop, so finishing stops at the end of the current one; a finite
  // tween stops there too.
  if (finish && !now.done) now = {now.loop, r.duration, true};  // the end of this loop
  if (r.kind != Kind::kSequence) {
    Apply(r, now.loop, now.local);
    return now.done;
  }

  if (previous == -kInfinity) {
    RenderPass(slot, now.loop, -kInfinity, now.local);
  } else if (const Phase before = PhaseAt(previous, r.duration, r.loops); before.loop == now.loop) {
    RenderPass(slot, now.loop, before.local, now.local);
  } else if (before.loop > now.loop) {  // played backwards by a yoyo sequence around it
    if (!RenderPass(slot, before.loop, before.local, 0)) return false;
    RenderPass(slot, now.loop, r.duration, now.local);
  } else {
    // Plays out the old loop before entering the new one, so its remaining callbacks and end
    // values are not lost. False means a callback killed the sequence, and nothing more may be
    // played.
    if (!RenderPass(slot, before.loop, before.local, r.duration)) return false;
    // A restarted loop needs its children back at their start values. A yoyo loop begins where the
    // last one ended and needs no rewind.
    if (r.loop_type == LoopType::kRestart && !Rewind(slot)) return false;
    RenderPass(slot, now.loop, -kInfinity, now.local);
  }
  return now.done;
}

// Plays one stretch of one loop of a sequence, from loop-local time `from` (exclusive) to `to`.
// In a backward (yoyo) loop the playhead runs from the end; when it moves back, tweens are
// visited last placed first and callbacks stay silent. Returns false when a callback killed
// the sequence.
bool Tweens::RenderPass(std::uint32_t slot, std::int64_t loop, double from, double to) {
  Record& s = records_[slot];
  const std::uint32_t generation = s.generation;
  const std::vector<SequenceItem>& items = s.sequence->items;  // fixed once started
  auto still_alive = [&] { return s.alive && s.generation == generation; };

  auto move_child = [&](const SequenceItem& item, double playhead) {
    // An earlier callback, or the destruction of its target, may have ended this child.
    if (Find(item.id) == nullptr) return;
    const bool at_end = playhead >= item.end;
    // Past the end the child gets its full length, and before its start it gets 0, whatever the
    // playhead overshoots by.
    const double local = at_end ? item.end - item.start : std::max(playhead - item.start, 0.0);
    // Looked up again because moving a nested sequence runs callbacks that may kill the child.
    if (MoveTo(item.slot, local, at_end) && Find(item.id) != nullptr) {
      Record& child = records_[item.slot];
      if (!child.completed) {
        // The child stays alive for later loops of the sequence, so this flag keeps its completion
        // callback to a single run.
        child.completed = true;
        // Moved out before the call, so the function being run stays intact if it kills the child
        // or sets a new callback.
        const std::function<void()> callback = std::move(child.on_complete);
        child.on_complete = nullptr;
        if (callback) callback();
      }
    }
  };

  const bool forward_loop = Forward(s.loop_type, loop);
  const double duration = s.duration;
  // Converts loop-local times to the item timeline. With duration 4, moving from 1 to 2 in a
  // backward loop becomes a = 3, b = 2; entering such a loop gives a = +infinity.
  const double a = forward_loop ? from : duration - from;  // from = -inf: before the pass
  const double b = forward_loop ? to : duration - to;
  if (b >= a) {
    // Items are sorted by start, so the first one beyond b ends the search.
    for (std::size_t i = 0; i < items.size() && items[i].start <= b && still_alive(); ++i) {
      const SequenceItem& item = items[i];
      if (item.slot == kNone) {
        // Excluding a and including b runs a callback on a frame boundary once: one at 1 s fires
        // in the stretch 0.5 to 1 and not again in 1 to 1.5.
        if (item.start > a && item.callback) item.callback();
      } else if (item.end > a) {
        move_child(item, b);
      }
    }
  } else {
    // In reverse, so that where tweens share a property, the earlier one writes last and its value
    // stands.
    for (std::size_t i = items.size(); i-- > 0 && still_alive();) {
      const SequenceItem& item = items[i];
      if (item.slot != kNone && item.end >= b && item.start < a) move_child(item, b);
    }
  }
  return still_alive();
}

// Puts every started tween of a sequence back to its start, last placed first.
bool Tweens::Rewind(std::uint32_t slot) {
  Record& s = records_[slot];
  const std::uint32_t generation = s.generation;
  const std::vector<SequenceItem>& items = s.sequence->items;
  // If x went 0 to 5 and then 5 to 8, the second tween writes 5 first and the first then writes 0.
  // The other order would leave x at 5.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (!s.alive || s.generation != generation) return false;
    if (const Record* child = Find(items[i].id); child != nullptr && child->started)
      MoveTo(items[i].slot, 0, false);
  }
  return s.alive && s.generation == generation;
}

void Tweens::End(std::uint32_t slot, bool completed) {
  Record& r = records_[slot];
  if (!r.alive) return;
  // Marked dead before any callback runs, so the handle is already inactive there and killing it
  // again returns early.
  r.alive = false;
  ++r.generation;
  --alive_;
  if (r.sequence) {
    // Children end without their completion callbacks; RenderPass has already run those of
    // children that reached their end.
    for (const SequenceItem& item : r.sequence->items)
      if (item.slot != kNone && Find(item.id) != nullptr) End(item.slot, false);
  }
  if (completed && !r.completed) {
    r.completed = true;
    const std::function<void()> callback = std::move(r.on_complete);
    r.on_complete = nullptr;
    if (callback) callback();
  }
}

void Tweens::Kill(detail::TweenId id, bool complete) {
  Record* r = Find(id);
  if (r == nullptr) return;
  if (complete) {
    // Jumps to the end of the current loop and writes that value. Without completion the target
    // keeps the value it has now and no callback runs.
    MoveTo(id.slot, r->time, true);
    if (Find(id) == nullptr) return;  // its callbacks killed it
  }
  End(id.slot, complete);
}

void Tweens::Advance(const Time& time) {
  // A counter, because a callback may call Advance again; only the outermost call may free slots.
  ++advancing_;
  const std::size_t count = order_.size();  // tweens made during this advance wait a frame
  // Walks by index because callbacks can append to the list, which would invalidate iterators.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t slot = order_[i];
    Record& r = records_[slot];
    if (!r.alive || r.parent != kNone) continue;
    const float dt = r.ignore_time_scale ? time.unscaled_delta_time : time.delta_time;
    // A callback may have killed the tween during the move, hence the second test.
    if (MoveTo(slot, r.time + dt, false) && r.alive) End(slot, true);
  }
  if (--advancing_ == 0) Compact();
}

// Frees the slots of ended tweens. Only between advances, so that a slot never changes owner
// while a tween in it is being played.
void Tweens::Compact() {
  std::erase_if(order_, [this](std::uint32_t slot) {
    Record& r = records_[slot];
    if (r.alive) return false;
    if (r.sequence) {
      r.sequence->items.clear();  // keeps its room for the next sequence
      r.sequence->last_append = 0;
      spare_sequences_.push_back(std::move(r.sequence));
    }
    // Resetting the record releases its captured functions. Only the generation is carried over: a
    // handle from generation 0 then fails against the next tween, which has 1.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    free_.push_back(slot);
    return true;
  });
}

void Tweens::OnObjectDestroyed(const SceneObject& object) {
  // Ends without completing, so neither setters nor callbacks run on the dying object. A sequence
  // holding such a tween plays on without it.
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (const Record& r = records_[order_[i]]; r.alive && r.target == &object)
      End(order_[i], false);
}

void Tweens::OnComponentDestroyed(const Component& component) {
  // Records know only the object, so this ends all tweens registered under it, including those of
  // its other components.
  OnObjectDestroyed(component.object());
}

int Tweens::Kill(const SceneObject& target, bool complete) {
  int killed = 0;
  // The size is read on each round, so tweens that completion callbacks add for the same target
  // are killed as well.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const std::uint32_t slot = order_[i];
    const Record& r = records_[slot];
    if (!r.alive || r.target != &target) continue;
    Kill(detail::TweenId{slot, r.generation}, complete);
    ++killed;
  }
  return killed;
}

void Tweens::KillAll() {
  // Runs no callbacks; the slots become free at the end of the next advance.
  for (std::size_t i = 0; i < order_.size(); ++i) End(order_[i], false);
}

// ---------------------------------------------------------------------------------------------
// Handles

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  if (owner_ != nullptr) owner_->SetEase(id_, ease, overshoot, period);
  return *this;
}

namespace detail {

template <class Self>
Self& TweenControl<Self>::SetDelay(float seconds) {
  // A handle without an owner ignores the call, and the owner ignores an ended tween, so chained
  // calls need no checks.
  if (owner_ != nullptr) owner_->SetDelay(id_, seconds);
  return self();
}

template <class Self>
Self& TweenControl<Self>::SetLoops(int count, LoopType type) {
  if (owner_ != nullptr) owner_->SetLoops(id_, count, type);
  return self();
}

template <class Self>
Self& TweenControl<Self>::SetIgnoreTimeScale(bool ignore) {
  if (owner_ != nullptr) owner_->SetIgnoreTimeScale(id_, ignore);
  return self();
}

template <class Self>
Self& TweenControl<Self>::OnComplete(std::function<void()> callback) {
  if (owner_ != nullptr) owner_->OnComplete(id_, std::move(callback));
  return self();
}

template <class Self>
void TweenControl<Self>::Kill(bool complete) {
  if (owner_ != nullptr) owner_->Kill(id_, complete);
}

template <class Self>
bool TweenControl<Self>::IsActive() const {
  // True during the delay as well, and for a finished child as long as its sequence keeps it
  // alive.
  return owner_ != nullptr && owner_->Find(id_) != nullptr;
}

template <class Self>
bool TweenControl<Self>::IsPlaying() const {
  const Tweens::Record* r = owner_ != nullptr ? owner_->Find(id_) : nullptr;
  // Turns true once the delay is over and the start value has been read.
  return r != nullptr && r->started;
}

// The member templates are defined only in this source file, so both handle types are instantiated
// here for other sources to link against; a further handle type needs its own line.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

}  // namespace detail

}  // namespace engine
