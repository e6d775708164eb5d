#pragma once

// The hiring shop: the staff hub with its three tabs ("Hire", "Manage", "Results"), the list of
// hire types (recruitment drives bought with coins and run on real seconds) and the list of
// candidates a finished drive offers for a limited time, on the host's UTC clock.
//
// A hire, in order: a hire-type row's button pays the drive; the drive counts down once a real
// second on the in-progress line; when it ends it raises `_show_npc_hire_type_data` with the
// type; the candidate list rolls its candidates and sets the offer's end; a candidate row's
// button raises `_hire_npc_data` and the roster pays the hiring price and hires. Nothing of the
// flow is saved: a drive or an offer still running when the game quits is lost.

#include <functional>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/clock.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_data_template.hpp"

namespace NPC {

class NPCStaffManager;
class NPCStaffManagementPanelManager;

// An icon beside a short text: one stat of a row.
class IconTextPair : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &IconTextPair::_icon);
    t.Field("_text", &IconTextPair::_text);
  }
  engine::ui::Image* _icon = nullptr;
  engine::ui::Text* _text = nullptr;

  void Set(const std::string& sprite, const std::string& text);
  void OnCloned(const engine::CloneMap& map) override;
};

// One hire type in the shop: picture, name, description, how many candidates and how long.
class NPCHirePanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCHirePanel::_icon);
    t.Field("_button", &NPCHirePanel::_button);
    t.Field("_name", &NPCHirePanel::_name);
    t.Field("_description", &NPCHirePanel::_description);
    t.Field("_button_text", &NPCHirePanel::_button_text);
    t.Field("_ltp_stat", &NPCHirePanel::_ltp_stat);
    t.Field("_ltp_stat2", &NPCHirePanel::_ltp_stat2);
    t.Field("_time_icon", &NPCHirePanel::_time_icon);
  }

  engine::ui::Image* _icon = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _description = nullptr;
  engine::ui::Text* _button_text = nullptr;
  IconTextPair* _ltp_stat = nullptr;   // candidates: "min - max"
  IconTextPair* _ltp_stat2 = nullptr;  // duration: "h:mm:ss"
  std::string _time_icon;
  NPCHireType* _npc_hire_type = nullptr;
  std::function<void(NPCHireType*)> _on_click;

  void Setup(NPCHireType* npc_hire_type, std::function<void(NPCHireType*)> on_click);
  // The button works only when the currency holds the drive's cost.
  void RefreshButton(const Currency* currency);
  void OnClick();

  void OnCloned(const engine::CloneMap& map) override;
};

// The hire-type list (tab 1) and the drive that runs after a purchase.
class NPCHirePanelManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &NPCHirePanelManager::_canvas_group_controller);
    t.Field("_close_button", &NPCHirePanelManager::_close_button);
    t.Field("_npc_hire_panel_template", &NPCHirePanelManager::_npc_hire_panel_template);
    t.Field("_hire_in_progress", &NPCHirePanelManager::_hire_in_progress);
    t.Field("_content_transform", &NPCHirePanelManager::_content_transform);
    t.Field("_currency", &NPCHirePanelManager::_currency);
    t.Field("_npc_hire_types", &NPCHirePanelManager::_npc_hire_types);
    t.Field("_show_npc_hire_type_data", &NPCHirePanelManager::_show_npc_hire_type_data);
    t.Field("_npc_hire_type_analytics", &NPCHirePanelManager::_npc_hire_type_analytics);
    t.Field("_hire_in_progress_text", &NPCHirePanelManager::_hire_in_progress_text);
    t.Field("_udw_container", &NPCHirePanelManager::_udw_container);
  }

  static constexpr float kRefreshSeconds = 0.25f;

  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Button* _close_button = nullptr;
  const engine::Prefab* _npc_hire_panel_template = nullptr;  // an NPCHirePanel row
  engine::SceneObject* _hire_in_progress = nullptr;          // shown while a drive runs
  engine::SceneObject* _content_transform = nullptr;
  Currency* _currency = nullptr;
  NPCHireTypes* _npc_hire_types = nullptr;
  GameEventData* _show_npc_hire_type_data = nullptr;  // raised with the type when a drive ends
  GameEvent* _npc_hire_type_analytics = nullptr;
  engine::ui::Text* _hire_in_progress_text = nullptr;
  // Where a running drive is kept across a quit (it counts on from there: the time the game was
  // closed does not count); may be unset.
  User::Data::UserDataWorldContainer* _udw_container = nullptr;
  std::vector<NPCHirePanel*> _curr_hire_panels;
  engine::RoutineHandle _refresh_routine;
  bool _is_waiting_for_hire = false;
  // Drives started and finished this run (not saved).
  int drives_started = 0;
  int drives_finished = 0;

  // Shown: the buttons follow the coins every 0.25 s; hidden: they stop.
  void SetActive(bool active);
  bool shown() const;
  void RefreshButtonList();
  void RefreshButtonsInList();
  void AddToButtonList(NPCHireType* npc_hire_type);
  // Pays the drive and starts it; nothing while a drive runs or when the coins are short.
  void PurchaseHireType(NPCHireType* npc_hire_type);
  void HandleWaitForHireType(NPCHireType* npc_hire_type);
  void UpdateHireText(float duration_remaining);
  // The running drive (its type and the seconds it has run) into the world's tables, or none.
  void SaveDrive();
  // Takes a saved drive up again where it stopped; nothing while one runs.
  void LoadDrive();

  void Start() override;

 private:
  engine::Routine Refresh();
  engine::Routine WaitForHireType(NPCHireType* npc_hire_type, float time_passed = 0);

  NPCHireType* _running_type = nullptr;
  float _time_passed = 0;
};

