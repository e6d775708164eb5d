// The office's layouts as the designers made them: four prepared offices, each shown alone with
// its own walkable floor, its desks, a contractor's place and a break room with a spot for every
// desk, all reached on foot from the one front door, each office bigger than the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "office/office_controller.hpp"
#include "office/office_locations.hpp"
#include "staff/break_room.hpp"
#include "staff/point_of_interest.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::SceneObject;

struct Expected {
  const char* name;
  std::size_t desks;
};
constexpr std::array<Expected, 4> kLayouts = {
    {{"Office Level 1", 4}, {"Office Level 2", 6}, {"Office Level 3", 9}, {"Office Level 4", 12}}};

// A box's corners on the floor plan, as the mesh builder places it.
struct Rect {
  float x0, x1, z0, z1;
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
  bool Inside(const Rect& o) const { return x0 >= o.x0 && x1 <= o.x1 && z0 >= o.z0 && z1 <= o.z1; }
};
Rect Around(const engine::NavObstacle& box) {
  const float c = std::abs(std::cos(glm::radians(box.yaw))),
              s = std::abs(std::sin(glm::radians(box.yaw)));
  const float half_x = 0.5f * (box.size.x * c + box.size.z * s);
  const float half_z = 0.5f * (box.size.x * s + box.size.z * c);
  return {box.center.x - half_x, box.center.x + half_x, box.center.z - half_z,
          box.center.z + half_z};
}

template <class T>
void Collect(const SceneObject& object, std::vector<T*>& found) {
  for (T* component : object.GetComponents<T>()) found.push_back(component);
  for (const auto& child : object.children()) Collect(*child, found);
}

class OfficeLayoutsTest : public testing_support::HostTest {
 protected:
  OfficeLayoutsTest() {
    game::LoadContent(assets_);
    office_ = &assets_.Get<engine::Prefab>("Office").Instantiate(host());
    StepFrames(1);  // everything starts; the surface builds the first layout's mesh
  }

  SceneObject* Layouts() const { return engine::FindByPath(*office_, *office_, "Layouts"); }
  engine::NavMeshSurface* Surface() const {
    SceneObject* navigation = office_->FindChild("Navigation");
    return navigation != nullptr ? navigation->GetComponent<engine::NavMeshSurface>() : nullptr;
  }
  glm::vec3 Entrance() const { return office_->FindChild("Entrance")->position(); }

  // Shows only the layout at `index`, as an office change does, and rebuilds the mesh.
  SceneObject& Show(std::size_t index) {
    SceneObject& layouts = *Layouts();
    for (std::size_t i = 0; i < layouts.children().size(); ++i)
      layouts.children()[i]->SetActive(i == index);
    EXPECT_TRUE(Surface()->Rebuild());
    return *layouts.children()[index];
  }

  // Whether an agent walks from the entrance all the way to `to` (not just near it).
  ::testing::AssertionResult Reachable(const SceneObject* to) {
    if (to == nullptr) return ::testing::AssertionFailure() << "no point";
    const glm::vec3 target = to->position();
    const engine::NavPath path = host().navigation().CalculatePath(Entrance(), target);
    if (path.status != engine::NavPathStatus::kComplete || path.corners.empty())
      return ::testing::AssertionFailure() << to->name() << " cannot be reached";
    const glm::vec3 end = path.corners.back();
    const float off = glm::length(glm::vec2(end.x - target.x, end.z - target.z));
    if (off > 0.1f)
      return ::testing::AssertionFailure() << to->name() << " is reached only " << off << " m off";
    return ::testing::AssertionSuccess();
  }

  engine::AssetRegistry assets_;
  SceneObject* office_ = nullptr;
};

// The office holds the shared parts once (the staff group, the surface, the front door and the
// contractors' waiting area) and the four layouts in order, the first one shown.
TEST_F(OfficeLayoutsTest, TheOfficeHoldsFourLayoutsOfWhichTheFirstIsShown) {
  for (const char* part : {"Staff", "Navigation", "Entrance", "Contractor Waiting Area"})
    EXPECT_NE(office_->FindChild(part), nullptr) << part;
  ASSERT_NE(Surface(), nullptr);
  EXPECT_TRUE(Surface()->settings.floors.empty());  // the layouts bring their floors
  ASSERT_NE(Layouts(), nullptr);
  const auto& layouts = Layouts()->children();
  ASSERT_EQ(layouts.size(), kLayouts.size());
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    EXPECT_EQ(layouts[i]->name(), kLayouts[i].name);
    EXPECT_EQ(layouts[i]->active_self(), i == 0) << kLayouts[i].name;
    EXPECT_NE(layouts[i]->GetComponent<Office::OfficeController>(), nullptr) << kLayouts[i].name;
  }
  // At start the mesh is the first layout's floor alone.
  EXPECT_EQ(Surface()->built().floors.size(), 1u);
}

