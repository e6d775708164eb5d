/*
 * Plays the game unattended by working its widgets. Step taps the work button on the game clock,
 * attends to studio events on each call, and twice per real second runs a round of decisions on
 * projects, staff, training, marketing and prestige. The decisions draw on the same coins, so
 * their order sets the priority, and Reserve holds back money for later needs from training,
 * unlocks and marketing. Purchases are mostly made by opening a panel, pressing its button and
 * comparing the game's state before and after, because a press alone does not prove that anything
 * was bought.
 */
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
// A candidate replaces the weakest employee only with this many times its skills.
constexpr float kClearlyBetter = 1.25f;

// An unweighted sum, so skills of 10, 20, 5 and 5 score 40. Candidates and employees are ranked by
// this one number, whichever skill it comes from.
float Skills(const NPC::NPCData& data) {
  return data.animation + data.writing + data.voice_acting + data.sound;
}
constexpr float kCheerInterval = 0.15f;  // real seconds between two encouragement taps
}  // namespace

// Only the address of `projects` is kept, so it must outlive the player. Without a project manager
// the three lists stay null, and without a "Coins" asset so does `coins_`; the methods that spend
// coins check for this and do nothing.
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

// Work taps follow the scaled game time while decisions follow unscaled time, so a change of game
// speed alters the tapping rate per real second but not the pace of decisions.
void AutoPlayer::Step() {
  // The due times are left alone while loading, so an overdue tap or decision happens on the first
  // step after the screen goes.
  if (loading_ != nullptr && loading_->shown()) return;
  const std::int64_t now = host_.time().time_units;
  if (now >= next_tap_ && scene_.work_button != nullptr) {
    // Counted from now rather than from the missed due time, so a long frame gives one tap and not
    // a burst. It also moves on when the tap fails, which spaces out the retries.
    next_tap_ = now + engine::ToTimeUnits(tap_interval_);
    if (TapWidget(*scene_.work_button)) ++taps_;
  }
  // Outside the decision interval below, because encouragement taps come every 0.15 seconds and
  // would be held to one per 0.5 seconds inside it.
  PlayEvents();
  const std::int64_t real_now = host_.time().unscaled_time_units;
  if (projects_ != nullptr && real_now >= next_decision_) {
    next_decision_ = real_now + engine::ToTimeUnits(kDecisionInterval);
    // Projects go first, so a new project gets the coins before staff and marketing do, and the
    // price it stores already counts in the reserve that TrainStaff and BuyMarketing read in the
    // same round.
    PlayProjects();
    HireStaff();
    HireCandidate();
    TrainStaff();
    BuyMarketing();
    TapStaff();
    PlayPrestige();
  }
}

// Handles the three widgets of an event independently: the staff prompt, the encouragement button
// and the closing summary. Whichever is on screen gets its press, so no state of the event has to
// be remembered between steps.
void AutoPlayer::PlayEvents() {
  if (events_ == nullptr) return;
  if (Events::EventPromptPanel* prompt = events_->prompt;
      prompt != nullptr && prompt->shown() && prompt->event() != nullptr) {
    // The studio's own staff before contractors (they cost their fee), then the best skill.
    Events::EventStaffRow* best = nullptr;
    // Employment outranks skill: an employee with 3 in the event's skill beats a contractor with
    // 9. Skill decides only between two of the same kind, and on a tie the earlier row stays.
    const auto better = [prompt](const Events::EventStaffRow& a, const Events::EventStaffRow& b) {
      if (a.member->is_contractor != b.member->is_contractor) return !a.member->is_contractor;
      const Events::Stat stat = prompt->event()->stat_to_use;
      return Events::StatValue(*a.member, stat) > Events::StatValue(*b.member, stat);
    };
    // Only the first rows_shown() rows count as offered; the second bound keeps the index inside
    // the vector.
    for (std::size_t i = 0; i < prompt->rows_shown() && i < prompt->rows().size(); ++i) {
      Events::EventStaffRow* row = prompt->rows()[i];
      if (row->member == nullptr || row->_button == nullptr) continue;
      if (best == nullptr || better(*row, *best)) best = row;
    }
    if (best != nullptr && PressButton(*best->_button)) ++events_answered_;
  }
  // Stops once the tier index reaches the number of tiers: with three tiers, taps are made at
  // indexes 0 to 2 and end at 3. The cast keeps the comparison between signed values.
  if (NPC::NPCEncouragementPanel* cheer = events_->encouragement;
      cheer != nullptr && cheer->_button != nullptr && cheer->_canvas_group_controller != nullptr &&
      cheer->_canvas_group_controller->shown() &&
      cheer->_curr_index < static_cast<int>(cheer->_num_taps_per_tier.size()) &&
      host_.time().unscaled_time_units >= next_cheer_) {
    next_cheer_ = host_.time().unscaled_time_units + engine::ToTimeUnits(kCheerInterval);
    if (PressButton(*cheer->_button)) ++encouragement_taps_;
  }
  // The summary can be on screen before it may be closed, so its button is pressed only once it
  // has become interactable.
  if (Events::EventsContributionSummaryPanel* summary = events_->summary;
      summary != nullptr && summary->shown() && summary->_button != nullptr &&
      summary->_button->interactable)
    PressButton(*summary->_button);
}

