// The roster on a small office built in code: hiring pays the price and seats members in desk
// order, firing frees the desk and lowers the price but never the last employee, salaries are
// charged by the day once a month and never twice for one month across a restart, saved staff
// come back (unknown templates skipped), contractors wait at their place unpaid, the queue lets
// members through its spots one at a time, the staff list fires after a confirmation, and the
// candidates' roll follows its weights.
#include "staff/npc_staff_manager.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "core/display_number_converter.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/reward_alert.hpp"
#include "game/content.hpp"
#include "office/office_controller.hpp"
#include "office/office_locations.hpp"
#include "office/office_manager.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_data_template.hpp"
#include "staff/npc_lists.hpp"
#include "staff/npc_loader.hpp"
#include "staff/npc_queue.hpp"
#include "staff/npc_spawner.hpp"
#include "staff/staff_management_panel.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::SceneObject;

// The calendar fields are the same for every result, so two dates from here differ only in
// _total_number_days, the number the salary sums below are worked from.
DateTimeData Day(int total_number_days) {
  DateTimeData date(1, 1, 1, 9, 0);
  date._total_number_days = total_number_days;
  return date;
}

// The content, made before the host and gone after it: the scene's listeners leave their
// channels when the host goes.
struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

// An office with one layout of `desks` desks and `break_spots` break spots, a contractor place,
// an entrance and a waiting area; the roster, its location manager and spawner wired by their
// channels as the scene wires them.
class RosterTest : protected WithContent, public testing_support::HostTest {
 protected:
  // The counts are parameters so that a derived fixture can run short of desks or break spots.
  explicit RosterTest(int desks = 3, int break_spots = 3) {
    // With no saved members or salary dates, a test finds only the records it writes itself, and
    // the loader sees a new world unless a test adds staff.
    world().data.npcs.Value().clear();
    world().data.time.Value().clear();
    coins().Load(1'000'000, 1'000'000);
    // The clock is static and would carry over from an earlier test, so it is set each time. Day
    // 100 is therefore the hire date in the tests below.
    TimeManager::_date_time = Day(100);
    entrance = &host().CreateObject("Entrance");
    // The entrance, the waiting area and the desks all lie apart, so a position check shows which
    // of them was used.
    entrance->set_position({-5, 0, 0});
    waiting_area = &host().CreateObject("Waiting Area");
    waiting_area->set_position({0, 0, 8});

    SceneObject& office_object = host().CreateObject("Office");
    office_manager = &office_object.AddComponent<Office::OfficeManager>();
    layout = &office_object.CreateChild("Layout").AddComponent<Office::OfficeController>();
    for (int i = 0; i < desks; ++i) {
      SceneObject& desk = layout->object().CreateChild("Desk " + std::to_string(i));
      desk.set_position({2.0f * static_cast<float>(i), 0, 0});
      auto& location = desk.AddComponent<Office::OfficeStaffLocation>();
      // One object serves as seat, seat entry and desk, because these tests check who owns a desk,
      // not how a member sits down.
      location.seat = &desk;
      location.seat_entry = &desk;
      location.desk = &desk;
      layout->staff_locations.push_back(&location);
    }
    // This place is kept out of staff_locations, so it neither counts as a desk nor can be given
    // to an employee.
    auto& contractor_desk = layout->object().CreateChild("Contractor Desk");
    layout->contractor_location = &contractor_desk.AddComponent<Office::OfficeStaffLocation>();
    layout->break_room_manager =
        &layout->object().CreateChild("Break Room").AddComponent<NPC::NPCBreakRoomManager>();
    for (int i = 0; i < break_spots; ++i) {
      auto& spot = layout->break_room_manager->object()
                       .CreateChild("Spot " + std::to_string(i))
                       .AddComponent<NPC::BreakRoomLocation>();
      layout->break_room_manager->break_room_locations.push_back(&spot);
    }
    office_manager->office_controllers.push_back(layout);

    SceneObject& root = host().CreateObject("Roster");
    // Nothing under this root may run until the roster, locations, spawner and listeners are
    // connected. Activating it at the end starts them together.
    root.SetActive(false);
    spawner = &root.CreateChild("Spawner").AddComponent<NPC::NPCSpawner>();
    spawner->active_npc_controllers = &assets.Get<NPC::NPCControllers>("ActiveNPCControllers");
    spawner->_npc_template = &assets.Get<engine::Prefab>("Staff Member");
    // The roster's own rules are under test, not the members' walk: they start without a state.
    spawner->on_spawned.Add({nullptr, "still"},
                            [](NPC::NPCController& member) { member._start_state = nullptr; });
    locations = &root.AddComponent<NPC::NPCStaffLocationManager>();
    locations->spawn_transform = entrance;
    locations->contractor_waiting_area = waiting_area;
    locations->_office_manager = office_manager;
    locations->_register_staff_location_manager =
        &assets.Get<GameEventData>("OnRegisterStaffLocationManager");
    roster = &root.AddComponent<NPC::NPCStaffManager>();
    // The settings come from the content. The spawner is set after them because it is an object of
    // this scene.
    settings().Apply(*roster, "Staff/NPCStaffManager", assets);
    roster->_npc_spawner = spawner;
    roster->on_npcs_changed.Add({nullptr, "count"}, [this] { ++changes; });
    // Registration takes two channels: a request makes the location manager announce itself, and
    // the announcement, carrying it in a box, reaches the roster. Both listeners must be in place
    // before the root is activated, or the roster would stay without desks.
    auto& listen = root.AddComponent<ComponentListener>();
    listen.Add(assets.Get<GameEventData>("OnRegisterStaffLocationManager"),
               [this](const engine::Box& box) { roster->RegisterStaffLocationManager(box); });
    listen.Add(assets.Get<GameEvent>("OnRequestStaffLocationManager"),
               [this] { locations->RegisterStaffLocationManager(); });
    listen.Add(assets.Get<GameEventData>("OnRewardAlert"), [this](const engine::Box& box) {
      // The payload is untyped, so anything that is not a RewardAlertInfo is passed over. The
      // notice is copied and can be read after the event is over.
      if (const auto* info = box.As<RewardAlertInfo>()) notices.push_back(*info);
    });
    // The staff panel has no pointer to the roster here, so a request to fire travels over this
    // channel.
    listen.Add(assets.Get<GameEventData>("OnFireNPC"),
               [this](const engine::Box& box) { roster->Fire(box); });
    root.SetActive(true);
    StepFrames(1);
  }

