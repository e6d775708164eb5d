// Analytics events counted from channels, their firing rules, the service manager's readiness
// and the local sink's file.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/analytics_manager.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/social_manager.hpp"
#include "services/analytics_sink.hpp"
#include "support/fixtures.hpp"

namespace {

using namespace Utilities::Analytics;

// A service that answers its readiness check only when told to, and remembers what it got.
class RecordingService : public services::AnalyticsService {
 public:
  // The list is held by reference, so the caller's vector must outlive the service. Tests read
  // that vector directly and need no access to the service for it.
  explicit RecordingService(std::vector<std::string>& sent) : sent_(sent) {}
  void CheckDependencies(std::function<void(std::string)> answer) override {
    // The callback is stored and not called here, which keeps the service manager waiting until a
    // test calls Answer. A second check would replace the first callback.
    answer_ = std::move(answer);
  }
  void EnableDataCollection() override {}
  void LogEvent(const std::string& name, const AnalyticsParameters& /*parameters*/) override {
    sent_.push_back(name);
  }
  // CheckDependencies must have run before this, because calling an empty std::function throws.
  // The callback stays stored after the call, so one test can answer "unavailable" first and
  // "available" later.
  void Answer(const std::string& status) { answer_(status); }

 private:
  std::vector<std::string>& sent_;
  std::function<void(std::string)> answer_;
};

// The registry sits in a base of its own because bases are built in the order they are listed and
// destroyed in reverse. Listed before HostTest, it exists before the host and outlives it, so
// scene components can hold plain pointers to assets until the host is gone.
struct WithAssets {
  engine::AssetRegistry assets;
};

class AnalyticsTest : public WithAssets, public testing_support::HostTest {
 protected:
  AnalyticsTest() {
    world = &assets.Create<User::Data::UserDataWorldContainer>("World");
    world_data = &assets.Create<World::WorldData>("World1");
    world_data->analytics_key = "world_1";
    current = &assets.Create<World::WorldContainer>("CurrentWorld");
    current->world = world_data;
    plain = &assets.Create<GameEvent>("Plain");
    text = &assets.Create<GameEventString>("Text");
    data = &assets.Create<GameEventData>("Data");
    thresholds = &assets.Create<FireAtThresholds>("AtThresholds");
    every = &assets.Create<FireEveryIncrement>("Every");
  }

  // Gives the event one firing rule and no channel; the test sets the channel on the returned
  // reference. Call it before Build, which hands the collected list to the manager. The order of
  // calls is also the order of `events`, which some tests index.
  Event& MakeEvent(const std::string& name, EventType* rule) {
    Event& made = assets.Create<Event>(name);
    made.event_name = name;
    made._types = {rule};
    events.push_back(&made);
    return made;
  }

  // Builds the service manager and the analytics manager; `ready` answers the check at once.
  void Build(bool ready = true) {
    // The object stays inactive while components are added and wired, so nothing that runs on
    // activation meets an unset field or a missing service.
    engine::SceneObject& object = host().CreateObject("Analytics");
    object.SetActive(false);
    service = &object.AddComponent<AnalyticsServiceManager>();
    auto recording = std::make_unique<RecordingService>(sent);
    // The raw pointer is taken before the move because ownership then passes to the service
    // manager. It is valid only as long as the manager keeps that service.
    recorder = recording.get();
    service->SetService(std::move(recording));
    manager = &object.AddComponent<AnalyticsManager>();
    manager->_analytics_events = events;
    manager->_data_world = world;
    manager->_world_container = current;
    manager->_service = service;
    object.SetActive(true);
    // By the end of this frame the readiness check must have been asked, since Answer calls the
    // callback that the check stored.
    StepFrames(1);
    if (ready) {
      recorder->Answer("available");
      StepFrames(1);
    }
  }

  User::Data::UserDataWorldContainer* world = nullptr;
  World::WorldData* world_data = nullptr;
  World::WorldContainer* current = nullptr;
  GameEvent* plain = nullptr;
  GameEventString* text = nullptr;
  GameEventData* data = nullptr;
  FireAtThresholds* thresholds = nullptr;
  FireEveryIncrement* every = nullptr;
  std::vector<Event*> events;
  std::vector<std::string> sent;
  RecordingService* recorder = nullptr;
  AnalyticsServiceManager* service = nullptr;
  AnalyticsManager* manager = nullptr;
};

// With thresholds 1, 5 and 10, twelve raises send the plain name at counts 1, 5 and 10, then the
// name with "_max" at 11 and 12, five sends in all. The increment rule sends on each of its three
// raises, although its event carries the same thresholds.
TEST_F(AnalyticsTest, RulesSendAtThresholdsOrEveryTime) {
  struct Case {
    const char* name;
    bool at_thresholds;
    int raises;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"first", true, 1, {"first"}},
      {"milestones", true, 12, {"milestones", "milestones", "milestones", "milestones_max",
                                "milestones_max"}},
      {"each", false, 3, {"each", "each", "each"}},
  };
  for (const Case& c : cases) {
    // The two branches have different pointer types, so one is cast to the common base to give the
    // conditional expression a type.
    Event& counted = MakeEvent(c.name, c.at_thresholds ? static_cast<EventType*>(thresholds) : every);
    counted.thresholds_to_fire_at = {1, 5, 10};
    // Each case gets a channel of its own; on a shared one, raising for one case would also
    // advance the counts of the others.
    counted.event_to_listen_for = &assets.Create<GameEvent>(std::string(c.name) + "Channel");
  }
  Build();
  // Cases and events share an index because MakeEvent appended one event per case, in the same
  // order.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    sent.clear();
    for (int raise = 0; raise < cases[i].raises; ++raise)
      events[i]->event_to_listen_for->Raise("Test", true);
    EXPECT_EQ(sent, cases[i].expected) << cases[i].name;
    // The count follows raises and not sends: "milestones" ends at 12 although only five events
    // went out.
    EXPECT_EQ(events[i]->count_of_event, cases[i].raises) << cases[i].name;
  }
}

