// Studio events through the composed game and its content: a project reaches an event's point,
// the calendar stops at the prompt, the chosen member works the event under the spotlight while
// the player taps for encouragement, and the summary closes with the calendar running again;
// each event happens once per project.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/component_listener.hpp"
#include "events/events_manager.hpp"
#include "game/game.hpp"
#include "staff/npc_controller.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

TEST(EventRules, CyclesGrowWithTheSquareRootOfTheLevelMultiplier) {
  const struct {
    float level_multiplier;
    int cycles;
  } cases[] = {{0.0f, 2}, {1.0f, 2}, {3.9f, 2}, {4.0f, 3}, {9.0f, 4}, {16.0f, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(Events::EventCycles(c.level_multiplier), c.cycles) << c.level_multiplier;
}

TEST(EventRules, ACycleMakesItsDrawnCountRoundedUp) {
  EXPECT_EQ(Events::ContributionCount(5.2f), 6);
  EXPECT_EQ(Events::ContributionCount(5.0f), 5);
}

// The day-change check on a bare manager: due events in list order, one a day, none once
// production is over.
// The assets outlive the host (a base destroyed after it), as content outlives every scene.
struct CheckAssets {
  struct {
    Project::ProjectType type;
    Project::SharedProject current;
    GameEventData triggered;
    GameEvent pause;
    Events::EventData early, late;
  } assets_;
};

class EventsCheckTest : protected CheckAssets, public testing_support::HostTest {
 protected:
  void SetUp() override {
    assets_.early.key = "early";
    assets_.early.percentage_completion_to_trigger_at = 0.3f;
    assets_.late.key = "late";
    assets_.late.percentage_completion_to_trigger_at = 0.35f;
    manager_ = &host().CreateObject("Events").AddComponent<Events::EventsManager>();
    manager_->_current_project = &assets_.current;
    manager_->_events = {&assets_.early, &assets_.late};
    manager_->_event_triggered = &assets_.triggered;
    manager_->_pause_time = &assets_.pause;
    auto& ears = host().CreateObject("Ears").AddComponent<ComponentListener>();
    ears.Add(assets_.triggered, [this](const engine::Box& payload) {
      if (const auto* event = payload.As<Events::EventData>()) raised_.push_back(event->key);
    });
    StepFrames(1);
  }
  void Progress(float completion) {
    if (!project_) {
      Project::ProjectSettings settings;
      settings.type = &assets_.type;
      project_ = std::make_shared<Project::Project>(settings, DateTimeData{}, nullptr, nullptr);
      assets_.current.SetValue(project_);
    }
    project_->completion_percentage = completion;
  }
  // A day change; the event it raised (if any) is then handled.
  void Day() {
    manager_->CheckForEvents(DateTimeData{});
    if (manager_->_event_in_progress) {
      for (Events::EventData* event : manager_->_events)
        if (event->key == raised_.back()) event->triggered_this_project = true;
      manager_->_event_in_progress = false;
    }
  }

  Events::EventsManager* manager_ = nullptr;
  std::shared_ptr<Project::Project> project_;
  std::vector<std::string> raised_;
};

TEST_F(EventsCheckTest, DueEventsComeInListOrderOneADayAndNotAfterProduction) {
  Progress(0.2f);
  Day();
  EXPECT_TRUE(raised_.empty());
  Progress(0.36f);  // both are due
  Day();
  EXPECT_EQ(raised_, (std::vector<std::string>{"early"}));
  Day();
  EXPECT_EQ(raised_, (std::vector<std::string>{"early", "late"}));
  Day();
  EXPECT_EQ(raised_.size(), 2u);
  // A new project can have them again, but not once its production is over.
  manager_->ResetEvents();
  Progress(1.0f);
  Day();
  EXPECT_EQ(raised_.size(), 2u);
}

class EventsTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() {
    return testing_support::StartGame(
        folder.path(), [](game::GameOptions& options) { options.studio_events = true; });
  }
  template <class T>
  static T& Get(game::Game& game, const std::string& name) {
    return game.assets().Get<T>(name);
  }
  static void StartProject(game::Game& game, const std::string& quality) {
    Project::ProjectSettings settings{"Pilot", &Get<Project::ProjectType>(game, "AnimatedShort"),
                                      &Get<Project::ProjectCategory>(game, "CategoryComedy"),
                                      &Get<Project::ProjectCategory>(game, "GenreSlapstick"),
                                      &Get<Project::ProjectQuality>(game, quality)};
    game.projects().start_project->Raise("test", engine::Box::Of(settings));
  }
  // Steps until `done` holds; false when it did not within `seconds` of frames.
  template <class Done>
  static bool StepUntil(game::Game& game, Done done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.25f); ++i) {
      if (done()) return true;
      game.Step();
    }
    return done();
  }

  testing_support::TempDir folder;
};