  const game::SceneSettings& settings() {
    return assets.Get<game::SceneSettings>("RosterSettings");
  }
  User::Data::UserDataWorldContainer& world() {
    return assets.Get<User::Data::UserDataWorldContainer>("UserDataWorldActive");
  }
  Currency& coins() { return assets.Get<Currency>("Coins"); }
  IdleAttribute& price() { return assets.Get<IdleAttribute>("WorkerPurchase"); }
  // This is the roster's live list, not a copy: it shows each hire and firing at once.
  std::vector<NPC::NPCController*>& staff() { return roster->staff->list; }
  const NPC::NPCDataTemplate& starter() {
    return assets.Get<NPC::NPCDataTemplate>("StarterTemplate");
  }

  // Only the name and salary vary. The default salary of 3360 works out at 10 a day, which keeps
  // the expected charges round.
  NPC::NPCSpawnData Member(const std::string& name, float salary = 3360) {
    NPC::NPCSpawnData spawn;
    spawn.npc_data = starter().GetNPC(host().random(), name, 20, 20, 20, 20, 0, "StaffModel1",
                                      salary, 20, 100);
    return spawn;
  }
  // Goes through the paying route and gives null when the hire is refused.
  NPC::NPCController* Hire(const std::string& name, float salary = 3360) {
    return roster->Hire(Member(name, salary));
  }
  // A member counts as seated only when the desk and the member point at each other. A link set on
  // one side alone gives -1, so a half-finished assignment or release fails the test.
  int DeskOf(const NPC::NPCController* member) const {
    for (std::size_t i = 0; i < layout->staff_locations.size(); ++i)
      if (layout->staff_locations[i]->npc_controller == member &&
          member->office_staff_location == layout->staff_locations[i])
        return static_cast<int>(i);
    return -1;
  }
  // The same two-way check as DeskOf, for break spots.
  int BreakSpotOf(const NPC::NPCController* member) const {
    const auto& spots = layout->break_room_manager->break_room_locations;
    for (std::size_t i = 0; i < spots.size(); ++i)
      if (spots[i]->npc_controller == member && member->break_room_location == spots[i])
        return static_cast<int>(i);
    return -1;
  }

  SceneObject* entrance = nullptr;
  SceneObject* waiting_area = nullptr;
  Office::OfficeManager* office_manager = nullptr;
  Office::OfficeController* layout = nullptr;
  NPC::NPCSpawner* spawner = nullptr;
  NPC::NPCStaffLocationManager* locations = nullptr;
  NPC::NPCStaffManager* roster = nullptr;
  std::vector<RewardAlertInfo> notices;
  int changes = 0;
};

