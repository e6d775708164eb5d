#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/input.hpp"
#include "engine/tween.hpp"
#include "game/analytics_scene.hpp"
#include "game/app_scene.hpp"
#include "game/auto_player.hpp"
#include "game/events_scene.hpp"
#include "game/loading_scene.hpp"
#include "game/fx_scene.hpp"
#include "game/office_scene.hpp"
#include "game/pause_menu_ui.hpp"
#include "game/project_scene.hpp"
#include "game/staff_panels_ui.hpp"
#include "game/staff_scene.hpp"
#include "game/tutorial_scene.hpp"
#include "game/world_scene.hpp"
#include "services/cloud_backend.hpp"

namespace game {

struct GameOptions {
  std::uint64_t seed = 0;
  float step = 1.0f / 60.0f;             // seconds per frame for Step()
  std::filesystem::path data_folder;     // empty: the player's data folder
  std::string cloud_url;                 // empty: play offline
  std::filesystem::path content_folder;  // empty: the game's own content
  bool autoplay = false;
  // The tutorial for a new player, and studio events during projects. Off unless asked for, so
  // that a game built by code (a test, a tool) plays without prompts that wait for a player.
  bool tutorial = false;
  bool studio_events = false;
  // The loading screen over the world's scenes while they load (the scenes load either way).
  bool loading_screen = false;
  glm::vec2 screen_size{540.0f, 960.0f};  // pixels
  float ui_scale = 1.0f;
  // For tests: lay the interface out before and after every frame, as if something read it all
  // the time, instead of only when read (Host::EnsureUiLayout).
  bool layout_every_frame = false;
  // For tests that save continually: real seconds between autosaves instead of the usual three
  // minutes.
  std::optional<float> autosave_seconds;
};

// What a run of the game did, for the lines of its summary that the game cannot know itself.
struct RunReport {
  std::optional<std::int64_t> minutes_played;  // in-game minutes since the player's data loaded
  std::string stopped_early;  // why the run ended before its length; empty: it did not
};

// The calendar's running count of in-game minutes: whole days since its start, hours and minutes.
std::int64_t InGameMinutes(const DateTimeData& date);
// In-game time in words: "3 days", "1 day 2 hours 10 minutes", "0 minutes".
std::string FormatInGameTime(std::int64_t minutes);

// The whole game without its front end: the content, the host with its systems, the cloud
// client, the player's input and the office scene. The window and the headless runner both
// drive it. The game loads the player's data in its first frame and saves when it quits.
class Game {
 public:
  explicit Game(GameOptions options);
  ~Game();  // runs the quit path when it has not run yet
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::Host& host() { return host_; }
  engine::Input& input() { return host_.input(); }
  engine::Tweens& tweens() { return host_.tweens(); }
  const OfficeScene& scene() const { return scene_; }
  const AppScene& app() const { return app_; }
  const ProjectScene& projects() const { return projects_; }
  const StaffScene& staff() const { return staff_; }
  const StaffPanelsUi& staff_panels() const { return staff_panels_; }
  const EventsScene& events() const { return events_; }
  const TutorialScene& tutorial() const { return tutorial_; }
  const WorldScene& worlds() const { return worlds_; }
  const LoadingScene& loading() const { return loading_; }
  const FxScene& fx() const { return fx_; }
  // A world change saved everything and asks for the game to be built again from the saves:
  // the caller ends this game with Discard and starts a new one on the same folder.
  bool reload_requested() const;
  // Ends the game without the quit path's save (the saves already hold the next world).
  void Discard() { quit_done_ = true; }
  // Asks the front end to play on from the saves (as a world change does), dropping what was
  // not saved.
  void RequestReload();
  const engine::AssetRegistry& assets() const { return *assets_; }
  const GameOptions& options() const { return options_; }
  const AutoPlayer* auto_player() const { return auto_player_.get(); }
  PauseMenuPanel* pause_menu() const { return pause_menu_; }
  const AnalyticsScene& analytics() const { return analytics_; }

  // The screen the user interface is laid out for, and the player's UI scale: 1 keeps the
  // scale a canvas picks from its reference size, 2 draws it twice as large (canvases with a
  // fixed scale factor keep theirs). Setting them lays the interface out at once.
  void SetScreen(glm::vec2 size_pixels, float ui_scale);
  glm::vec2 screen_size() const { return options_.screen_size; }
  float ui_scale() const { return options_.ui_scale; }
  // Lays the interface out now, for the window before it draws. Everything else reads the
  // layout through Host::EnsureUiLayout, which lays it out for this screen only when stale.
  void LayoutUi();

  // One frame of the fixed step, or of `dt` seconds. It lays nothing out (unless the options
  // ask for it): see LayoutUi.
  void Step() { Step(options_.step); }
  void Step(float dt);

  // The application is closing: every component hears it once (and the game saves); then the
  // uploads of that save get a few seconds to reach the cloud service.
  void Quit();
  bool quit_done() const { return quit_done_; }
  bool quit_requested() const { return host_.quit_requested(); }

  // Frames of the fixed step that make up `days` in-game days of the calendar (at time scale 1).
  std::int64_t FramesForDays(double days) const;
  // A few lines about the run so far, for the end of a headless run: the date, the money, the
  // work, the projects and the studio's releases, and whether the last save went through.
  std::string Summary(const RunReport& run = {}) const;
  // Why the last save left a save file unwritten; empty when it wrote them all (or none was due).
  const std::string& save_error() const;

 private:
  void LayOutCanvases();  // what LayoutUi and Host::EnsureUiLayout run

  GameOptions options_;
  std::unique_ptr<engine::AssetRegistry> assets_;  // outlives every scene object
  engine::Host host_;
  std::unique_ptr<services::CloudBackend> backend_;
  OfficeScene scene_;
  AppScene app_;
  ProjectScene projects_;
  StaffScene staff_;
  StaffPanelsUi staff_panels_;  // a member's details and the XP award after a review
  PauseMenuPanel* pause_menu_ = nullptr;
  AnalyticsScene analytics_;  // counted events, written to the data folder
  EventsScene events_;        // studio events during a project
  TutorialScene tutorial_;    // the tutorial for a new player
  WorldScene worlds_;         // worlds, their results and prestige
  LoadingScene loading_;      // the world's scenes and the loading screen over them
  FxScene fx_;                // flying coins, rising amounts, the office's light
  std::unique_ptr<AutoPlayer> auto_player_;
  std::vector<engine::SceneObject*> canvases_;  // kept from one layout to the next
  bool quit_done_ = false;
};

}  // namespace game
