// The headless runner and the log file, in process.
#include "studio/headless.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "studio/log_file.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HeadlessTest : public ::testing::Test {
 protected:
  game::GameOptions Options() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.step = 0.5f;
    return options;
  }
  testing_support::TempDir folder;
};

// Days are counted on the calendar from the loaded date, so a second run continues where the
// saved date left off and both end on the same hour they began.
TEST_F(HeadlessTest, DaysEndExactlyOnTheCalendarFromTheLoadedDate) {
  for (const int expected_date : {3, 5}) {
    game::Game game(Options());
    studio::HeadlessLength length;
    length.days = 2;
    const studio::HeadlessOutcome outcome = studio::RunHeadless(game, length);
    EXPECT_EQ(outcome.end, studio::HeadlessEnd::kFinished);
    EXPECT_EQ(outcome.minutes_played, 2 * 24 * 60);
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    const DateTimeData now = TimeManager::GetDateTimeData();
    EXPECT_EQ(now.date(), expected_date);
    EXPECT_EQ(now.TimeToString(), "09:00 AM");
    EXPECT_NE(game.Summary(outcome.report()).find("2 days of in-game time"), std::string::npos);
  }
}

TEST_F(HeadlessTest, ACalendarStuckInAPauseStopsTheRunAndSaysSo) {
  game::Game game(Options());
  game.Step();  // loads
  game.app().calendar->Pause(true);
  studio::HeadlessLength length;
  length.days = 1;
  length.stall_frames = 50;
  const studio::HeadlessOutcome outcome = studio::RunHeadless(game, length);
  EXPECT_EQ(outcome.end, studio::HeadlessEnd::kStuck);
  EXPECT_EQ(outcome.frames, 50);
  EXPECT_EQ(outcome.minutes_played, 0);
  EXPECT_NE(outcome.message.find("stuck in a pause"), std::string::npos) << outcome.message;
  EXPECT_TRUE(game.quit_done());
  EXPECT_NE(game.Summary(outcome.report()).find("Stopped early: the calendar stood still"),
            std::string::npos);
}

TEST_F(HeadlessTest, FramesRunExactly) {
  game::Game game(Options());
  studio::HeadlessLength length;
  length.frames = 7;
  const studio::HeadlessOutcome outcome = studio::RunHeadless(game, length);
  EXPECT_EQ(outcome.end, studio::HeadlessEnd::kFinished);
  EXPECT_EQ(outcome.frames, 7);
  EXPECT_EQ(game.host().time().frame_count, 7);
}

// A small cap shows the rotation: the newest lines are in the file, the older ones move up a
// generation, the oldest beyond the last generation are dropped, and no file passes the cap.
TEST(LogFileTest, RotatesAtTheCapKeepingGenerations) {
  testing_support::TempDir folder;
  const fs::path file = folder.path() / "studio.log";
  std::vector<std::string> lines;
  {
    studio::LogFile log(file, 40, 2);
    ASSERT_TRUE(log.is_open());
    for (int i = 0; i < 10; ++i) {
      lines.push_back("line " + std::to_string(i) + " of the log");  // 16 bytes with the break
      log.Write(lines.back());
    }
  }
  EXPECT_TRUE(fs::exists(fs::path(file.string() + ".2")));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".3")));
  std::string kept;
  for (const char* suffix : {".2", ".1", ""}) {
    const fs::path part = file.string() + suffix;
    EXPECT_LE(fs::file_size(part), 40u) << part;
    kept += ReadAll(part);
  }
  std::string newest;
  for (std::size_t i = lines.size() - 6; i < lines.size(); ++i) newest += lines[i] + "\n";
  EXPECT_EQ(kept, newest);

  // The next run starts a new file and keeps the last one as the first generation.
  const std::string last_run = ReadAll(file);
  {
    studio::LogFile log(file, 40, 2);
    log.Write("a new run");
  }
  EXPECT_EQ(ReadAll(file), "a new run\n");
  EXPECT_EQ(ReadAll(file.string() + ".1"), last_run);
}

// A previous log that cannot be moved on is continued, never truncated; a full disk loses lines
// and nothing else.
TEST(LogFileTest, AStartNeverTruncatesThePreviousLog) {
  testing_support::TempDir folder;
  const fs::path file = folder.path() / "studio.log";
  std::ofstream(file) << "the last run\n";
  fs::create_directories(file.string() + ".1/in the way");  // the only generation is taken
  {
    studio::LogFile log(file, 1000, 1);
    log.Write("a new run");
  }
  EXPECT_EQ(ReadAll(file), "the last run\na new run\n");

  testing::internal::CaptureStderr();
  studio::LogFile full("/dev/full");
  full.Write("lost");
  full.Write("lost too");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: [Log] cannot write the log file; lines are lost\n");
}

TEST(LogFileTest, StderrShowsEachWarningOnceAndCountsTheRepeats) {
  testing::internal::CaptureStderr();
  studio::StderrEcho echo(false);
  echo.Write("an info line", false);
  for (int i = 0; i < 3; ++i) echo.Write("warning: cannot save", true);
  echo.Write("warning: something else", true);
  echo.Finish("every line is in studio.log");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: cannot save\nwarning: something else\n"
            "(2 repeated warnings were not shown again; every line is in studio.log)\n");
}

}  // namespace