TEST_F(RosterTest, HiringPaysTheRisingPriceAndSeatsMembersInDeskOrderFromTheEntrance) {
  // Shows that the registration exchange was finished by the fixture. Hiring needs the desks it
  // brought.
  ASSERT_TRUE(roster->setup);
  const double first_price = price().next_cost();
  NPC::NPCController* a = Hire("Ann A");
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(coins().Value(), 1'000'000 - first_price);
  EXPECT_GT(price().next_cost(), first_price);
  NPC::NPCController* b = Hire("Ben B");
  NPC::NPCController* c = Hire("Cat C");
  EXPECT_EQ(staff(), (std::vector<NPC::NPCController*>{a, b, c}));
  EXPECT_EQ(changes, 3);
  for (auto [member, index] : {std::pair{a, 0}, std::pair{b, 1}, std::pair{c, 2}}) {
    EXPECT_EQ(DeskOf(member), index);
    EXPECT_EQ(BreakSpotOf(member), index);
    EXPECT_EQ(member->spawn_transform, entrance);
    // Members have no start state here, so they stay where they were spawned instead of walking to
    // their desks.
    EXPECT_EQ(member->object().position(), entrance->position());
    // The pay clock starts at the hire, so the first salary covers only the days since then.
    EXPECT_EQ(roster->_time_salary_last_processed.at(member), TimeManager::GetDateTimeData());
  }
  EXPECT_FALSE(roster->CanPurchaseMoreStaff());
  EXPECT_EQ(roster->NumFullLocations(), 3);
  EXPECT_EQ(roster->NumSpots(), 3);
  const double balance = coins().Value();
  // The price is affordable, so the missing desk is the only reason for this refusal.
  EXPECT_EQ(Hire("Dan D"), nullptr);  // no free desk: nothing paid, nothing shown
  EXPECT_EQ(coins().Value(), balance);
  EXPECT_TRUE(notices.empty());

  // A fired member's desk and break spot go to the next hire, at the old price.
  const double price_before_third = price().next_cost();
  // The price it is compared with was read after three hires, so it is the price of a fourth.
  // Firing takes it one level down.
  ASSERT_TRUE(roster->Fire(a));
  EXPECT_LT(price().next_cost(), price_before_third);
  // The desk is free as soon as Fire returns, without waiting for the member to leave the office.
  EXPECT_EQ(layout->staff_locations[0]->npc_controller, nullptr);
  NPC::NPCController* d = Hire("Dan D");
  ASSERT_NE(d, nullptr);
  // The search takes the first free desk in list order, so the gap at index 0 is filled.
  EXPECT_EQ(DeskOf(d), 0);
  EXPECT_EQ(BreakSpotOf(d), 0);
}

