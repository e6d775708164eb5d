/*
 * Checks the in-game calendar from the plain date value up to the clock panel that shows it. The
 * date tests build values and compare their weekdays, counters, texts and saved form. The calendar
 * tests share one static date and six static listener lists: a fixture resets the date and records
 * which lists fire, a test makes a calendar and steps host frames or calls Tick, and each tick
 * moves the date on by ten minutes. The last test covers a separate timer that counts seconds
 * multiplied by a shared scale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/time_keeper.hpp"
#include "calendar/time_manager.hpp"
#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "persistence/json_forms.hpp"
#include "persistence/user_data_containers.hpp"
#include "support/fixtures.hpp"

namespace {

// The day of the month comes first, then month and year, so At(14, 6, 2, 0, 0) is the 14th of the
// sixth month of year 2.
DateTimeData At(int date, int month, int year, int hour, int minutes) {
  return DateTimeData(date, month, year, hour, minutes);
}

TEST(DateTimeDataTest, BuildsWeekdaySeasonAndCounters) {
  const DateTimeData first = At(1, 1, 1, 0, 0);
  EXPECT_EQ(first.day(), Days::Mon);
  EXPECT_EQ(first.season(), Season::Winter);
  // The day counter does not start at 1: the first day of year 1 already stands at 113, its own
  // date plus four times 28.
  EXPECT_EQ(first.total_number_days(), 1 + 4 * 28);
  // Months have 28 days, exactly four weeks, so the date alone fixes the weekday: the 1st is a
  // Monday and the 7th a Sunday in every month.
  EXPECT_EQ(At(7, 3, 1, 0, 0).day(), Days::Sun);
  EXPECT_EQ(At(14, 6, 2, 0, 0).season(), Season::Summer);
  EXPECT_EQ(At(1, 10, 2, 0, 0).season(), Season::Fall);
  EXPECT_THROW(At(1, 13, 1, 0, 0), std::invalid_argument);
  EXPECT_THROW(At(1, 0, 1, 0, 0), std::invalid_argument);
}

TEST(DateTimeDataTest, TextForms) {
  struct Case {
    int hour, minutes;
    const char* text;
  };
  // The edges of the 12-hour clock: hour 0 reads as 12 AM, hour 12 as 12 PM, and 13 is the first
  // hour that wraps back to 01.
  for (const Case& c :
       {Case{0, 5, "12:05 AM"}, Case{0, 30, "12:30 AM"}, Case{11, 59, "11:59 AM"},
        Case{12, 0, "12:00 PM"}, Case{13, 0, "01:00 PM"}, Case{23, 50, "11:50 PM"}}) {
    EXPECT_EQ(At(1, 1, 1, c.hour, c.minutes).TimeToString(), c.text) << c.hour << ":" << c.minutes;
  }
  // The last number is the year, padded to two digits. Month and year are both 4 here, and the
  // next case, with year 123, tells them apart and shows that longer years are not cut.
  EXPECT_EQ(At(3, 4, 4, 9, 0).DateToString(), "Wed 3 04");
  EXPECT_EQ(At(3, 4, 123, 9, 0).DateToString(), "Wed 3 123");
  const DateTimeData d = At(1, 3, 1, 13, 0);
  EXPECT_EQ(d.ToString(), "Date: Mon 1 01 Season: Spring Time: 01:00 PM \nTotal Days: " +
                              std::to_string(d.total_number_days()) +
                              " | Total Weeks: " + std::to_string(d.total_number_weeks()));
}

TEST(DateTimeDataTest, TimesOfDayAndWeekend) {
  // The three ranges leave a gap: hour 18 is neither afternoon, which ends at 17, nor night, which
  // begins at 19.
  for (int hour = 0; hour < 24; ++hour) {
    const DateTimeData d = At(6, 1, 1, hour, 0);
    EXPECT_EQ(d.IsNight(), hour >= 19 || hour <= 5) << hour;
    EXPECT_EQ(d.IsMorning(), hour >= 6 && hour <= 12) << hour;
    EXPECT_EQ(d.IsAfternoon(), hour >= 13 && hour <= 17) << hour;
  }
  EXPECT_TRUE(At(6, 1, 1, 0, 0).IsWeekend());
  EXPECT_TRUE(At(7, 1, 1, 0, 0).IsWeekend());
  EXPECT_FALSE(At(5, 1, 1, 0, 0).IsWeekend());
  EXPECT_TRUE(At(5, 1, 1, 0, 0).IsParticularDay(Days::Fri));
}

TEST(DateTimeDataTest, WeekCounterGrowsFromSundayToMondayOnly) {
  DateTimeData d = At(27, 1, 1, 0, 0);  // a Saturday
  const int weeks = d.total_number_weeks();
  d.AdvanceDay();  // Sunday the 28th
  EXPECT_EQ(d.total_number_weeks(), weeks);
  d.AdvanceDay();  // Monday the 1st of February
  EXPECT_EQ(d.day(), Days::Mon);
  EXPECT_EQ(d.date(), 1);
  EXPECT_EQ(d.month(), Month::February);
  EXPECT_EQ(d.total_number_weeks(), weeks + 1);
  // Twenty-eight days from a Monday cross four more week starts, which with the one already
  // counted makes five.
  d.AdvanceDays(28);
  EXPECT_EQ(d.month(), Month::March);
  EXPECT_EQ(d.total_number_weeks(), weeks + 5);
}

TEST(DateTimeDataTest, SavedFormHasFieldsThenPropertiesAndReadsTheFields) {
  const DateTimeData d = At(9, 5, 2, 14, 40);
  const std::string text = User::ToJsonText(d);
  const auto j = nlohmann::ordered_json::parse(text);
  // Only the ordered JSON type keeps the keys in written order. The plain type used for reading
  // back sorts them, so loading cannot depend on the order.
  EXPECT_EQ(j.begin().key(), "_day");
  EXPECT_EQ(j["current_week_in_year"], d.current_week_in_year());
  // Counts stored fields and computed properties together, so adding or dropping either in the
  // saved form changes this number.
  EXPECT_EQ(j.size(), 18u);
  DateTimeData back;
  User::FromJsonValue(nlohmann::json::parse(text), back);
  EXPECT_EQ(back, d);
}

// A base class rather than a member, and listed before HostTest, so that the registry is built
// first and destroyed last. The world container that calendars point to thus outlives the host and
// its components.
struct WithAssets {
  engine::AssetRegistry assets;
};

class TimeManagerTest : public WithAssets, public testing_support::HostTest {
 protected:
  TimeManagerTest() {
    // The date is static and would otherwise carry over from the test before.
    TimeManager::_date_time = DateTimeData();
    for (auto [list, label] : Lists()) {
      // The pair of fixture and label is the key under which the destructor removes the callback
      // again.
      list->Add({this, label},
                [this, label = std::string(label)](DateTimeData) { fired.push_back(label); });
    }
  }
  ~TimeManagerTest() override {
    // The lists outlive the fixture, so a callback left behind would write to a destroyed `fired`
    // in the next test.
    for (auto [list, label] : Lists()) list->Remove({this, label});
  }
  static std::vector<std::pair<TimeManager::DateTimeList*, const char*>> Lists() {
    return {{&TimeManager::OnDateTimeChanged, "change"}, {&TimeManager::OnDayChanged, "day"},
            {&TimeManager::OnWeekChanged, "week"},       {&TimeManager::OnMonthChanged, "month"},
            {&TimeManager::OnSeasonChanged, "season"},   {&TimeManager::OnYearChanged, "year"}};
  }

  // Creates the calendar on an inactive object and activates it only after the start date and
  // world are set, so that activation already finds them. The object's name, Calendar, is also the
  // key of its saved date.
  TimeManager& Make(DateTimeData start = At(1, 1, 1, 9, 0)) {
    auto& object = host().CreateObject("Calendar");
    object.SetActive(false);
    auto& manager = object.AddComponent<TimeManager>();
    manager._date_in_month = start.date();
    manager._month = static_cast<int>(start.month());
    manager._year = start.year();
    manager._hour = start._hour;
    manager._minutes = start._minutes;
    manager._user_data_word = &world;
    object.SetActive(true);
    return manager;
  }

  User::Data::UserDataWorldContainer& world =
      assets.Create<User::Data::UserDataWorldContainer>("World");
  // Labels of the lists in the order they fired; tests clear it to look at one stretch of time.
  std::vector<std::string> fired;
};

TEST_F(TimeManagerTest, TicksOncePerSecondAndShowsTheDateAtStart) {
  Make();
  StepFrames(1);
  EXPECT_EQ(fired, std::vector<std::string>{"change"});  // before the first tick
  // Four frames of 0.25 s make one tick, and six ticks of ten minutes take the clock from 09:00 to
  // 10:00.
  StepFrames(6 * 4, 0.25f);                              // six ticks of a second make an hour
  EXPECT_EQ(TimeManager::GetDateTimeData()._hour, 10);
  EXPECT_EQ(TimeManager::GetDateTimeData()._minutes, 0);
  fired.clear();
  // 144 ticks of ten minutes are 24 hours, so this ends at 10:00 the next day and passes midnight
  // once.
  StepFrames(144 * 4, 0.25f);
  EXPECT_EQ(TimeManager::GetDateTimeData().date(), 2);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "day"), 1);
}

TEST_F(TimeManagerTest, OneTickAcrossTheYearFiresEachBoundaryOnceInOrder) {
  struct Case {
    DateTimeData from;
    std::vector<std::string> fired;
  };
  // The last ten minutes of a year that ends on a Sunday, so a single tick crosses day, week,
  // month and year together. The season stays the same into January, which is why it is absent
  // from the expected list.
  DateTimeData new_year = At(28, 12, 3, 23, 50);
  ASSERT_EQ(new_year.day(), Days::Sun);
  const Case cases[] = {
      {new_year, {"change", "day", "week", "month", "year"}},
      {At(28, 2, 1, 23, 50), {"change", "day", "week", "month", "season"}},
      {At(3, 2, 1, 23, 50), {"change", "day"}},
      {At(3, 2, 1, 22, 50), {"change"}},
  };
  TimeManager& manager = Make();
  StepFrames(1);
  for (const Case& c : cases) {
    // Tick moves on from the shared date, so overwriting it places the calendar at any moment
    // without stepping there.
    TimeManager::_date_time = c.from;
    fired.clear();
    manager.Tick();
    EXPECT_EQ(fired, c.fired) << c.from.ToString();
  }
  EXPECT_EQ(TimeManager::GetDateTimeData().month(), Month::February);
  TimeManager::_date_time = new_year;
  manager.Tick();
  const DateTimeData after = TimeManager::GetDateTimeData();
  EXPECT_EQ(after.TimeToString(), "12:00 AM");
  EXPECT_EQ(after.DateToString(), "Mon 1 04");
  EXPECT_EQ(after.month(), Month::January);
}

TEST_F(TimeManagerTest, LongFramesTickOnceAndPauseHoldsTheClock) {
  TimeManager& manager = Make();
  StepFrames(1);
  const DateTimeData start = TimeManager::GetDateTimeData();
  // A frame of 2.5 s still gives one tick, and the 1.5 s left over are dropped, not saved up for
  // later ticks.
  host().Step(2.5f);
  EXPECT_EQ(TimeManager::GetDateTimeData()._minutes, start._minutes + 10);
  EXPECT_EQ(manager._current_time_between_ticks, 0.0f);
  // Leaves half a tick pending. The pause must keep it, so that another 0.5 s after resuming
  // completes the tick.
  host().Step(0.5f);
  manager.Pause(true);
  StepFrames(200);
  EXPECT_EQ(manager._current_time_between_ticks, 0.5f);
  EXPECT_EQ(TimeManager::GetDateTimeData()._minutes, start._minutes + 10);
  manager.Pause(false);
  host().Step(0.5f);
  EXPECT_EQ(TimeManager::GetDateTimeData()._minutes, start._minutes + 20);
}

struct TickStep {
  float step;
  int frames_per_tick;
};

class CalendarTickTest : public TimeManagerTest, public ::testing::WithParamInterface<TickStep> {
 protected:
  // Ticks since the default start at 09:00, from the date.
  static int Ticks() {
    // Turns both moments into minutes and divides by the ten minutes of a tick: 09:00 on the
    // following day gives 1440 / 10 = 144.
    const DateTimeData now = TimeManager::GetDateTimeData();
    const int start = At(1, 1, 1, 9, 0).total_number_days() * 24 * 60 + 9 * 60;
    return (now.total_number_days() * 24 * 60 + now._hour * 60 + now._minutes - start) / 10;
  }
};

// Sixty frames of 1/60 s are one tick, and so on for every step that divides a second: the
// N-th tick comes exactly on frame N × frames per tick, also ten thousand seconds in.
TEST_P(CalendarTickTest, TicksExactlyOnTimeWithoutDrift) {
  const auto [step, per_tick] = GetParam();
  TimeManager& manager = Make();
  int ticks_run = 0;
  for (const int ticks : {1, 3, 10'000}) {
    // The targets are totals, so each round runs only the difference, less one frame. From tick 1
    // to tick 3 at 60 frames a tick that is 119 frames, and the single frame after it must bring
    // the tick.
    StepFrames((ticks - ticks_run) * per_tick - 1, step);
    EXPECT_EQ(Ticks(), ticks - 1) << "one frame before tick " << ticks;
    StepFrames(1, step);
    EXPECT_EQ(Ticks(), ticks);
    ticks_run = ticks;
    EXPECT_EQ(manager.FramesForTicks(ticks, step), std::int64_t{ticks} * per_tick);
  }
  // Exactly zero, even though a step such as 0.1f has no exact binary form: rounding errors must
  // not pile up between ticks.
  EXPECT_EQ(manager._current_time_between_ticks, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Steps, CalendarTickTest,
                         ::testing::Values(TickStep{1.0f / 60, 60}, TickStep{1.0f / 30, 30},
                                           TickStep{1.0f / 120, 120}, TickStep{0.1f, 10},
                                           TickStep{0.5f, 2}, TickStep{1.0f, 1}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // frame count names the case instead of the fractional step.
                           return std::to_string(info.param.frames_per_tick) + "FramesATick";
                         });

// Steps that do not divide a second tick on the frame nearest each tick's moment, so the
// calendar keeps time on average; FramesForTicks counts the way the ticking goes.
TEST_F(TimeManagerTest, StepsThatDoNotDivideASecondKeepTimeOnAverage) {
  // With 0.3 s, for example, tick 1 falls on frame 3 (0.9 s) and tick 2 on frame 7 (2.1 s).
  for (const float step : {0.3f, 0.75f, 0.7f / 60.0f}) {
    TimeManager& manager = Make();
    fired.clear();
    int ticks = -1;  // Start shows the date in the first frame
    for (std::int64_t frame = 1; ticks < 40; ++frame) {
      host().Step(step);
      const auto changes = static_cast<int>(std::count(fired.begin(), fired.end(), "change"));
      // The start's own change counts as tick 0. At 0.75 s the first frame brings both that change
      // and the first tick, so the count may jump from -1 straight to 1.
      if (changes - 1 == ticks) continue;
      ticks = changes - 1;
      if (ticks == 0) continue;
      EXPECT_EQ(manager.FramesForTicks(ticks, step), frame) << step << " tick " << ticks;
      // Each tick is within half a frame of its moment.
      EXPECT_NEAR(static_cast<double>(frame) * step, ticks, step / 2 + 1e-5) << step;
    }
    // Two live calendars would both advance the one static date, so each step gets its own.
    host().Destroy(manager.object());
  }
}

TEST_F(TimeManagerTest, SavesUnderItsNameAndLoadsWhenTheWorldLoads) {
  TimeManager& manager = Make(At(5, 2, 1, 8, 0));
  world.data.time.Set("Calendar", At(20, 7, 3, 15, 30));
  // No frame has run yet, so the calendar must listen for loads from its activation on.
  world.data.OnLoaded();
  EXPECT_EQ(TimeManager::GetDateTimeData(), At(20, 7, 3, 15, 30));
  manager.Tick();
  manager.Save();
  EXPECT_EQ(world.data.time.Get("Calendar", {}), At(20, 7, 3, 15, 40));
  // A world without a date for this calendar starts from the start date.
  world.data.time.Value().clear();
  world.data.OnLoaded();
  EXPECT_EQ(TimeManager::GetDateTimeData(), At(5, 2, 1, 8, 0));
  host().Destroy(manager.object());
  StepFrames(1);
  world.data.OnLoaded();  // the destroyed calendar no longer listens
  EXPECT_EQ(TimeManager::GetDateTimeData(), At(5, 2, 1, 8, 0));
}

TEST_F(TimeManagerTest, ClockShowsTheDateAndLightsToday) {
  auto& panel = host().CreateObject("Clock");
  panel.SetActive(false);
  auto& clock = panel.AddComponent<ClockManager>();
  auto& year = panel.AddComponent<engine::ui::Text>();
  auto& time = panel.AddComponent<engine::ui::Text>();
  auto& week = panel.AddComponent<engine::ui::Text>();
  clock._year_text = &year;
  clock._time_text = &time;
  clock._week_text = &week;
  // Indicators run from Monday, so index 2 is the one lit for Wednesday the 3rd.
  for (int i = 0; i < 7; ++i) {
    clock._day_of_week_indicators.push_back(
        &panel.CreateChild("Day" + std::to_string(i)).AddComponent<engine::ui::Image>());
  }
  panel.SetActive(true);
  Make(At(3, 1, 2, 13, 20));
  StepFrames(30);
  EXPECT_EQ(year.text, "2");
  EXPECT_EQ(time.text, "01:20 PM");
  EXPECT_EQ(week.text, std::to_string(At(3, 1, 2, 0, 0).current_week_in_month()));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(clock._day_of_week_indicators[i]->color,
              i == 2 ? clock._active_day_color : clock._off_day_color)
        << i;
  }
  // Deactivating the panel must take its callback off the static list, which lives on without it.
  panel.SetActive(false);
  EXPECT_FALSE(TimeManager::OnDateTimeChanged.Contains({&clock, "UpdateTime"}));
}

TEST(TimeKeeperTest, CountsScaledSecondsAndFollowsTheSharedScale) {
  engine::AssetRegistry assets;
  auto& scale = assets.Create<Utilities::Generic::SharedFloat>("Scale");
  auto& data = assets.Create<TimeData>("Timer");
  scale._value = 2.0f;
  engine::Host host;
  auto& keeper = host.CreateObject("Keeper").AddComponent<TimeKeeper>();
  keeper._shared_time_scale = &scale;
  keeper._time_data = &data;
  keeper.InitiateTimer();
  // Half a second at scale 2 counts as 1.0; the later half second at scale 3 adds 1.5 and makes
  // 2.5.
  host.Step(0.5f);
  EXPECT_FLOAT_EQ(keeper.GetTimeInSeconds(), 1.0f);
  scale.set_value(3.0f);
  host.Step(0.5f);
  EXPECT_FLOAT_EQ(keeper.GetTimeInSeconds(), 2.5f);
  keeper.Pause(true);
  host.Step(1.0f);
  EXPECT_FLOAT_EQ(keeper.GetTimeInSeconds(), 2.5f);
  keeper.Reset();
  EXPECT_EQ(keeper.GetTimeInSeconds(), 0.0f);
  host.Destroy(keeper.object());
  // The scale belongs to the registry and outlives the keeper, so a destroyed keeper has to take
  // its listener away.
  EXPECT_TRUE(scale.on_value_changed.empty());
}

}  // namespace
