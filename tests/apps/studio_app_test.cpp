// Runs the built studio executable as a process, the way players, scripts and CI run it.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>

#include "persistence/loader.hpp"
#include "persistence/user_data.hpp"
#include "studio_process.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using studio_process::Result;
using studio_process::StudioApp;

TEST_F(StudioApp, HeadlessRunsAndQuitsCleanly) {
  const Result result = Run("--headless --frames 600 --autoplay --seed 7" + DataDir());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("600 frames"), std::string::npos) << result.output;
  EXPECT_TRUE(fs::is_directory(temp_.path() / "data"));
}

TEST_F(StudioApp, WithoutADisplayPlaysHeadlessInstead) {
  const Result result = Run("--frames 60" + DataDir());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("No display"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("60 frames"), std::string::npos) << result.output;
}

TEST_F(StudioApp, TerminationSignalEndsTheRunThroughTheQuitPath) {
  // timeout sends SIGTERM after two seconds and passes on studio's own exit status.
  const Result result =
      Run("--headless --frames 100000000" + DataDir(), "timeout --preserve-status -s TERM 2");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("Stopped early: interrupted by SIGTERM after"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("Saved in"), std::string::npos) << result.output;
}

// A screenshot or a render benchmark leaves the player's own data folder alone.
TEST_F(StudioApp, ScreenshotIsAColourfulPngAndLeavesThePlayersDataAlone) {
  const fs::path home = temp_.path() / "home";
  const std::string player =
      "HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "data").string() + "' ";
  // Mesa keeps some memory until exit, which the leak checker of a sanitised build would report.
  const std::string offscreen =
      "SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=0 ";
  const fs::path shot = temp_.path() / "shot.png";
  const Result result = Run("--screenshot '" + shot.string() + "' --frames 3", player + offscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const Result bench = Run("--bench-render 2", player + offscreen);
  EXPECT_EQ(bench.exit_code, 0) << bench.output;
  EXPECT_FALSE(fs::exists(home / "data" / "studio")) << "the player's data folder was touched";

  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load(shot.c_str(), &width, &height, &channels, 4), stbi_image_free);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 540);
  EXPECT_EQ(height, 960);
  std::unordered_set<std::uint32_t> colours;
  const auto* rgba = reinterpret_cast<const std::uint32_t*>(pixels.get());
  for (int i = 0; i < width * height; ++i) colours.insert(rgba[i]);
  EXPECT_GT(colours.size(), 200u) << "the screenshot looks blank";
}

// Every mistake gets one short line naming the flag and what it accepts, and exit code 2.
TEST_F(StudioApp, BadArgumentsExitWithTwoAndSayWhatIsAccepted) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--no-such-flag", "--no-such-flag"},
      {"--frames 0", "--frames: expects a whole number of at least 1"},
      {"--frames -5", "--frames: expects a whole number of at least 1"},
      {"--frames many", "--frames: expects a whole number"},
      {"--headless --days 0", "--days: expects a whole number from 1 to"},
      {"--headless --days inf", "--days: expects a whole number from 1 to"},
      {"--headless --days nan", "--days: expects a whole number from 1 to"},
      {"--headless --days 1.5", "--days: expects a whole number from 1 to"},
      {"--days 2", "--headless"},
      {"--step 0", "--step: expects seconds per frame, a number from 0.0001 to 1"},
      {"--step abc", "--step: expects seconds per frame"},
      {"--seed -1", "--seed: expects a whole number of at least 0"},
      {"--ui-scale 3", "--ui-scale: expects a number from 1 to 2"},
      {"--ui-scale abc", "--ui-scale: expects a number from 1 to 2"},
      {"--bench-render 0", "--bench-render: expects a whole number from 1 to"},
      {"--headless --days 1 --frames 5", "excludes"},
      {"--headless --screenshot shot.png", "excludes"},
      {"unexpected", "unexpected"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.args << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.args << "\n" << result.output;
    EXPECT_LT(result.output.size(), 200u) << c.args << "\n" << result.output;
  }
}

