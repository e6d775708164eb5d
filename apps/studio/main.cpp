// The studio executable: the game in a window, or headless for scripts and CI.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform.hpp"
#include "game/game.hpp"
#include "headless.hpp"
#include "log_file.hpp"
#include "quit_signal.hpp"
#include "report.hpp"
#include "window.hpp"

namespace {

constexpr std::int64_t kFallbackDays = 3;  // what a machine without a display gets to see
constexpr std::int64_t kScreenshotFrames = 10;

struct Flags {
  bool headless = false;
  std::optional<std::int64_t> frames;
  std::optional<std::int64_t> days;
  float step = 1.0f / 60.0f;
  std::uint64_t seed = 0;
  std::string data_dir;
  std::string cloud;
  bool autoplay = false;
  std::string screenshot;
  std::string input_script;
  std::string report;
  std::optional<std::int64_t> bench_render;
  float ui_scale = 1.0f;
  bool verbose = false;
  bool skip_tutorial = false;
  bool dev = false;
  bool no_studio_events = false;
};

// Each numeric flag reads its whole text and says, when it is wrong, what it accepts: a
// readable range instead of the parser's own limits, and no exception on text that is no number.
template <class Number>
std::optional<Number> ParseWhole(const std::string& text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Quoted(const std::string& text) {
  return "not \"" + text + "\"";
}

// A whole number from `min` to `max`; `accepts` says so in words.
template <class Number>
CLI::Validator WholeNumber(Number min, Number max, std::string accepts) {
  return CLI::Validator(
      [min, max, accepts](std::string& text) -> std::string {
        const std::optional<Number> value = ParseWhole<Number>(text);
        if (value && *value >= min && *value <= max) return {};
        return "expects " + accepts + ", " + Quoted(text);
      },
      "");
}

CLI::Validator RealNumber(double min, double max, std::string accepts) {
  return CLI::Validator(
      [min, max, accepts](std::string& text) -> std::string {
        const std::optional<double> value = ParseReal(text);
        if (value && *value >= min && *value <= max) return {};
        return "expects " + accepts + ", " + Quoted(text);
      },
      "");
}

constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMaxDays = 10000;
constexpr std::int64_t kMaxBenchFrames = 1000000;

void DefineFlags(CLI::App& app, Flags& flags) {
  app.description(
      "Studio: run a game studio. Without flags it opens the game window (on a machine without a\n"
      "display it plays a few in-game days headless instead and prints what happened).");
  app.get_formatter()->column_width(24);
  auto* headless = app.add_flag("--headless", flags.headless,
                                "Run without a window at a fixed frame step, as fast as possible");
  auto* frames =
      app.add_option("--frames", flags.frames,
                     "Frames to run (window, headless or screenshot) and then quit")
          ->check(WholeNumber<std::int64_t>(1, kMaxFrames, "a whole number of at least 1"));
  app.add_option("--days", flags.days,
                 "In-game days to run headless (default 3); pauses of the calendar do not count")
      ->check(WholeNumber<std::int64_t>(1, kMaxDays,
                                        fmt::format("a whole number from 1 to {}", kMaxDays)))
      ->excludes(frames)
      ->needs(headless);
  app.add_option("--step", flags.step, "Seconds per frame of the fixed step (default 1/60)")
      ->check(RealNumber(1e-4, 1.0, "seconds per frame, a number from 0.0001 to 1"));
  app.add_option("--seed", flags.seed, "Seed of the game's random source (default 0)")
      ->check(WholeNumber<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max(),
                                         "a whole number of at least 0"));
  app.add_option("--data-dir", flags.data_dir,
                 "Folder for saves and settings (default $XDG_DATA_HOME/studio, else "
                 "~/.local/share/studio)");
  app.add_option("--cloud", flags.cloud, "Address of the cloud-save service (default: none)");
  app.add_flag("--autoplay", flags.autoplay, "Let the automatic player play the game");
  app.add_option("--report", flags.report,
                 "Write a balance report of the headless run into this folder: report.csv (one "
                 "row per in-game day) and report.png (a plot of the main curves)")
      ->needs(headless);
  app.add_flag("--dev", flags.dev,
               "Enable the debug console in the window (F1 or ` opens it; always on in debug "
               "builds)");
  app.add_flag("--skip-tutorial", flags.skip_tutorial,
               "Play without the tutorial (as a player who has done it)");
  app.add_flag("--no-studio-events", flags.no_studio_events,
               "Play without studio events during projects");
  app.add_flag("--verbose", flags.verbose,
               "Print the whole log on stderr (it always goes to studio.log in the data folder)");
  auto* screenshot = app.add_option("--screenshot", flags.screenshot,
                                    "Render --frames frames (default 10) of the window into this "
                                    "PNG file and exit; works without a display and uses a "
                                    "temporary data folder unless --data-dir is given")
                         ->excludes(headless);
  auto* input_script =
      app.add_option("--input-script", flags.input_script,
                     "Play this script of taps, drags, keys, waits and screenshots in the window "
                     "at the fixed step and exit (see the README); works without a display and "
                     "uses a temporary data folder unless --data-dir is given")
          ->excludes(headless)
          ->excludes(screenshot)
          ->excludes(frames);
  app.add_option("--bench-render", flags.bench_render,
                 "Render this many frames at 540x960 offscreen and print the time per frame "
                 "(in a temporary data folder unless --data-dir is given)")
      ->check(WholeNumber<std::int64_t>(
          1, kMaxBenchFrames, fmt::format("a whole number from 1 to {}", kMaxBenchFrames)))
      ->excludes(headless)
      ->excludes(screenshot)
      ->excludes(input_script)
      ->excludes(frames);
  app.add_option(
         "--ui-scale", flags.ui_scale,
         "Size of the user interface, from 1 to 2 (Ctrl +/- in the window walks the pause menu's "
         "sizes, Ctrl 0 goes back to 1)")
      ->check(RealNumber(1, 2, "a number from 1 to 2"));
}

// A data folder of its own for a run that must leave the player's saves alone (a screenshot, a
// render benchmark): made fresh in the temporary folder and removed with everything in it.
class ScratchDataFolder {
 public:
  ScratchDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "studio-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary data folder in " +
                               std::filesystem::temp_directory_path().string());
    path_ = pattern;
  }
  ~ScratchDataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A knob for tests only, not a flag: STUDIO_AUTOSAVE_SECONDS, real seconds between autosaves
