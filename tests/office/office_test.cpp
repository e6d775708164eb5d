// The office: loading the saved level, saving it, the upgrade that swaps the layout and moves the
// seated staff, and the office screen. The layouts are built here, one per level, each desk with
// an obstacle box so that the rebuilt floor shows which layout it was made from; the office line,
// its channels and the screen are the game's own content.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/component_listener.hpp"
#include "calendar/date_time_data.hpp"
#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "office/office_data.hpp"
#include "office/office_manager.hpp"
#include "office/office_panel.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"
#include "staff/break_room.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_controller.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::SceneObject;
using Office::OfficeController;

// This is a separate base, listed ahead of HostTest in OfficeTest, because C++ builds bases in the
// order they are listed. The registry is therefore filled before the fixture's reference members
// look assets up in it, and it is destroyed after HostTest. As a plain member of OfficeTest it
// would be built too late for HostTest and go away before it.
struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

// Ties one manager, one floor and a listener to the loaded content. The order for a test is
// BuildLayouts, then LoadOffice, then Seat. The reference members name the same registry assets
// that the manager's prefab names, so a change made through them, such as coins.Set or LevelUp, is
// what the manager and the panel see.
class OfficeTest : public WithContent, public testing_support::HostTest {
 protected:
  OfficeTest()
      : office_data(assets.Get<Office::OfficeData>("StudioOffice")),
        persistent(assets.Get<User::Data::UserDataPersistentContainer>("UserDataPersistent")),
        coins(assets.Get<Currency>("Coins")) {
    SceneObject& floor = host().CreateObject("Floor");
    surface = &floor.AddComponent<engine::NavMeshSurface>();
    surface->settings.floors = {{glm::vec3(0.0f), glm::vec2(40.0f, 40.0f)}};
    // The manager as content writes it: its assets by name.
    auto& prefab = assets.Create<engine::Prefab>("Test Office Manager");
    // The fields hold asset names, not pointers. They are resolved against the registry handed to
    // Bind, so Bind has to come before Instantiate, and each name must match an asset that
    // LoadContent has created.
    prefab.root = nlohmann::json::parse(R"({
      "name": "Office Manager", "components": [{"type": "OfficeManager",
        "_office_data": "StudioOffice", "_interrupt_soft_game_event_data": "OnInterruptSoftStaff",
        "_respawn_from_entrance_state": "StaffEnter", "_user_data_persistent": "UserDataPersistent",
        "_office_setup": "OnOfficeSetup", "_office_changing": "OnOfficeChanging"}]})");
    prefab.Bind({&assets, &game::GameComponentTypes(), nullptr});
    manager = prefab.Instantiate(host()).GetComponent<Office::OfficeManager>();
    // The surface is a component in the scene and not an asset, so the prefab cannot name it and
    // it is set by hand once the manager exists.
    manager->_nav_mesh_surface = surface;