// Six raises give five sends. "shop" is appended to the name, the false raise sends nothing, and
// boxed Parameters append their first text, "gems". A box holding 42 sends the bare name, and the
// last two raises show the ignore flags at work.
TEST_F(AnalyticsTest, PayloadsNameTheEventAndFalseRaisesCountOnlyWhenAsked) {
  Event& opened = MakeEvent("opened", every);
  opened.event_string_to_listen_for = text;
  Event& plain_raise = MakeEvent("toggled", every);
  plain_raise.event_to_listen_for = plain;
  Event& modified = MakeEvent("bought", every);
  modified.event_data_to_listen_for = data;
  Build();

  text->Raise("Test", "shop");
  plain->Raise("Test", false);
  data->Raise("Test", engine::Box::Of(Parameters("gems", "10")));
  data->Raise("Test", engine::Box::Of(42));
  // The flags change after Build, so this also checks that they are read at each raise and not
  // fixed when the manager subscribes.
  opened.ignore_string_parameter = true;
  text->Raise("Test", "shop");
  plain_raise.ignore_game_event_boolean = true;
  plain->Raise("Test", false);
  EXPECT_EQ(sent, (std::vector<std::string>{"opened_shop", "bought_gems", "bought", "opened",
                                            "toggled"}));
  // The world in this line is the current world's analytics_key, "world_1", and not its asset
  // name, "World1".
  EXPECT_TRUE(log().Contains("EventTriggered opened value: shop world:world_1 level:main "
                             "prestige:none"));
}

TEST_F(AnalyticsTest, EventsBeforeReadinessAreSentInOrderOnceReady) {
  Event& counted = MakeEvent("counted", every);
  counted.event_to_listen_for = plain;
  Build(/*ready=*/false);
  plain->Raise("Test", true);
  // This goes straight to the service manager, past the analytics manager, and must still keep its
  // place between the two counted events.
  service->LogEvent("direct", "result");
  // A status other than "available" neither releases nor discards what is waiting: the two events
  // held so far must still arrive after the later good answer.
  recorder->Answer("unavailable: no folder");
  StepFrames(1);
  plain->Raise("Test", true);
  EXPECT_TRUE(sent.empty());
  recorder->Answer("available");
  StepFrames(1);
  EXPECT_EQ(sent, (std::vector<std::string>{"counted", "direct", "counted"}));
  // No frame is stepped after this raise, so once the service is ready an event has to go out
  // immediately.
  plain->Raise("Test", true);
  EXPECT_EQ(sent.back(), "counted");
  EXPECT_EQ(sent.size(), 4u);
}

TEST_F(AnalyticsTest, CountsAreSavedAndLoadedPerWorld) {
  Event& counted = MakeEvent("counted", thresholds);
  counted.event_to_listen_for = plain;
  counted.thresholds_to_fire_at = {1, 3};
  // The saved count has to be in place before Build, because the manager takes it over while
  // starting.
  world->data.analytics.Set("counted", 2);
  world->data.OnLoaded();
  Build();
  // This check is what proves the load. From 0, the next raise would reach threshold 1 and send
  // one event too, just as 2 + 1 = 3 reaches threshold 3.
  EXPECT_EQ(counted.count_of_event, 2);
  plain->Raise("Test", true);
  EXPECT_EQ(sent, std::vector<std::string>{"counted"});
  manager->Save();
  EXPECT_EQ(world->data.analytics.Get("counted", 0), 3);
}

// The lines of a file, each parsed as JSON.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty list. A line that is not valid JSON throws, which
  // fails the calling test, so a half-written line cannot pass unnoticed.
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class SinkTest : public testing_support::HostTest {
 protected:
  // Each call opens a sink on the same test folder, so two in a row act as a restart. The default
  // limit, 1 << 20 or 1048576 bytes, is far above what the tests using it write.
  std::unique_ptr<services::LocalAnalyticsSink> MakeSink(std::uint64_t max_bytes = 1 << 20) {
    auto sink =
        std::make_unique<services::LocalAnalyticsSink>(data_dir(), host().clock(), max_bytes);
    sink->CheckDependencies([](std::string) {});
    sink->EnableDataCollection();
    return sink;
  }
  static void Send(services::AnalyticsService& sink, const std::string& name, std::int64_t count) {
    sink.LogEvent(name, {{services::kParameterLocation, std::string("world_1")},
                         {services::kParameterItems, count}});
  }
};

