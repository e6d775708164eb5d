#pragma once

// The new-project flow and the studio's name on the office canvas: the "New Project" button
// (offered while no project runs), the new-project panel with its pickers and the shop over it,
// the panel that names the studio (shown while the world's studio has no name) and the name on
// the bottom bar that opens it again. Every open panel holds the calendar under its own name.

#include "engine/host.hpp"
#include "game/app_scene.hpp"
#include "game/office_scene.hpp"
#include "projects/new_project_panels.hpp"
#include "projects/project_manager.hpp"

namespace game {

struct NewProjectUi {
  engine::ui::Button* new_project_button = nullptr;  // opens the new-project panel
  Project::NewProjectPanel* panel = nullptr;
  Project::ProjectCategorySelectionPanel* category_selection = nullptr;
  Project::ProjectCategorySelectionPanel* genre_selection = nullptr;
  Project::ProjectQualitySelectionPanel* quality_selection = nullptr;
  Project::ProjectCategoryPurchasePanel* shop = nullptr;
  Project::NameStudioPanel* name_studio = nullptr;
  engine::ui::Button* studio_name_button = nullptr;  // the bottom bar's name: renames the studio

  // Whether the player may start a project now: none runs (none yet, or the last one is
  // completed and released).
  static bool Offered(const Project::ProjectManager& manager);
};

// Connects the panels of the office canvas (when it has them) to the calendar, the project
// manager's start channel, the loader and each other.
NewProjectUi BuildNewProjectUi(engine::Host& host, const AppScene& app, const OfficeScene& office,
                               Project::ProjectManager& manager);

}  // namespace game
