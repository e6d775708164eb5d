#pragma once

// The studio's project loop in the scene: the project manager, the reviews, the sales and the
// marketing, connected to the calendar, the save notification and each other; and the marketing
// panel and the new-project flow on the office canvas.

#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/app_scene.hpp"
#include "game/new_project_ui.hpp"
#include "game/office_scene.hpp"
#include "game/project_panels_ui.hpp"
#include "marketing/marketing_manager.hpp"
#include "projects/project_manager.hpp"
#include "projects/project_reviews_manager.hpp"
#include "projects/project_sales_manager.hpp"

namespace game {

struct ProjectScene {
  Project::ProjectManager* manager = nullptr;
  Project::ProjectReviewsManager* reviews = nullptr;
  Project::ProjectSalesManager* sales = nullptr;
  Marketing::MarketingManager* marketing = nullptr;
  Marketing::MarketingPanel* marketing_panel = nullptr;
  engine::ui::Button* marketing_button = nullptr;  // opens and closes the marketing panel
  ProjectPanelsUi panels;  // the project's display, prompt, reviews, sales and history
  // The channels the panels (and the automatic player) use.
  GameEventData* start_project = nullptr;     // payload: Project::ProjectSettings
  GameEventData* contribute = nullptr;        // payload: Project::ProjectAdjustment
  GameEvent* proceed_with_editing = nullptr;  // flag: edit (true) or complete now (false)
  GameEvent* release_project = nullptr;       // the reviews panel's release button
  GameEvent* reviews_closed = nullptr;        // the reviews panel closed: the calendar runs
  NewProjectUi new_project;                   // the new-project flow and the studio's name
};

// Builds the objects in the host's active scene. The office's canvas (when it has one) gets the
// marketing panel, hidden.
ProjectScene BuildProjectScene(engine::Host& host, const engine::AssetRegistry& assets,
                               const AppScene& app, const OfficeScene& office);

}  // namespace game