TEST_F(RosterTest, HiringWithoutTheMoneyDoesNothing) {
  // One coin short of the price tests the edge of the check.
  coins().Load(price().next_cost() - 1, 0);
  EXPECT_EQ(Hire("Ann A"), nullptr);
  EXPECT_TRUE(staff().empty());
  // A refused hire must leave the level alone too, otherwise the next attempt would cost more.
  EXPECT_EQ(price().CurrTotalLevel(), 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(RosterTest, FiringWorksWithTwoButTheLastEmployeeIsRefusedWithAWarning) {
  const double first_price = price().next_cost();
  NPC::NPCController* a = Hire("Ann A");
  const double second_price = price().next_cost();
  NPC::NPCController* b = Hire("Ben B");
  // The key is read while the member is still employed, to look up its records after the firing.
  const std::string key = a->GetSaveKey();
  // The member and the roster are saved separately. Both are written first so that the firing has
  // stored records to remove.
  a->SaveNPC();
  roster->Save();
  ASSERT_TRUE(world().data.npcs.Value().contains(key));

  ASSERT_TRUE(roster->Fire(a));
  EXPECT_TRUE(a->is_fired);
  // Firing hands the member a state to run for its departure. The roster forgets it now, and the
  // object lives on until that state is done.
  EXPECT_EQ(a->interruption_state, roster->_fire_state);
  EXPECT_EQ(staff(), std::vector<NPC::NPCController*>{b});
  EXPECT_FALSE(roster->_time_salary_last_processed.contains(a));
  EXPECT_FALSE(world().data.npcs.Value().contains(key));
  // The salary date is stored under a key made from the member's save key, so it has to be removed
  // along with the member's own record.
  EXPECT_FALSE(world().data.time.Value().contains(NPC::NPCStaffManager::SalaryKey(key)));
  EXPECT_EQ(a->office_staff_location, nullptr);
  // Two hires and one firing leave one level, so the price equals the one read after the first
  // hire.
  EXPECT_EQ(price().next_cost(), second_price);  // one level lower
  // Two hires and one successful firing. The refused firing below must not add to this count.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(notices.empty());

  // This time the request comes boxed, as it does from the channel, and the same last-employee
  // rule must apply.
  roster->Fire(engine::Box::Ref(*b));
  EXPECT_EQ(staff(), std::vector<NPC::NPCController*>{b});
  EXPECT_FALSE(b->is_fired);
  // Ben keeps desk 1 although desk 0 is free: members do not move up when someone leaves.
  EXPECT_EQ(DeskOf(b), 1);
  EXPECT_EQ(price().next_cost(), second_price);
  EXPECT_EQ(changes, 3);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "Understaffed");
  EXPECT_EQ(notices[0].description,
            "You can't fire your last employee, try hiring more before firing.");
  EXPECT_EQ(notices[0].icon, roster->_staff_sprite);
  EXPECT_TRUE(notices[0].use_glow);
  EXPECT_FALSE(notices[0].on_click);
  EXPECT_EQ(notices[0].style, NotificationStyle::Full);
  (void)first_price;
}

TEST_F(RosterTest, SalariesAreChargedByTheDayEachMonthAndAnnounced) {
  NPC::NPCController* member = Hire("Ann A", 3360);  // 10 a day
  // The last payment is moved back to day 82, so that the first month covers fewer days than the
  // others.
  roster->_time_salary_last_processed[member] = Day(82);
  const double balance = coins().Value();
  struct Case {
    int month_change_day;
    double charged;
  };
  double paid = 0;
  // At 10 a day: 100 - 82 = 18 days make 180, then 128 - 100 and 156 - 128 are 28 days each and
  // make 280. Each case relies on the one before it having moved the last-paid date.
  for (const Case& c : {Case{100, 180}, Case{128, 280}, Case{156, 280}}) {
    notices.clear();
    // Raised on the clock's own event, which shows that the roster listens to it and needs no
    // direct call.
    TimeManager::OnMonthChanged.Invoke(Day(c.month_change_day));
    paid += c.charged;
    EXPECT_DOUBLE_EQ(coins().Value(), balance - paid) << c.month_change_day;
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].description,
              "Monthly Salary: <b>" + Utilities::DisplayNumberConverter::ConvertNumber(c.charged) +
                  "</b>");
    EXPECT_EQ(notices[0].style, NotificationStyle::Short);
    EXPECT_EQ(notices[0].icon, coins().type->icon);
    EXPECT_FALSE(notices[0].use_glow);
  }
  // Unpaid salary still moves the date on and is still announced.
  coins().Load(0, 0);
  notices.clear();
  // 184 - 156 = 28 days make 280 due with nothing in the account. The balance stays at 0 instead
  // of going negative, and the debt is not carried over.
  roster->ProcessSalary(Day(184));
  EXPECT_EQ(coins().Value(), 0);
  EXPECT_EQ(roster->_time_salary_last_processed.at(member), Day(184));
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(RosterTest, NoSalaryNoticeWithoutStaffOrWithoutSalaries) {
  // The contractor made at registration is present here, so it does not count as staff to be paid.
  roster->ProcessSalary(Day(128));
  EXPECT_TRUE(notices.empty());
  // Two members with no salary give a total of 0. The notice depends on that total, not on whether
  // anyone is employed.
  Hire("Ann A", 0);
  Hire("Ben B", 0);
  const double balance = coins().Value();
  roster->ProcessSalary(Day(156));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(coins().Value(), balance);
}

TEST_F(RosterTest, AMonthPaidBeforeARestartIsNotChargedAgain) {
  NPC::NPCController* member = Hire("Ann A", 3360);
  // This moves the last-paid date to day 128, while the clock itself still says day 100. The two
  // stay distinguishable after the reload.
  roster->ProcessSalary(Day(128));  // 28 days since the hire: 280
  const double after_paying = coins().Value();
  member->SaveNPC();
  roster->Save();
  const std::string key = member->GetSaveKey();
  const auto saved = world().data.npcs.Value().at(key);

  // The restart: a roster of its own loads the member from the world data set and hears the
  // month change it paid already.
  SceneObject& root = host().CreateObject("Roster Again");
  root.SetActive(false);
  auto& again = root.AddComponent<NPC::NPCStaffManager>();
  settings().Apply(again, "Staff/NPCStaffManager", assets);
  // Lists of its own keep the first roster's member out of this one, which would otherwise already
  // hold the person about to be loaded.
  NPC::NPCControllerList own_staff, own_contractors;
  again.staff = &own_staff;
  again.contractors = &own_contractors;
  again._npc_spawner = spawner;
  // Without this channel the new roster does not ask for a location manager when it is activated.
  // It is given one directly below, and the first roster is left undisturbed.
  again._request_staff_location_manager = nullptr;
  root.SetActive(true);
  StepFrames(1);
  again.RegisterStaffLocationManager(*locations);
  NPC::NPCSpawnData spawn = Member(saved.name, saved.salary);
  // The spawn's name carries the save key, not the person's name, which is inside npc_data. Load
  // needs the key to find the stored salary date.
  spawn.name = key;
  NPC::NPCController* restored = again.Load(spawn);
  ASSERT_NE(restored, nullptr);
  // Day 128 can only come from the saved data: a date taken from the clock would be day 100, and
  // 28 days would be charged twice.
  EXPECT_EQ(again._time_salary_last_processed.at(restored), Day(128));
  // No days lie between day 128 and the last payment, so nothing is due. The call goes to this
  // roster alone, because the month event would make the first one pay as well.
  again.ProcessSalary(Day(128));
  EXPECT_DOUBLE_EQ(coins().Value(), after_paying);
  again.ProcessSalary(Day(156));
  EXPECT_DOUBLE_EQ(coins().Value(), after_paying - 280);
}

