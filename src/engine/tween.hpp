#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace engine {

// How a tween's progress p (0..1 of its duration) maps onto the way from start to end.
//
// kFlash makes the value flash back and forth between start and end. Its overshoot is the number
// of flashes n (rounded, at least 1) and its period P (clamped to -1..1) weakens them. The
// duration splits into n equal steps; each step runs in a straight line between two turning
// points e(k) and e(k+1), k = 0..n, given as the fraction of the way from start to end:
//   e(0) = 0; odd k: e(k) = 1, or 1 - |P| (1 - k/n) when P < 0; even k > 0: e(k) = max(P, 0) k/n.
// So P = 0 flashes fully; P > 0 makes the returns towards the start shallower over time (the
// value flickers as it settles towards the end); P < 0 makes the swings towards the end grow
// from weak to full. An odd n ends on the end value; an even n ends on the start value when
// P <= 0, and P of the way to the end when P > 0.
enum class Ease { kLinear, kInQuad, kOutQuad, kInOutQuad, kInSine, kOutSine, kInOutSine, kFlash };

// The eased fraction for progress p (clamped to 0..1). overshoot and period matter to kFlash only.
float EaseValue(Ease ease, float p, float overshoot = 1.0f, float period = 0.0f);

// What happens when a tween that loops starts its next loop: restart from the start value, or
// run back to it (yoyo: forward, backward, forward, ...).
enum class LoopType { kRestart, kYoyo };

class Tweens;

namespace detail {
struct TweenId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
};

// The controls shared by tweens and sequences. Setters return the handle so calls chain.
template <class Self>
class TweenControl {
 public:
  // Waits this many seconds (of the tween's clock) before the tween starts moving.
  Self& SetDelay(float seconds);
  // count < 0 loops forever; 0 and 1 both play once.
  Self& SetLoops(int count, LoopType type = LoopType::kRestart);
  // Runs on real time instead of game time, so a time scale of 0 does not stop it.
  Self& SetIgnoreTimeScale(bool ignore = true);
  // Runs once when the tween reaches its end (not when it is killed without completing).
  Self& OnComplete(std::function<void()> callback);
  // Stops the tween. With complete, it first jumps to its end value (the end of its current loop
  // when it loops forever) and runs OnComplete.
  void Kill(bool complete = false);
  // Alive: not yet ended nor killed. False for a default-constructed handle.
  bool IsActive() const;
  // Alive and moving: its delay is over (for a tween in a sequence: the sequence reached it).
  bool IsPlaying() const;

 protected:
  friend class engine::Tweens;
  TweenControl() = default;
  TweenControl(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
  Self& self() { return static_cast<Self&>(*this); }

  Tweens* owner_ = nullptr;
  TweenId id_;
};
}  // namespace detail

// A handle on one tween. Copyable and cheap; every call is safe (and does nothing) after the tween
// ended or was killed. A handle must not outlive the Tweens system that made it.
class Tween : public detail::TweenControl<Tween> {
 public:
  Tween() = default;

  // overshoot and period shape kFlash (see Ease).
  Tween& SetEase(Ease ease, float overshoot = 1.0f, float period = 0.0f);
  // Starts from `from` instead of the value the target has when the tween starts. The type must
  // be the one the tween animates.
  template <class T>
  Tween& SetFrom(const T& from);

 private:
  friend class Tweens;
  friend class Sequence;
  using TweenControl::TweenControl;
};

// A handle on a timeline of tweens and callbacks that plays as one tween. Tweens placed in it
// are driven by it (not on their own) and must not have started yet; set their delay and loops
// before placing them (a delay becomes a gap before the tween; endless loops play once). The
// timeline can only be built before it starts. While it plays, a tween whose span the playhead
// crosses reads its start value on first reaching it and runs its OnComplete on first reaching
// its end; callbacks run when the playhead passes them going forward (each loop, never on the
// way back of a yoyo). Killing the sequence kills its tweens silently.
class Sequence : public detail::TweenControl<Sequence> {
 public:
  Sequence() = default;

