/*
 * Checks the tween system frame by frame: the easing curves, single tweens with delays and loops,
 * sequences, and what happens when tweens are killed or lose their target. The tests create tweens
 * through the host's tween manager, step the host by chosen frame lengths and compare the animated
 * values after each step. Nothing moves until a step runs, and a start value is read at the first
 * advance rather than at creation. Most step lengths divide the durations evenly, so the expected
 * values can be worked out by hand.
 */
#include "engine/tween.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Sequence;
using engine::Tween;

struct EaseCase {
  Ease ease;
  // Progress through the tween, where 0 is the start and 1 the end; the table also goes outside
  // that range.
  float p;
  // For kFlash this is the number of swings between start and end, and the period says how much
  // they weaken or strengthen.
  float overshoot;
  float period;
  float expected;
};

TEST(EaseTest, ValuesAtKnownPoints) {
  const float kSqrtHalf = std::numbers::sqrt2_v<float> / 2;
  // The quadratic values follow from squares: kOutQuad at 0.5 is 1 - 0.5² = 0.75, and kInOutQuad
  // at 0.25 is 2 · 0.25² = 0.125. The sine values at the middle use the cosine of 45 degrees. For
  // kFlash, progress times the count tells how many swings are done: 1/6 · 3 = 0.5 is halfway up
  // the first one, and 2/3 · 3 = 2 is back at the start.
  const EaseCase cases[] = {
      {Ease::kLinear, 0.25f, 1, 0, 0.25f},
      {Ease::kInQuad, 0.5f, 1, 0, 0.25f},
      {Ease::kOutQuad, 0.5f, 1, 0, 0.75f},
      {Ease::kOutQuad, -1.0f, 1, 0, 0.0f},  // progress is clamped
      {Ease::kOutQuad, 2.0f, 1, 0, 1.0f},
      {Ease::kInOutQuad, 0.25f, 1, 0, 0.125f},
      {Ease::kInOutQuad, 0.75f, 1, 0, 0.875f},
      {Ease::kInSine, 0.5f, 1, 0, 1 - kSqrtHalf},
      {Ease::kOutSine, 0.5f, 1, 0, kSqrtHalf},
      {Ease::kOutSine, 1.0f, 1, 0, 1.0f},
      {Ease::kInOutSine, 0.25f, 1, 0, (1 - kSqrtHalf) / 2},
      {Ease::kInOutSine, 0.5f, 1, 0, 0.5f},
      // Three full flashes: 0 -> 1 -> 0 -> 1.
      {Ease::kFlash, 1.0f / 6, 3, 0, 0.5f},
      {Ease::kFlash, 1.0f / 3, 3, 0, 1.0f},
      {Ease::kFlash, 2.0f / 3, 3, 0, 0.0f},
      {Ease::kFlash, 1.0f, 3, 0, 1.0f},
      {Ease::kFlash, 1.0f, 2, 0, 0.0f},  // an even count ends on the start
      {Ease::kFlash, 0.5f, 1, 0, 0.5f},  // one flash is a straight run
      // Weakening: the return at k = 2 only gets back to P·2/3 of the way.
      {Ease::kFlash, 2.0f / 3, 3, 0.5f, 1.0f / 3},
      {Ease::kFlash, 1.0f, 3, 0.5f, 1.0f},
      // Strengthening: the first swing reaches 1 − |P|·(1 − 1/3).
      {Ease::kFlash, 1.0f / 3, 3, -0.5f, 2.0f / 3},
      {Ease::kFlash, 1.0f, 3, -0.5f, 1.0f},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(engine::EaseValue(c.ease, c.p, c.overshoot, c.period), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.p << " (" << c.overshoot << ", "
        << c.period << ")";
  }
}

class TweenTest : public testing_support::HostTest {
 protected:
  SceneObject& NewObject(const char* name = "Thing") { return host().CreateObject(name); }

  // Bound once the base class has built the host, so the tests can use it directly.
  engine::Tweens& tweens = host().tweens();
};

TEST_F(TweenTest, MoveReachesItsEndExactlyAndCompletesOnce) {
  SceneObject& box = NewObject();
  int completions = 0;
  Tween move =
      tweens.LocalMove(box, {1.0f, 2.0f, 3.0f}, 0.5f).SetEase(Ease::kLinear).OnComplete([&] {
        ++completions;
      });
  box.set_local_position({-1.0f, 0.0f, 1.0f});  // the start is read on the first advance

  // Half of the duration: from (-1, 0, 1) to (1, 2, 3) the middle is (0, 1, 2). A start read at
  // creation would give another point.
  StepFrames(1, 0.25f);
  EXPECT_EQ(box.local_position(), glm::vec3(0.0f, 1.0f, 2.0f));
  EXPECT_TRUE(move.IsPlaying());

  // Steps a full second where a quarter remained, so an overshoot or a repeated completion would
  // show. The end is compared exactly, without a tolerance.
  StepFrames(10, 0.1f);
  EXPECT_EQ(box.local_position(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(tweens.running_count(), 0u);

  // Zero and bad durations end on their first advance; bad input says so.
  SceneObject& other = NewObject("Other");
  Tween instant = tweens.Scale(other, 2.0f, 0.0f);
  // Only the negative duration is reported; the zero one is valid. Both finish on the same step,
  // and the later tween's 3 is the scale that remains.
  tweens.Scale(other, 3.0f, -1.0f);
  EXPECT_EQ(log().Warnings(), 1);
  StepFrames(1);
  EXPECT_EQ(other.local_scale(), glm::vec3(3.0f));
  EXPECT_FALSE(instant.IsActive());

  // Handles stay safe after their tween ended, even once its slot is reused.
  Tween reused = tweens.LocalMove(box, glm::vec3(0.0f), 1.0f);
  // The old handle must not reach the tween that now runs: Kill(true) through it would end
  // `reused`, and a second completion would raise the count.
  move.Kill(true);
  move.SetEase(Ease::kFlash).SetLoops(3);
  EXPECT_TRUE(reused.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, DelayAndLoops) {
  SceneObject& panel = NewObject();
  auto& group = panel.AddComponent<engine::ui::CanvasGroup>();
  auto& bar = panel.AddComponent<engine::ui::Image>();
  bar.fill_amount = 0;
  Tween fade = tweens.Fade(group, 0.0f, 1.0f)
                   .SetEase(Ease::kLinear)
                   .SetDelay(0.5f)
                   .SetLoops(2, LoopType::kYoyo);
  tweens.FillAmount(bar, 1.0f, 1.0f).SetEase(Ease::kLinear).SetLoops(2, LoopType::kRestart);

  // One entry per quarter-second frame. The fade waits for two frames, falls for four and rises
  // again for four, which makes 0.5 + 2 · 1 = 2.5 seconds. The fill has no delay; at one second it
  // already shows the start of its second loop, 0, instead of 1, and after two seconds it rests at
  // 1.
  const float alpha[] = {1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const float fill[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
  for (int frame = 0; frame < 10; ++frame) {
    StepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(group.alpha, alpha[frame]) << "frame " << frame;
    EXPECT_FLOAT_EQ(bar.fill_amount, fill[frame]) << "frame " << frame;
    if (frame == 0) {
      EXPECT_FALSE(fade.IsPlaying());  // still waiting out its delay
    }
  }
  EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenTest, TimeScaleStopsGameTimeTweensOnly) {
  SceneObject& a = NewObject("A");
  SceneObject& b = NewObject("B");
  tweens.LocalMove(a, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::kLinear);
  tweens.LocalMove(b, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::kLinear).SetIgnoreTimeScale();
  host().set_time_scale(0);
  StepFrames(2, 0.25f);
  EXPECT_EQ(a.local_position().x, 0.0f);
  EXPECT_FLOAT_EQ(b.local_position().x, 0.5f);
  // The scaled tween now covers 0.25 · 2 = 0.5 in one frame, while the other adds its plain 0.25
  // to the 0.5 it gained during the pause.
  host().set_time_scale(2);
  StepFrames(1, 0.25f);
  EXPECT_FLOAT_EQ(a.local_position().x, 0.5f);
  EXPECT_FLOAT_EQ(b.local_position().x, 0.75f);
}

TEST_F(TweenTest, KillingOrDestroyingTheTargetStopsItsTweensSilently) {
  SceneObject& npc = NewObject("Npc");
  SceneObject& icon = npc.CreateChild("Icon");
  auto& image = icon.AddComponent<engine::ui::Image>();
  SceneObject& bystander = NewObject("Bystander");
  float generic = 0;
  int callbacks = 0;
  auto count = [&] { ++callbacks; };

  tweens.LocalMove(npc, glm::vec3(5.0f), 1.0f).OnComplete(count);
  // This tween animates a local variable through a getter and a setter; the object passed first
  // ties it to the target, so killing by target finds it.
  tweens
      .To(
          &npc, [&] { return generic; }, [&](float v) { generic = v; }, 1.0f, 1.0f)
      .OnComplete(count);
  Tween fill = tweens.FillAmount(image, 0.0f, 1.0f).OnComplete(count);
  Sequence seq = tweens.NewSequence();
  seq.Append(tweens.Fade(image, 0.0f, 1.0f).OnComplete(count))
      .Append(tweens.Scale(bystander, 2.0f, 1.0f))
      .OnComplete(count);
  StepFrames(10);

  // Counts the move and the generic tween. The tweens on the icon's image belong to a child and
  // are not included.
  EXPECT_EQ(tweens.Kill(npc), 2);
  const glm::vec3 stopped = npc.local_position();
  host().Destroy(icon);  // destroys the image under two running tweens
  EXPECT_FALSE(fill.IsActive());
  EXPECT_TRUE(seq.IsActive());
  // Longer than the two seconds the sequence lasts, so it ends even though its first tween has
  // lost its target.
  StepSeconds(3);

  EXPECT_EQ(npc.local_position(), stopped);
  EXPECT_LT(generic, 1.0f);
  EXPECT_EQ(bystander.local_scale(), glm::vec3(2.0f));  // the sequence went on without the icon
  EXPECT_EQ(callbacks, 1);                              // the sequence's own completion
  EXPECT_EQ(tweens.running_count(), 0u);

  // Killing with completion jumps to the end and reports it.
  Tween last = tweens.LocalMove(npc, glm::vec3(7.0f), 1.0f).OnComplete(count);
  StepFrames(1);
  // The move has run for a single frame, so the end position and the extra callback come from this
  // call.
  last.Kill(true);
  EXPECT_EQ(npc.local_position(), glm::vec3(7.0f));
  EXPECT_EQ(callbacks, 2);
}

TEST_F(TweenTest, SequencePlaysAppendJoinIntervalCallbackAndInsertInOrder) {
  SceneObject& hud = NewObject();
  auto& bar = hud.AddComponent<engine::ui::Image>();
  auto& group = hud.AddComponent<engine::ui::CanvasGroup>();
  std::vector<std::string> events;
  // Builds a callback that records a label with the host's time, so the list shows both the order
  // and the frame of each event.
  auto note = [&](const char* what) {
    return [&events, what, this] {
      events.push_back(fmt::format("{} {:.2f}", what, host().time().time));
    };
  };

  // The level-up fill: to full, back to empty at once, then to the new progress.
  bar.fill_amount = 0.5f;
  // Append places a tween at the current end, Join at the start of the last appended one, and
  // Insert at a given time. Here the first fill runs from 0 to 1, the fade from 0 to 0.5 and the
  // scale from 0.25 to 0.75. The pause reaches 1.5, where the callback fires, and the second fill
  // ends at 2.5.
  Sequence seq = tweens.NewSequence();
  seq.Append(tweens.FillAmount(bar, 1.0f, 1.0f).SetEase(Ease::kLinear).OnComplete(note("full")))
      .Join(tweens.Fade(group, 0.0f, 0.5f).SetEase(Ease::kLinear).OnComplete(note("faded")))
      .AppendInterval(0.5f)
      .AppendCallback([&] {
        bar.fill_amount = 0;
        note("empty")();
      })
      .Append(
          tweens.FillAmount(bar, 0.25f, 1.0f).SetEase(Ease::kLinear).OnComplete(note("refilled")))
      .Insert(0.25f, tweens.Scale(hud, 2.0f, 0.5f).SetEase(Ease::kLinear).OnComplete(note("big")))
      .OnComplete(note("done"));
  EXPECT_FLOAT_EQ(seq.duration(), 2.5f);

  StepFrames(1, 0.5f);
  EXPECT_FLOAT_EQ(bar.fill_amount, 0.75f);  // started from its value at the first advance
  // The scale is 0.25 seconds into its 0.5, halfway from 1 to 2.
  EXPECT_FLOAT_EQ(hud.local_scale().x, 1.5f);
  StepFrames(1, 0.5f);
  EXPECT_FLOAT_EQ(bar.fill_amount, 1.0f);
  StepFrames(1, 0.5f);
  EXPECT_FLOAT_EQ(bar.fill_amount, 0.0f);
  StepFrames(1, 0.5f);
  // Half of the way from 0 to 0.25. A start taken when the sequence was built would have been 0.5
  // and given another value.
  EXPECT_FLOAT_EQ(bar.fill_amount, 0.125f);  // the second fill started from the emptied bar
  StepFrames(2, 0.5f);
  EXPECT_FLOAT_EQ(bar.fill_amount, 0.25f);
  // The inserted scale ends at 0.75 but is reported by the frame at 1.00, and after "full", so
  // events within one frame are not sorted by end time. The sequence's own completion comes last.
  EXPECT_EQ(events, (std::vector<std::string>{"faded 0.50", "full 1.00", "big 1.00", "empty 1.50",
                                              "refilled 2.50", "done 2.50"}));
  EXPECT_FALSE(seq.IsActive());

  // Tweens inside a sequence are driven by it alone and cannot join twice.
  Tween placed = tweens.Fade(group, 1.0f, 1.0f);
  tweens.NewSequence().Append(placed);
  // The tween already belongs to the sequence above, so this second Append is refused with a
  // warning in the log.
  tweens.NewSequence().Append(placed);
  EXPECT_TRUE(log().Contains("can join one"));
}

TEST_F(TweenTest, SequenceLoopsReplayCallbacksAndYoyoRunsBack) {
  SceneObject& thing = NewObject();
  int ticks = 0;
  Sequence restart = tweens.NewSequence();
  restart.AppendCallback([&] { ++ticks; })
      .Append(tweens.LocalMove(thing, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::kLinear))
      .SetLoops(3);
  StepFrames(3, 0.5f);  // into the second loop, which started again from 0
  // The callback sits at the start of the loop, so it has fired at 0 and at 1 second.
  EXPECT_EQ(ticks, 2);
  EXPECT_FLOAT_EQ(thing.local_position().x, 0.5f);
  StepFrames(4, 0.5f);
  EXPECT_EQ(ticks, 3);
  EXPECT_FLOAT_EQ(thing.local_position().x, 1.0f);
  EXPECT_FALSE(restart.IsActive());

  Sequence yoyo = tweens.NewSequence();
  // The object stands at x = 1 after the first sequence, so this one runs from 1 to 3 and must
  // come back to 1, not to 0.
  yoyo.Append(tweens.LocalMove(thing, {3.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::kLinear))
      .Append(tweens.Scale(thing, 3.0f, 1.0f).SetEase(Ease::kLinear))
      .SetLoops(2, LoopType::kYoyo);
  StepFrames(5, 0.5f);  // forward 2 s, then half a second back
  // Running back undoes the last part first: the scale is halfway from 3 to 1, while the move has
  // not begun to return.
  EXPECT_FLOAT_EQ(thing.local_position().x, 3.0f);
  EXPECT_FLOAT_EQ(thing.local_scale().x, 2.0f);
  // Reaches four seconds, two forward and two back.
  StepFrames(3, 0.5f);
  EXPECT_FLOAT_EQ(thing.local_position().x, 1.0f);
  EXPECT_FLOAT_EQ(thing.local_scale().x, 1.0f);
  EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensWhileTheyAdvance) {
  SceneObject& a = NewObject("A");
  SceneObject& b = NewObject("B");
  // The handles are declared before the tweens because the callback captures them by reference and
  // two of them are assigned later. They must outlive the steps below.
  Tween later;
  Tween self;
  Tween follow;
  self = tweens.LocalMove(a, glm::vec3(1.0f), 0.1f).OnComplete([&] {
    self.Kill(true);  // already ended: nothing happens
    later.Kill();
    follow = tweens.LocalMove(a, glm::vec3(2.0f), 1.0f).SetEase(Ease::kLinear);
  });
  // Created after the tween on A, so it comes later in the same advance, and the callback can
  // still stop it before it moves.
  later = tweens.LocalMove(b, glm::vec3(1.0f), 1.0f);
  StepFrames(1, 0.1f);
  EXPECT_EQ(a.local_position(), glm::vec3(1.0f));  // the new tween waits for the next frame
  EXPECT_EQ(b.local_position(), glm::vec3(0.0f));  // killed before its turn in this advance
  EXPECT_EQ(tweens.running_count(), 1u);
  StepFrames(1, 0.5f);
  // The follow-up starts from where the first move ended: halfway from 1 to 2.
  EXPECT_FLOAT_EQ(a.local_position().x, 1.5f);

  // A sequence callback that kills its own sequence stops what follows it.
  int after = 0;
  Sequence seq = tweens.NewSequence();
  // The callback kills the sequence while it is being advanced. Neither the next callback, due at
  // the same moment, nor the scale may run after that.
  seq.AppendCallback([&] { seq.Kill(); })
      .AppendCallback([&] { ++after; })
      .Append(tweens.Scale(b, 5.0f, 1.0f));
  StepFrames(3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(b.local_scale(), glm::vec3(1.0f));
  EXPECT_EQ(tweens.running_count(), 1u);  // only `follow`
  EXPECT_TRUE(follow.IsActive());
}

}  // namespace
