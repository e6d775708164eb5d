/*
 * Keeps the studio's roster: hiring, loading, firing, seating and monthly pay.
 * NPCStaffLocationManager answers for desks in the office that is currently active and announces
 * itself through an event; the roster then stores it and brings in the contractors once. Hired and
 * loaded members are spawned, added to the shared `staff` list, given a last-paid date and seated.
 * That date, keyed by member pointer, is what ProcessSalary charges from and what Save writes out,
 * so code that removes a member must drop its entry too.
 */
#include "staff/npc_staff_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/display_number_converter.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/reward_alert.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "office/office_controller.hpp"
#include "office/office_locations.hpp"
#include "office/office_manager.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_data_template.hpp"
#include "staff/npc_lists.hpp"
#include "staff/npc_spawner.hpp"

namespace NPC {

namespace {

constexpr std::string_view kUnderstaffedTitle = "Understaffed";
constexpr std::string_view kUnderstaffedDescription =
    "You can't fire your last employee, try hiring more before firing.";

}  // namespace

// --- NPCStaffLocationManager ---------------------------------------------------------------------

void NPCStaffLocationManager::Start() {
  RegisterStaffLocationManager();
}

void NPCStaffLocationManager::RegisterStaffLocationManager() {
  // Passes a reference to this object, not a copy, so the roster works with the live manager.
  if (_register_staff_location_manager != nullptr)
    _register_staff_location_manager->Raise(name(), engine::Box::Ref(*this));
}

namespace {
// The office is looked up on each call instead of being stored, so the desk queries follow a
// change of active office. Without an office they report no room, 0 spots and 0 full locations.
Office::OfficeController* CurrentOffice(const Office::OfficeManager* office_manager) {
  return office_manager != nullptr ? office_manager->curr_active_office() : nullptr;
}
}  // namespace

bool NPCStaffLocationManager::IsLocationAvailable() const {
  const Office::OfficeController* office = CurrentOffice(_office_manager);
  return office != nullptr && office->HasEmptyLocation();
}

int NPCStaffLocationManager::NumSpots() const {
  const Office::OfficeController* office = CurrentOffice(_office_manager);
  return office != nullptr ? static_cast<int>(office->staff_locations.size()) : 0;
}

int NPCStaffLocationManager::NumFullLocations() const {
  const Office::OfficeController* office = CurrentOffice(_office_manager);
  return office != nullptr ? office->NumFullLocations() : 0;
}

// Seats the member at an empty desk and then looks for a break spot. The result is the desk, or
// null when there is no office, no member or no empty desk; a missing break spot does not undo the
// seating.
Office::OfficeStaffLocation* NPCStaffLocationManager::FillLocation(NPCController* npc_controller) {
  Office::OfficeController* office = CurrentOffice(_office_manager);
  if (office == nullptr || npc_controller == nullptr) return nullptr;
  Office::OfficeStaffLocation* desk = office->GetEmptyLocation();
  if (desk == nullptr) return nullptr;
  desk->AddToLocation(npc_controller);
  // A full break room leaves the member seated without a break spot; it still works.
  if (office->break_room_manager == nullptr ||
      office->break_room_manager->AddToEmptyLocation(npc_controller) == nullptr)
    engine::Log(name() + " FillLocation no break spot for " + npc_controller->GetSaveKey());
  return desk;
}

void NPCStaffLocationManager::SetContractorLocation(NPCController* npc_controller) {
  Office::OfficeController* office = CurrentOffice(_office_manager);
  if (office == nullptr || office->contractor_location == nullptr) return;
  office->contractor_location->AddToLocationContractor(npc_controller);
}

void NPCStaffLocationManager::RemoveFromLocation(NPCController* npc_controller) {
  Office::OfficeController* office = CurrentOffice(_office_manager);
  if (office != nullptr) office->RemoveFromLocation(npc_controller);
  // The member's own pointers are cleared even when no office is active, so it does not keep
  // pointing at a desk it has given up.
  if (npc_controller != nullptr) {
    npc_controller->office_staff_location = nullptr;
    npc_controller->break_room_location = nullptr;
  }
}

// --- NPCStaffManager -----------------------------------------------------------------------------

void NPCStaffManager::Awake() {
  // Emptied when the roster is made, before anything starts: the location manager may announce
  // itself (and so have the contractors made) before the roster's own start.
  if (staff != nullptr) staff->list.clear();
  if (contractors != nullptr) contractors->list.clear();
}

void NPCStaffManager::Start() {
  // The flag keeps a repeated Start from adding the salary handler a second time.
  if (!listening_) {
    TimeManager::OnMonthChanged.Add({this, "ProcessSalary"},
                                    [this](const DateTimeData& date) { ProcessSalary(date); });
    listening_ = true;
  }
  if (_request_staff_location_manager != nullptr)
    _request_staff_location_manager->Raise(name(), true);
}

void NPCStaffManager::OnDestroy() {
  // The handler captures `this` and sits in a static event, so it has to go before the roster
  // does. The owner and name pair must match the one used in Start.
  if (listening_) TimeManager::OnMonthChanged.Remove({this, "ProcessSalary"});
  listening_ = false;
}

void NPCStaffManager::RegisterStaffLocationManager(
    const engine::Box& staff_location_manager_object) {
  if (auto* location_manager = staff_location_manager_object.As<NPCStaffLocationManager>())
    RegisterStaffLocationManager(*location_manager);
}

void NPCStaffManager::RegisterStaffLocationManager(
    NPCStaffLocationManager& staff_location_manager) {
  // The newest location manager replaces the previous one, but the steps after the `setup` test
  // run only for the first.
  _staff_location_manager = &staff_location_manager;
  if (setup) return;
  // Set before the event is raised, so a registration that arrives during the event cannot load
  // the contractors twice.
  setup = true;
  if (_staff_manager_setup != nullptr) _staff_manager_setup->Raise(name(), true);
  LoadContractors();
}

bool NPCStaffManager::CanPurchaseMoreStaff() const {
  return _staff_location_manager != nullptr && _staff_location_manager->IsLocationAvailable();
}

int NPCStaffManager::NumFullLocations() const {
  return _staff_location_manager != nullptr ? _staff_location_manager->NumFullLocations() : 0;
}

int NPCStaffManager::NumSpots() const {
  return _staff_location_manager != nullptr ? _staff_location_manager->NumSpots() : 0;
}

// `_contractors` holds the templates to hire from, while `contractors` receives the members made
// from them.
void NPCStaffManager::LoadContractors() {
  if (_contractors == nullptr) return;
  for (const NPCDataTemplate* contractor : _contractors->list)
    if (contractor != nullptr) HireContractor(contractor->GetNPC(host().random()));
}

// Contractors take no desk through FillLocation and are not added to `staff` or given a pay date,
// so ProcessSalary, Save and Fire pass them by.
NPCController* NPCStaffManager::HireContractor(const NPCData& npc_to_hire) {
  if (_npc_spawner == nullptr) return nullptr;
  NPCSpawnData spawn_data;
  spawn_data.npc_data = npc_to_hire;
  NPCController* contractor = _npc_spawner->Spawn(spawn_data);
  if (contractor == nullptr) return nullptr;
  if (contractors != nullptr) contractors->list.push_back(contractor);
  contractor->is_contractor = true;
  if (_staff_location_manager != nullptr) {
    _staff_location_manager->SetContractorLocation(contractor);
    // The contractor starts in the waiting area when the scene has one; otherwise it stays where
    // the steps above left it.
    if (_staff_location_manager->contractor_waiting_area != nullptr)
      contractor->Warp(_staff_location_manager->contractor_waiting_area->position());
    contractor->spawn_transform = _staff_location_manager->spawn_transform;
    contractor->contractor_waiting_area = _staff_location_manager->contractor_waiting_area;
  }
  return contractor;
}

// The event handlers unwrap their payload and ignore one of another type. The overloads taking the
// data itself do the work.
void NPCStaffManager::Hire(const engine::Box& npc_to_hire_object) {
  if (const auto* spawn_data = npc_to_hire_object.As<NPCSpawnData>()) Hire(*spawn_data);
}

void NPCStaffManager::HireFree(const engine::Box& npc_to_hire_object) {
  if (const auto* spawn_data = npc_to_hire_object.As<NPCSpawnData>()) HireFree(*spawn_data);
}

void NPCStaffManager::Load(const engine::Box& npc_to_load_object) {
  if (const auto* spawn_data = npc_to_load_object.As<NPCSpawnData>()) Load(*spawn_data);
}

void NPCStaffManager::Fire(const engine::Box& npc_to_fire_object) {
  if (auto* member = npc_to_fire_object.As<NPCController>()) Fire(member);
}

NPCController* NPCStaffManager::Hire(const NPCSpawnData& npc_to_hire) {
  // Room is checked before money, so a full office costs the player nothing.
  if (!CanPurchaseMoreStaff()) return nullptr;
  if (_ia_worker_purchase == nullptr || _currency == nullptr) return nullptr;
  if (!_currency->Purchase(_ia_worker_purchase->next_cost())) return nullptr;
  // Raised only after the purchase, because the price just paid is the cost of the next level.
  // Fire lowers the level again.
  _ia_worker_purchase->LevelUp();
  return HireAtEntrance(npc_to_hire);
}

// Takes no coins and leaves the purchase level alone, but still needs an empty desk.
NPCController* NPCStaffManager::HireFree(const NPCSpawnData& npc_to_hire) {
  if (!CanPurchaseMoreStaff()) return nullptr;
  return HireAtEntrance(npc_to_hire);
}

// Both callers have passed CanPurchaseMoreStaff, which guarantees a location manager; that is why
// it is used below without a null test. A new caller must make the same check.
NPCController* NPCStaffManager::HireAtEntrance(const NPCSpawnData& npc_to_hire) {
  if (_npc_spawner == nullptr) return nullptr;
  NPCController* member = _npc_spawner->Spawn(npc_to_hire);
  if (member == nullptr) return nullptr;
  if (staff != nullptr) staff->list.push_back(member);
  // Pay starts today, so a member hired 10 days before the month change is charged for 10 days.
  _time_salary_last_processed[member] = TimeManager::GetDateTimeData();
  // The desk is assigned first and the member is then moved to the entrance, so it begins there
  // with a place to go.
  _staff_location_manager->FillLocation(member);
  if (_staff_location_manager->spawn_transform != nullptr)
    member->Warp(_staff_location_manager->spawn_transform->position());
  member->spawn_transform = _staff_location_manager->spawn_transform;
  on_npcs_changed.Invoke();
  return member;
}

// Restores a saved member without payment or a purchase level. Unlike a hire it is not warped to
// the entrance, so the spawn position from the save stands.
NPCController* NPCStaffManager::Load(const NPCSpawnData& npc_to_load) {
  if (_npc_spawner == nullptr) return nullptr;
  NPCController* member = _npc_spawner->Spawn(npc_to_load);
  if (member == nullptr) return nullptr;
  if (staff != nullptr) staff->list.push_back(member);
  // Every employee is paid, seated or not: its saved date is restored (today when none was
  // saved), so the next month change charges only the days since it was last paid.
  DateTimeData last_paid = TimeManager::GetDateTimeData();
  // The lookup works because Spawn has already given the member its saved name; Save writes under
  // the same SalaryKey.
  if (_user_data_word != nullptr)
    last_paid = _user_data_word->data.time.Get(SalaryKey(member->GetSaveKey()), last_paid);
  _time_salary_last_processed[member] = last_paid;
  // A member without a free desk stays on the roster and on the payroll, only unseated.
  if (_staff_location_manager == nullptr || !_staff_location_manager->IsLocationAvailable()) {
    engine::Log(name() + " Load no free desk for " + member->GetSaveKey());
    return member;
  }
  _staff_location_manager->FillLocation(member);
  member->spawn_transform = _staff_location_manager->spawn_transform;
  on_npcs_changed.Invoke();
  return member;
}

// Returns true only when the member has left the roster. A null pointer, someone not on the list
// and the last remaining employee are refused, the last with a notification.
bool NPCStaffManager::Fire(NPCController* npc_to_fire) {
  if (npc_to_fire == nullptr || staff == nullptr) return false;
  auto& list = staff->list;
  if (std::find(list.begin(), list.end(), npc_to_fire) == list.end()) return false;
  if (list.size() == 1) {
    if (_show_notification != nullptr) {
      RewardAlertInfo info(std::string(kUnderstaffedTitle), std::string(kUnderstaffedDescription),
                           _staff_sprite, nullptr, true);
      _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
    }
    return false;
  }
  // The member object is still used after this call, for its save key and its desk.
  npc_to_fire->Fire(_fire_state);
  std::erase(list, npc_to_fire);
  _time_salary_last_processed.erase(npc_to_fire);
  // Removes the saved date as well, so that no pay entry stays behind for someone who has left.
  if (_user_data_word != nullptr)
    _user_data_word->data.time.Value().erase(SalaryKey(npc_to_fire->GetSaveKey()));
  if (_ia_worker_purchase != nullptr) _ia_worker_purchase->LevelDown();
  if (_staff_location_manager != nullptr) _staff_location_manager->RemoveFromLocation(npc_to_fire);
  on_npcs_changed.Invoke();
  return true;
}

// Empties the roster without firing anyone: the saved pay dates and the purchase level stay, so
// Load can pick the dates up again. Save reads `staff`, so it has to run before this to store the
// latest dates.
void NPCStaffManager::Unload() {
  if (staff == nullptr || staff->list.empty()) return;
  // The members move to a local list first, so code that reads `staff` while they are being
  // destroyed finds it empty, and the loop does not depend on the shared list.
  const std::vector<NPCController*> members = std::move(staff->list);
  staff->list.clear();
  for (NPCController* member : members) {
    _time_salary_last_processed.erase(member);
    if (_staff_location_manager != nullptr) _staff_location_manager->RemoveFromLocation(member);
    member->Destroy();
  }
  on_npcs_changed.Invoke();
}

// Charges each member for the days since its own last-paid date, not for a fixed month. A member
// without a date costs nothing this time and gets its first date below.
void NPCStaffManager::ProcessSalary(const DateTimeData& time_data) {
  if (staff == nullptr) return;
  double total = 0;
  double paid = 0;
  for (const NPCController* member : staff->list) {
    auto last_paid = _time_salary_last_processed.find(member);
    // Days already paid (a month change heard again after a restart) cost nothing.
    const int days =
        last_paid == _time_salary_last_processed.end()
            ? 0
            : std::max(0, time_data.total_number_days() - last_paid->second.total_number_days());
    // Salary is a yearly amount. If it equals twice `kDaysPerYear` and the member was last paid on
    // day 100, a month change on day 130 charges 2 * 30 = 60 coins.
    const double charge =
        static_cast<double>(member->npc_data().salary) / kDaysPerYear * static_cast<double>(days);
    // Each salary is a separate purchase, so when coins run short some members may be paid and
    // others not. `paid` counts the successful purchases, `total` every charge.
    if (charge > 0 && _currency != nullptr && _currency->Purchase(charge)) paid += charge;
    total += charge;
    // The date moves on whether or not the purchase succeeded, so an unpaid charge is not added to
    // the next month.
    _time_salary_last_processed[member] = time_data;
  }
  salaries_paid += paid;
  ++salary_months;
  engine::Log(
      fmt::format("{} ProcessSalary month {} of year {}: {} staff, {} coins charged, {} paid",
                  name(), time_data._month, time_data._year, staff->list.size(),
                  engine::FormatN0(total), engine::FormatN0(paid)));
  // No notification for a month that cost nothing, such as one already processed for the same
  // date.
  if (total <= 0 || _show_notification == nullptr) return;
  const std::string icon =
      _currency != nullptr && _currency->type != nullptr ? _currency->type->icon : std::string();
  RewardAlertInfo info(
      "Monthly Salary: <b>" + Utilities::DisplayNumberConverter::ConvertNumber(total) + "</b>",
      icon, nullptr, false);
  _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
}

// Copies the pay dates into the world data held in memory; Load reads them back from there.
void NPCStaffManager::Save() {
  if (_user_data_word == nullptr || staff == nullptr) return;
  for (const NPCController* member : staff->list) {
    auto last_paid = _time_salary_last_processed.find(member);
    // Without a date nothing is written, and Load then falls back to the current day unless an
    // earlier entry exists.
    if (last_paid == _time_salary_last_processed.end()) continue;
    _user_data_word->data.time.Set(SalaryKey(member->GetSaveKey()), last_paid->second);
  }
}

}  // namespace NPC