  Sequence& Append(const Tween& tween);  // after everything placed so far
  Sequence& Append(const Sequence& sequence);
  Sequence& Join(const Tween& tween);                        // together with the previous Append
  Sequence& AppendInterval(float seconds);                   // a gap at the end
  Sequence& AppendCallback(std::function<void()> callback);  // a call at the end
  Sequence& Insert(float at_time, const Tween& tween);       // at a fixed time

  float duration() const;  // of one loop, without the delay

 private:
  friend class Tweens;
  using TweenControl::TweenControl;
};

// The tween system: animates values of scene objects and widgets over time. The host owns one
// (host.tweens()) and advances it once per frame, before its other systems. Tweens start on the next
// advance after they were made, move by the frame's game time (or real time when they ignore the
// time scale) and are freed when they end. Destroying an object kills the tweens aimed at it or
// its components, silently. Callbacks may start and kill tweens (their own included) at any
// time; tweens started during an advance first move on the next one.
class Tweens : public System {
 public:
  Tweens();
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  void Advance(const Time& time) override;
  void OnObjectDestroyed(const SceneObject& object) override;
  // Tweens know the object their value belongs to, not the component: a component destroyed on
  // its own kills every tween of its object, which is never wrong and rarely more than needed.
  void OnComponentDestroyed(const Component& component) override;

  // The ease of new tweens (kOutQuad unless changed).
  Ease default_ease() const { return default_ease_; }
  void set_default_ease(Ease ease) { default_ease_ = ease; }

  // Scene objects.
  Tween Move(SceneObject& object, const glm::vec3& to, float duration);  // world position
  Tween LocalMove(SceneObject& object, const glm::vec3& to, float duration);
  Tween Rotate(SceneObject& object, const glm::quat& to, float duration);  // world rotation
  Tween LocalRotate(SceneObject& object, const glm::quat& to, float duration);
  // Euler angles in degrees (applied Z, then X, then Y); turns the short way to that rotation.
  Tween LocalRotate(SceneObject& object, const glm::vec3& euler_degrees, float duration);
  Tween Scale(SceneObject& object, const glm::vec3& to, float duration);  // local scale
  Tween Scale(SceneObject& object, float to, float duration);

  // Widgets. A widget's tweens are aimed at its object.
  Tween Color(ui::Image& image, const ui::Color& to, float duration);
  Tween Color(ui::Text& text, const ui::Color& to, float duration);
  Tween Fade(ui::Image& image, float alpha, float duration);  // the colour's alpha only
  Tween Fade(ui::Text& text, float alpha, float duration);
  Tween Fade(ui::CanvasGroup& group, float alpha, float duration);
  Tween FillAmount(ui::Image& image, float to, float duration);
  Tween AnchorPos(ui::RectTransform& rect, const glm::vec2& to, float duration);

  // Any value of type float, glm::vec2, glm::vec3, glm::vec4 or glm::quat (slerped), read with
  // `get` when the tween starts and written with `set` every frame. `target` (may be null) is
  // the object the value belongs to: its destruction or Kill(target) kills the tween.
  template <class T, class Get, class Set>
  Tween To(const SceneObject* target, Get get, Set set, const T& to, float duration);

  Sequence NewSequence();

  // Kills every tween aimed at `target` (tweens in sequences included); returns how many.
  int Kill(const SceneObject& target, bool complete = false);
  void KillAll();
  // Tweens and sequences alive, a sequence's tweens included.
  std::size_t running_count() const { return alive_; }

 private:
  template <class>
  friend class detail::TweenControl;
  friend class Tween;
  friend class Sequence;

  enum class Kind : std::uint8_t { kFloat, kVec2, kVec3, kVec4, kQuat, kSequence };
  struct SequenceItem;
  struct SequenceData;
  struct Record;

  template <class T>
  static constexpr Kind KindOf();
  template <class T>
  static glm::vec4 Pack(const T& value);
  template <class T>
  static T Unpack(const glm::vec4& packed);

  detail::TweenId Create(Kind kind, const SceneObject* target, const glm::vec4& to, float duration,
                         std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set);
  Record* Find(detail::TweenId id);
  const Record* Find(detail::TweenId id) const;
  void SetFrom(detail::TweenId id, Kind kind, const glm::vec4& from);