TEST_F(RosterTest, ALoadedMemberWithoutAFreeDeskStaysOnTheStaffWithoutADesk) {
  // Three hires take every desk of the default office.
  for (const char* name : {"Ann A", "Ben B", "Cat C"}) Hire(name);
  changes = 0;
  NPC::NPCSpawnData spawn = Member("Dan D");
  spawn.name = "Staff Member saved";
  spawn.position = {1, 0, 1};
  NPC::NPCController* loaded = roster->Load(spawn);
  // Hire gives null when no desk is free, but a saved member must not be lost, so Load keeps it
  // without a desk.
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(staff().back(), loaded);
  EXPECT_EQ(loaded->office_staff_location, nullptr);
  EXPECT_EQ(loaded->GetSaveKey(), "Staff Member saved");
  EXPECT_EQ(loaded->object().position(), glm::vec3(1, 0, 1));  // not warped
  // Loading restores people who were already employed, so it does not announce a change as a hire
  // does.
  EXPECT_EQ(changes, 0);
}

TEST_F(RosterTest, AContractorWaitsAtItsPlaceAndIsNeverPaidMonthly) {
  const auto& contractors = roster->contractors->list;
  ASSERT_EQ(contractors.size(), 1u);  // one per contractor template, made at registration
  NPC::NPCController* contractor = contractors[0];
  EXPECT_TRUE(contractor->is_contractor);
  EXPECT_EQ(contractor->npc_data().template_key, "Contractor");
  // The link goes one way: the contractor knows its place, but the place does not name the
  // contractor. It is therefore not counted among the full locations.
  EXPECT_EQ(contractor->office_staff_location, layout->contractor_location);
  EXPECT_EQ(layout->contractor_location->npc_controller, nullptr);
  EXPECT_EQ(contractor->object().position(), waiting_area->position());
  EXPECT_EQ(contractor->spawn_transform, entrance);
  EXPECT_EQ(contractor->contractor_waiting_area, waiting_area);
  EXPECT_TRUE(staff().empty());
  EXPECT_EQ(layout->NumFullLocations(), 0);
  const double balance = coins().Value();
  // A hundred days after the start a salaried member would owe plenty, so an unchanged balance
  // means the contractor was left out.
  roster->ProcessSalary(Day(200));
  EXPECT_EQ(coins().Value(), balance);
  EXPECT_TRUE(notices.empty());
  // Registering again makes no more contractors.
  locations->RegisterStaffLocationManager();
  EXPECT_EQ(contractors.size(), 1u);
}

class RosterFullBreakRoomTest : public RosterTest {
 protected:
  // Two desks but one break spot, so the second member gets a desk and no spot.
  RosterFullBreakRoomTest() : RosterTest(2, 1) {}
};

