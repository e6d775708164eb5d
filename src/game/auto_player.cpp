#include "game/auto_player.hpp"

#include <algorithm>
#include <string>

#include "economy/idle_button.hpp"
#include "engine/log.hpp"
#include "office/office_data.hpp"
#include "staff/npc_ui.hpp"

namespace game {
namespace {
constexpr float kDecisionInterval = 0.5f;  // real seconds between the player's decisions
}  // namespace

AutoPlayer::AutoPlayer(engine::Host& host, const OfficeScene& scene, const ProjectScene& projects,
                       const engine::AssetRegistry& assets, float tap_interval)
    : host_(host), scene_(scene), projects_(&projects), tap_interval_(tap_interval) {
  if (projects.manager != nullptr) {
    const Project::ProjectManager& manager = *projects.manager;
    categories_ = manager._valid_categories;
    genres_ = manager._valid_genres;
    qualities_ = manager._valid_qualities;
  }
  coins_ = assets.Find<Currency>("Coins");
}

AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::Step() {
  const std::int64_t now = host_.time().time_units;
  if (now >= next_tap_ && scene_.work_button != nullptr) {
    next_tap_ = now + engine::ToTimeUnits(tap_interval_);
    if (TapWidget(*scene_.work_button)) ++taps_;
  }
  const std::int64_t real_now = host_.time().unscaled_time_units;
  if (projects_ != nullptr && real_now >= next_decision_) {
    next_decision_ = real_now + engine::ToTimeUnits(kDecisionInterval);
    PlayProjects();
    HireCandidate();
    BuyMarketing();
    TapStaff();
    PlayPrestige();
  }
}

void AutoPlayer::PlayPrestige() {
  if (worlds_ == nullptr || worlds_->prestige == nullptr) return;
  if (World::PrestigeDetailsPanel* details = worlds_->details) {
    // The upgrades first: the gems of the last prestige buy what they can.
    const bool affordable = std::any_of(
        details->_idle_attributes.begin(), details->_idle_attributes.end(),
        [](const IdleAttribute* attribute) {
          return attribute != nullptr && attribute->CanLevelUp() && attribute->Enough();
        });
    if (affordable) {
      details->Show();
      for (IdleButton* button : details->_idle_buttons)
        if (button->_button != nullptr && button->_idle_attribute != nullptr &&
            button->_idle_attribute->CanLevelUp() && button->_idle_attribute->Enough() &&
            PressButton(*button->_button))
          ++prestige_upgrades_;
      details->Hide();
    }
  }
  World::PrestigeMenuPanel* menu = worlds_->menu;
  World::PrestigeConfirmPanel* confirm = worlds_->confirm;
  if (menu == nullptr || confirm == nullptr || !menu->RequirementMet()) return;
  if (worlds_->prestige->GetNewPrestigePoints() < worlds_->auto_rule.min_gems) return;
  if (worlds_->prestige_button == nullptr || !PressButton(*worlds_->prestige_button)) return;
  if (menu->_action_button == nullptr || !PressButton(*menu->_action_button)) {
    menu->Hide();
    return;
  }
  if (confirm->_confirm != nullptr && PressButton(*confirm->_confirm)) ++prestiges_;
  else confirm->Hide();
}

void AutoPlayer::TapStaff() {
  if (staff_ == nullptr || staff_->roster == nullptr) return;
  // A copy: a tap can change who is on the list (nothing does yet, but a tap runs game code).
  const std::vector<NPC::NPCController*> members = staff_->members();
  for (NPC::NPCController* member : members) {
    const bool offering = member->contribution_controller != nullptr &&
                          member->contribution_controller->can_go_on_fire;
    if (!offering && !member->is_slacking_off()) continue;
    NPC::ChatBubble* bubble = member->_interaction_chat_bubble;
    if (bubble == nullptr || bubble->_button == nullptr) continue;
    if (PressButton(*bubble->_button)) ++staff_taps_;
  }
}

bool AutoPlayer::TapWidget(const engine::Component& widget) {
  host_.EnsureUiLayout();  // the widget's rectangle as it is now
  const auto* rect = widget.object().GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr || scene_.canvas == nullptr) return false;
  // Rectangles are in canvas units; taps are in screen pixels.
  return engine::ui::Tap(host_, rect->rect.center() * scene_.canvas->scale_factor);
}

