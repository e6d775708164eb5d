#pragma once

// The roster: the studio's employees and contractors. It hires, loads and fires staff, gives
// each employee a desk and a break spot through the office, pays salaries once a month and
// remembers the date up to which each employee has been paid.
//
// Start-up, in order: the roster empties its lists when it is made; when it starts it subscribes
// ProcessSalary to the calendar's month change and raises `_request_staff_location_manager`; the location manager raises
// `_register_staff_location_manager` when it starts and whenever it is asked; the first
// registration raises `_staff_manager_setup`, marks `setup` and creates the contractors.
//
// Hire, in order: free desk? pay the hiring price, level the price up, spawn, today is the last
// paid date, desk and break spot, warp to the entrance, on_npcs_changed. A first hire (the
// studio's starting staff) does the same without paying or levelling the price.
//
// A month change charges each employee salary / 336 per day since its last paid date and moves
// that date to the month change. Dates restored from the save are kept, so a month change that
// was already paid before a restart costs nothing when it is heard again.

#include <map>
#include <string>
#include <string_view>

#include "calendar/date_time_data.hpp"
#include "calendar/time_manager.hpp"
#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "office/office_manager.hpp"
#include "persistence/user_data_containers.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_data_template.hpp"
#include "staff/npc_lists.hpp"
#include "staff/npc_spawner.hpp"

namespace NPC {

class NPCController;

// Knows the office's entrance and contractor waiting area, and asks the current office layout
// about desks.
class NPCStaffLocationManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("spawn_transform", &NPCStaffLocationManager::spawn_transform);
    t.Field("contractor_waiting_area", &NPCStaffLocationManager::contractor_waiting_area);
    t.Field("_register_staff_location_manager",
            &NPCStaffLocationManager::_register_staff_location_manager);
    t.Field("_office_manager", &NPCStaffLocationManager::_office_manager);
  }

  engine::SceneObject* spawn_transform = nullptr;  // the entrance and exit
  engine::SceneObject* contractor_waiting_area = nullptr;
  GameEventData* _register_staff_location_manager = nullptr;
  Office::OfficeManager* _office_manager = nullptr;

  // Announces itself on `_register_staff_location_manager`.
  void RegisterStaffLocationManager();
  bool IsLocationAvailable() const;
  int NumSpots() const;
  int NumFullLocations() const;
  // The first free desk of the current layout, now the member's, with the first free break spot
  // of that layout; none (and no break spot) when every desk is taken.
  Office::OfficeStaffLocation* FillLocation(NPCController* npc_controller);
  // The member points at the contractor place; the place records nobody.
  void SetContractorLocation(NPCController* npc_controller);
  // Frees the member's desk and break spot.
  void RemoveFromLocation(NPCController* npc_controller);

  void Start() override;
};

class NPCStaffManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("staff", &NPCStaffManager::staff);
    t.Field("contractors", &NPCStaffManager::contractors);
    t.Field("_npc_spawner", &NPCStaffManager::_npc_spawner);
    t.Field("_currency", &NPCStaffManager::_currency);
    t.Field("_ia_worker_purchase", &NPCStaffManager::_ia_worker_purchase);
    t.Field("_time_manager", &NPCStaffManager::_time_manager);
    t.Field("_request_staff_location_manager", &NPCStaffManager::_request_staff_location_manager);
    t.Field("_staff_manager_setup", &NPCStaffManager::_staff_manager_setup);
    t.Field("_user_data_word", &NPCStaffManager::_user_data_word);
    t.Field("_show_notification", &NPCStaffManager::_show_notification);
    t.Field("_staff_sprite", &NPCStaffManager::_staff_sprite);
    t.Field("_fire_state", &NPCStaffManager::_fire_state);
    t.Field("_contractors", &NPCStaffManager::_contractors);
  }

  static constexpr double kDaysPerYear = 336;  // 12 months of 28 days: salary is yearly

  NPCControllerList* staff = nullptr;        // employees; emptied when the roster is made
  NPCControllerList* contractors = nullptr;  // contractors; emptied when the roster is made
  engine::CallbackList<> on_npcs_changed;    // after every hire, load and fire
  NPCSpawner* _npc_spawner = nullptr;
  Currency* _currency = nullptr;             // pays hires and salaries
  IdleAttribute* _ia_worker_purchase = nullptr;  // the hiring price; its level counts hires
  TimeManager* _time_manager = nullptr;
  GameEvent* _request_staff_location_manager = nullptr;
  GameEvent* _staff_manager_setup = nullptr;
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;
  GameEventData* _show_notification = nullptr;
  std::string _staff_sprite;  // icon of the understaffed warning
  FSM::State* _fire_state = nullptr;
  NPCDataTemplates* _contractors = nullptr;  // one contractor per template
  std::map<const NPCController*, DateTimeData> _time_salary_last_processed;
  NPCStaffLocationManager* _staff_location_manager = nullptr;
  bool setup = false;
  // This run's payroll, for the run's summary (not saved): coins paid and month changes heard.
  double salaries_paid = 0;
  int salary_months = 0;

  // Event handlers: act only on an NPCSpawnData (hire, first hire, load), a staff member (fire)
  // or a location manager (registration).
  void Hire(const engine::Box& npc_to_hire_object);
  void HireFree(const engine::Box& npc_to_hire_object);
  void Load(const engine::Box& npc_to_load_object);
  void Fire(const engine::Box& npc_to_fire_object);
  void RegisterStaffLocationManager(const engine::Box& staff_location_manager_object);

  NPCController* Hire(const NPCSpawnData& npc_to_hire);
  // A hire the studio does not pay for and whose price stays where it is.
  NPCController* HireFree(const NPCSpawnData& npc_to_hire);
  NPCController* Load(const NPCSpawnData& npc_to_load);
  bool Fire(NPCController* npc_to_fire);
  void RegisterStaffLocationManager(NPCStaffLocationManager& staff_location_manager);
  NPCController* HireContractor(const NPCData& npc_to_hire);
  void LoadContractors();
  void ProcessSalary(const DateTimeData& time_data);
  // Sends every employee back to the pool without firing it (its save entry stays): the world
  // it belongs to is about to be loaded again.
  void Unload();
  // Writes every employee's last paid date into the world's `time` table.
  void Save();
  bool CanPurchaseMoreStaff() const;
  int NumFullLocations() const;
  int NumSpots() const;
  // The save key of an employee's last paid date.
  static std::string SalaryKey(std::string_view save_key) {
    return "salary_processed_" + std::string(save_key);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  NPCController* HireAtEntrance(const NPCSpawnData& npc_to_hire);
  bool listening_ = false;
};

}  // namespace NPC