// Spends gems on upgrades first, then walks through the prestige menu and its confirmation if the
// requirement is met and the gain is large enough. The gain must reach `min_gems`; being equal is
// enough.
void AutoPlayer::PlayPrestige() {
  if (worlds_ == nullptr || worlds_->prestige == nullptr) return;
  if (World::PrestigeDetailsPanel* details = worlds_->details) {
    // The upgrades first: the gems of the last prestige buy what they can.
    const bool affordable =
        std::any_of(details->_idle_attributes.begin(), details->_idle_attributes.end(),
                    [](const IdleAttribute* attribute) {
                      // Tested before the panel is opened, so it does not open and close on every
                      // decision when nothing can be bought.
                      return attribute != nullptr && attribute->CanLevelUp() && attribute->Enough();
                    });
    if (affordable) {
      details->Show();
      // CanLevelUp and Enough are asked again for each button, since an earlier purchase in this
      // loop may have used up the gems. A button is pressed at most once per pass; further levels
      // wait for the next decision.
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
  // The menu was opened by the press just above, so it is closed again when its action button
  // refuses, and the next decision starts afresh.
  if (menu->_action_button == nullptr || !PressButton(*menu->_action_button)) {
    menu->Hide();
    return;
  }
  if (confirm->_confirm != nullptr && PressButton(*confirm->_confirm))
    ++prestiges_;
  else
    confirm->Hide();
}

// Presses the chat bubble of members who can go on fire or are slacking off. Others are skipped
// even if they have a bubble.
void AutoPlayer::TapStaff() {
  if (staff_ == nullptr || staff_->roster == nullptr) return;
  // A copy: a tap can change who is on the list (nothing does yet, but a tap runs game code).
  const std::vector<NPC::NPCController*> members = staff_->members();
  for (NPC::NPCController* member : members) {
    // A missing contribution controller means no offer, but such a member is still tapped when
    // slacking off.
    const bool offering = member->contribution_controller != nullptr &&
                          member->contribution_controller->can_go_on_fire;
    if (!offering && !member->is_slacking_off()) continue;
    NPC::ChatBubble* bubble = member->_interaction_chat_bubble;
    if (bubble == nullptr || bubble->_button == nullptr) continue;
    if (PressButton(*bubble->_button)) ++staff_taps_;
  }
}

// Taps the widget's centre on screen. A centre of (100, 50) in canvas units with a scale factor of
// 2 becomes pixel (200, 100). Nothing here checks what lies on top, so the tap may reach another
// widget.
bool AutoPlayer::TapWidget(const engine::Component& widget) {
  host_.EnsureUiLayout();  // the widget's rectangle as it is now
  const auto* rect = widget.object().GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr || scene_.canvas == nullptr) return false;
  // Rectangles are in canvas units; taps are in screen pixels.
  return engine::ui::Tap(host_, rect->rect.center() * scene_.canvas->scale_factor);
}

// Presses a button the way a player would where possible. True means that the press was made, not
// that the action behind it succeeded, which is why callers compare counters or state afterwards.
bool AutoPlayer::PressButton(engine::ui::Button& button) {
  // Checked first because the direct Click at the end goes round the hit test, and would otherwise
  // be tried on a button that is disabled or hidden.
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

// Moves the current project one stage on. No project leads to BetweenProjects, an uncompleted one
// may have its editing prompt answered, a completed one without sales waits for release, and one
// with sales leads to BetweenProjects again.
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
      // With 0 blockers the edit button is chosen; with 3, say, the complete button.
      engine::ui::Button* answer =
          current->GetTotalBlockers() == 0 ? prompt->_edit_button : prompt->_complete_button;
      if (answer != nullptr) PressButton(*answer);
    }
    return;
  }
  // A release is counted only if the project has sales after the press, so a refused press is
  // simply tried again at a later decision.
  if (!current->sales) {
    // Completed: the reviews panel reveals the reviews, then offers the release.
    Project::ProjectReviewsPanel* reviews = panels.reviews_panel;
    if (reviews != nullptr && reviews->shown() && reviews->release_shown() &&
        reviews->_release_button != nullptr && PressButton(*reviews->_release_button) &&
        current->sales)
      ++projects_released_;
    return;
  }
  // A project that is already selling does not hold up the next one.
  BetweenProjects();
}