// The flags of the README's table for studio are those --help lists.
TEST_F(StudioApp, HelpListsTheFlagsOfTheReadme) {
  const Result result = Run("--help");
  EXPECT_EQ(result.exit_code, 0);
  const std::regex flag("--[a-z][a-z-]*");
  std::set<std::string> help;
  std::istringstream help_lines(result.output);
  for (std::string line; std::getline(help_lines, line);) {
    // Option lines start with the flag; the description text may mention other flags.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != '-') continue;
    const std::string head = line.substr(start, line.find(' ', start) - start);
    for (auto it = std::sregex_iterator(head.begin(), head.end(), flag);
         it != std::sregex_iterator(); ++it)
      help.insert(it->str());
  }
  std::ifstream readme(fs::path(STUDIO_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::set<std::string> table;
  bool in_studio = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("### ", 0) == 0) in_studio = line == "### `studio`";
    std::smatch match;
    if (in_studio && std::regex_search(line, match, std::regex("^\\| `(--[a-z][a-z-]*)")))
      table.insert(match[1]);
  }
  EXPECT_FALSE(table.empty());
  EXPECT_EQ(table, help) << result.output;
}

// A data folder where nothing can be written, even by root (/proc/self takes no new files):
// the run says plainly in its summary that saving failed, keeps stderr short and exits with 1.
TEST_F(StudioApp, AFolderThatTakesNoFilesMakesSavingFailVisibly) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
  const Result result = Run("--headless --days 1 --data-dir /proc/self");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("Saving failed: cannot create /proc/self/"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("(data folder /proc/self)"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Saved in"), std::string::npos) << result.output;
  EXPECT_LT(std::count(result.output.begin(), result.output.end(), '\n'), 20) << result.output;
}

// The headless path never calls into SDL: the dynamic linker binds no SDL function.
TEST_F(StudioApp, HeadlessRunsNeverCallTheWindowSystem) {
  const fs::path bindings = temp_.path() / "bindings";
  const Result result =
      Run("--headless --frames 30" + DataDir(),
          "-u LD_BIND_NOW LD_DEBUG=bindings LD_DEBUG_OUTPUT='" + bindings.string() + "'");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  std::string all;
  for (const auto& entry : fs::directory_iterator(temp_.path()))
    if (entry.path().filename().string().rfind("bindings", 0) == 0) {
      std::ifstream in(entry.path());
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
  ASSERT_NE(all.find("binding file"), std::string::npos) << "LD_DEBUG wrote nothing";
  EXPECT_EQ(all.find("symbol `SDL_"), std::string::npos);
}

TEST_F(StudioApp, UnusableDataFolderIsARuntimeFailure) {
  const fs::path file = temp_.path() / "not-a-folder";
  std::ofstream(file) << "x";
  const Result result = Run("--headless --frames 1 --data-dir '" + file.string() + "'");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("data folder"), std::string::npos) << result.output;
}

}  // namespace

namespace {

// The automatic player's run leaves finished projects and their earnings in the world save, and
// the same seed plays the same studio history and saves the same staff.
TEST_F(StudioApp, AutoplayFinishesProjectsAndTheSameSeedGivesTheSameHistory) {
  const auto history = [this](const std::string& folder) {
    const fs::path data = temp_.path() / folder;
    const Result result =
        Run("--headless --autoplay --days 35 --step 1 --seed 7 --data-dir '" + data.string() + "'");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // The calendar paused for the reviews and the editing prompt; the run still ends exactly
    // 35 days after it began.
    EXPECT_NE(result.output.find("35 days of in-game time: it is now Mon 8 February of year 1, "
                                 "09:00 AM"),
              std::string::npos)
        << result.output;
    const auto world = User::Data::JSONLoader().LoadDataFromFilePath<User::Data::UserDataWorld>(
        data / "velk_world_1.json", true);
    EXPECT_TRUE(world.has_value());
    return world.value_or(User::Data::UserDataWorld{});
  };
  const User::Data::UserDataWorld first = history("first");
  ASSERT_FALSE(first.projects_past.Value().empty());
  const Project::ProjectSaveDataSimple& entry = first.projects_past.Value().front();
  EXPECT_GT(entry.sales, 0);
  EXPECT_GE(first.doubles.Get("coins_lifetime", 0), entry.sales);
  EXPECT_GT(first.doubles.Get("coins", 0), 0);
  const User::Data::UserDataWorld second = history("second");
  EXPECT_EQ(second.projects_past.Value(), first.projects_past.Value());
  EXPECT_EQ(second.doubles.Get("coins", 0), first.doubles.Get("coins", 0));
  // The staff who did the work (the first hires and whoever the player hired) are saved where
  // they stood, the same way both times.
  EXPECT_GE(first.npcs.Value().size(), 3u);
  EXPECT_EQ(second.npcs.Value(), first.npcs.Value());
}

}  // namespace
