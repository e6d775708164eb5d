#pragma once

// The staff member's own panels on the office canvas and what connects them: a tap on a member
// opens its details panel, and a finished project's reviews bring the staff XP award with them.

#include "engine/asset.hpp"
#include "engine/object.hpp"
#include "projects/project_manager.hpp"
#include "projects/project_panels.hpp"
#include "staff/npc_details.hpp"

namespace game {

struct StaffPanelsUi {
  NPC::NPCUpgradePanelManager* upgrades = nullptr;  // "Upgrade List"
  NPC::NPCDetailsPanel* details = nullptr;          // "NPC Details Panel"
  NPC::NPCXPPanelManager* xp_award = nullptr;  // "XP Award Panel"
};

// Instantiates the "Upgrade List", "NPC Details Panel" and "XP Award Panel" prefabs on the canvas
// (a missing prefab or canvas is logged and leaves its panel out) and connects them:
//   - "OnShowUpgradeList" opens the list of members (its rows open their details);
//   - "OnShowNPCDetailsPanel" opens the details panel following the member in the payload;
//   - "OnShowNPCDetailsPanelWithStats" opens it with a finished training's gains;
//   - the manager's completed channel marks the current project as owed its XP award;
//   - the reviews panel's preparation sets the award up (rows first, then the award, once per
//     project), the end of its reveal animates the rows, and closing it closes the award.
// Without a reviews panel only the details panel is built.
StaffPanelsUi BuildStaffPanelsUi(engine::Host& host, const engine::AssetRegistry& assets,
                                 engine::SceneObject* canvas, Project::ProjectManager& manager,
                                 Project::ProjectReviewsPanel* reviews_panel);
// The XP award alone, wired to the manager and the reviews panel as above.
NPC::NPCXPPanelManager* BuildXPAwardUi(engine::Host& host, const engine::AssetRegistry& assets,
                                       engine::SceneObject* canvas,
                                       Project::ProjectManager& manager,
                                       Project::ProjectReviewsPanel& reviews_panel);

}  // namespace game
