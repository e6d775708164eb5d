#include "game/game.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/format.hpp"
#include "engine/platform.hpp"
#include "game/content.hpp"
#include "services/http_cloud_backend.hpp"

namespace game {
namespace {

engine::HostOptions MakeHostOptions(std::uint64_t seed) {
  engine::HostOptions options;
  options.seed = seed;
  return options;
}

std::unique_ptr<engine::AssetRegistry> MakeContent(const std::filesystem::path& folder) {
  auto assets = std::make_unique<engine::AssetRegistry>();
  LoadContent(*assets, folder.empty() ? engine::DefaultContentDir() : folder);
  return assets;
}

// How long the last uploads may take after quitting before the game gives up on them.
constexpr auto kUploadGrace = std::chrono::seconds(5);

}  // namespace

Game::Game(GameOptions options)
    : options_(std::move(options)),
      assets_(MakeContent(options_.content_folder)),
      host_(MakeHostOptions(options_.seed)) {
  if (!(options_.step > 0.0f)) options_.step = 1.0f / 60.0f;
  const std::filesystem::path data_folder = engine::DataFolder(options_.data_folder);
  assets_->Get<User::Data::UserDataManager>("UserDataManager")
      .Configure(data_folder, host_.clock());
  if (!options_.cloud_url.empty()) {
    backend_ = std::make_unique<services::HttpCloudBackend>(host_, options_.cloud_url);
  }
  // The start-up part first: its world-loaded actions run before those of the office's panels.
  app_ = BuildAppScene(host_, *assets_, backend_.get(), engine::DeviceId(data_folder));
  scene_ = BuildOfficeScene(host_, *assets_);
  projects_ = BuildProjectScene(host_, *assets_, app_, scene_);
  if (options_.autoplay)
    auto_player_ = std::make_unique<AutoPlayer>(host_, scene_, projects_, *assets_);
  host_.SetUiLayout([this] { LayOutCanvases(); });
  LayoutUi();
}

Game::~Game() {
  Quit();
  backend_.reset();  // before the host it posts to
}

void Game::SetScreen(glm::vec2 size_pixels, float ui_scale) {
  options_.screen_size = glm::max(size_pixels, glm::vec2(1.0f));
  options_.ui_scale = ui_scale > 0.0f ? ui_scale : 1.0f;
  LayoutUi();
}

void Game::LayoutUi() {
  host_.InvalidateUiLayout();
  host_.EnsureUiLayout();
}

void Game::LayOutCanvases() {
  // A canvas that follows a reference size gets its scale factor from the screen; shrinking the
  // reference by the UI scale makes that factor (and so everything drawn) that much larger.
  // Canvases with a fixed scale factor keep it.
  const float scale = options_.ui_scale;
  engine::ui::Canvases(host_, canvases_);
  for (engine::SceneObject* object : canvases_) {
    auto* canvas = object->GetComponent<engine::ui::Canvas>();
    const bool follows_screen =
        canvas != nullptr && canvas->reference_size.x > 0 && canvas->reference_size.y > 0;
    if (!follows_screen || scale == 1.0f) {
      engine::ui::LayoutCanvas(*object, options_.screen_size);
      continue;
    }
    const glm::vec2 reference = canvas->reference_size;
    canvas->reference_size = reference / scale;
    engine::ui::LayoutCanvas(*object, options_.screen_size);
    canvas->reference_size = reference;
  }
}

void Game::Step(float dt) {
  if (options_.layout_every_frame) LayoutUi();
  host_.Step(dt);
  if (auto_player_) {
    if (options_.layout_every_frame) LayoutUi();
    auto_player_->Step();
  }
}

void Game::Quit() {
  if (quit_done_) return;
  quit_done_ = true;
  host_.NotifyQuit();
  const auto deadline = std::chrono::steady_clock::now() + kUploadGrace;
  while (backend_ && backend_->HasPendingRequests() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    host_.RunPostedTasks();
  }
}

std::int64_t Game::FramesForDays(double days) const {
  const TimeManager& calendar = *app_.calendar;
  const double ticks = days * 24.0 * 60.0 / std::max(calendar._tick_minutes_increase, 1);
  // Whole ticks stay whole: 365 days are 52,560 ticks, not one more for a rounding error.
  const double whole = std::round(ticks);
  const auto needed =
      static_cast<std::int64_t>(std::fabs(ticks - whole) < 1e-9 ? whole : std::ceil(ticks));
  return calendar.FramesForTicks(needed, options_.step);
}

std::string Game::Summary() const {
  const OfficeStatus& status = *scene_.status;
  const DateTimeData now = TimeManager::GetDateTimeData();
  std::string text = fmt::format(
      "{} frames: it is now {} {} {} of year {}, {}, and the studio has {} coins.",
      host_.time().frame_count, DayName(now.day()), now.date(), MonthName(now.month()), now.year(),
      now.TimeToString(), engine::FormatN0(status.coins != nullptr ? status.coins->Value() : 0.0));
  text += fmt::format("\nWork done: {} times", status.work_done());
  if (auto_player_)
    text += fmt::format(" (the automatic player tapped \"Work\" {} times)", auto_player_->taps());
  text += ".";
  if (auto_player_) {
    text += fmt::format("\nProjects: {} started, {} released; {} marketing campaigns bought.",
                        auto_player_->projects_started(), auto_player_->projects_released(),
                        auto_player_->campaigns_bought());
  }
  if (const User::Data::UserDataManager& data = *app_.data_manager; data.is_user_data_loaded()) {
    text += fmt::format("\nFinished projects in the history: {}.",
                        data.world().projects_past.Value().size());
    text += fmt::format("\nSaved in {} (world save version {}).", data.data_folder().string(),
                        data.world().Save_Version.Value());
  }
  return text;
}

}  // namespace game
