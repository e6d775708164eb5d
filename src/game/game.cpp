/*
 * Builds the whole game from its options, advances it frame by frame, and reports on a run. The
 * constructor loads the content, then builds the scenes one after another, each taking handles
 * from those before it. Step drives the host and then the automatic player, while canvases are
 * laid out through a callback given to the host. Quit tells the host, then gives pending uploads a
 * short time to finish; the destructor runs it too, before the backend goes. The rest turns
 * calendar time into frames or text and gathers the scenes' state into the closing summary.
 */
#include "game/game.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "engine/platform.hpp"
#include "game/content.hpp"
#include "office/office_data.hpp"
#include "services/http_cloud_backend.hpp"

namespace game {
namespace {

engine::HostOptions MakeHostOptions(std::uint64_t seed) {
  engine::HostOptions options;
  options.seed = seed;
  return options;
}

// Held by pointer so that the registry keeps one address, which the scenes receive as a reference.
// An empty folder means the default content directory.
std::unique_ptr<engine::AssetRegistry> MakeContent(const std::filesystem::path& folder) {
  auto assets = std::make_unique<engine::AssetRegistry>();
  LoadContent(*assets, folder.empty() ? engine::DefaultContentDir() : folder);
  return assets;
}

// How long the last uploads may take after quitting before the game gives up on them.
constexpr auto kUploadGrace = std::chrono::seconds(5);

}  // namespace

// The order of the builders is a dependency order. The office needs the app scene; projects and
// staff need the office; the staff panels dereference projects_.manager; events listen to the
// project manager; the loading screen and the effects use the worlds. Moving a builder up would
// hand it empty handles. The events and tutorial scenes are optional, and their members stay
// default-built when switched off.
Game::Game(GameOptions options)
    : options_(std::move(options)),
      assets_(MakeContent(options_.content_folder)),
      host_(MakeHostOptions(options_.seed)) {
  // Written as a negated comparison so that NaN falls back to 1/60 of a second as well as zero and
  // negative steps.
  if (!(options_.step > 0.0f)) options_.step = 1.0f / 60.0f;
  host_.input().SetScreenSize(options_.screen_size);
  const std::filesystem::path data_folder = engine::DataFolder(options_.data_folder);
  // The save folder and clock are set before a scene is built, so code that loads or saves later
  // finds them in place.
  assets_->Get<User::Data::UserDataManager>("UserDataManager")
      .Configure(data_folder, host_.clock());
  // Without a cloud address backend_ stays null, and BuildAppScene is handed that null pointer.
  if (!options_.cloud_url.empty()) {
    backend_ = std::make_unique<services::HttpCloudBackend>(host_, options_.cloud_url);
  }
  // A mistake in any prefab, also one built only later (a row of a panel), fails start-up.
  engine::CheckPrefabs(host_, *assets_);
  // The start-up part first: its world-loaded actions run before those of the office's panels.
  app_ = BuildAppScene(host_, *assets_, backend_.get(), engine::DeviceId(data_folder));
  // Replaces the app's own interval when the option holds a positive value; zero, negative or
  // absent leaves that interval as it is.
  if (options_.autosave_seconds && *options_.autosave_seconds > 0.0f)
    app_.app->autosave_seconds = *options_.autosave_seconds;
  scene_ = BuildOfficeScene(host_, *assets_, app_);
  projects_ = BuildProjectScene(host_, *assets_, app_, scene_);
  staff_ = BuildStaffScene(host_, *assets_, app_, scene_);
  // A member's details on a tap, and the staff's XP award beside a project's reviews.
  staff_panels_ = BuildStaffPanelsUi(host_, *assets_,
                                     scene_.canvas != nullptr ? &scene_.canvas->object() : nullptr,
                                     *projects_.manager, projects_.panels.reviews_panel);
  analytics_ = BuildAnalyticsScene(host_, *assets_, app_, data_folder);
  if (options_.studio_events) events_ = BuildEventsScene(host_, *assets_, app_, scene_, projects_);
  if (options_.tutorial) tutorial_ = BuildTutorialScene(host_, *assets_, app_, scene_);
  worlds_ = BuildWorldScene(host_, *assets_, app_, scene_);
  loading_ = BuildLoadingScene(host_, *assets_, app_, worlds_, options_.loading_screen);
  // Over the panels built so far (under the pause menu): the coins that fly to the balance.
  fx_ = BuildFx(host_, *assets_, scene_, worlds_, staff_);
  // Over every other panel: the pause menu, which also sets the interface's scale.
  pause_menu_ = BuildPauseMenu(
      *assets_, scene_.canvas != nullptr ? &scene_.canvas->object() : nullptr, app_,
      [this] { return options_.ui_scale; },
      [this](float scale) { SetScreen(options_.screen_size, scale); });
  AddSpeedUp(*assets_, pause_menu_, worlds_);
  // Built last because it works on finished scenes. It receives the addresses of this object's
  // members, not copies, so they must outlive its use of them. The events pointer is set even when
  // events are off; the scene behind it is then empty.
  if (options_.autoplay) {
    auto_player_ = std::make_unique<AutoPlayer>(host_, scene_, projects_, *assets_);
    auto_player_->set_staff(&staff_);
    auto_player_->set_staff_panels(&staff_panels_);
    auto_player_->set_events(&events_);
    auto_player_->set_worlds(&worlds_);
    auto_player_->set_loading(&loading_);
  }
  // The callback is registered before the first LayoutUi, which relies on it to lay out the
  // canvases.
  host_.SetUiLayout([this] { LayOutCanvases(); });
  LayoutUi();
}

// Quit runs while the host and the backend both still exist, since it notifies the one and waits
// for the other. After an explicit Quit this call does nothing.
Game::~Game() {
  Quit();
  backend_.reset();  // before the host it posts to
}

// Raises a flag and reloads nothing itself; reload_requested reads the same flag, so whoever runs
// the game can act on it between steps. Without a world scene to hold the flag the request is
// dropped.
void Game::RequestReload() {
  if (worlds_.scene_requested != nullptr) worlds_.scene_requested->SetValue(true);
}

bool Game::reload_requested() const {
  return worlds_.scene_requested != nullptr && worlds_.scene_requested->Value();
}

// Sizes are raised to at least one pixel per axis, so a minimised window of 0 by 0 counts as 1 by
// 1 and later divisions by the size stay finite. A scale that is not positive becomes 1. The input
// gets the same clamped size as the layout, which keeps pointer positions and rectangles in step.
void Game::SetScreen(glm::vec2 size_pixels, float ui_scale) {
  options_.screen_size = glm::max(size_pixels, glm::vec2(1.0f));
  options_.ui_scale = ui_scale > 0.0f ? ui_scale : 1.0f;
  host_.input().SetScreenSize(options_.screen_size);
  LayoutUi();
}

// Marks the layout stale first, so that the second call has work to do even when the host believes
// it is up to date.
void Game::LayoutUi() {
  host_.InvalidateUiLayout();
  host_.EnsureUiLayout();
}

void Game::LayOutCanvases() {
  // A canvas that follows a reference size gets its scale factor from the screen; shrinking the
  // reference by the UI scale makes that factor (and so everything drawn) that much larger.
  // Canvases with a fixed scale factor keep it.
  const float scale = options_.ui_scale;
  // Fills a member list, so its storage can be reused from one layout to the next.
  engine::ui::Canvases(host_, canvases_);
  for (engine::SceneObject* object : canvases_) {
    auto* canvas = object->GetComponent<engine::ui::Canvas>();
    // Both axes must be positive for the canvas to count as following the screen.
    const bool follows_screen =
        canvas != nullptr && canvas->reference_size.x > 0 && canvas->reference_size.y > 0;
    if (!follows_screen || scale == 1.0f) {
      engine::ui::LayoutCanvas(*object, options_.screen_size);
      continue;
    }
    // At a scale of 1.5 a reference of 1920 by 1080 is laid out as 1280 by 720, so a widget 100
    // units wide covers as many pixels as 150 units did. The original is put back afterwards;
    // otherwise the next layout would shrink the reduced size again.
    const glm::vec2 reference = canvas->reference_size;
    canvas->reference_size = reference / scale;
    engine::ui::LayoutCanvas(*object, options_.screen_size);
    canvas->reference_size = reference;
  }
}

// With layout_every_frame the canvases are laid out before the host's step and again before the
// automatic player acts, because the step may have moved or opened widgets that the player is
// about to look at.
void Game::Step(float dt) {
  if (options_.layout_every_frame) LayoutUi();
  host_.Step(dt);
  if (auto_player_) {
    if (options_.layout_every_frame) LayoutUi();
    auto_player_->Step();
  }
}

// Safe to call twice: the flag is set before the host is notified, so a nested call during the
// notification returns at once.
void Game::Quit() {
  if (quit_done_) return;
  quit_done_ = true;
  host_.NotifyQuit();
  const auto deadline = std::chrono::steady_clock::now() + kUploadGrace;
  // Ends when there is no backend, when nothing is pending, or when the grace period is over,
  // whichever comes first. A steady clock is used so that a change of the system time cannot
  // stretch or cut the wait.
  while (backend_ && backend_->HasPendingRequests() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Posted tasks have to be run here because the host is no longer being stepped; a reply posted
    // to it would otherwise stay unhandled.
    host_.RunPostedTasks();
  }
}

// Turns days into calendar ticks, then lets the calendar turn ticks into frames at this game's
// step. With 10 minutes a tick, 0.01 days are 1.44 ticks, rounded up to 2 so that the full span is
// covered. The tick length is raised to at least 1 to avoid dividing by zero.
std::int64_t Game::FramesForDays(double days) const {
  const TimeManager& calendar = *app_.calendar;
  const double ticks = days * 24.0 * 60.0 / std::max(calendar._tick_minutes_increase, 1);
  // Whole ticks stay whole: 365 days are 52,560 ticks, not one more for a rounding error.
  const double whole = std::round(ticks);
  const auto needed =
      static_cast<std::int64_t>(std::fabs(ticks - whole) < 1e-9 ? whole : std::ceil(ticks));
  return calendar.FramesForTicks(needed, options_.step);
}

// Gives one number that can be subtracted to get a span: day 2 at 3:15 is 2880 + 180 + 15 = 3075.
// The day count is widened before it is multiplied, so a long game does not overflow 32 bits.
std::int64_t InGameMinutes(const DateTimeData& date) {
  return static_cast<std::int64_t>(date._total_number_days) * 24 * 60 + date._hour * 60 +
         date._minutes;
}

namespace {

// "1 time", "2 times": the count and its noun, singular for exactly one.
std::string Count(std::int64_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", engine::FormatN0(count), count == 1 ? one : many);
}

// The studio's releases so far: those on sale now and those that finished selling and entered
// the history, with their revenue and reviews.
struct Releases {
  // These two counts are kept apart for the summary, while revenue and review_total cover both
  // groups. review_total is a sum of scores; the summary divides it by the number of releases.
  std::int64_t on_sale = 0;
  std::int64_t in_history = 0;
  double revenue = 0;
  double review_total = 0;
};

// Adds up the history first, then the projects on sale. `selling` may be null, and its list may be
// unset or hold null entries.
Releases CountReleases(const User::Data::UserDataWorld& world,
                       const Project::SharedProjects* selling) {
  Releases releases;
  for (const Project::ProjectSaveDataSimple& entry : world.projects_past.Value()) {
    ++releases.in_history;
    releases.revenue += entry.sales;
    releases.review_total += entry.rating;
  }
  if (selling != nullptr && selling->Value()) {
    for (const auto& project : *selling->Value()) {
      // A project that has no sales yet, or whose sales are no longer active, is not counted as on
      // sale; finished ones are counted through the history loop above.
      if (project == nullptr || !project->sales || !project->sales->sales_active()) continue;
      ++releases.on_sale;
      releases.revenue += project->sales->GetTotalRevenue();
      if (project->reviews) releases.review_total += project->reviews->average_review_score;
    }
  }
  return releases;
}

}  // namespace

// Leaves out parts that are zero: 3075 minutes give "2 days 3 hours 15 minutes" and 1500 give "1
// day 1 hour". Zero minutes would leave nothing, so the empty list is checked and "0 minutes" is
// returned.
std::string FormatInGameTime(std::int64_t minutes) {
  const std::int64_t days = minutes / (24 * 60);
  const std::int64_t hours = minutes / 60 % 24;
  const std::int64_t rest = minutes % 60;
  std::vector<std::string> parts;
  if (days > 0) parts.push_back(Count(days, "day", "days"));
  if (hours > 0) parts.push_back(Count(hours, "hour", "hours"));
  if (rest > 0 || parts.empty()) parts.push_back(Count(rest, "minute", "minutes"));
  return fmt::format("{}", fmt::join(parts, " "));
}

const std::string& Game::save_error() const {
  return app_.data_manager->save_error();
}

// Assembles the text from the live scenes without changing them, so it can be asked for at any
// point of a run. The status, the calendar's date and the data manager are taken as present, while
// the roster, the office, the worlds and the automatic player are checked, and their lines are
// left out when missing.
std::string Game::Summary(const RunReport& run) const {
  const OfficeStatus& status = *scene_.status;
  const DateTimeData now = TimeManager::GetDateTimeData();
  const std::string played = run.minutes_played ? fmt::format(", {} of in-game time",
                                                              FormatInGameTime(*run.minutes_played))
                                                : "";
  std::string text =
      fmt::format("{} frames{}: it is now {} {} {} of year {}, {}, and the studio has {} coins.",
                  host_.time().frame_count, played, DayName(now.day()), now.date(),
                  MonthName(now.month()), now.year(), now.TimeToString(),
                  engine::FormatN0(status.coins != nullptr ? status.coins->Value() : 0.0));
  text += "\nWork done: " + Count(status.work_done(), "time", "times");
  if (auto_player_) {
    text += " (the automatic player tapped \"Work\" " +
            Count(auto_player_->taps(), "time", "times") + ")";
  }
  text += ".";
  if (staff_.roster != nullptr) {
    text += "\nThe staff: " +
            Count(static_cast<std::int64_t>(staff_.members().size()), "member", "members");
    if (auto_player_)
      text += " (the automatic player tapped them " +
              Count(auto_player_->staff_taps(), "time", "times") + ")";
    // Stays 0 when there are no members or none of them has an XP system.
    int highest_level = 0;
    for (const NPC::NPCController* member : staff_.members())
      if (const XPSystemWorld* xp = member->npc_data().xp_system)
        highest_level = std::max(highest_level, xp->cascade_level());
    text += fmt::format(", the highest at level {}.", highest_level);
    const NPC::NPCStaffManager& roster = *staff_.roster;
    text += fmt::format("\nSalaries: {} coins paid over {} this run.",
                        engine::FormatN0(roster.salaries_paid),
                        Count(roster.salary_months, "month", "months"));
  }
  if (const Office::OfficeManager* office = scene_.office_manager;
      office != nullptr && office->_office_data != nullptr &&
      office->_office_data->level != nullptr) {
    const Office::OfficeData& data = *office->_office_data;
    // Levels count from zero inside and from one in the text: index 0 reads "level 1". An index
    // outside level_info shows "?" as the name instead of reading past the list.
    const int level = data.level->curr_tier_curr_level();
    const std::string name = level >= 0 && level < static_cast<int>(data.level_info.size())
                                 ? data.level_info[static_cast<std::size_t>(level)].display_name
                                 : std::string("?");
    text += fmt::format("\nThe office: {} (level {} of {}).", name, level + 1,
                        office->office_controllers.size());
  }
  if (auto_player_) {
    text += fmt::format(
        "\nThis run: {} started, {} released; {} bought; {}; {} from {}.",
        Count(auto_player_->projects_started(), "project", "projects"),
        engine::FormatN0(auto_player_->projects_released()),
        Count(auto_player_->campaigns_bought(), "marketing campaign", "marketing campaigns"),
        Count(auto_player_->office_upgrades(), "office move", "office moves"),
        Count(auto_player_->hires(), "hire", "hires"),
        Count(auto_player_->drives(), "recruitment drive", "recruitment drives"));
    text += fmt::format("\nTraining: {} started, {} collected; {} let go for better candidates.",
                        Count(auto_player_->trainings_started(), "training", "trainings"),
                        engine::FormatN0(auto_player_->trainings_collected()),
                        Count(auto_player_->fired(), "employee", "employees"));
    text += fmt::format(
        "\nThe automatic player spent {} coins on projects, {} on marketing, {} on offices, {} "
        "on hiring, {} on training and {} on unlocking {}.",
        engine::FormatN0(auto_player_->spent_on_projects()),
        engine::FormatN0(auto_player_->spent_on_marketing()),
        engine::FormatN0(auto_player_->spent_on_offices()),
        engine::FormatN0(auto_player_->spent_on_hires()),
        engine::FormatN0(auto_player_->spent_on_training()),
        engine::FormatN0(auto_player_->spent_on_unlocks()),
        Count(auto_player_->categories_unlocked(), "category or genre", "categories and genres"));
  }
  if (const World::PrestigeManager* prestige = worlds_.prestige; prestige != nullptr) {
    const World::WorldData* world =
        prestige->_world_container != nullptr ? prestige->_world_container->world : nullptr;
    text += fmt::format("\nThe world: {}; {} done, {} gems.",
                        world != nullptr ? world->title() : std::string("?"),
                        Count(prestige->prestiges(), "prestige", "prestiges"),
                        engine::FormatN0(prestige->GetCurrPrestigePoints()));
  }
  const User::Data::UserDataManager& data = *app_.data_manager;
  // The world save is read only once user data is loaded, so the studio's numbers and the line
  // about saving both depend on this check.
  if (data.is_user_data_loaded()) {
    const Project::ProjectSalesManager* sales = projects_.sales;
    const Marketing::CurrentUserBase* users =
        sales != nullptr ? sales->_current_user_base : nullptr;
    text += fmt::format("\nThe studio: {}; ",
                        Count(static_cast<std::int64_t>(users != nullptr ? users->GetCount() : 0),
                              "user", "users"));
    const Releases releases =
        CountReleases(data.world(), sales != nullptr ? sales->_current_sales_projects : nullptr);
    const std::int64_t released = releases.on_sale + releases.in_history;
    // Also keeps the average below from dividing by zero.
    if (released == 0) {
      text += "no releases yet.";
    } else {
      // A release enters the history only when its sales period is over.
      text += fmt::format(
          "{} ({} on sale, {} finished selling and in the history); {} coins of revenue; "
          "average review {}.",
          Count(released, "release", "releases"), engine::FormatN0(releases.on_sale),
          engine::FormatN0(releases.in_history), engine::FormatN0(releases.revenue),
          engine::FormatF1(releases.review_total / static_cast<double>(released)));
    }
    // One of the two lines is printed: a failed save replaces the "Saved in" line, so the text
    // does not claim both.
    if (!data.save_error().empty()) {
      text += fmt::format("\nSaving failed: {} (data folder {}).", data.save_error(),
                          data.data_folder().string());
    } else {
      text += fmt::format("\nSaved in {} (world save version {}).", data.data_folder().string(),
                          data.world().Save_Version.Value());
    }
  }
  if (!run.stopped_early.empty()) text += "\nStopped early: " + run.stopped_early + ".";
  return text;
}

}  // namespace game
