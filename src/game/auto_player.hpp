#pragma once

#include <cstdint>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/events_scene.hpp"
#include "game/loading_scene.hpp"
#include "game/office_scene.hpp"
#include "game/project_scene.hpp"
#include "game/staff_panels_ui.hpp"
#include "game/staff_scene.hpp"
#include "game/world_scene.hpp"
#include "staff/npc_data_template.hpp"

namespace game {

// Plays the game by itself for headless runs, through the widgets and channels the panels use:
// it taps the work button now and then; with no project running it opens the new-project panel,
// picks the cheapest unlocked category and genre and the best affordable quality in the pickers
// and presses start; it answers the editing prompt and, once the reviews panel has revealed the
// reviews, taps its release button; and it buys a marketing campaign from the marketing panel
// when money allows (in the last office leaving the price of the next category or genre for the
// next break between projects). It takes every on-fire offer a staff member makes and sends
// slacking staff back to work, with a tap on their chat bubble. Between two projects it moves the
// studio into the next office when the money covers the move and still a month of salaries, and
// buys, cheapest first, every locked category and genre the money above its reserve pays for;
// whenever a desk is free it runs the cheapest recruitment drive and hires its best candidate when
// the hiring price leaves the same reserve. In the last office, once every desk is taken, it still
// runs drives and lets its weakest employee go for a candidate clearly better. It trains a member
// through its details panel when the member has the training points and the money leaves the
// marketing reserve, and collects a finished training with a tap on the member. It answers studio
// events with the member best at the event's skill and taps for encouragement while the member
// works on it. With gems in hand it buys prestige upgrades, and it prestiges once the requirement
// is met and the gain is worth it (the rule is content).
class AutoPlayer {
 public:
  AutoPlayer(engine::Host& host, const OfficeScene& scene, float tap_interval = 6.0f)
      : host_(host), scene_(scene), tap_interval_(tap_interval) {}
  AutoPlayer(engine::Host& host, const OfficeScene& scene, const ProjectScene& projects,
             const engine::AssetRegistry& assets, float tap_interval = 6.0f);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // After each frame.
  void Step();
  int taps() const { return taps_; }
  int projects_started() const { return projects_started_; }
  int projects_released() const { return projects_released_; }
  int campaigns_bought() const { return campaigns_bought_; }
  int categories_unlocked() const { return categories_unlocked_; }  // categories and genres
  int staff_taps() const { return staff_taps_; }
  int office_upgrades() const { return office_upgrades_; }
  int hires() const { return hires_; }
  int drives() const { return drives_; }  // recruitment drives bought
  int fired() const { return fired_; }    // employees let go for better candidates
  int trainings_started() const { return trainings_started_; }
  int trainings_collected() const { return trainings_collected_; }
  // Coins the player spent this run, by what they bought.
  double spent_on_projects() const { return spent_on_projects_; }
  double spent_on_marketing() const { return spent_on_marketing_; }
  double spent_on_offices() const { return spent_on_offices_; }
  double spent_on_hires() const { return spent_on_hires_; }  // drives and hiring prices
  double spent_on_training() const { return spent_on_training_; }
  double spent_on_unlocks() const { return spent_on_unlocks_; }  // categories and genres
  // The staff whose bubbles it taps; none until set.
  void set_staff(const StaffScene* staff) { staff_ = staff; }
  // The details panels through which it trains; no training until set.
  void set_staff_panels(const StaffPanelsUi* panels) { staff_panels_ = panels; }
  // The studio events it answers; none until set.
  void set_events(const EventsScene* events) { events_ = events; }
  int events_answered() const { return events_answered_; }
  int encouragement_taps() const { return encouragement_taps_; }
  // The prestige panels it uses; none until set.
  void set_worlds(const WorldScene* worlds) { worlds_ = worlds; }
  // While the loading screen is up the player waits: nothing under it can be tapped.
  void set_loading(const LoadingScene* loading) { loading_ = loading; }
  int prestiges() const { return prestiges_; }
  int prestige_upgrades() const { return prestige_upgrades_; }

 private:
  bool TapWidget(const engine::Component& widget);
  // Taps the button where it is drawn, or runs its action when something covers it; false when
  // it cannot be used.
  bool PressButton(engine::ui::Button& button);
  void PlayProjects();
  void BetweenProjects();
  bool StartAffordableProject();
  // Buys the cheapest locked category or genre in the shop when its price leaves the reserve; false
  // when it bought none.
  bool UnlockCategory();
  void BuyMarketing();
  void TapStaff();
  // A studio event: picks the member with the best skill for it on the prompt, taps the
  // encouragement button until its last tier, and closes the summary once it is done.
  void PlayEvents();
  bool UpgradeOffice();
  // Buys prestige upgrades with the gems, and prestiges through the menu and its confirm panel
  // when the requirement is met and the gems to gain reach the rule's minimum.
  void PlayPrestige();
  // Buys the cheapest recruitment drive through the staff hub's row button.
  bool HireStaff();
  // Hires the best offered candidate through its row button; with every desk of the last office
  // taken, first fires the weakest employee when the candidate is clearly better.
  bool HireCandidate();
  // Fires `member` through the staff list's row button and its question.
  bool Fire(NPC::NPCController& member);
  // Buys the dearest training a member can take, and collects finished ones.
  void TrainStaff();
  // What the marketing must leave: the next project, a month of salaries and, once at most one
  // desk is free, the next office.
  double Reserve() const;
  // With every desk taken, no office left to move into.
  bool StudioFull() const;
  // A month of the staff's salaries, in coins.
  double MonthOfSalaries() const;
  // The price of the next office; 0 at the last one.
  double NextOfficePrice() const;
  // The price of the cheapest locked category or genre sold for coins; 0 when none is left.
  double NextUnlockPrice() const;

  engine::Host& host_;
  const OfficeScene& scene_;
  const ProjectScene* projects_ = nullptr;
  const StaffScene* staff_ = nullptr;
  const StaffPanelsUi* staff_panels_ = nullptr;
  const EventsScene* events_ = nullptr;
  int events_answered_ = 0;
  int encouragement_taps_ = 0;
  std::int64_t next_cheer_ = 0;  // real time units
  const WorldScene* worlds_ = nullptr;
  const LoadingScene* loading_ = nullptr;
  int prestiges_ = 0;
  int prestige_upgrades_ = 0;
  Currency* coins_ = nullptr;
  Project::ProjectCategories* categories_ = nullptr;
  Project::ProjectCategories* genres_ = nullptr;
  Project::ProjectQualities* qualities_ = nullptr;
  double marketing_reserve_ = 0;  // money kept back for the next project
  float tap_interval_;
  std::int64_t next_tap_ = 0;       // game time units
  std::int64_t next_decision_ = 0;  // real time units
  int taps_ = 0;
  int projects_started_ = 0;
  int projects_released_ = 0;
  int campaigns_bought_ = 0;
  int categories_unlocked_ = 0;
  int staff_taps_ = 0;
  int office_upgrades_ = 0;
  int hires_ = 0;
  int drives_ = 0;
  int fired_ = 0;
  int trainings_started_ = 0;
  int trainings_collected_ = 0;
  double spent_on_training_ = 0;
  double spent_on_unlocks_ = 0;
  double spent_on_hires_ = 0;
  double spent_on_projects_ = 0;
  double spent_on_marketing_ = 0;
  double spent_on_offices_ = 0;
};

}  // namespace game