    auto& ears = host().CreateObject("Ears").AddComponent<ComponentListener>();
    // Each change is kept with the game time it was raised at, so a test can check both how many
    // there were and how long lies between the start (true) and the end (false).
    ears.Add(assets.Get<GameEvent>("OnOfficeChanging"), [this](bool started) {
      changing.emplace_back(started, host().time().time);
    });
    ears.Add(assets.Get<GameEvent>("OnOfficeSetup"), [this](bool) { ++setups; });
    // The count goes up once per raise, whatever the number of staff. The state is then handed on
    // to each member in `staff`, so only members made by Seat are interrupted.
    ears.Add(assets.Get<GameEventData>("OnInterruptSoftStaff"), [this](const engine::Box& state) {
      ++interrupts;
      for (NPC::NPCController* member : staff) member->InterruptSoftGameEventData(state);
    });
  }

  // Layouts with these numbers of desks, each with a break room of as many spots.
  void BuildLayouts(const std::vector<int>& desks) {
    // The position in office_controllers is the office level, so the layouts must be pushed in
    // level order. The argument {4, 6, 9, 12} gives the layout at index 2 nine desks and nine
    // break spots.
    for (std::size_t level = 0; level < desks.size(); ++level) {
      SceneObject& root = host().CreateObject("Office " + std::to_string(level));
      auto& layout = root.AddComponent<OfficeController>();
      auto& room = root.CreateChild("Break Room").AddComponent<NPC::NPCBreakRoomManager>();
      for (int i = 0; i < desks[level]; ++i) {
        SceneObject& desk = root.CreateChild("Desk " + std::to_string(i));
        // Desks stand 3 units apart along x, and each level gets its own row along z. With twelve
        // desks the last one is at x = -15 + 3 * 11 = 18, and the fourth level's row is at z = 9,
        // so no two desks share a place.
        desk.set_position({-15.0f + 3.0f * static_cast<float>(i), 0.0f, 3.0f * static_cast<float>(level)});
        desk.AddComponent<engine::NavMeshObstacle>();
        // Staff keep their desk number through an upgrade, so the order of this list matters:
        // index i here has to mean desk i in each layout.
        layout.staff_locations.push_back(&desk.AddComponent<Office::OfficeStaffLocation>());
        room.break_room_locations.push_back(
            &room.object().CreateChild("Spot " + std::to_string(i)).AddComponent<NPC::BreakRoomLocation>());
      }
      layout.break_room_manager = &room;
      manager->office_controllers.push_back(&layout);
    }
  }

  // Loads the office from the persistent set, with `saved` under "office_data" when given.
  void LoadOffice(std::optional<int> saved = std::nullopt) {
    // The level must be in the persistent set before OnLoaded runs, since that is when the manager
    // picks its layout. With no argument the key is left alone, which stands for a player without
    // a saved office.
    if (saved) persistent.data.ints.Set("office_data", *saved);
    // Load on its own does not set the office up; the OnLoaded call after it does. Both are
    // needed, in this order, before curr_active_office() can be used.
    manager->Load();
    persistent.data.OnLoaded();
  }

  // A member seated at `desk` of the shown layout, with that layout's first free break spot.
  NPC::NPCController& Seat(int desk) {
    // Needs a loaded office, because the active layout is dereferenced without a check, and `desk`
    // must be below that layout's number of desks.
    auto& member = host().CreateObject("Member at " + std::to_string(desk)).AddComponent<NPC::NPCController>();
    OfficeController& layout = *manager->curr_active_office();
    layout.staff_locations[static_cast<std::size_t>(desk)]->AddToLocation(&member);
    layout.break_room_manager->AddToEmptyLocation(&member);
    // Without this the interrupt listener would not reach the member, and the checks on
    // interrupt_soft would fail.
    staff.push_back(&member);
    return member;
  }

  // One flag per layout in level order, read from the object's own active flag. Comparing the
  // whole list shows that the right layout is on and also that the others are off.
  std::vector<bool> LayoutsShown() const {
    std::vector<bool> shown;
    for (const OfficeController* layout : manager->office_controllers)
      shown.push_back(layout->object().active_self());
    return shown;
  }

  Office::OfficeData& office_data;
  User::Data::UserDataPersistentContainer& persistent;
  Currency& coins;
  engine::NavMeshSurface* surface = nullptr;
  Office::OfficeManager* manager = nullptr;
  // Plain pointers to components that belong to host objects; the fixture does not own them.
  std::vector<NPC::NPCController*> staff;
  std::vector<std::pair<bool, double>> changing;  // started, game time
  int setups = 0;
  int interrupts = 0;
};

// Uses a registry of its own and no scene, as only the content's numbers are under test. One
// Load(n) must bring the level, the cost and the seats to the same step, so all three are checked
// for each n.
TEST(OfficeContentTest, FourOfficesOfFourToTwelveDesksAtTheirPrices) {
  engine::AssetRegistry assets;
  game::LoadContent(assets);
  auto& office = assets.Get<Office::OfficeData>("StudioOffice");
  ASSERT_NE(office.cost, nullptr);
  ASSERT_NE(office.num_seats, nullptr);
  ASSERT_EQ(office.level_info.size(), 4u);
  struct Level {
    int desks;
    double price;  // of the next office
    const char* name;
  };
  // A price stands in the row of the office you leave: 6000 in the Garage row buys the Loft. The
  // last row has nothing to buy, so its 0 is a filler that the loop does not compare.
  const Level levels[] = {{4, 6000, "Garage"}, {6, 24000, "Loft"}, {9, 96000, "Studio Floor"},
                          {12, 0, "Headquarters"}};
  for (int n = 0; n < 4; ++n) {
    office.Load(n);
    EXPECT_EQ(office.level->curr_value(), n) << n;
    // The seats attribute holds two fewer than the desks, so the expected values are 2, 4, 7 and
    // 10 for 4, 6, 9 and 12 desks.
    EXPECT_EQ(office.num_seats->curr_value() + 2, levels[n].desks) << n;
    EXPECT_EQ(office.LevelInfo()->display_name, levels[n].name) << n;
    EXPECT_FALSE(office.LevelInfo()->picture.empty()) << n;
    EXPECT_EQ(office.level->CanLevelUp(), n < 3) << n;
    EXPECT_EQ(office.cost->CanLevelUp(), n < 3) << n;
    EXPECT_EQ(office.num_seats->CanLevelUp(), n < 3) << n;
    if (n < 3) {
      EXPECT_EQ(office.level->next_cost(), levels[n].price) << n;
    }
  }
  EXPECT_EQ(office.level->GetCurrency(), &assets.Get<Currency>("Coins"));
}