TEST_F(SinkTest, EachEventIsOneJsonLineAndARestartAppends) {
  {
    auto sink = MakeSink();
    Send(*sink, "project_released", 1);
    // Flush writes out the first sink's queue explicitly, while the second sink below relies on
    // its destructor. Both ways must leave a complete line.
    sink->Flush();
  }
  {
    auto sink = MakeSink();
    Send(*sink, "project_released", 2);
  }  // the sink writes what is queued before it goes
  const auto lines = ReadLines(data_dir() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "project_released");
  EXPECT_EQ(lines[0]["world"], "world_1");
  // The sink takes its time from the host's test clock, which is why an exact text can be expected
  // here.
  EXPECT_EQ(lines[0]["time"], "2026-03-14T09:26:53.0000000Z");
  EXPECT_EQ(lines[1]["parameters"]["items"], 2);
}

// Twelve lines overflow 300 bytes more than once, so earlier previous files are replaced.
// Comparing the item numbers on both sides of the last move shows that no line is lost or written
// twice there.
TEST_F(SinkTest, AFullFileMovesAsideKeepingOnePrevious) {
  auto sink = MakeSink(/*max_bytes=*/300);
  for (int i = 1; i <= 12; ++i) Send(*sink, "hire", i);
  sink->Flush();
  const auto current = ReadLines(sink->file());
  const auto previous = ReadLines(sink->previous_file());
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(previous.empty());
  EXPECT_LE(std::filesystem::file_size(sink->file()), 300u);
  EXPECT_EQ(current.back()["parameters"]["items"], 12);
  // The previous file ends right where the current one starts.
  EXPECT_EQ(previous.back()["parameters"]["items"].get<int>() + 1,
            current.front()["parameters"]["items"].get<int>());
}

TEST_F(SinkTest, AFullDiskDropsLinesWithOneWarning) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Opening /dev/full succeeds but writes to it fail as on a full disk. The link must exist before
  // the sink opens its file by that name.
  std::filesystem::create_symlink("/dev/full", data_dir() / "analytics.jsonl");
  auto sink = MakeSink();
  for (int i = 0; i < 3; ++i) Send(*sink, "hire", i);
  sink->Flush();
  // Each of the three lines counts as dropped, yet the log gets a single warning, so a lasting
  // failure does not flood it.
  EXPECT_EQ(sink->dropped_lines(), 3u);
  EXPECT_EQ(log().Count("analytics events are dropped"), 1);
}

// An SDK that starts as told and remembers the activations.
class FakeSdk : public services::SocialSdk {
 public:
  FakeSdk(bool initialized, bool init_succeeds)
      : initialized_(initialized), init_succeeds_(init_succeeds) {}
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> on_init, std::function<void(bool)> on_visibility) override {
    // on_init carries no result, so a caller learns of a failed start only through IsInitialized.
    // The state must therefore be set before the callback runs, and the callback runs after a
    // failure too.
    initialized_ = init_succeeds_;
    visibility = std::move(on_visibility);
    on_init();
  }
  void ActivateApp() override { ++activations; }
  bool IsLoggedIn() const override { return false; }
  void LogOut() override {}
  int activations = 0;
  std::function<void(bool)> visibility;

 private:
  bool initialized_;
  bool init_succeeds_;
};

class SocialTest : public testing_support::HostTest {};

TEST_F(SocialTest, TheSdkStartsOnceAndActivatesTheAppUnlessItFails) {
  struct Case {
    bool initialized;
    bool init_succeeds;
    int activations;
    int warnings;
  };
  // An SDK that is already running is only activated, one that starts is activated once, and one
  // that fails to start gets no activation and one warning.
  for (const Case c : {Case{true, false, 1, 0}, Case{false, true, 1, 0}, Case{false, false, 0, 1}}) {
    engine::SceneObject& object = host().CreateObject("Social");
    object.SetActive(false);
    auto sdk = std::make_unique<FakeSdk>(c.initialized, c.init_succeeds);
    // The reference is taken before ownership moves to the manager and may be used only until the
    // object is destroyed at the end of the round.
    FakeSdk& seen = *sdk;
    // The log gathers warnings over all rounds, so each round compares against its own starting
    // count.
    const int warnings_before = log().Warnings();
    object.AddComponent<SocialManager>().SetSdk(std::move(sdk));
    object.SetActive(true);
    EXPECT_EQ(seen.activations, c.activations);
    EXPECT_EQ(log().Warnings() - warnings_before, c.warnings);
    // The callback is set only by Init, so a round in which Init is not called skips the pause
    // checks. Hiding the app must stop game time and showing it must restore the scale to 1.
    if (seen.visibility) {
      seen.visibility(false);
      EXPECT_EQ(host().time().time_scale, 0.0f);
      seen.visibility(true);
      EXPECT_EQ(host().time().time_scale, 1.0f);
    }
    host().Destroy(object);
  }
}

}  // namespace
