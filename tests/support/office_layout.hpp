#pragma once

// The office screen laid out at a window size and UI scale, in the states a player sees it in,
// and what is wrong with each layout.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/ui_text.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"

namespace testing_support {

struct ScreenCase {
  const char* name;
  glm::vec2 window;
  float ui_scale;
};

// The default window at every UI scale, and windows resized smaller, wider and taller.
inline const ScreenCase kScreenCases[] = {
    {"default window at 1", {540, 960}, 1.0f},      {"default window at 1.25", {540, 960}, 1.25f},
    {"default window at 1.5", {540, 960}, 1.5f},    {"default window at 2", {540, 960}, 2.0f},
    {"smaller window at 1.5", {400, 700}, 1.5f},    {"wide window at 2", {1000, 900}, 2.0f},
    {"tall narrow window at 2", {480, 1000}, 2.0f},
};

// The problems of each state of the office at `screen`, measured with `measure`, each prefixed
// with the state: the office with the welcome notice up, with the campaigns open, then with a
// project's panels.
inline std::vector<std::string> OfficeLayoutProblems(const ScreenCase& screen,
                                                     const engine::ui::TextMeasure& measure) {
  TempDir folder;
  game::GameOptions options;
  options.data_folder = folder.path();
  options.step = 0.25f;
  game::Game game(options);
  game.SetScreen(screen.window, screen.ui_scale);
  std::vector<std::string> problems;
  const auto check = [&](const std::string& state) {
    game.LayoutUi();
    for (const std::string& problem :
         engine::ui::FindLayoutProblems(game.scene().canvas->object(), measure))
      problems.push_back(state + ": " + problem);
  };
  // The game loads in its first frame and greets the player with a notice for a second.
  for (int i = 0; i < 2; ++i) game.Step();
  if (!game.scene().economy.alert_show_hide->shown()) problems.push_back("no welcome notice");
  check("office with the welcome notice");
  game.scene().economy.alert_panel->_confirm_button->Click();  // the player taps it away
  // A new world asks for the studio's name, then the player starts a project and opens a picker.
  const game::NewProjectUi& flow = game.projects().new_project;
  if (flow.name_studio == nullptr || !flow.name_studio->_show_hide->shown())
    problems.push_back("no studio naming");
  check("naming the studio");
  if (flow.name_studio != nullptr) flow.name_studio->_finalize_button->Click();
  if (flow.new_project_button != nullptr) flow.new_project_button->Click();
  if (flow.panel == nullptr || !flow.panel->_show_hide->shown()) problems.push_back("no new project");
  check("new project open");
  for (auto* picker : {flow.category_selection, flow.genre_selection}) {
    if (picker == nullptr) continue;
    picker->_show_hide->Show();
    check("picking from " + picker->object().name());
    picker->_show_hide->Hide();
  }
  if (flow.quality_selection != nullptr) {
    flow.quality_selection->_show_hide->Show();
    check("picking a quality");
    flow.quality_selection->_show_hide->Hide();
  }
  if (flow.panel != nullptr) flow.panel->_show_hide->Hide();
  game.projects().marketing_button->Click();
  if (!game.projects().marketing_panel->_show_hide->shown()) problems.push_back("no campaigns");
  check("campaigns open");
  game.projects().marketing_button->Click();

  // One project through the panels that show it alone: running, its reviews revealed, then on
  // sale with the sales panel open and in the history. (The editing question is a notice over
  // the running display.)
  const auto& assets = game.assets();
  Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                    &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                    &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                    &assets.Get<Project::ProjectQuality>("QualityStandard")};
  game.projects().start_project->Raise("OfficeLayout", engine::Box::Of(settings));
  const game::ProjectPanelsUi& panels = game.projects().panels;
  if (panels.display == nullptr || !panels.display->_show_hide->shown())
    problems.push_back("no project display");
  check("project running");
  TimeManager& calendar = *game.app().calendar;
  for (int i = 0; i < 144 * 10 && !calendar._paused; ++i) calendar.Tick();
  if (panels.editing_prompt == nullptr || !panels.editing_prompt->shown()) {
    problems.push_back("no editing prompt");
    return problems;
  }
  panels.editing_prompt->_complete_button->Click();
  for (int i = 0; i < 24; ++i) game.Step();
  if (!panels.reviews_panel->release_shown()) problems.push_back("no release button");
  check("reviews revealed");
  panels.reviews_panel->_release_button->Click();
  for (int i = 0; i < 144 * 15; ++i) calendar.Tick();
  panels.sales_button->Click();
  check("sales open");
  panels.sales_button->Click();
  for (int i = 0; i < 144 * 6; ++i) calendar.Tick();
  // The sales' end is told in a notice, which the player taps away.
  if (game.scene().economy.alert_show_hide->shown())
    game.scene().economy.alert_panel->_confirm_button->Click();
  // A long history: as many rows as the panel holds.
  auto& history = game.app().data_manager->world().projects_past;
  auto entries = history.Value();
  while (entries.size() < 40) entries.push_back(entries.empty() ? Project::ProjectSaveDataSimple{}
                                                                : entries.back());
  history.SetValue(entries);
  panels.history_button->Click();
  check("history open");
  return problems;
}

}  // namespace testing_support