bool AutoPlayer::PressButton(engine::ui::Button& button) {
  if (!button.IsInteractable() || !button.object().active_in_hierarchy()) return false;
  host_.EnsureUiLayout();
  const auto* rect = button.object().GetComponent<engine::ui::RectTransform>();
  if (rect != nullptr && scene_.canvas != nullptr) {
    const glm::vec2 point = rect->rect.center() * scene_.canvas->scale_factor;
    // A tap where nothing covers the button; otherwise (a notice on top) the button's own action.
    if (engine::ui::TapHandler(host_, point) == &button) return engine::ui::Tap(host_, point);
  }
  button.Click();
  return true;
}

void AutoPlayer::PlayProjects() {
  // A new world asks for the studio's name: the suggested one will do.
  if (const Project::NameStudioPanel* naming = projects_->new_project.name_studio;
      naming != nullptr && naming->_show_hide != nullptr && naming->_show_hide->shown() &&
      naming->_finalize_button != nullptr)
    naming->_finalize_button->Click();
  const Project::ProjectManager* manager = projects_->manager;
  if (manager == nullptr) return;
  const Project::Project* current = manager->current_project();
  if (current == nullptr) {
    BetweenProjects();
    return;
  }
  const ProjectPanelsUi& panels = projects_->panels;
  if (!current->completed) {
    // The editing prompt: without staff nobody removes blockers, so editing only pays when
    // there are none (it then completes at the next tick); otherwise the project completes now.
    Project::ProjectEditingPromptPanel* prompt = panels.editing_prompt;
    if (prompt != nullptr && prompt->shown()) {
      engine::ui::Button* answer =
          current->GetTotalBlockers() == 0 ? prompt->_edit_button : prompt->_complete_button;
      if (answer != nullptr) PressButton(*answer);
    }
    return;
  }
  if (!current->sales) {
    // Completed: the reviews panel reveals the reviews, then offers the release.
    Project::ProjectReviewsPanel* reviews = panels.reviews_panel;
    if (reviews != nullptr && reviews->shown() && reviews->release_shown() &&
        reviews->_release_button != nullptr && PressButton(*reviews->_release_button) &&
        current->sales)
      ++projects_released_;
    return;
  }
  BetweenProjects();
}

void AutoPlayer::BetweenProjects() {
  // The office can move (only now: not while a project runs) and free desks fill before the next
  // project starts.
  UpgradeOffice();
  HireStaff();
  StartAffordableProject();
}

bool AutoPlayer::HireStaff() {
  if (staff_ == nullptr || staff_->roster == nullptr || staff_->hub == nullptr ||
      staff_->hire_list == nullptr || staff_->purchase_list == nullptr || coins_ == nullptr)
    return false;
  NPC::NPCStaffManager& roster = *staff_->roster;
  NPC::NPCHirePanelManager& drives = *staff_->hire_list;
  if (!roster.CanPurchaseMoreStaff() || roster._ia_worker_purchase == nullptr ||
      drives._is_waiting_for_hire || !staff_->purchase_list->_curr_active_npc_purchase_panels.empty())
    return false;
  // The cheapest drive, when its cost and the hire after it still leave a month of salaries.
  NPC::NPCHirePanel* cheapest = nullptr;
  for (NPC::NPCHirePanel* row : drives._curr_hire_panels)
    if (row->_npc_hire_type != nullptr &&
        (cheapest == nullptr || row->_npc_hire_type->cost < cheapest->_npc_hire_type->cost))
      cheapest = row;
  if (cheapest == nullptr || cheapest->_button == nullptr) return false;
  const double cost = cheapest->_npc_hire_type->cost;
  if (coins_->Value() - cost - roster._ia_worker_purchase->next_cost() < MonthOfSalaries())
    return false;
  NPC::NPCManagementPanel& hub = *staff_->hub;
  hub.Show();
  hub.ShowPanel1();
  drives.RefreshButtonsInList();
  const int started = drives.drives_started;
  PressButton(*cheapest->_button);
  hub.Hide();
  if (drives.drives_started == started) return false;
  ++drives_;
  spent_on_hires_ += cost;
  return true;
}