TEST_F(RosterFullBreakRoomTest, AMemberSeatedWithoutABreakSpotStillWorksItsDesk) {
  NPC::NPCController* a = Hire("Ann A");
  NPC::NPCController* b = Hire("Ben B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(BreakSpotOf(a), 0);
  EXPECT_EQ(DeskOf(b), 1);
  // The break spot is optional. Code that uses this pointer must expect null even for a member
  // with a desk.
  EXPECT_EQ(b->break_room_location, nullptr);
  EXPECT_EQ(staff().size(), 2u);
}

TEST_F(RosterTest, TheLoaderRebuildsSavedStaffAndSkipsUnknownTemplates) {
  NPC::NPCSaveData known{"Ann A", "Starter", {1, 0, 2}, 11, 12, 13, 14, 5000, 20, 90, 2,
                         "StaffModel2"};
  // Only the template key differs between the two records, so it alone decides which one is
  // skipped.
  NPC::NPCSaveData unknown = known;
  unknown.template_key = "Retired";
  world().data.npcs.Set("Staff Member known", known);
  world().data.npcs.Set("Staff Member unknown", unknown);
  // A saved date other than the clock's day 100 shows that the roster reads it back instead of
  // starting anew.
  world().data.time.Set(NPC::NPCStaffManager::SalaryKey("Staff Member known"), Day(90));

  SceneObject& object = host().CreateObject("Loader");
  auto& loader = object.AddComponent<NPC::NPCLoader>();
  settings().Apply(loader, "Staff/NPCLoader", assets);
  auto& listen = object.AddComponent<ComponentListener>();
  // The loader does not know the roster. It sends each member over its channel, and this listener
  // passes it on.
  listen.Add(*loader._load_npc_data, [this](const engine::Box& box) { roster->Load(box); });
  loader.LoadNPCs();

  ASSERT_EQ(staff().size(), 1u);
  NPC::NPCController* member = staff()[0];
  EXPECT_EQ(member->GetSaveKey(), "Staff Member known");
  EXPECT_EQ(member->npc_data().name, "Ann A");
  EXPECT_EQ(member->npc_data().salary, 5000);
  EXPECT_EQ(member->npc_data().level_currency_spent, 2);
  EXPECT_EQ(member->npc_data().model_data->name(), "StaffModel2");
  EXPECT_EQ(member->object().position(), glm::vec3(1, 0, 2));
  EXPECT_EQ(roster->_time_salary_last_processed.at(member), Day(90));
  // The skipped record stays in the world data unchanged, so the member is not lost from the save.
  EXPECT_EQ(world().data.npcs.Value().at("Staff Member unknown"), unknown);
  // Loading brings back members without buying them, so the purchase level has to be restored
  // elsewhere.
  EXPECT_EQ(price().CurrTotalLevel(), 0);
}

TEST_F(RosterTest, ANewWorldHiresTheFirstStaffFreeThroughTheEntrance) {
  SceneObject& object = host().CreateObject("Loader");
  auto& loader = object.AddComponent<NPC::NPCLoader>();
  settings().Apply(loader, "Staff/NPCLoader", assets);
  auto& listen = object.AddComponent<ComponentListener>();
  // No staff are saved in this world, so the loader takes its first-hire path, which has its own
  // channel. HireFree seats members as Hire does but leaves the balance and the price level alone.
  listen.Add(*loader._hire_first_npc_data,
             [this](const engine::Box& box) { roster->HireFree(box); });
  const double balance = coins().Value();
  loader.LoadNPCs();
  ASSERT_EQ(staff().size(), loader._first_hires.size());
  EXPECT_EQ(coins().Value(), balance);
  EXPECT_EQ(price().CurrTotalLevel(), 0);
  for (std::size_t i = 0; i < staff().size(); ++i) {
    EXPECT_EQ(staff()[i]->npc_data().name, loader._first_hires[i].name);
    EXPECT_EQ(staff()[i]->object().position(), entrance->position());
    // The first hires take desks in the order they are listed.
    EXPECT_EQ(DeskOf(staff()[i]), static_cast<int>(i));
  }
}

TEST_F(RosterTest, AReturnedMemberGoesBackToThePoolAndComesOutUnderANewKey) {
  int returned = 0;
  spawner->on_returned.Add({nullptr, "count"}, [&](NPC::NPCController&) { ++returned; });
  NPC::NPCController* a = Hire("Ann A");
  // A second employee is needed, because the roster refuses to fire the last one.
  Hire("Ben B");
  const std::string key = a->GetSaveKey();
  auto& active = spawner->active_npc_controllers->value;
  // The contractor is also among the active members, so the later check compares against this
  // number instead of a fixed one.
  const std::size_t out = active.size();
  roster->Fire(a);
  // Here Destroy gives the member back to the spawner and switches its object off. The pointer
  // stays usable for the checks below.
  a->Destroy();  // the leaving state's last action
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(active.size(), out - 1);
  EXPECT_FALSE(a->object().active_self());
  NPC::NPCController* c = Hire("Cat C");
  EXPECT_EQ(c, a);  // the same pooled object
  // With the old key, the reused object would share its save records with the person who left.
  EXPECT_NE(c->GetSaveKey(), key);
  // The flag is left from the object's previous use and has to be cleared before it serves again.
  EXPECT_FALSE(c->is_fired);
  EXPECT_TRUE(c->object().active_self());
}

TEST_F(RosterTest, TheQueueLetsTwoOfThreeMembersToItsSpotsAndTheThirdWhenOneIsFreed) {
  SceneObject& queue_object = host().CreateObject("Queue");
  auto& queue = queue_object.AddComponent<NPC::NPCQueue>();
  queue.initial_queue_transform = &queue_object.CreateChild("Head");
  // Three spots exist, but Setup below opens only two, so the third must be switched off.
  for (int i = 0; i < 3; ++i) {
    NPC::NPCQueueSpot spot;
    spot.position_transform = &queue_object.CreateChild("Spot " + std::to_string(i));
    spot.position_transform->set_position({2.0f * static_cast<float>(i + 1), 0, -2});
    queue.queue_spots.push_back(spot);
  }
  std::vector<NPC::NPCController*> arrived;
  // Each arrival brings a callback that frees its spot. The callbacks are kept in the same order
  // as the arrivals, so done[0] belongs to arrived[0].
  std::vector<std::function<void()>> done;
  std::vector<NPC::NPCController*> removed;
  queue.Setup(
      2,
      [&](NPC::NPCController* member, std::function<void()> finished) {
        arrived.push_back(member);
        done.push_back(std::move(finished));
      },
      [&](NPC::NPCController* member) { removed.push_back(member); });
  EXPECT_FALSE(queue.queue_spots[2].position_transform->active_self());
  EXPECT_TRUE(queue.initial_queue_transform->active_self());
  std::vector<NPC::NPCController*> members;
  for (const char* name : {"Ann A", "Ben B", "Cat C"}) {
    // Taken straight from the spawner, so these members belong to no roster and have no desk.
    members.push_back(spawner->Spawn(Member(name)));
    queue.AddToQueue(members.back());
    EXPECT_TRUE(members.back()->in_queue);
  }
  // Long enough for the first two to walk to their spots. The third has none and stays at the head
  // of the queue.
  StepSeconds(6);
  EXPECT_EQ(arrived, (std::vector<NPC::NPCController*>{members[0], members[1]}));
  EXPECT_EQ(queue.queue, std::vector<NPC::NPCController*>{members[2]});
  EXPECT_EQ(members[2]->object().position(), queue.initial_queue_transform->position());

  done[0]();
  EXPECT_EQ(removed, std::vector<NPC::NPCController*>{members[0]});
  EXPECT_FALSE(members[0]->in_queue);
  // The waiting member gets spot 0, the one just freed, not the next number in the row.
  StepSeconds(0.25 + kStep);
  EXPECT_TRUE(queue.queue.empty());
  EXPECT_EQ(queue.queue_spots[0].npc_controller, members[2]);
  // Spot 0 belongs to the third member by now. The old callback must not push out the new holder.
  done[0]();  // a second call frees nothing
  EXPECT_EQ(removed.size(), 1u);
  EXPECT_TRUE(queue.InterruptNPCInQueue(members[1]));
  // The first call already took the member out, so there is nothing left to interrupt. The removal
  // callback ran for it just as for a finished member.
  EXPECT_FALSE(queue.InterruptNPCInQueue(members[1]));
  EXPECT_EQ(removed.back(), members[1]);
}

TEST_F(RosterTest, TheStaffListFiresAMemberOnlyAfterTheYes) {
  Hire("Ann A");
  Hire("Ben B");
  SceneObject& canvas = host().CreateObject("Canvas");
  canvas.AddComponent<engine::ui::Canvas>();
  SceneObject& panel_object =
      assets.Get<engine::Prefab>("Staff Management Panel").Instantiate(canvas);
  StepFrames(1);
  auto& panel = *panel_object.GetComponent<NPC::NPCStaffManagementPanelManager>();
  EXPECT_FALSE(panel._canvas_group_controller->shown());
  panel.SetActive(true);
  // The rows are there right after the call, with no frame stepped between.
  ASSERT_EQ(panel.rows.size(), 2u);
  EXPECT_EQ(panel.rows[0]->_name->text, "Ann A  (Employee)");
  // This click only opens the question. Nobody is fired until one of its buttons is pressed.
  panel.rows[0]->_button->Click();
  EXPECT_EQ(panel._confirm_text->text, "Fire Ann A?");
  EXPECT_TRUE(panel._confirm->shown());
  panel._confirm_no->Click();
  EXPECT_EQ(staff().size(), 2u);
  panel.rows[0]->_button->Click();
  panel._confirm_yes->Click();
  EXPECT_EQ(staff().size(), 1u);
  // The list is rebuilt during the click, so old row pointers must not be kept. The test reads
  // panel.rows again each time.
  ASSERT_EQ(panel.rows.size(), 1u);
  EXPECT_EQ(panel.rows[0]->_npc_controller, staff()[0]);
  // The last one is refused, and keeps its row.
  panel.rows[0]->_button->Click();
  panel._confirm_yes->Click();
  EXPECT_EQ(panel.rows.size(), 1u);
  // The single notice is the refusal for the last employee. The successful firing before it raised
  // none.
  EXPECT_EQ(notices.size(), 1u);
  panel._close_button->Click();
  EXPECT_FALSE(panel._canvas_group_controller->shown());
}

// --- The roll ---------------------------------------------------------------------------------

class RollTest : protected WithContent, public testing_support::HostTest {};

TEST_F(RollTest, AMemberIsRolledInTheWrittenOrder) {
  const auto& data_template = assets.Get<NPC::NPCDataTemplate>("JuniorTemplate");
  engine::Random& random = host().random();
  // The scripted values are used up in the order drawn, so this test fixes the sequence of draws.
  // Swapping two of them in GetNPC would put values in the wrong fields.
  random.ScriptInts({2, 3, 1});                             // name, surname, model
  random.ScriptFloats({6, 7, 8, 9, 9000, 17, 95});          // skills, salary, speed, stamina
  const NPC::NPCData data = data_template.GetNPC(random);
  EXPECT_EQ(data.name, data_template.names[2] + " " + data_template.surnames[3]);
  EXPECT_EQ((std::vector<float>{data.animation, data.writing, data.voice_acting, data.sound}),
            (std::vector<float>{6, 7, 8, 9}));
  EXPECT_EQ(data.model_data, data_template.models[1]);
  EXPECT_EQ(data.template_, data_template.models[1]->template_);
  EXPECT_EQ(data.icon, data_template.models[1]->icon);
  EXPECT_EQ((std::vector<float>{data.salary, data.speed, data.stamina}),
            (std::vector<float>{9000, 17, 95}));
  EXPECT_EQ(data.template_key, "Junior");
  EXPECT_EQ(data.level_currency_spent, 0);
  EXPECT_EQ(data.xp_system, data_template.xp_system);
  EXPECT_EQ(data.rarity_color, data_template.rarity_color);
  // Nothing is left over: one roll takes exactly three integers and seven floats.
  EXPECT_FALSE(random.HasScripted());

  // The 3 is meant for the second call. A known model name is looked up without a draw, and only
  // an unknown one falls back to a random model, here index 3.
  random.ScriptInts({3});
  EXPECT_EQ(data_template.GetModelData(random, "StaffModel2")->name(), "StaffModel2");
  EXPECT_EQ(data_template.GetModelData(random, "NoSuchModel"), data_template.models[3]);
}

TEST_F(RollTest, HireTypesDrawTheirCountAndTheirGroupsByWeight) {
  auto& hire_type = assets.Get<NPC::NPCHireType>("HireAgency");
  struct Case {
    float min, max;
    int lowest, highest;
  };
  // The bounds are cut to whole numbers and the upper one is excluded: 2 to 5 gives 2, 3 or 4,
  // while 2.9 to 3.9 becomes 2 to 3 and gives only 2.
  for (const Case& c : {Case{2, 5, 2, 4}, Case{2.9f, 3.9f, 2, 2}}) {
    hire_type.results_range = {c.min, c.max};
    std::map<std::size_t, int> counts;
    // With 300 draws and at most three possible counts, missing one of them by chance is
    // practically ruled out.
    for (int i = 0; i < 300; ++i) ++counts[hire_type.GetDataTemplates(host().random()).size()];
    EXPECT_EQ(static_cast<int>(counts.begin()->first), c.lowest) << c.min;
    EXPECT_EQ(static_cast<int>(counts.rbegin()->first), c.highest) << c.max;
    // Together with the lowest and highest, this shows that every count between them came up: 4 -
    // 2 + 1 = 3 different ones in the first case.
    EXPECT_EQ(static_cast<int>(counts.size()), c.highest - c.lowest + 1);
  }
  // Weights 3 and 1: juniors' group three times as often as seniors'.
  ASSERT_EQ(hire_type.valid_datas[0].weight, 3);
  ASSERT_EQ(hire_type.valid_datas[1].weight, 1);
  const auto weighted = hire_type.GetWeightedDataTemplatesList();
  // Each group is entered as many times as its weight, 3 + 1 = 4, so an even pick from this list
  // follows the weights.
  EXPECT_EQ(weighted.size(), 4u);
  int senior = 0;
  const int draws = 8000;
  // A count passed in replaces the range, which allows one large sample.
  for (NPC::NPCDataTemplate* drawn : hire_type.GetDataTemplates(host().random(), draws))
    if (drawn->key == "Senior") ++senior;
  // About 2000 of the 8000 should be seniors, a ratio of 6000 / 2000 = 3. The tolerance accepts
  // roughly 1861 to 2162 of them, wide enough for ordinary chance.
  EXPECT_NEAR(static_cast<double>(draws - senior) / senior, 3.0, 0.3);
}

}  // namespace