  enum class Placement { kAppend, kJoin, kInsert };
  void Place(detail::TweenId sequence, detail::TweenId tween, Placement placement, float at);
  SequenceData* Building(detail::TweenId sequence);
  void SetDelay(detail::TweenId id, float seconds);
  void SetLoops(detail::TweenId id, int count, LoopType type);
  void SetIgnoreTimeScale(detail::TweenId id, bool ignore);
  void SetEase(detail::TweenId id, Ease ease, float overshoot, float period);
  void OnComplete(detail::TweenId id, std::function<void()> callback);
  void Kill(detail::TweenId id, bool complete);

  bool MoveTo(std::uint32_t slot, double time, bool finish);
  void Apply(Record& record, std::int64_t loop, double local);
  bool RenderPass(std::uint32_t slot, std::int64_t loop, double from, double to);
  bool Rewind(std::uint32_t slot);
  void End(std::uint32_t slot, bool completed);
  void Compact();

  std::deque<Record> records_;        // fixed addresses: a callback may add records mid-advance
  std::vector<std::uint32_t> order_;  // slots of live top-level-or-nested tweens, creation order
  std::vector<std::uint32_t> free_;
  // Sequence data of ended sequences, kept for the next ones so that a steady stream of
  // sequences (a clock panel animating every tick) does not allocate.
  std::vector<std::unique_ptr<SequenceData>> spare_sequences_;
  std::size_t alive_ = 0;
  int advancing_ = 0;
  Ease default_ease_ = Ease::kOutQuad;
};

template <class T>
constexpr Tweens::Kind Tweens::KindOf() {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, glm::vec2> ||
                    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> ||
                    std::is_same_v<T, glm::quat>,
                "a tween animates float, glm::vec2, glm::vec3, glm::vec4 or glm::quat");
  if constexpr (std::is_same_v<T, float>) return Kind::kFloat;
  if constexpr (std::is_same_v<T, glm::vec2>) return Kind::kVec2;
  if constexpr (std::is_same_v<T, glm::vec3>) return Kind::kVec3;
  if constexpr (std::is_same_v<T, glm::vec4>) return Kind::kVec4;
  return Kind::kQuat;
}

template <class T>
glm::vec4 Tweens::Pack(const T& value) {
  if constexpr (std::is_same_v<T, float>) return {value, 0.0f, 0.0f, 0.0f};
  if constexpr (std::is_same_v<T, glm::vec2>) return {value, 0.0f, 0.0f};
  if constexpr (std::is_same_v<T, glm::vec3>) return {value, 0.0f};
  if constexpr (std::is_same_v<T, glm::vec4>) return value;
  if constexpr (std::is_same_v<T, glm::quat>) return {value.x, value.y, value.z, value.w};
}

template <class T>
T Tweens::Unpack(const glm::vec4& packed) {
  if constexpr (std::is_same_v<T, float>) return packed.x;
  if constexpr (std::is_same_v<T, glm::vec2>) return glm::vec2(packed);
  if constexpr (std::is_same_v<T, glm::vec3>) return glm::vec3(packed);
  if constexpr (std::is_same_v<T, glm::vec4>) return packed;
  if constexpr (std::is_same_v<T, glm::quat>)
    return glm::quat(packed.w, packed.x, packed.y, packed.z);
}

template <class T, class Get, class Set>
Tween Tweens::To(const SceneObject* target, Get get, Set set, const T& to, float duration) {
  auto packed_get = [get = std::move(get)]() { return Pack<T>(static_cast<T>(get())); };
  auto packed_set = [set = std::move(set)](const glm::vec4& v) { set(Unpack<T>(v)); };
  return Tween(this, Create(KindOf<T>(), target, Pack(to), duration, std::move(packed_get),
                            std::move(packed_set)));
}

template <class T>
Tween& Tween::SetFrom(const T& from) {
  if (owner_ != nullptr) owner_->SetFrom(id_, Tweens::KindOf<T>(), Tweens::Pack(from));
  return *this;
}

}  // namespace engine