bool AutoPlayer::HireCandidate() {
  if (staff_ == nullptr || staff_->roster == nullptr || staff_->hub == nullptr ||
      staff_->purchase_list == nullptr || coins_ == nullptr)
    return false;
  NPC::NPCStaffManager& roster = *staff_->roster;
  NPC::NPCPurchasePanelManager& candidates = *staff_->purchase_list;
  if (candidates._curr_active_npc_purchase_panels.empty() || !roster.CanPurchaseMoreStaff() ||
      roster._ia_worker_purchase == nullptr)
    return false;
  const double price = roster._ia_worker_purchase->next_cost();
  if (coins_->Value() - price < MonthOfSalaries()) return false;
  const auto skills = [](const NPC::NPCData& data) {
    return data.animation + data.writing + data.voice_acting + data.sound;
  };
  NPC::NPCPurchasePanel* best = nullptr;
  for (NPC::NPCPurchasePanel* row : candidates._curr_active_npc_purchase_panels)
    if (best == nullptr || skills(row->npc_data) > skills(best->npc_data)) best = row;
  if (best == nullptr || best->_button == nullptr) return false;
  NPC::NPCManagementPanel& hub = *staff_->hub;
  hub.ShowPanel3();
  candidates.RefreshNPCsInList();
  const int hired = candidates.hires;
  PressButton(*best->_button);
  hub.Hide();
  if (candidates.hires == hired) return false;
  ++hires_;
  spent_on_hires_ += price;
  return true;
}

double AutoPlayer::MonthOfSalaries() const {
  if (staff_ == nullptr) return 0;
  double yearly = 0;
  for (const NPC::NPCController* member : staff_->members()) yearly += member->npc_data().salary;
  return yearly / 12.0;
}

double AutoPlayer::NextOfficePrice() const {
  const Office::OfficePanel* panel = scene_.office_panel;
  if (panel == nullptr || !panel->NextOfficeAvailable() || panel->_combined_idle_button == nullptr)
    return 0;
  return panel->_combined_idle_button->GetNextCost();
}

bool AutoPlayer::UpgradeOffice() {
  Office::OfficePanel* panel = scene_.office_panel;
  if (panel == nullptr || coins_ == nullptr || panel->_canvas_group_controller == nullptr ||
      !panel->NextOfficeAvailable() || panel->ProjectInProgress())
    return false;
  CombinedIdleButton* upgrade = panel->_combined_idle_button;
  if (upgrade == nullptr || upgrade->_button == nullptr || !upgrade->CanLevelUp()) return false;
  const double price = upgrade->GetNextCost();
  if (coins_->Value() - price < MonthOfSalaries()) return false;
  // As a player would: open the office panel and press its upgrade button.
  panel->_canvas_group_controller->Show();
  upgrade->UpdateDetails();
  const Office::OfficeManager* office = scene_.office_manager;
  const int before = office != nullptr ? office->_office_data->level->curr_tier_curr_level() : 0;
  const bool pressed = PressButton(*upgrade->_button);
  const bool moved =
      pressed && office != nullptr && office->_office_data->level->curr_tier_curr_level() > before;
  if (panel->_canvas_group_controller->shown()) panel->_canvas_group_controller->Hide();
  if (!moved) return false;
  ++office_upgrades_;
  spent_on_offices_ += price;
  return true;
}

