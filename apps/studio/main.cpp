// The studio executable: the game in a window, or headless for scripts and CI.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "engine/platform.hpp"
#include "game/game.hpp"
#include "headless.hpp"
#include "log_file.hpp"
#include "quit_signal.hpp"
#include "window.hpp"

namespace {

constexpr double kFallbackDays = 3;  // what a machine without a display gets to see
constexpr std::int64_t kScreenshotFrames = 10;

struct Flags {
  bool headless = false;
  std::optional<std::int64_t> frames;
  std::optional<double> days;
  float step = 1.0f / 60.0f;
  std::uint64_t seed = 0;
  std::string data_dir;
  std::string cloud;
  bool autoplay = false;
  std::string screenshot;
  std::optional<std::int64_t> bench_render;
  float ui_scale = 1.0f;
  bool verbose = false;
};

CLI::Validator UiScales() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        for (double allowed : {1.0, 1.25, 1.5, 2.0})
          if (std::abs(std::stod(text) - allowed) < 1e-6) return {};
        return "the UI scale must be 1, 1.25, 1.5 or 2";
      },
      "1|1.25|1.5|2");
}

void DefineFlags(CLI::App& app, Flags& flags) {
  app.description(
      "Studio: run a game studio. Without flags it opens the game window (on a machine without a\n"
      "display it plays a few in-game days headless instead and prints what happened).");
  app.get_formatter()->column_width(24);
  auto* headless = app.add_flag("--headless", flags.headless,
                                "Run without a window at a fixed frame step, as fast as possible");
  auto* frames = app.add_option("--frames", flags.frames,
                                "Frames to run (window, headless or screenshot) and then quit")
                     ->check(CLI::PositiveNumber);
  app.add_option("--days", flags.days, "In-game days to run headless (default 3)")
      ->check(CLI::PositiveNumber)
      ->excludes(frames)
      ->needs(headless);
  app.add_option("--step", flags.step, "Seconds per frame of the fixed step (default 1/60)")
      ->check(CLI::Range(1e-4, 1.0));
  app.add_option("--seed", flags.seed, "Seed of the game's random source (default 0)");
  app.add_option("--data-dir", flags.data_dir,
                 "Folder for saves and settings (default $XDG_DATA_HOME/studio, else "
                 "~/.local/share/studio)");
  app.add_option("--cloud", flags.cloud, "Address of the cloud-save service (default: none)");
  app.add_flag("--autoplay", flags.autoplay, "Let the automatic player play the game");
  app.add_flag("--verbose", flags.verbose,
               "Print the whole log on stderr (it always goes to studio.log in the data folder)");
  auto* screenshot = app.add_option("--screenshot", flags.screenshot,
                                    "Render --frames frames (default 10) of the window into this "
                                    "PNG file and exit; works without a display")
                         ->excludes(headless);
  app.add_option("--bench-render", flags.bench_render,
                 "Render this many frames at 540x960 offscreen and print the time per frame")
      ->check(CLI::PositiveNumber)
      ->excludes(headless)
      ->excludes(screenshot)
      ->excludes(frames);
  app.add_option(
         "--ui-scale", flags.ui_scale,
         "Size of the user interface: 1, 1.25, 1.5 or 2 (Ctrl +/- and Ctrl 0 in the window)")
      ->check(UiScales());
}

game::GameOptions MakeGameOptions(const Flags& flags, bool autoplay) {
  game::GameOptions options;
  options.seed = flags.seed;
  options.step = flags.step;
  options.data_folder = engine::DataFolder(flags.data_dir);
  options.cloud_url = flags.cloud;
  options.autoplay = autoplay;
  options.ui_scale = flags.ui_scale;
  return options;
}

int RunHeadlessGame(const Flags& flags, bool autoplay, std::int64_t frames_or_zero, double days) {
  game::Game game(MakeGameOptions(flags, autoplay));
  const std::int64_t frames = frames_or_zero > 0 ? frames_or_zero : game.FramesForDays(days);
  studio::RunHeadless(game, frames);
  fmt::print("{}\n", game.Summary());
  return 0;
}

int Run(const Flags& flags) {
  studio::LogToFile(engine::DataFolder(flags.data_dir) / "studio.log", flags.verbose);
  if (flags.headless)
    return RunHeadlessGame(flags, flags.autoplay, flags.frames.value_or(0),
                           flags.days.value_or(kFallbackDays));

  studio::WindowRun run;
  run.offscreen = !studio::DisplayAvailable();
  if (!flags.screenshot.empty() || flags.bench_render) {
    run.frames = flags.bench_render.value_or(flags.frames.value_or(kScreenshotFrames));
    run.fixed_step = true;
    run.screenshot = flags.screenshot;
    run.report_render_time = flags.bench_render.has_value();
  } else {
    if (run.offscreen) {
      fmt::print(
          "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): playing {} "
          "in-game days headless with the automatic player instead.\n",
          kFallbackDays);
      std::fflush(stdout);
      return RunHeadlessGame(flags, true, flags.frames.value_or(0), kFallbackDays);
    }
    run.frames = flags.frames.value_or(0);
  }
  game::Game game(MakeGameOptions(flags, flags.autoplay));
  studio::RunWindow(game, run);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "studio"};
  Flags flags;
  DefineFlags(app, flags);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help prints and succeeds; every other mistake on the command line exits with 2.
    return app.exit(error) == 0 ? 0 : 2;
  }

  studio::InstallQuitSignals();
  try {
    return Run(flags);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "studio: %s\n", error.what());
    return 1;
  }
}