// One candidate: portrait on its rarity colour, name, skills, stamina, salary and price.
class NPCPurchasePanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCPurchasePanel::_icon);
    t.Field("_icon_background", &NPCPurchasePanel::_icon_background);
    t.Field("_button", &NPCPurchasePanel::_button);
    t.Field("_name", &NPCPurchasePanel::_name);
    t.Field("_stat_1", &NPCPurchasePanel::_stat_1);
    t.Field("_stat_2", &NPCPurchasePanel::_stat_2);
    t.Field("_stat_3", &NPCPurchasePanel::_stat_3);
    t.Field("_stat_4", &NPCPurchasePanel::_stat_4);
    t.Field("_stat_5", &NPCPurchasePanel::_stat_5);
    t.Field("_button_text", &NPCPurchasePanel::_button_text);
    t.Field("_ltp_stats", &NPCPurchasePanel::_ltp_stats);
    t.Field("_default_template", &NPCPurchasePanel::_default_template);
  }

  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _icon_background = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _stat_1 = nullptr;
  engine::ui::Text* _stat_2 = nullptr;
  engine::ui::Text* _stat_3 = nullptr;
  engine::ui::Text* _stat_4 = nullptr;
  engine::ui::Text* _stat_5 = nullptr;
  engine::ui::Text* _button_text = nullptr;
  // Animation, writing, sound, voice acting, stamina, salary.
  std::vector<IconTextPair*> _ltp_stats;
  NPCDataTemplate* _default_template = nullptr;  // its icons label the pairs
  NPCData npc_data;                              // the candidate

  void Setup(const NPCData& data, std::function<void()> on_click, const std::string& button_text);
  void RefreshButton(const std::string& button_text, bool is_interactable);

  void OnCloned(const engine::CloneMap& map) override;
};

// The candidate list (tab 3): the candidates of the last finished drive, offered until the
// offer's end on the UTC clock.
class NPCPurchasePanelManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_hire_npc_data", &NPCPurchasePanelManager::_hire_npc_data);
    t.Field("_npc_purchased_analytics", &NPCPurchasePanelManager::_npc_purchased_analytics);
    t.Field("_close_button", &NPCPurchasePanelManager::_close_button);
    t.Field("_canvas_group_controller", &NPCPurchasePanelManager::_canvas_group_controller);
    t.Field("_npc_purchase_panel_template", &NPCPurchasePanelManager::_npc_purchase_panel_template);
    t.Field("_content_transform", &NPCPurchasePanelManager::_content_transform);
    t.Field("_ia_worker_purchase", &NPCPurchasePanelManager::_ia_worker_purchase);
    t.Field("_currency", &NPCPurchasePanelManager::_currency);
    t.Field("_fill_text", &NPCPurchasePanelManager::_fill_text);
    t.Field("_seconds_to_purchase", &NPCPurchasePanelManager::_seconds_to_purchase);
    t.Field("_show_notification", &NPCPurchasePanelManager::_show_notification);
    t.Field("_no_desk_sprite", &NPCPurchasePanelManager::_no_desk_sprite);
  }

  static constexpr float kRefreshSeconds = 0.1f;
  static constexpr const char* kNoFreeDesk = "No free desk: move to a bigger office to hire more.";

  GameEventData* _hire_npc_data = nullptr;  // the hire request (an NPCSpawnData)
  GameEvent* _npc_purchased_analytics = nullptr;
  engine::ui::Button* _close_button = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  const engine::Prefab* _npc_purchase_panel_template = nullptr;  // an NPCPurchasePanel row
  engine::SceneObject* _content_transform = nullptr;
  IdleAttribute* _ia_worker_purchase = nullptr;  // the hiring price, shared with the roster
  Currency* _currency = nullptr;
  NPCStaffManager* _npc_staff_manager = nullptr;  // set by the scene
  engine::ui::Text* _fill_text = nullptr;
  float _seconds_to_purchase = 180;
  GameEventData* _show_notification = nullptr;  // tells the player why a hire cannot happen
  std::string _no_desk_sprite;
  std::vector<NPCPurchasePanel*> _curr_active_npc_purchase_panels;
  engine::RoutineHandle _refresh_routine;
  engine::DateTime _end_time{};
  int hires = 0;  // candidates hired this run (not saved)

  void SetActive(bool active);
  bool shown() const;
  // The drive's end: rolls the candidates of the finished type (payload: an NPCHireType).
  void SetActive(const engine::Box& my_object);
  void ShowCandidates(const NPCHireType& npc_hire_type);
  void AddToNPCList(const NPCDataTemplate& npc_data_template);
  // Hires the candidate when a desk is free and the coins cover the price; true when hired.
  bool PurchaseNPC(const NPCData& data, NPCPurchasePanel* npc_purchase_panel);
  void RefreshNPCsInList();
  void UpdateFillText();
  void ReturnNPCsInList();
  void StopRefreshAndReturn();
  engine::TimeSpan time_left() const;
  bool HasFreeDesk() const;

  void Start() override;

 private:
  engine::Routine Refresh();
  std::vector<NPCPurchasePanel*> hired_rows_;  // hidden, destroyed with the list
};

