/*
 * Puts the staff's own panels on the office canvas and links them to the events that open, fill
 * and close them. BuildStaffPanelsUi places the member list and the details panel, subscribes them
 * to channels looked up by name, and hands over to BuildXPAwardUi when there is a reviews panel.
 * The award follows two sources: the manager's completed channel through a ComponentListener, and
 * the reviews panel's own signals through ReviewsHooks. Both builders hold their wiring object
 * inactive until its components are filled in, then switch it on.
 */
#include "game/staff_panels_ui.hpp"

#include <string>

#include "core/component_listener.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/place_panel.hpp"

namespace game {
namespace {

// Keeps the reviews panel's subscriptions for as long as the wiring lives.
class ReviewsHooks : public engine::Component {
 public:
  Project::ProjectReviewsPanel* reviews = nullptr;
  NPC::NPCXPPanelManager* xp_award = nullptr;

  // Each subscription is keyed by this component and a name, and OnDestroy has to pass the same
  // pairs to take them off again. The lambdas hold the award pointer itself, not this component.
  void Awake() override {
    if (reviews == nullptr || xp_award == nullptr) return;
    NPC::NPCXPPanelManager* award = xp_award;
    reviews->on_prepared.Add({this, "SetupXP"}, [award] { award->Setup(); });
    reviews->on_revealed.Add({this, "AnimateXP"}, [award] { award->AnimateAll(); });
    if (reviews->_show_hide != nullptr)
      reviews->_show_hide->on_show_hide.Add({this, "HideXP"}, [award](bool shown) {
        // The flag tells opening from closing: true is ignored, false closes the award with the
        // reviews.
        if (!shown) award->Hide();
      });
  }
  void OnDestroy() override {
    if (reviews == nullptr || xp_award == nullptr) return;
    reviews->on_prepared.Remove({this, "SetupXP"});
    reviews->on_revealed.Remove({this, "AnimateXP"});
    if (reviews->_show_hide != nullptr) reviews->_show_hide->on_show_hide.Remove({this, "HideXP"});
  }
};

}  // namespace

NPC::NPCXPPanelManager* BuildXPAwardUi(engine::Host& host, const engine::AssetRegistry& assets,
                                       engine::SceneObject* canvas,
                                       Project::ProjectManager& manager,
                                       Project::ProjectReviewsPanel& reviews_panel) {
  auto* award = PlacePanel<NPC::NPCXPPanelManager>(assets, canvas, "XP Award Panel", "StaffPanels");
  if (award == nullptr) return nullptr;
  engine::SceneObject& wiring = host.CreateObject("XP Award Wiring");
  // Off while the fields are set: Awake subscribes nothing if it finds either pointer still null.
  wiring.SetActive(false);
  auto& listen = wiring.AddComponent<ComponentListener>();
  if (manager._project_completed != nullptr)
    listen.Add(*manager._project_completed, [award] { award->ProjectCompleted(); });
  auto& hooks = wiring.AddComponent<ReviewsHooks>();
  hooks.reviews = &reviews_panel;
  hooks.xp_award = award;
  wiring.SetActive(true);
  return award;
}

StaffPanelsUi BuildStaffPanelsUi(engine::Host& host, const engine::AssetRegistry& assets,
                                 engine::SceneObject* canvas, Project::ProjectManager& manager,
                                 Project::ProjectReviewsPanel* reviews_panel) {
  StaffPanelsUi panels;
  // The list first, so that a member's details open over it.
  panels.upgrades =
      PlacePanel<NPC::NPCUpgradePanelManager>(assets, canvas, "Upgrade List", "StaffPanels");
  panels.details =
      PlacePanel<NPC::NPCDetailsPanel>(assets, canvas, "NPC Details Panel", "StaffPanels");
  engine::SceneObject& wiring = host.CreateObject("Staff Panels");
  wiring.SetActive(false);
  auto& listen = wiring.AddComponent<ComponentListener>();
  // A missing panel or channel drops just its own link; the others are still made.
  if (NPC::NPCUpgradePanelManager* upgrades = panels.upgrades; upgrades != nullptr) {
    if (auto* show = assets.Find<GameEvent>("OnShowUpgradeList"))
      listen.Add(*show, [upgrades] { upgrades->SetActive(true); });
  }
  if (NPC::NPCDetailsPanel* details = panels.details; details != nullptr) {
    if (auto* show = assets.Find<GameEventData>("OnShowNPCDetailsPanel"))
      listen.Add(*show, [details](const engine::Box& member) { details->Show(member); });
    if (auto* with_stats = assets.Find<GameEventData>("OnShowNPCDetailsPanelWithStats"))
      listen.Add(*with_stats, [details](const engine::Box& pair) { details->ShowWithStats(pair); });
  }
  wiring.SetActive(true);
  // Without a reviews panel xp_award stays null, while the list and the details panel work on
  // their own.
  if (reviews_panel != nullptr)
    panels.xp_award = BuildXPAwardUi(host, assets, canvas, manager, *reviews_panel);
  return panels;
}

}  // namespace game