// The manager has to wait for the persistent set, since before that it cannot tell a new player
// from one whose level is still to be read. Load and OnLoaded are called separately here so that
// the wait itself can be checked.
TEST_F(OfficeTest, WithNoSavedLevelTheFirstLayoutIsShownOnceTheDataHasLoaded) {
  BuildLayouts({4, 6, 9, 12});
  manager->Load();
  EXPECT_EQ(setups, 0);  // waits for the persistent set
  persistent.data.OnLoaded();
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(manager->curr_active_office_index, 0);
  EXPECT_EQ(LayoutsShown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(office_data.level->curr_value(), 0);
  EXPECT_EQ(office_data.num_seats->curr_value(), 2);
  // The floor was rebuilt around the shown layout's desks alone.
  EXPECT_EQ(surface->built().obstacles.size(), 4u);
  EXPECT_TRUE(log().Contains("Office Manager LoadOffice level: 0"));
}

TEST_F(OfficeTest, TheLevelIsSavedAndLoadedAsAnIntOfThePersistentSet) {
  BuildLayouts({4, 6, 9, 12});
  LoadOffice(2);
  EXPECT_EQ(LayoutsShown(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(office_data.num_seats->curr_value(), 7);
  EXPECT_EQ(surface->built().obstacles.size(), 9u);
  // Overwrites the stored level, so that the 2 read back below can only have been written by Save
  // and is not left over from LoadOffice.
  persistent.data.ints.Set("office_data", 0);
  manager->Save();
  EXPECT_EQ(persistent.data.ints.Get("office_data", -1), 2);
  // No time is stepped after this, so the layout swap is still to come when Save writes 3. What is
  // saved is the level of the office data and not the index of the layout on screen.
  office_data.level->LevelUp();
  manager->Save();
  EXPECT_EQ(persistent.data.ints.Get("office_data", -1), 3);
}

TEST_F(OfficeTest, ASavedLevelPastTheLastLayoutShowsTheLastOneAndKeepsTheSave) {
  BuildLayouts({4, 6, 9, 12});
  // Level 7 with four layouts is limited to index 3 for display only. The Save further down must
  // still write 7, or a build with fewer layouts would cost the player the levels already bought.
  LoadOffice(7);
  EXPECT_EQ(manager->curr_active_office_index, 3);
  EXPECT_EQ(LayoutsShown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(log().Contains("has no layout for office level 7; showing layout 3"));
  manager->Save();
  EXPECT_EQ(persistent.data.ints.Get("office_data", -1), 7);
}

TEST_F(OfficeTest, AnUpgradeMovesSeatedStaffToTheSameDesksOfTheNewLayoutAndSendsThemIn) {
  BuildLayouts({4, 6, 9, 12});
  LoadOffice();
  // A second LoadOffices must not hook the manager up to the level twice. If it did, the single
  // upgrade below would record two entries in `changing` instead of one.
  manager->LoadOffices();  // loaded twice: one upgrade is still one change
  OfficeController& garage = *manager->office_controllers[0];
  OfficeController& loft = *manager->office_controllers[1];
  // Desks 0 and 2 are filled and desk 1 is left empty on purpose. A move that merely packed the
  // staff together would put the second member at desk 1, and the checks below would catch it.
  NPC::NPCController& first = Seat(0);
  NPC::NPCController& third = Seat(2);
  coins.Set(6000);

  ASSERT_TRUE(office_data.level->Upgrade());
  EXPECT_EQ(coins.Value(), 0);
  ASSERT_EQ(changing.size(), 1u);
  EXPECT_TRUE(changing[0].first);
  const double purchased = changing[0].second;
  EXPECT_EQ(manager->curr_active_office_index, 0);  // the swap waits a second
  // The swap comes one second after the purchase; the extra 0.05 leaves room for frame steps.
  StepSeconds(1.05);
  EXPECT_EQ(LayoutsShown(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(manager->prev_active_office, &garage);
  // Six obstacles are the Loft's desks alone. Had the Garage's four stayed in the floor there
  // would be ten.
  EXPECT_EQ(surface->built().obstacles.size(), 6u);

  EXPECT_EQ(loft.staff_locations[0]->npc_controller, &first);
  EXPECT_EQ(loft.staff_locations[1]->npc_controller, nullptr);
  EXPECT_EQ(loft.staff_locations[2]->npc_controller, &third);
  // The link between desk and member is kept on both sides, so both are checked, and the old
  // layout has to let go of its side as well.
  EXPECT_EQ(first.office_staff_location, loft.staff_locations[0]);
  EXPECT_EQ(third.office_staff_location, loft.staff_locations[2]);
  EXPECT_EQ(garage.NumFullLocations(), 0);
  // Each takes the first free spot of the new break room; the old room keeps nobody.
  EXPECT_EQ(first.break_room_location, loft.break_room_manager->break_room_locations[0]);
  EXPECT_EQ(third.break_room_location, loft.break_room_manager->break_room_locations[1]);
  EXPECT_EQ(garage.break_room_manager->NumFullLocations(), 0);
  // Every member re-enters through the entrance.
  EXPECT_EQ(interrupts, 1);
  const auto* enter = &assets.Get<FSM::State>("StaffEnter");
  for (const NPC::NPCController* member : staff) {
    EXPECT_TRUE(member->interrupt_soft);
    EXPECT_EQ(member->interruption_state, enter);
  }

  // 1.05 + 1.8 = 2.85 seconds since the purchase, just short of the three at which the change
  // ends. The next 0.3 brings it to 3.15, so the end must fall between the two steps.
  StepSeconds(1.8);
  EXPECT_EQ(changing.size(), 1u);  // still changing
  StepSeconds(0.3);
  ASSERT_EQ(changing.size(), 2u);
  EXPECT_FALSE(changing[1].first);
  EXPECT_NEAR(changing[1].second - purchased, 3.0, 0.05);
}

// Three seated staff move into two desks. The first two are placed, the search for desk 2 fails,
// and the move ends there, before the interrupt is raised, so even the two who were placed are not
// sent in through the entrance.
TEST_F(OfficeTest, MovingIntoFewerDesksStopsAtTheFirstMissingDeskWithoutTheInterrupt) {
  BuildLayouts({3, 2});
  LoadOffice();
  NPC::NPCController& first = Seat(0);
  NPC::NPCController& second = Seat(1);
  NPC::NPCController& third = Seat(2);
  // LevelUp raises the level without the test having to set any coins, and the manager reacts to
  // it as it does to a bought upgrade.
  office_data.level->LevelUp();
  StepSeconds(1.05);
  const OfficeController& smaller = *manager->office_controllers[1];
  EXPECT_EQ(smaller.staff_locations[0]->npc_controller, &first);
  EXPECT_EQ(smaller.staff_locations[1]->npc_controller, &second);
  // Only where the third member does not sit is checked; the test leaves open what its desk link
  // holds after the move.
  EXPECT_NE(third.office_staff_location, smaller.staff_locations[0]);
  EXPECT_NE(third.office_staff_location, smaller.staff_locations[1]);
  EXPECT_EQ(interrupts, 0);
  EXPECT_FALSE(third.interrupt_soft);
}

class OfficePanelTest : public OfficeTest {
 protected:
  // The office loaded at `level` and the game's office screen started (hidden).
  void OpenAt(int level) {
    // The office is loaded before the panel is made, so the panel starts with the level already in
    // place. The single frame at the end lets it start before a test reads its texts.
    BuildLayouts({4, 6, 9, 12});
    LoadOffice(level);
    SceneObject& root = assets.Get<engine::Prefab>("Office Panel").Instantiate(host());
    panel = root.GetComponent<Office::OfficePanel>();
    ASSERT_NE(panel, nullptr);
    StepFrames(1);
  }
  // Builds a new project on each call and puts it in the shared CurrentProject, replacing the one
  // before. It can be called before OpenAt, since it needs the registry and not the panel.
  void StartProject(bool completed) {
    Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                      &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                      &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                      &assets.Get<Project::ProjectQuality>("QualityStandard")};
    auto project = std::make_shared<Project::Project>(settings, DateTimeData{}, nullptr, nullptr);
    project->completed = completed;
    assets.Get<Project::SharedProject>("CurrentProject").SetValue(std::move(project));
  }
  // Goes through `panel`, so it may be used only after OpenAt.
  CombinedIdleButton& button() { return *panel->_combined_idle_button; }

  Office::OfficePanel* panel = nullptr;
};

TEST_F(OfficePanelTest, ShowsTheCurrentAndNextOfficeWithDesksAsSeatsPlusTwo) {
  OpenAt(1);
  ASSERT_EQ(office_data.num_seats->curr_value(), 4);
  EXPECT_EQ(panel->_title_text->text, "<b>Office:</b> Loft");
  EXPECT_EQ(panel->_current_office_image->sprite, office_data.level_info[1].picture);
  // The template keeps its #number mark after the labels are filled from it, so the same text can
  // serve again when the office changes.
  EXPECT_EQ(panel->_desks_template_text, "Desks: <b>#number</b>");
  EXPECT_EQ(panel->_current_desks_text->text, "Desks: <b>6</b>");
  EXPECT_EQ(panel->_next_office_name->text, "Studio Floor");
  EXPECT_EQ(panel->_next_office_picture->sprite, office_data.level_info[2].picture);
  // The next office is level 2 with 7 seats, and 7 + 2 gives the 9 desks shown.
  EXPECT_EQ(panel->_next_office_desks_text->text, "Desks: <b>9</b>");
  EXPECT_TRUE(panel->_next_office_info_section->active_self());
  EXPECT_FALSE(panel->_maxed_out_offices_info_section->active_self());
  EXPECT_TRUE(panel->button_configured());
  EXPECT_FALSE(button().object().active_self());  // hidden with the panel
}

TEST_F(OfficePanelTest, AtTheLastOfficeTheButtonStaysUnconfiguredAndMaxedOutShows) {
  OpenAt(3);
  EXPECT_FALSE(panel->button_configured());
  // The button was never given a level to sell, and so showing the panel does not switch it on
  // either.
  EXPECT_EQ(button()._level, nullptr);
  panel->_canvas_group_controller->Show();
  EXPECT_FALSE(button().object().active_self());
  EXPECT_FALSE(panel->_next_office_info_section->active_self());
  EXPECT_TRUE(panel->_maxed_out_offices_info_section->active_self());
  EXPECT_EQ(panel->_title_text->text, "<b>Office:</b> Headquarters");
  EXPECT_EQ(panel->_next_office_desks_text->text, "");
  StartProject(false);
  // Longer than the half second within which the panel notices a project, so the overlay has had
  // its chance to appear.
  StepSeconds(0.6);
  EXPECT_FALSE(panel->_project_active_overlay->active_self());  // nothing left to cover
}

TEST_F(OfficePanelTest, WhileAProjectIsInProgressTheUpgradeIsCoveredAndUnusable) {
  // Far above the 6000 asked, so a lack of coins cannot be why the button is disabled; only the
  // project can be.
  coins.Set(1e6);
  StartProject(false);
  OpenAt(0);
  panel->_canvas_group_controller->Show();
  EXPECT_TRUE(button().object().active_self());
  EXPECT_TRUE(panel->_project_active_overlay->active_self());
  EXPECT_FALSE(button()._button->interactable);
  EXPECT_TRUE(button()._button_max->interactable);  // money and level only; the overlay covers it
  // The project completes: within half a second the overlay goes and the button can buy.
  assets.Get<Project::SharedProject>("CurrentProject").Value()->completed = true;
  // The flag was changed inside the project without a SetValue on the shared variable, so the
  // panel has to look again by itself. 0.55 seconds is just over the half second it may take.
  StepSeconds(0.55);
  EXPECT_FALSE(panel->_project_active_overlay->active_self());
  EXPECT_TRUE(button()._button->interactable);
  // A new project covers it again.
  StartProject(false);
  StepSeconds(0.55);
  EXPECT_TRUE(panel->_project_active_overlay->active_self());
  EXPECT_FALSE(button()._button->interactable);
}

TEST_F(OfficePanelTest, BuyingPaysThePriceClosesThePanelAndChangesTheOffice) {
  coins.Set(6500);
  OpenAt(0);
  panel->_canvas_group_controller->Show();
  ASSERT_TRUE(button()._button->interactable);
  // One click must run the whole chain: pay 6000 of the 6500, raise the level, refresh the texts,
  // close the panel and start the office change.
  button()._button->Click();
  EXPECT_EQ(coins.Value(), 500);
  EXPECT_FALSE(panel->_canvas_group_controller->shown());
  EXPECT_TRUE(log().Contains("Office Panel Office Upgraded"));
  EXPECT_EQ(panel->_title_text->text, "<b>Office:</b> Loft");
  EXPECT_EQ(panel->_current_desks_text->text, "Desks: <b>6</b>");
  EXPECT_EQ(office_data.num_seats->curr_value(), 4);
  // At level 1 the cost attribute's current value is the 6000 just paid, not the 24000 asked for
  // the office after it.
  EXPECT_EQ(office_data.cost->curr_value(), 6000);
  ASSERT_EQ(changing.size(), 1u);
  // The panel already names the Loft, but the layout in the scene still follows a second later.
  StepSeconds(1.05);
  EXPECT_EQ(manager->curr_active_office_index, 1);
}

}  // namespace
