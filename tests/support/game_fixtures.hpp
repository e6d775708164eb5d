#pragma once

// The running game as the game-level tests start it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "economy/reward_alert.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"

namespace testing_support {

// A game on `folder` with seed 7 and a quarter-second step (and whatever `adjust` changes of
// its options), its saves loaded and its staff spawned.
inline std::unique_ptr<game::Game> StartGame(
    const std::filesystem::path& folder,
    const std::function<void(game::GameOptions&)>& adjust = nullptr) {
  game::GameOptions options;
  options.data_folder = folder;
  options.seed = 7;
  options.step = 0.25f;
  if (adjust) adjust(options);
  auto game = std::make_unique<game::Game>(options);
  game->Step();  // loads the saves and spawns the staff
  return game;
}

// Writes the description of every notice the game shows from now on into `notices`.
inline void RecordNotices(game::Game& game, std::vector<std::string>& notices) {
  auto& ears = game.host().CreateObject("Notices").AddComponent<ComponentListener>();
  ears.Add(game.assets().Get<GameEventData>("OnRewardAlert"), [&notices](const engine::Box& box) {
    if (const auto* info = box.As<RewardAlertInfo>()) notices.push_back(info->description);
  });
}

// A player's tap at the middle of the button, as the automatic player taps: false unless the
// button is usable and is what a tap there reaches.
inline bool Press(game::Game& game, engine::ui::Button* button) {
  if (button == nullptr || !button->IsInteractable() || !button->object().active_in_hierarchy())
    return false;
  game.host().EnsureUiLayout();
  const auto* rect = button->object().GetComponent<engine::ui::RectTransform>();
  const glm::vec2 point = rect->rect.center() * game.scene().canvas->scale_factor;
  if (engine::ui::TapHandler(game.host(), point) != button) return false;
  return engine::ui::Tap(game.host(), point);
}

}  // namespace testing_support