// The order is a priority for the coins: the office, then new categories, then the project.
// Unlocking before starting also lets the new project choose among what was just unlocked.
void AutoPlayer::BetweenProjects() {
  // The office can move only now, not while a project runs.
  UpgradeOffice();
  // A refused purchase returns false as well, so the loop ends instead of pressing the same button
  // for ever.
  while (UnlockCategory()) {
    // every one the money allows: each purchase leaves one fewer locked
  }
  StartAffordableProject();
}

// Starts a hiring drive when none is waiting and no earlier candidates are left to choose from.
// HireCandidate later picks from the result.
bool AutoPlayer::HireStaff() {
  if (staff_ == nullptr || staff_->roster == nullptr || staff_->hub == nullptr ||
      staff_->hire_list == nullptr || staff_->purchase_list == nullptr || coins_ == nullptr)
    return false;
  NPC::NPCStaffManager& roster = *staff_->roster;
  NPC::NPCHirePanelManager& drives = *staff_->hire_list;
  // A full roster stops hiring while a larger office is still to be had. Once there is none,
  // drives go on in order to replace people.
  if ((!roster.CanPurchaseMoreStaff() && !StudioFull()) || roster._ia_worker_purchase == nullptr ||
      drives._is_waiting_for_hire ||
      !staff_->purchase_list->_curr_active_npc_purchase_panels.empty())
    return false;
  // The cheapest drive to fill a desk, the dearest to replace somebody (its candidates are the
  // best), when its cost and the hire after it still leave a month of salaries.
  const bool replacing = !roster.CanPurchaseMoreStaff();
  NPC::NPCHirePanel* choice = nullptr;
  for (NPC::NPCHirePanel* row : drives._curr_hire_panels) {
    if (row->_npc_hire_type == nullptr) continue;
    const double cost = row->_npc_hire_type->cost;
    if (choice == nullptr ||
        (replacing ? cost > choice->_npc_hire_type->cost : cost < choice->_npc_hire_type->cost))
      choice = row;
  }
  if (choice == nullptr || choice->_button == nullptr) return false;
  const double cost = choice->_npc_hire_type->cost;
  // With 1,000 coins, a drive at 200, a hire at 300 and a month of salaries of 400, 500 remain and
  // the drive starts. With 800 coins only 300 would remain, so it waits.
  if (coins_->Value() - cost - roster._ia_worker_purchase->next_cost() < MonthOfSalaries())
    return false;
  NPC::NPCManagementPanel& hub = *staff_->hub;
  hub.Show();
  hub.ShowPanel1();
  // PressButton goes by the button's current state, so the rows are refreshed before the press.
  drives.RefreshButtonsInList();
  const int started = drives.drives_started;
  PressButton(*choice->_button);
  hub.Hide();
  // The drive counter decides the result, so the cost is not booked when the press started
  // nothing.
  if (drives.drives_started == started) return false;
  ++drives_;
  spent_on_hires_ += cost;
  return true;
}