// Each layout, shown alone: its desks and break spots, all reached from the front door; the
// contractor's place too; desks stand apart on the floor; and each office is bigger than the one
// before.
TEST_F(OfficeLayoutsTest, EveryDeskAndBreakSpotOfEachLayoutIsReachedFromTheEntrance) {
  float previous_area = 0;
  std::size_t previous_desks = 0;
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    SCOPED_TRACE(kLayouts[i].name);
    SceneObject& layout = Show(i);
    const auto* office = layout.GetComponent<Office::OfficeController>();
    ASSERT_NE(office, nullptr);

    ASSERT_EQ(Surface()->built().floors.size(), 1u);
    const engine::NavFloor floor = Surface()->built().floors.front();
    const Rect floor_rect{floor.center.x - floor.size.x / 2, floor.center.x + floor.size.x / 2,
                          floor.center.z - floor.size.y / 2, floor.center.z + floor.size.y / 2};
    const float area = floor.size.x * floor.size.y;
    EXPECT_GT(area, previous_area);
    EXPECT_GT(office->staff_locations.size(), previous_desks);
    previous_area = area;
    previous_desks = office->staff_locations.size();
    EXPECT_TRUE(Reachable(office_->FindChild("Contractor Waiting Area")));

    // The desks, in their order, each walked to; none overlaps another or leaves the floor.
    ASSERT_EQ(office->staff_locations.size(), kLayouts[i].desks);
    std::vector<Rect> furniture;
    std::vector<Office::OfficeStaffLocation*> places = office->staff_locations;
    ASSERT_NE(office->contractor_location, nullptr);
    places.push_back(office->contractor_location);
    for (const Office::OfficeStaffLocation* desk : places) {
      ASSERT_NE(desk, nullptr);
      const std::string name = desk->object().name();
      EXPECT_TRUE(desk->object().active_in_hierarchy()) << name;
      ASSERT_TRUE(desk->seat != nullptr && desk->seat_entry != nullptr && desk->desk != nullptr)
          << name;
      EXPECT_TRUE(Reachable(desk->seat_entry)) << name;
      const auto* box = desk->object().GetComponent<engine::NavMeshObstacle>();
      ASSERT_NE(box, nullptr) << name;
      const Rect rect = Around(box->WorldBox());
      EXPECT_TRUE(rect.Inside(floor_rect)) << name;
      for (const Rect& other : furniture) EXPECT_FALSE(rect.Overlaps(other)) << name;
      furniture.push_back(rect);
    }
    // The contractor's place is not one of the desks.
    EXPECT_EQ(std::count(places.begin(), places.end(), office->contractor_location), 1);

    // A break spot for every desk, seats and standing places, each walked to and facing somewhere.
    ASSERT_NE(office->break_room_manager, nullptr);
    const auto& spots = office->break_room_manager->break_room_locations;
    EXPECT_EQ(spots.size(), kLayouts[i].desks);
    int seats = 0;
    for (const NPC::BreakRoomLocation* spot : spots) {
      ASSERT_NE(spot, nullptr);
      ASSERT_TRUE(spot->position != nullptr && spot->look_direction != nullptr);
      EXPECT_TRUE(Reachable(spot->position));
      const glm::vec3 look = spot->look_direction->position() - spot->position->position();
      EXPECT_GT(glm::length(glm::vec2(look.x, look.z)), 0.5f) << spot->object().name();
      if (spot->is_seat) ++seats;
    }
    EXPECT_GT(seats, 0);
    EXPECT_LT(seats, static_cast<int>(spots.size()));
  }
}

// One to three points of interest per layout, more in bigger offices, each with a distraction
// that it offers on a pulse, on entry or on exit; every layout keeps some desks out of reach of
// them all.
TEST_F(OfficeLayoutsTest, PointsOfInterestDistractSomeDesksButNotAll) {
  std::size_t previous = 1;
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    SCOPED_TRACE(kLayouts[i].name);
    SceneObject& layout = Show(i);
    std::vector<PointOfInterest::InteractionCollider*> points;
    Collect(layout, points);
    EXPECT_GE(points.size(), previous);
    EXPECT_LE(points.size(), 3u);
    previous = points.size();
    std::size_t calm_desks = 0;
    for (const Office::OfficeStaffLocation* desk :
         layout.GetComponent<Office::OfficeController>()->staff_locations) {
      bool in_reach = false;
      for (const PointOfInterest::InteractionCollider* point : points) {
        const auto* sphere = point->object().GetComponent<engine::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        in_reach = in_reach || glm::distance(desk->seat->position(), point->object().position()) <
                                   sphere->radius;
      }
      if (!in_reach) ++calm_desks;
    }
    EXPECT_GT(calm_desks, 0u);
    for (const PointOfInterest::InteractionCollider* point : points) {
      EXPECT_NE(point->_distraction, nullptr) << point->object().name();
      EXPECT_TRUE(point->_pulse || point->_on_entry || point->_on_exit) << point->object().name();
    }
  }
}

}  // namespace