// The staff hub: three tabs, "Hire" (the hire types), "Manage" (the staff list) and "Results"
// (the candidates), with the occupied desks and the offer's remaining time on the tab buttons.
class NPCManagementPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &NPCManagementPanel::_canvas_group_controller);
    t.Field("_button_1", &NPCManagementPanel::_button_1);
    t.Field("_button_2", &NPCManagementPanel::_button_2);
    t.Field("_button_3", &NPCManagementPanel::_button_3);
    t.Field("_button_1_text", &NPCManagementPanel::_button_1_text);
    t.Field("_button_2_text", &NPCManagementPanel::_button_2_text);
    t.Field("_button_2_subtext", &NPCManagementPanel::_button_2_subtext);
    t.Field("_button_3_text", &NPCManagementPanel::_button_3_text);
    t.Field("_button_3_subtext", &NPCManagementPanel::_button_3_subtext);
    t.Field("_npc_hire_panel_manager", &NPCManagementPanel::_npc_hire_panel_manager);
    t.Field("_npc_staff_management_panel_manager",
            &NPCManagementPanel::_npc_staff_management_panel_manager);
    t.Field("_npc_purchase_panel_manager", &NPCManagementPanel::_npc_purchase_panel_manager);
    t.Field("_inactive_button", &NPCManagementPanel::_inactive_button);
    t.Field("_active_button", &NPCManagementPanel::_active_button);
    t.Field("_last_index_active", &NPCManagementPanel::_last_index_active);
  }

  static constexpr float kCountdownSeconds = 0.5f;

  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Button* _button_1 = nullptr;
  engine::ui::Button* _button_2 = nullptr;
  engine::ui::Button* _button_3 = nullptr;
  engine::ui::Text* _button_1_text = nullptr;
  engine::ui::Text* _button_2_text = nullptr;
  engine::ui::Text* _button_2_subtext = nullptr;
  engine::ui::Text* _button_3_text = nullptr;
  engine::ui::Text* _button_3_subtext = nullptr;
  engine::Component* _npc_upgrade_panel_manager = nullptr;  // held, never switched
  NPCHirePanelManager* _npc_hire_panel_manager = nullptr;
  NPCStaffManagementPanelManager* _npc_staff_management_panel_manager = nullptr;
  NPCPurchasePanelManager* _npc_purchase_panel_manager = nullptr;
  NPCStaffManager* _npc_staff_manager = nullptr;  // set by the scene
  std::string _inactive_button;                   // tab sprites
  std::string _active_button;
  engine::RoutineHandle _results_countdown_routine;
  int _last_index_active = 1;

  void Show();
  void Hide();
  void HideAll();
  void ShowPanel1();
  void ShowPanel2();
  void ShowPanel3();
  void SetLastActive();
  void UpdateFillText();
  bool shown() const;

  void Start() override;

 private:
  void ShowPanel(int index);
  engine::Routine ResultsCountdown();
  bool switching_ = false;  // a tab switch hides lists without closing the hub
};

// Marks the in-progress line of the hire-type list.
class NPCHireActivePanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table&) {}
};

// The hiring shop's components content can name.
void RegisterHiringComponents(engine::ComponentTypes& types);

}  // namespace NPC
