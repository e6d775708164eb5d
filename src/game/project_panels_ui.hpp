#pragma once

// The project panels on the office canvas and what connects them to the project loop: the
// running display, the editing prompt, the completed project's reviews with the release, the
// sales and history panels and the buttons under the coins that open those two.

#include "calendar/time_manager.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "projects/project_manager.hpp"
#include "projects/project_panels.hpp"

namespace game {

struct ProjectPanelsUi {
  Project::ProjectDisplay* display = nullptr;
  Project::ProjectNameUI* name = nullptr;
  Project::ProjectEditingPromptPanel* editing_prompt = nullptr;
  Project::CompletedProjectPanel* completed_panel = nullptr;
  Project::ProjectReviewsPanel* reviews_panel = nullptr;
  Project::ProjectSalesPanelPersistent* sales_panel = nullptr;
  Project::ProjectTopProjectsPanel* history_panel = nullptr;
  engine::ui::Button* sales_button = nullptr;    // opens and closes the sales panel
  engine::ui::Button* history_button = nullptr;  // opens and closes the history panel
};

// Finds the panels on the office canvas (any may be missing: it is logged) and connects them:
//   - the manager's started channel drives the display;
//   - its prompt channel shows the editing prompt;
//   - its completed channel opens the reviews panel (which reads the reviews a frame later, so
//     that their writing on the same channel comes first);
//   - a restored current project that is completed but not released pauses the calendar and
//     opens the reviews panel, so the release is never out of reach after a restart (a save made
//     at the editing prompt needs nothing here: its first tick prompts again);
//   - the sales and history buttons toggle their panels; an open sales panel follows each day of
//     sales (`sales_data_updated`); of the marketing, sales and history panels one is open at a
//     time.
ProjectPanelsUi BuildProjectPanelsUi(engine::Host& host, engine::SceneObject* canvas,
                                     Project::ProjectManager& manager,
                                     GameEvent* sales_data_updated, TimeManager* calendar);

}  // namespace game