bool AutoPlayer::StartAffordableProject() {
  const NewProjectUi& flow = projects_->new_project;
  if (coins_ == nullptr || categories_ == nullptr || genres_ == nullptr || qualities_ == nullptr ||
      flow.panel == nullptr || flow.panel->_show_hide == nullptr ||
      flow.panel->_start_button == nullptr)
    return false;
  // The cheapest unlocked pick of each kind, and the best quality the money then allows.
  const auto cheapest = [](const Project::ProjectCategories& list) {
    Project::ProjectCategory* best = nullptr;
    for (Project::ProjectCategory* category : list.Value())
      if (category != nullptr && category->discovered() &&
          (best == nullptr || category->cost < best->cost))
        best = category;
    return best;
  };
  Project::ProjectSettings settings;
  settings.type = flow.panel->_project_type;
  settings.category = cheapest(*categories_);
  settings.genre = cheapest(*genres_);
  if (settings.category == nullptr || settings.genre == nullptr) return false;
  for (Project::ProjectQuality* quality : qualities_->Value()) {
    if (quality == nullptr) continue;
    Project::ProjectSettings candidate = settings;
    candidate.quality = quality;
    if (candidate.Price() > coins_->Value()) continue;
    if (settings.quality == nullptr || quality->cost_multiplier > settings.quality->cost_multiplier)
      settings.quality = quality;
  }
  if (settings.quality == nullptr) return false;
  // As a player would: open the panel, pick in each picker over it and confirm, then press start.
  flow.panel->_show_hide->Show();
  const auto pick_category = [](Project::ProjectCategorySelectionPanel* picker,
                                const Project::ProjectCategory* category) {
    if (picker == nullptr || picker->_show_hide == nullptr) return;
    picker->_show_hide->Show();
    picker->SelectItem(picker->ItemFor(category));
    picker->ConfirmSelection();
  };
  pick_category(flow.category_selection, settings.category);
  pick_category(flow.genre_selection, settings.genre);
  if (Project::ProjectQualitySelectionPanel* picker = flow.quality_selection;
      picker != nullptr && picker->_show_hide != nullptr) {
    picker->_show_hide->Show();
    picker->SelectItem(picker->ItemFor(settings.quality));
    picker->ConfirmSelection();
  }
  const Project::Project* before = projects_->manager->current_project();
  const double price = flow.panel->GetCost();
  flow.panel->_start_button->Click();
  if (projects_->manager->current_project() == before) {
    flow.panel->_show_hide->Hide();  // nothing started: the money was short
    return false;
  }
  marketing_reserve_ = price;
  spent_on_projects_ += price;
  ++projects_started_;
  return true;
}

void AutoPlayer::BuyMarketing() {
  const Marketing::MarketingPanel* panel = projects_->marketing_panel;
  if (panel == nullptr || coins_ == nullptr) return;
  for (const Marketing::MarketingOptionPurchaseSection* section : panel->sections)
    if (section->in_progress()) return;  // one campaign at a time
  // The dearest campaign that leaves enough for the next project, a month of salaries and, once
  // at most one desk is free, the next office (the player saves up for it).
  const bool office_filling = staff_ != nullptr && staff_->roster != nullptr &&
                              staff_->roster->NumSpots() - staff_->roster->NumFullLocations() <= 1;
  const double reserve =
      marketing_reserve_ + MonthOfSalaries() + (office_filling ? NextOfficePrice() : 0.0);
  Marketing::MarketingOptionPurchaseSection* choice = nullptr;
  for (Marketing::MarketingOptionPurchaseSection* section : panel->sections) {
    if (!section->CanPurchase()) continue;
    if (coins_->Value() - section->_marketing_option->cost < reserve) continue;
    if (choice == nullptr || section->_marketing_option->cost > choice->_marketing_option->cost)
      choice = section;
  }
  if (choice == nullptr || choice->_purchase_button == nullptr) return;
  choice->UpdateButton();
  if (!choice->_purchase_button->interactable) return;
  const double before = coins_->Value();
  choice->_purchase_button->on_click.Invoke();
  spent_on_marketing_ += std::max(0.0, before - coins_->Value());
  ++campaigns_bought_;
}

}  // namespace game
