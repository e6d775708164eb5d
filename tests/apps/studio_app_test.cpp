// Runs the built studio executable as a process, the way players, scripts and CI run it.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
  EXPECT_NE(result.output.find("frames"), std::string::npos) << result.output;
}

TEST_F(StudioApp, ScreenshotIsAColourfulPng) {
  const fs::path shot = temp_.path() / "shot.png";
  const Result result = Run("--screenshot '" + shot.string() + "' --frames 3" + DataDir(),
                            // Mesa keeps some memory until exit, which the leak checker of a
                            // sanitised build would report.
                            "SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true "
                            "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(result.exit_code, 0) << result.output;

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

TEST_F(StudioApp, BadArgumentsExitWithTwo) {
  for (const char* args :
       {"--no-such-flag", "--frames 0", "--frames many", "--step 0", "--ui-scale 3", "--days 2",
        "--headless --days 1 --frames 5", "--headless --screenshot shot.png", "unexpected"}) {
    const Result result = Run(args);
    EXPECT_EQ(result.exit_code, 2) << args << "\n" << result.output;
    EXPECT_FALSE(result.output.empty()) << args;
  }
}

TEST_F(StudioApp, HelpExplainsEveryFlag) {
  const Result result = Run("--help");
  EXPECT_EQ(result.exit_code, 0);
  for (const char* flag : {"--headless", "--frames", "--days", "--step", "--seed", "--data-dir",
                           "--cloud", "--autoplay", "--screenshot", "--ui-scale", "--bench-render"})
    EXPECT_NE(result.output.find(flag), std::string::npos) << flag;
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
// the same seed plays the same studio history.
TEST_F(StudioApp, AutoplayFinishesProjectsAndTheSameSeedGivesTheSameHistory) {
  const auto history = [this](const std::string& folder) {
    const fs::path data = temp_.path() / folder;
    const Result result =
        Run("--headless --autoplay --days 35 --step 1 --seed 7 --data-dir '" + data.string() + "'");
    EXPECT_EQ(result.exit_code, 0) << result.output;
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
}

}  // namespace