TEST_F(EventsTest, AnEventGoesFromThePromptToTheSummaryWithTheCalendarStoppedAndRestarted) {
  auto game = Start();
  const game::EventsScene& events = game->events();
  ASSERT_NE(events.prompt, nullptr);
  ASSERT_NE(events.summary, nullptr);
  ASSERT_NE(events.encouragement, nullptr);
  TimeManager& calendar = *game->app().calendar;
  engine::Lighting& lights = *game->scene().lighting;
  const float full_light = lights.level;
  StartProject(*game, "QualityRough");
  ASSERT_TRUE(StepUntil(
      *game, [&] { return events.prompt->shown(); }, 600));

  // The prompt: the event's question and a row per member; the calendar holds still.
  Events::EventData* event = events.prompt->event();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->key, "table_read");
  EXPECT_EQ(events.prompt->_description->text,
            "Who do you want to have " + event->description + "?");
  ASSERT_GE(events.prompt->rows_shown(), 1u);
  EXPECT_TRUE(calendar._paused);
  const DateTimeData asked = TimeManager::GetDateTimeData();
  for (int i = 0; i < 40; ++i) game->Step();
  EXPECT_EQ(TimeManager::GetDateTimeData().total_number_days(), asked.total_number_days());
  EXPECT_EQ(TimeManager::GetDateTimeData()._hour, asked._hour);

  Events::EventStaffRow* row = events.prompt->rows()[0];
  ASSERT_FALSE(row->member->is_contractor);
  ASSERT_TRUE(testing_support::Press(*game, row->_button));
  EXPECT_FALSE(events.prompt->shown());

  // At the desk: the summary counts, the lights dim, the spotlight follows; taps encourage.
  ASSERT_TRUE(StepUntil(
      *game, [&] { return events.summary->shown(); }, 600));
  EXPECT_TRUE(calendar._paused);
  EXPECT_EQ(events.summary->_status_text->text, "Contributing...");
  EXPECT_FALSE(events.summary->_button->interactable);
  EXPECT_TRUE(events.lights->spotlight_on());
  for (int i = 0; i < 8; ++i) game->Step();
  EXPECT_LT(lights.level, full_light);
  const glm::vec3 member = row->member->object().position();
  EXPECT_NEAR(lights.spotlight.position.x, member.x, 1e-3f);
  EXPECT_NEAR(lights.spotlight.position.z, member.z, 1e-3f);
  auto& bonus = Get<Utilities::Generic::SharedInt>(*game, "ProjectEncouragementBonus");
  for (int tap = 0; tap < events.encouragement->_num_taps_per_tier[0]; ++tap)
    ASSERT_TRUE(testing_support::Press(*game, events.encouragement->_button));
  EXPECT_EQ(bonus.Value(), 1);

  ASSERT_TRUE(StepUntil(
      *game, [&] { return events.summary->_status_text->text == "Ok"; }, 300));
  EXPECT_TRUE(event->triggered_this_project);
  EXPECT_FALSE(calendar._paused);
  EXPECT_FALSE(events.lights->spotlight_on());
  int counted = 0;
  for (std::size_t kind = 0; kind < 4; ++kind) counted += events.summary->total(kind);
  EXPECT_GT(counted, 0);
  ASSERT_TRUE(testing_support::Press(*game, events.summary->_button));
  EXPECT_FALSE(events.summary->shown());
  for (int i = 0; i < 8; ++i) game->Step();
  EXPECT_FLOAT_EQ(lights.level, full_light);
  const int day = TimeManager::GetDateTimeData().total_number_days();
  ASSERT_TRUE(StepUntil(
      *game, [&] { return TimeManager::GetDateTimeData().total_number_days() > day; }, 300));
}

TEST_F(EventsTest, EachEventHappensOncePerProjectAndAgainInTheNext) {
  auto game = Start();
  const game::EventsScene& events = game->events();
  std::map<std::string, int> prompts;
  auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
  ears.Add(*events.manager->_event_triggered, [&prompts](const engine::Box& payload) {
    if (const auto* event = payload.As<Events::EventData>()) ++prompts[event->key];
  });
  // Answers every prompt with the first employee and closes every summary.
  const auto play_events = [&] {
    if (events.prompt->shown()) testing_support::Press(*game, events.prompt->rows()[0]->_button);
    if (events.summary->shown() && events.summary->_button->interactable)
      testing_support::Press(*game, events.summary->_button);
  };
  Project::ProjectManager& manager = *game->projects().manager;
  for (int project = 1; project <= 2; ++project) {
    StartProject(*game, "QualityRough");
    ASSERT_TRUE(StepUntil(
        *game,
        [&] {
          play_events();
          return manager.current_project() != nullptr &&
                 manager.current_project()->completion_percentage >= 1.0f;
        },
        3000));
    // A rough project lasts three days: the events of its first two days.
    EXPECT_EQ(prompts.size(), 2u);
    for (const auto& [key, count] : prompts) EXPECT_EQ(count, project) << key;
    game->projects().proceed_with_editing->Raise("test", false);
    game->Step();
    game->projects().release_project->Raise("test", true);
    if (game->projects().reviews_closed != nullptr)
      game->projects().reviews_closed->Raise("test", true);
  }
}

}  // namespace