// Hires the candidate with the highest total skill, if a month of salaries remains after the
// price. In a full studio the weakest employee is dismissed first, but only for a clear gain.
bool AutoPlayer::HireCandidate() {
  if (staff_ == nullptr || staff_->roster == nullptr || staff_->hub == nullptr ||
      staff_->purchase_list == nullptr || coins_ == nullptr)
    return false;
  NPC::NPCStaffManager& roster = *staff_->roster;
  NPC::NPCPurchasePanelManager& candidates = *staff_->purchase_list;
  if (candidates._curr_active_npc_purchase_panels.empty() || roster._ia_worker_purchase == nullptr)
    return false;
  const double price = roster._ia_worker_purchase->next_cost();
  if (coins_->Value() - price < MonthOfSalaries()) return false;
  NPC::NPCPurchasePanel* best = nullptr;
  for (NPC::NPCPurchasePanel* row : candidates._curr_active_npc_purchase_panels)
    if (best == nullptr || Skills(row->npc_data) > Skills(best->npc_data)) best = row;
  if (best == nullptr || best->_button == nullptr) return false;
  if (!roster.CanPurchaseMoreStaff()) {
    // While another office is available the candidates stay in the list, and nobody is dismissed
    // for them.
    if (!StudioFull()) return false;
    // The weakest employee not in the middle of a training makes room for a clearly better one.
    NPC::NPCController* weakest = nullptr;
    // Contractors and members with an active training are passed over; if nobody else is left,
    // there is no replacement.
    for (NPC::NPCController* member : staff_->members())
      if (!member->is_contractor && member->curr_active_training_type == nullptr &&
          (weakest == nullptr || Skills(member->npc_data()) < Skills(weakest->npc_data())))
        weakest = member;
    // A weakest total of 40 needs a candidate with at least 50. The order of the tests matters:
    // Fire really dismisses the member, so it comes after the comparison, and the free desk is
    // confirmed after it.
    if (weakest == nullptr ||
        Skills(best->npc_data) < kClearlyBetter * Skills(weakest->npc_data()) || !Fire(*weakest) ||
        !roster.CanPurchaseMoreStaff())
      return false;
  }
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

// Dismisses a member through the management panel and its confirmation. `staff_` and its hub must
// not be null, which HireCandidate checks before it calls this.
bool AutoPlayer::Fire(NPC::NPCController& member) {
  NPC::NPCStaffManagementPanelManager* list = staff_->management_panel;
  if (list == nullptr || list->_confirm_yes == nullptr) return false;
  NPC::NPCManagementPanel& hub = *staff_->hub;
  hub.ShowPanel2();
  NPC::NPCDetailsSection* row = nullptr;
  for (NPC::NPCDetailsSection* candidate : list->rows)
    if (candidate->_npc_controller == &member && candidate->object().active_self()) row = candidate;
  // Evaluated left to right, so the confirmation is pressed only when the panel is asking about
  // this very member and never for somebody else.
  const bool fired = row != nullptr && row->_button != nullptr && PressButton(*row->_button) &&
                     list->pending_fire() == &member && PressButton(*list->_confirm_yes);
  hub.Hide();
  if (!fired) return false;
  ++fired_;
  return true;
}

// Works in two passes: it first collects finished trainings from all members, then buys at most
// one new training.
void AutoPlayer::TrainStaff() {
  if (staff_ == nullptr || staff_panels_ == nullptr || staff_panels_->details == nullptr ||
      coins_ == nullptr)
    return;
  NPC::NPCDetailsPanel& details = *staff_panels_->details;
  // A copy, so that the loops do not depend on the live list while clicks and purchases run game
  // code.
  const std::vector<NPC::NPCController*> members = staff_->members();
  // Members who are slacking off or can go on fire are skipped here; TapStaff deals with them
  // later in the same decision round, and their training is collected in a later one.
  for (NPC::NPCController* member : members) {
    // A finished training waits for a tap on the member; the details then show the gains.
    if (member->training_complete() && !member->is_slacking_off() &&
        (member->contribution_controller == nullptr ||
         !member->contribution_controller->can_go_on_fire)) {
      member->HandleClick();
      // Counted only when the click really cleared the finished training.
      if (!member->training_complete()) ++trainings_collected_;
      details.Hide();
    }
  }
  if (details._training_offers == nullptr || details._training_offers->_trainings == nullptr)
    return;
  // Adds up only the coin entries of a price: 100 coins plus 5 of another currency gives 100.
  const auto coin_price = [this](const NPC::TrainingType& type) {
    double price = 0;
    for (const CurrencyCostPairing& pairing : type.currency_cost_pairings)
      if (pairing.currency == coins_) price += pairing.cost;
    return price;
  };
  // Read once for the whole pass, which is enough because the first purchase ends the method.
  const double reserve = Reserve();
  for (NPC::NPCController* member : members) {
    if (member->is_contractor || member->curr_active_training_type != nullptr) continue;
    // The dearest type the member's points and the money above the reserve allow, chosen from
    // the data so that only a purchase opens the panel.
    const NPC::TrainingType* want = nullptr;
    for (const NPC::TrainingType* type : details._training_offers->_trainings->values) {
      if (type == nullptr || !type->unlocked || !type->EnoughLessTrainingPoints() ||
          type->TrainingPointsCost() > member->npc_data().level_currency_available() ||
          coins_->Value() - coin_price(*type) < reserve)
        continue;
      // Strictly dearer, so the first of several types at the same price is kept.
      if (want == nullptr || coin_price(*type) > coin_price(*want)) want = type;
    }
    if (want == nullptr) continue;
    details.Show(member);
    const double before = coins_->Value();
    // The panel decides what it offers, so the wanted type is looked up among its rows. If it is
    // not there nothing is pressed and the next member gets a turn.
    for (NPC::NPCAssignTrainingPanel* row : details._training_offers->OfferedRows())
      if (row->training_type() == want && row->_button != nullptr) PressButton(*row->_button);
    details.Hide();
    if (member->curr_active_training_type != nullptr) {
      ++trainings_started_;
      // Income during the purchase could leave more coins than before; going from 500 to 520 then
      // counts as 0 spent and not as -20.
      spent_on_training_ += std::max(0.0, before - coins_->Value());
      return;  // one purchase per decision
    }
  }
}

// Salaries are yearly: 12,000 and 24,000 together make 3,000 a month. Contractors in the member
// list count with their salary too.
double AutoPlayer::MonthOfSalaries() const {
  if (staff_ == nullptr) return 0;
  double yearly = 0;
  for (const NPC::NPCController* member : staff_->members()) yearly += member->npc_data().salary;
  return yearly / 12.0;
}

// The coins that training, unlocks and marketing must leave: the price of the last project
// started, a month of salaries and, when the office is nearly full, the next office. For example
// 500 + 3,000 + 10,000 = 13,500.
double AutoPlayer::Reserve() const {
  // One free desk or none counts as filling: 5 taken of 6 does, 4 of 6 does not.
  const bool office_filling = staff_ != nullptr && staff_->roster != nullptr &&
                              staff_->roster->NumSpots() - staff_->roster->NumFullLocations() <= 1;
  return marketing_reserve_ + MonthOfSalaries() + (office_filling ? NextOfficePrice() : 0.0);
}

// True when the roster is full and no further office can be had. Without an office panel it is
// false, so nobody is dismissed in that case.
bool AutoPlayer::StudioFull() const {
  const Office::OfficePanel* panel = scene_.office_panel;
  return staff_ != nullptr && staff_->roster != nullptr &&
         !staff_->roster->CanPurchaseMoreStaff() && panel != nullptr &&
         !panel->NextOfficeAvailable();
}

// 0 stands for no next office, and BuyMarketing relies on that to recognise the last one.
double AutoPlayer::NextOfficePrice() const {
  const Office::OfficePanel* panel = scene_.office_panel;
  if (panel == nullptr || !panel->NextOfficeAvailable() || panel->_combined_idle_button == nullptr)
    return 0;
  return panel->_combined_idle_button->GetNextCost();
}

// The lowest coin price among undiscovered categories and genres. 0 stands for none found yet, and
// is the result when nothing is left to unlock for coins.
double AutoPlayer::NextUnlockPrice() const {
  double cheapest = 0;
  for (const Project::ProjectCategories* kind : {categories_, genres_}) {
    if (kind == nullptr) continue;
    for (const Project::ProjectCategory* category : kind->Value())
      if (category != nullptr && !category->discovered() &&
          category->unlock_cost.currency == coins_ &&
          (cheapest == 0 || category->unlock_cost.cost < cheapest))
        cheapest = category->unlock_cost.cost;
  }
  return cheapest;
}

// Holds back only a month of salaries, not the full Reserve, so an office may use the money meant
// for the next project. Refused while a project is in progress.
bool AutoPlayer::UpgradeOffice() {
  Office::OfficePanel* panel = scene_.office_panel;
  if (panel == nullptr || coins_ == nullptr || panel->_canvas_group_controller == nullptr ||
      !panel->NextOfficeAvailable() || panel->ProjectInProgress())
    return false;
  CombinedIdleButton* upgrade = panel->_combined_idle_button;
  if (upgrade == nullptr || upgrade->_button == nullptr || !upgrade->CanLevelUp()) return false;
  // Read before the press, since afterwards the button would quote the level after this one.
  const double price = upgrade->GetNextCost();
  if (coins_->Value() - price < MonthOfSalaries()) return false;
  // As a player would: open the office panel and press its upgrade button.
  panel->_canvas_group_controller->Show();
  upgrade->UpdateDetails();
  const Office::OfficeManager* office = scene_.office_manager;
  const int before = office != nullptr ? office->_office_data->level->curr_tier_curr_level() : 0;
  const bool pressed = PressButton(*upgrade->_button);
  // The rise in level is the proof of purchase; without an office manager the move cannot be
  // confirmed and is not counted.
  const bool moved =
      pressed && office != nullptr && office->_office_data->level->curr_tier_curr_level() > before;
  if (panel->_canvas_group_controller->shown()) panel->_canvas_group_controller->Hide();
  if (!moved) return false;
  ++office_upgrades_;
  spent_on_offices_ += price;
  return true;
}

// Buys one category or genre per call and returns true only if it is then discovered.
// BetweenProjects repeats it until it returns false.
bool AutoPlayer::UnlockCategory() {
  Project::ProjectCategoryPurchasePanel* shop = projects_->new_project.shop;
  if (shop == nullptr || coins_ == nullptr) return false;
  const double reserve = Reserve();
  // The cheapest locked one of either list that the coins pay for above the reserve.
  Project::ProjectCategories* list = nullptr;
  Project::ProjectCategory* cheapest = nullptr;
  for (Project::ProjectCategories* kind : {categories_, genres_}) {
    if (kind == nullptr) continue;
    for (Project::ProjectCategory* category : kind->Value())
      if (category != nullptr && !category->discovered() &&
          category->unlock_cost.currency == coins_ &&
          coins_->Value() - category->unlock_cost.cost >= reserve &&
          (cheapest == nullptr || category->unlock_cost.cost < cheapest->unlock_cost.cost)) {
        // The list is remembered with the category because the shop has to be opened on the list
        // that holds it.
        cheapest = category;
        list = kind;
      }
  }
  if (cheapest == nullptr) return false;
  // As a player would: open the shop (over the new-project panel) on that list and press the
  // category's buy button.
  engine::ui::ShowHide* flow =
      projects_->new_project.panel != nullptr ? projects_->new_project.panel->_show_hide : nullptr;
  if (flow != nullptr) flow->Show();
  shop->ShowPanel(*list);
  const double before = coins_->Value();
  bool bought = false;
  for (Project::ProjectCategoryPurchaseSection* section : shop->sections)
    if (section->category == cheapest && section->_purchase_button != nullptr)
      bought = PressButton(*section->_purchase_button) && cheapest->discovered();
  if (shop->_show_hide != nullptr) shop->_show_hide->Hide();
  if (flow != nullptr) flow->Hide();
  if (!bought) return false;
  ++categories_unlocked_;
  spent_on_unlocks_ += std::max(0.0, before - coins_->Value());
  return true;
}

// Starts the cheapest category and genre with the best affordable quality. Needs a project
// manager, which PlayProjects has checked before it gets here.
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
    // The cost multiplier stands for quality. With 100 coins and total prices of 60, 90 and 150
    // for rising multipliers, the second is taken.
    if (settings.quality == nullptr || quality->cost_multiplier > settings.quality->cost_multiplier)
      settings.quality = quality;
  }
  if (settings.quality == nullptr) return false;
  // As a player would: open the panel, pick in each picker over it and confirm, then press start.
  flow.panel->_show_hide->Show();
  const auto pick_category = [](Project::ProjectCategorySelectionPanel* picker,
                                const Project::ProjectCategory* category) {
    // A missing picker is skipped without giving up, so the panel then keeps whatever selection it
    // had.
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
  // Taken from the panel rather than from `settings`, so it is the price of what was really
  // picked, and read before the click that starts the project.
  const double price = flow.panel->GetCost();
  flow.panel->_start_button->Click();
  // Click reports nothing, so a changed current project is the sign of success.
  if (projects_->manager->current_project() == before) {
    flow.panel->_show_hide->Hide();  // nothing started: the money was short
    return false;
  }
  // Held back by Reserve until the next start, so that another project at this price can follow.
  marketing_reserve_ = price;
  spent_on_projects_ += price;
  ++projects_started_;
  return true;
}

