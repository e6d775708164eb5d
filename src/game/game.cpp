#include "game/game.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/format.hpp"

namespace game {
namespace {

engine::HostOptions MakeHostOptions(std::uint64_t seed) {
  engine::HostOptions options;
  options.seed = seed;
  return options;
}

}  // namespace

Game::Game(GameOptions options)
    : options_(std::move(options)), host_(MakeHostOptions(options_.seed)) {
  if (!(options_.step > 0.0f)) options_.step = 1.0f / 60.0f;
  scene_ = BuildOfficeScene(host_);
  if (options_.autoplay) auto_player_ = std::make_unique<AutoPlayer>(host_, scene_);
  LayoutUi();
}

Game::~Game() { Quit(); }

void Game::SetScreen(glm::vec2 size_pixels, float ui_scale) {
  options_.screen_size = glm::max(size_pixels, glm::vec2(1.0f));
  options_.ui_scale = ui_scale > 0.0f ? ui_scale : 1.0f;
  LayoutUi();
}

void Game::LayoutUi() {
  // A canvas that follows a reference size gets its scale factor from the screen; shrinking the
  // reference by the UI scale makes that factor (and so everything drawn) that much larger.
  // Canvases with a fixed scale factor keep it.
  const float scale = options_.ui_scale;
  for (engine::SceneObject* object : engine::ui::Canvases(host_)) {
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
  LayoutUi();
  host_.Step(dt);
  if (auto_player_) {
    LayoutUi();
    auto_player_->Step();
  }
}

void Game::Quit() {
  if (quit_done_) return;
  quit_done_ = true;
  host_.NotifyQuit();
}

std::int64_t Game::FramesForDays(double days) const {
  return static_cast<std::int64_t>(std::ceil(days * OfficeStatus::kSecondsPerDay / options_.step));
}

std::string Game::Summary() const {
  const OfficeStatus& status = *scene_.status;
  std::string text =
      fmt::format("{} frames, {} in-game days: it is now Day {} and the studio has $ {}.",
                  host_.time().frame_count, engine::FormatF1(days_elapsed()), status.day(),
                  engine::FormatN0(status.money));
  text += fmt::format("\nWork done: {} times", status.work_done());
  if (auto_player_)
    text += fmt::format(" (the automatic player tapped \"Work\" {} times)", auto_player_->taps());
  text += ".";
  return text;
}

}  // namespace game