// (a positive number), makes a run save continually so that the kill test can kill it during
// its writes. Anything else in it is ignored and the game saves every three minutes.
std::optional<float> AutosaveSecondsFromEnvironment() {
  const char* text = std::getenv("STUDIO_AUTOSAVE_SECONDS");
  if (text == nullptr) return std::nullopt;
  const std::optional<double> seconds = ParseReal(text);
  if (!seconds || *seconds <= 0.0 || *seconds > 180.0) return std::nullopt;
  return static_cast<float>(*seconds);
}

game::GameOptions MakeGameOptions(const Flags& flags, const std::filesystem::path& data_folder,
                                  bool autoplay) {
  game::GameOptions options;
  options.autosave_seconds = AutosaveSecondsFromEnvironment();
  options.seed = flags.seed;
  options.step = flags.step;
  options.data_folder = data_folder;
  options.cloud_url = flags.cloud;
  options.autoplay = autoplay;
  options.ui_scale = flags.ui_scale;
  // The tutorial is for a player at the window: the automatic player plays without it (it
  // answers studio events itself), and a headless run has nobody to read it.
  options.tutorial = !flags.skip_tutorial && !autoplay && !flags.headless;
  options.studio_events = !flags.no_studio_events;
  // A picture of the game (--screenshot, --bench-render) shows the office, not the loading
  // screen over it.
  options.loading_screen = flags.screenshot.empty() && !flags.bench_render.has_value();
  return options;
}

// Runs headless for `length`, prints the summary and returns the exit code: 1 when the save at
// the end failed or the game was stuck in a pause, else 0.
int RunHeadlessGame(const Flags& flags, const std::filesystem::path& data_folder, bool autoplay,
                    studio::HeadlessLength length) {
  game::Game game(MakeGameOptions(flags, data_folder, autoplay));
  std::vector<studio::BalanceRow> rows;
  std::function<void(std::int64_t)> on_day;
  if (!flags.report.empty())
    on_day = [&game, &rows](std::int64_t day) { rows.push_back(studio::SampleBalance(game, day)); };
  const studio::HeadlessOutcome outcome = studio::RunHeadless(game, length, on_day);
  fmt::print("{}\n", game.Summary(outcome.report()));
  std::fflush(stdout);
  if (!flags.report.empty()) {
    const std::filesystem::path folder = flags.report;
    studio::WriteBalanceCsv(folder, rows);
    engine::Host plot_host{engine::HostOptions{}};
    const glm::ivec2 size = studio::BuildBalancePlot(plot_host, game.assets(), rows);
    studio::RenderUiPng(plot_host, game.assets(), size, folder / "report.png");
    fmt::print("Balance report: {} days in {} and {}.\n", rows.size(),
               (folder / "report.csv").string(), (folder / "report.png").string());
    std::fflush(stdout);
  }
  if (outcome.end == studio::HeadlessEnd::kStuck) {
    std::fprintf(stderr, "studio: %s\n", outcome.message.c_str());
    return 1;
  }
  return game.save_error().empty() ? 0 : 1;
}

studio::HeadlessLength LengthOf(const Flags& flags, std::int64_t default_days) {
  studio::HeadlessLength length;
  length.frames = flags.frames.value_or(0);
  length.days = flags.days.value_or(default_days);
  return length;
}

int Run(const Flags& flags) {
  // A script is read whole before anything runs: a mistake in it is bad input (exit 2).
  std::optional<studio::InputScript> script;
  if (!flags.input_script.empty()) {
    try {
      script = studio::LoadInputScript(flags.input_script);
    } catch (const studio::ScriptError& error) {
      std::fprintf(stderr, "studio: %s\n", error.what());
      return 2;
    }
  }
  const bool leaves_saves_alone =
      !flags.screenshot.empty() || flags.bench_render.has_value() || script.has_value();
  std::optional<ScratchDataFolder> scratch;
  if (leaves_saves_alone && flags.data_dir.empty()) scratch.emplace();
  const std::filesystem::path data_folder =
      scratch ? scratch->path() : engine::DataFolder(flags.data_dir);
  studio::LogSession log(data_folder / "studio.log", flags.verbose);
  if (flags.headless)
    return RunHeadlessGame(flags, data_folder, flags.autoplay, LengthOf(flags, kFallbackDays));

  studio::WindowRun run;
  run.offscreen = !studio::DisplayAvailable();
#ifdef NDEBUG
  run.dev_console = flags.dev;
#else
  run.dev_console = true;
#endif
  if (script) {
    run.fixed_step = true;
    run.script = &*script;
  } else if (leaves_saves_alone) {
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
      return RunHeadlessGame(flags, data_folder, true, LengthOf(flags, kFallbackDays));
    }
    run.frames = flags.frames.value_or(0);
  }
  // A change of world builds the game again from the saves it wrote.
  for (;;) {
    game::Game game(MakeGameOptions(flags, data_folder, flags.autoplay));
    studio::RunWindow(game, run);
    if (!game.reload_requested() || studio::QuitSignalled()) break;
  }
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