// Buys at most one campaign, the dearest that leaves the reserve, and none while another is
// running.
void AutoPlayer::BuyMarketing() {
  const Marketing::MarketingPanel* panel = projects_->marketing_panel;
  if (panel == nullptr || coins_ == nullptr) return;
  for (const Marketing::MarketingOptionPurchaseSection* section : panel->sections)
    if (section->in_progress()) return;  // one campaign at a time
  // The dearest campaign that leaves the reserve (the player saves up for the next office); in the
  // last office it also leaves the next category or genre, which only a break between projects
  // can buy.
  const double reserve = Reserve() + (NextOfficePrice() == 0 ? NextUnlockPrice() : 0.0);
  Marketing::MarketingOptionPurchaseSection* choice = nullptr;
  for (Marketing::MarketingOptionPurchaseSection* section : panel->sections) {
    if (!section->CanPurchase()) continue;
    if (coins_->Value() - section->_marketing_option->cost < reserve) continue;
    if (choice == nullptr || section->_marketing_option->cost > choice->_marketing_option->cost)
      choice = section;
  }
  if (choice == nullptr || choice->_purchase_button == nullptr) return;
  // Brings the button up to date before its `interactable` flag is read; the flag is tested by
  // hand because on_click is invoked directly, without PressButton's checks.
  choice->UpdateButton();
  if (!choice->_purchase_button->interactable) return;
  const double before = coins_->Value();
  choice->_purchase_button->on_click.Invoke();
  spent_on_marketing_ += std::max(0.0, before - coins_->Value());
  ++campaigns_bought_;
}

}  // namespace game
