/*
 * Checks how event channels deliver raises to listeners and to the helpers built on them. A test
 * makes channels in the asset registry, builds listeners on switched-off objects, then switches
 * those objects on so that they register. Raising a channel runs each response, which writes to a
 * journal, and the journal is compared with the expected calls in order. Since the newest
 * registration is called first, the order in which objects are switched on decides every expected
 * list. The later tests cover component-owned listeners, data triggers and a funnel that turns
 * several channels into one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "core/data_trigger.hpp"
#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::HostTest;

// Channels are assets and outlive the scenes, so they live in a registry built before the host.
struct WithAssets {
  engine::AssetRegistry assets;
};

// The order of the bases matters: C++ builds them left to right and destroys them in reverse, so
// the host and its listeners go away while the channels they point to still exist.
class ChannelTest : public WithAssets, public HostTest {
 protected:
  template <class T>
  T& Make(const char* name) {
    return assets.Create<T>(name);
  }

  // A plain listener on its own object that records every response.
  GameEventListener& Listen(const char* name, std::vector<GameEvent*> channels,
                            std::vector<std::string>* journal) {
    engine::SceneObject& object = host().CreateObject(name);
    // Switched off before the component is added, because a listener looks at its channels and
    // response as soon as it is enabled. On an active object it would find both empty, as the
    // "Lonely" test shows.
    object.SetActive(false);
    auto& listener = object.AddComponent<GameEventListener>();
    // A single channel goes into Event and a longer list into Events, so the tests exercise both
    // ways of configuring a listener.
    if (channels.size() == 1) {
      listener.Event = channels[0];
    } else {
      listener.Events = std::move(channels);
    }
    // The callback keeps the raw name and journal pointers, so both must outlive the listener. The
    // label "Record" is what the listener's debug line prints.
    listener.Response.AddPersistent({nullptr, "Record"}, [journal, name](bool started) {
      journal->push_back(std::string(name) + (started ? ":true" : ":false"));
    });
    // Kept in creation order, which lets tests address a listener by index: the first one made is
    // objects_[0].
    objects_.push_back(&object);
    return listener;
  }
  // Switching on in creation order also fixes the registration order, so listeners A, B, C are
  // later called as C, B, A.
  void EnableAll() {
    for (auto* o : objects_) o->SetActive(true);
  }

  GameEvent& x_ = Make<GameEvent>("X");
  GameEvent& y_ = Make<GameEvent>("Y");
  std::vector<engine::SceneObject*> objects_;
  std::vector<std::string> journal_;
};

TEST_F(ChannelTest, RaiseCallsTheNewestListenerFirst) {
  Listen("A", {&x_}, &journal_);
  Listen("B", {&x_}, &journal_);
  Listen("C", {&x_}, &journal_);
  EnableAll();
  x_.Raise("sender", true);
  EXPECT_EQ(journal_, (std::vector<std::string>{"C:true", "B:true", "A:true"}));
  // The names are stored in registration order, the reverse of the call order above.
  EXPECT_EQ(x_._listeners_names, (std::vector<std::string>{"A", "B", "C"}));

  // A listener registered twice is called twice; disabling removes one registration.
  x_.RegisterListener(*objects_[0]->GetComponent<GameEventListener>());
  journal_.clear();
  x_.Raise("sender", false);
  // The list is now A, B, C, A and is walked from its end, so A comes both first and last.
  EXPECT_EQ(journal_, (std::vector<std::string>{"A:false", "C:false", "B:false", "A:false"}));
  // Disabling removes the first registration only; the later one still hears the channel.
  objects_[0]->SetActive(false);
  journal_.clear();
  x_.Raise("sender", true);
  // With the leading A gone the list is B, C, A, which is called as A, C, B.
  EXPECT_EQ(journal_, (std::vector<std::string>{"A:true", "C:true", "B:true"}));
}

TEST_F(ChannelTest, ListenerThatUnregistersItselfDoesNotDisturbTheRaise) {
  Listen("A", {&x_}, &journal_);
  auto& b = Listen("B", {&x_}, &journal_);
  Listen("C", {&x_}, &journal_);
  // B leaves the channel in the middle of its own turn; A, which comes after it, must still be
  // reached.
  b.Response.Add({nullptr, "Leave"}, [&](bool) { b.object().SetActive(false); });
  // A listener added during the raise is not called by it.
  objects_[2]->GetComponent<GameEventListener>()->Response.Add(
      {nullptr, "Join"}, [&](bool) { Listen("D", {&x_}, &journal_).object().SetActive(true); });
  EnableAll();
  x_.Raise("sender", true);
  // D registers during C's turn, the first of the raise, and still has no entry here.
  EXPECT_EQ(journal_, (std::vector<std::string>{"C:true", "B:true", "A:true"}));
  journal_.clear();
  // Callbacks are removed by the same target and label they were added with. Left in place, "Join"
  // would create one more D on the next raise.
  objects_[2]->GetComponent<GameEventListener>()->Response.Remove({nullptr, "Join"});
  x_.Raise("sender", true);
  EXPECT_EQ(journal_, (std::vector<std::string>{"D:true", "C:true", "A:true"}));
}

// A callback that switches off other listeners during a raise: the raise calls each listener at
// most once, skips the ones switched off before their turn, and leaves the next raise intact.
TEST_F(ChannelTest, ListenersRemovedByAnotherDuringARaiseAreNotCalledAndNobodyRunsTwice) {
  struct Case {
    const char* label;
    const char* remover;
    std::vector<const char*> removed;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"newest removes the oldest", "C", {"A"}, {"C:true", "B:true"}},
      {"newest removes the middle", "C", {"B"}, {"C:true", "A:true"}},
      {"newest removes both others", "C", {"A", "B"}, {"C:true"}},
      {"middle removes one already called", "B", {"C"}, {"C:true", "B:true", "A:true"}},
      {"oldest removes the others", "A", {"B", "C"}, {"C:true", "B:true", "A:true"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new channel for each case keeps the registrations of one case out of the next.
    GameEvent& channel = Make<GameEvent>(c.label);
    std::vector<std::string> journal;
    std::map<std::string, GameEventListener*> by_name;
    for (const char* name : {"A", "B", "C"}) by_name[name] = &Listen(name, {&channel}, &journal);
    // The lambda refers to locals of this loop pass, so it must not run after the pass ends; it is
    // removed before the second raise.
    by_name[c.remover]->Response.Add({nullptr, "Remove"}, [&](bool) {
      for (const char* name : c.removed) by_name[name]->object().SetActive(false);
    });
    // The map iterates by key, so A, B, C register in that order and C is the newest, as the case
    // labels assume.
    for (auto& [name, listener] : by_name) listener->object().SetActive(true);
    channel.Raise("s", true);
    // Take "newest removes the middle": C runs first and switches B off, B's turn is skipped, and
    // A still runs, giving C and A.
    EXPECT_EQ(journal, c.expected);
    // The next raise hears exactly the listeners still registered.
    by_name[c.remover]->Response.Remove({nullptr, "Remove"});
    journal.clear();
    channel.Raise("s", true);
    std::vector<std::string> expected_next;
    for (const char* name : {"C", "B", "A"}) {
      // Converting to std::string compares the characters; comparing two char pointers would only
      // compare addresses.
      const bool removed = std::find_if(c.removed.begin(), c.removed.end(), [&](const char* r) {
                             return std::string(r) == name;
                           }) != c.removed.end();
      if (!removed) expected_next.push_back(std::string(name) + ":true");
    }
    EXPECT_EQ(journal, expected_next);
    // The listeners write to this pass's journal, so they are destroyed before it goes out of
    // scope. The channel itself stays in the registry.
    for (auto& [name, listener] : by_name) host().Destroy(listener->object());
    // These pointers now refer to destroyed objects, and EnableAll would follow them.
    objects_.clear();
  }
}

// A raise from inside a callback runs on its own; the outer raise then goes on where it was.
TEST_F(ChannelTest, ANestedRaiseThatRemovesAListenerKeepsTheOuterRaiseInPlace) {
  auto& a = Listen("A", {&x_}, &journal_);
  auto& b = Listen("B", {&x_}, &journal_);
  auto& c = Listen("C", {&x_}, &journal_);
  // The inner raise calls C again, so without this flag C would keep raising the channel from
  // inside itself.
  bool nested = false;
  c.Response.Add({nullptr, "Again"}, [&](bool) {
    if (nested) return;
    nested = true;
    x_.Raise("C", false);
  });
  b.Response.Add({nullptr, "Drop A"}, [&](bool) { a.object().SetActive(false); });
  EnableAll();
  x_.Raise("s", true);
  // C records true, then its added callback raises false: C and B record it, and B drops A before
  // A's inner turn. The outer raise resumes at B with true, and A is gone there too. C's true
  // coming before the inner calls shows that the persistent response runs ahead of added ones.
  EXPECT_EQ(journal_, (std::vector<std::string>{"C:true", "C:false", "B:false", "B:true"}));
}

TEST_F(ChannelTest, LogicModes) {
  struct Case {
    const char* label;
    // With neither or_mode nor pass_through set, the listener combines its channels with a logical
    // AND.
    bool two_channels, or_mode, pass_through, invert;
    // Raises in order: X true, Y true, X false, X true, Y false.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"and", true, false, false, false, {"L:true", "L:true"}},
      {"and inverted", true, false, false, true, {"L:false", "L:false"}},
      {"single inverted", false, false, false, true, {"L:false", "L:true", "L:false"}},
      {"or", true, true, false, false, {"L:true", "L:true", "L:true"}},
      {"pass-through", true, false, true, false,
       {"L:true", "L:true", "L:false", "L:true", "L:false"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GameEvent& x = Make<GameEvent>(c.label);
    GameEvent& y = Make<GameEvent>((std::string(c.label) + " 2").c_str());
    std::vector<std::string> journal;
    std::vector<GameEvent*> channels{&x};
    // Y is raised in every case, but a listener with one channel is not registered on it, so
    // "single inverted" hears only the three X raises.
    if (c.two_channels) channels.push_back(&y);
    auto& listener = Listen("L", channels, &journal);
    // The flags are set while the object is still off, so the listener is enabled with its final
    // configuration.
    listener._LogicalOREvents = c.or_mode;
    listener.SetIgnoreLogicalEvents(c.pass_through);
    listener._invert_boolean_response = c.invert;
    listener.object().SetActive(true);
    x.Raise("s", true);
    y.Raise("s", true);
    x.Raise("s", false);
    x.Raise("s", true);
    y.Raise("s", false);
    // In "and" mode X true alone gives nothing, Y true completes the pair, X false is silent and X
    // true completes it again: two responses. Inverting changes the value passed on, not the
    // moment of the response. Pass-through answers all five raises with their own values.
    EXPECT_EQ(journal, c.expected);
    host().Destroy(listener.object());
  }
}

TEST_F(ChannelTest, AndModeStartsOverAtEachEnable) {
  auto& listener = Listen("L", {&x_, &y_}, &journal_);
  EnableAll();
  x_.Raise("s", true);
  y_.Raise("s", true);
  listener.object().SetActive(false);
  listener.object().SetActive(true);
  x_.Raise("s", true);
  // The first X and Y pair gives the only response. Switching off and on forgets that Y was true,
  // so X alone no longer satisfies the condition.
  EXPECT_EQ(journal_, (std::vector<std::string>{"L:true"}));
}

TEST_F(ChannelTest, MissingChannelOrResponseIsLogged) {
  engine::SceneObject& object = host().CreateObject("Lonely");
  // The object is active, so the component reports its missing channel and response with no frame
  // stepped.
  object.AddComponent<GameEventListener>();
  EXPECT_TRUE(log().Contains("Lonely GameEventListener has no registered events on Lonely"));
  EXPECT_TRUE(log().Contains("Lonely GameEventListener has no response on Lonely"));
}

TEST_F(ChannelTest, DebugLinesNameChannelSenderAndListener) {
  GameEvent& day = Make<GameEvent>("OnDayChanged");
  day._debugging_on = true;
  auto& listener = Listen("Clock", {&day}, &journal_);
  // Channel and listener have separate debug flags, and each writes its own line for the same
  // raise.
  listener._debugging_on = true;
  EnableAll();
  day.Raise("TimeManager", true);
  EXPECT_TRUE(log().Contains("[GameEvent] Raising: OnDayChanged from TimeManager with started True for Clock"));
  EXPECT_TRUE(log().Contains(
      "[GameEventListener] On Clock Raising: OnDayChanged with started True and invoking Record"));

  GameEventString& text = Make<GameEventString>("OnName");
  text._debugging_on = true;
  auto& owner = host().CreateObject("Panel").AddComponent<ComponentListener>();
  std::string heard;
  owner.Add(text, [&](const std::string& s) { heard = s; });
  text.Raise("Studio", "Velvet");
  EXPECT_EQ(heard, "Velvet");
  // The channel logs "Listener", the name of the object that ComponentListener registers with, and
  // not the owner's name "Panel".
  EXPECT_TRUE(log().Contains("[GameEvent] Raising: OnName from Studio for Listener"));
}

TEST_F(ChannelTest, ComponentListenerFormsAndReRegistrationOrder) {
  auto& owner = host().CreateObject("Owner").AddComponent<ComponentListener>();
  owner.Setup();
  std::vector<std::string> journal;
  Listen("Other", {&x_}, &journal_);
  objects_[0]->SetActive(true);

  owner.Add(x_, [&](bool started) { journal.push_back(started ? "first:true" : "first:false"); });
  Listen("Older", {&x_}, &journal_).object().SetActive(true);
  owner.Add(x_, [&] { journal.push_back("second"); });
  ASSERT_EQ(owner._listener->name(), "Listener");
  // Both listeners are components of one shared object, not an object each.
  EXPECT_EQ(owner._listener->components().size(), 2u);

  // The second Add re-registered the first: both now come before "Older" and "Other".
  std::vector<std::string> order;
  x_.Raise("s", false);
  // Walking the list backwards gives the call order. After the second Add it holds Other, Older,
  // first, second.
  for (auto it = x_.listeners.rbegin(); it != x_.listeners.rend(); ++it) order.push_back((*it)->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Listener", "Listener", "Older", "Other"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"second", "first:false"}));

  // The list forms pass every raise through, false ones included.
  journal.clear();
  owner.Add(std::vector<GameEvent*>{&x_, &y_}, [&](bool started) {
    journal.push_back(started ? "list:true" : "list:false");
  });
  owner.Add(std::vector<GameEvent*>{&y_}, [&] { journal.push_back("list"); });
  // X was never raised, yet the listener on both channels responds to this false Y, so it is not
  // waiting for an AND.
  y_.Raise("s", false);
  EXPECT_EQ(journal, (std::vector<std::string>{"list", "list:false"}));

  GameEventData& data = Make<GameEventData>("OnData");
  int heard = 0;
  // The box is asked for its type before it is read; a payload of another type would show up as
  // -1.
  owner.Add(data, [&](const engine::Box& box) { heard = box.Is<int>() ? *box.As<int>() : -1; });
  data.Raise("s", engine::Box::Of(7));
  EXPECT_EQ(heard, 7);
}

TEST_F(ChannelTest, DataTriggerRaisesTheFirstMatchingPair) {
  auto& source = Make<GameEventData>("OnPair");
  auto& first = Make<GameEvent>("First");
  auto& second = Make<GameEvent>("Second");
  auto& trigger = Make<DataTriggerIntIntPair>("ProjectTrigger");
  trigger._event_to_listen_for = &source;
  // The value (1, 3) appears twice. The pairs are tried in order and the search stops at the first
  // match, so Second fires and the later First entry does not.
  trigger._event_to_fire_trigger_pairs = {{&first, IntIntPair(1, 2)},
                                          {&second, IntIntPair(1, 3)},
                                          {&first, IntIntPair(1, 3)}};
  Listen("First", {&first}, &journal_);
  Listen("Second", {&second}, &journal_);
  EnableAll();

  engine::SceneObject& object = host().CreateObject("Triggers");
  object.SetActive(false);
  object.AddComponent<DataTriggerListener>(std::vector<DataTrigger*>{&trigger});
  object.SetActive(true);

  source.Raise("s", engine::Box::Of(IntIntPair(1, 3)));
  // Order within a pair counts: (2, 1) does not match the entry (1, 2).
  source.Raise("s", engine::Box::Of(IntIntPair(2, 1)));
  source.Raise("s", engine::Box::Of(13));  // another type fires nothing
  source.Raise("s", engine::Box{});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Second:true"}));
}

TEST_F(ChannelTest, TriggerListenerTurnsAnyRaiseIntoOne) {
  GameEvent& out = Make<GameEvent>("Out");
  Listen("Out", {&out}, &journal_);
  EnableAll();
  auto& trigger = host().CreateObject("Funnel").AddComponent<TriggerListener>();
  // The fields can be filled after the component is added to an active object only because it
  // subscribes at its start, in the next frame.
  trigger._triggers = {&x_, &y_};
  trigger._event_to_send = &out;
  StepFrames(1);  // it subscribes when it starts
  x_.Raise("s", false);
  y_.Raise("s", true);
  // X was raised with false and Out still receives true, so the incoming value is not passed on.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Out:true", "Out:true"}));
}

}  // namespace
