#include <gtest/gtest.h>

#include "engine/camera_rays.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

// A badge of 60 × 80 canvas units with its pivot at the bottom centre, following a character in
// front of a camera that looks down at the office. The screen is twice the canvas's reference
// size, so a canvas unit is two pixels.
class WorldAnchorTest : public testing_support::HostTest {
 protected:
  static constexpr glm::vec2 kScreen{1080, 1920};

  WorldAnchorTest() {
    engine::SceneObject& eye = host().CreateObject("Camera");
    eye.set_position({0, 8, -10});
    camera = &eye.AddComponent<engine::Camera>();
    camera->pitch = 30;
    character = &host().CreateObject("Character");
    character->set_position({1.5f, 0, 2});

    ui::Canvas& canvas = ui::CreateCanvas(host(), "Overlay", {540, 960});
    badge = &ui::CreateWidget(canvas.object(), "Badge",
                              {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {60, 80}});
    anchor = &badge->object().AddComponent<ui::WorldAnchor>();
    anchor->target = character;
    anchor->camera = camera;
    anchor->offset = {0, 2, 0};
    button = &ui::CreateButton(badge->object(), "Bubble", "!",
                               ui::Placement::At({0.5f, 1}, {0, 0}, {40, 40}));
    button->on_click.Add({nullptr, "count"}, [this] { ++clicks; });
    host().SetUiLayout([this] { ui::LayoutAll(host(), kScreen); });
  }

  // Where the followed point is drawn, in canvas units.
  glm::vec2 DrawnPoint() const {
    return glm::vec2(engine::WorldToScreenPoint(*camera, character->position() + anchor->offset,
                                                kScreen)) /
           2.0f;
  }
  const ui::Element* Bubble() {
    elements = ui::VisibleElements(host());
    return ui::FindElementByPath(elements, "Overlay/Badge/Bubble");
  }

  // Public, so that the table of cases below can change them.
 public:
  engine::Camera* camera = nullptr;
  engine::SceneObject* character = nullptr;
  ui::RectTransform* badge = nullptr;
  ui::WorldAnchor* anchor = nullptr;
  ui::Button* button = nullptr;
  std::vector<ui::Element> elements;
  int clicks = 0;
};

TEST_F(WorldAnchorTest, TheBadgeSitsOnTheDrawnPointAndFollowsItsTarget) {
  host().EnsureUiLayout();
  glm::vec2 point = DrawnPoint();
  EXPECT_TRUE(anchor->on_view);
  EXPECT_NEAR(badge->rect.x, point.x - 30, 1e-3f);  // pivot at the bottom centre
  EXPECT_NEAR(badge->rect.y, point.y - 80, 1e-3f);
  EXPECT_FLOAT_EQ(badge->rect.width, 60);
  EXPECT_FLOAT_EQ(badge->rect.height, 80);
  // Its children are laid out inside it: the bubble at its top.
  EXPECT_NEAR(button->object().GetComponent<ui::RectTransform>()->rect.y, point.y - 80, 1e-3f);

  // The character walks: the next layout (after the frame) finds it again, moved by the
  // anchored position (canvas units, y up) as well.
  character->set_position({-2, 0, 5});
  badge->anchored_position = {0, 10};
  StepFrames(1);
  host().EnsureUiLayout();
  point = DrawnPoint();
  EXPECT_NEAR(badge->rect.x, point.x - 30, 1e-3f);
  EXPECT_NEAR(badge->rect.y, point.y - 10 - 80, 1e-3f);
}

TEST_F(WorldAnchorTest, ATapAtTheDrawnBubbleClicksItsButton) {
  const ui::Element* bubble = Bubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->interactable);
  // The element's rectangle is in pixels: the canvas rectangle at scale 2.
  EXPECT_NEAR(bubble->rect.x, (DrawnPoint().x - 20) * 2, 1e-2f);
  EXPECT_TRUE(ui::Tap(host(), bubble->rect.center()));
  EXPECT_EQ(clicks, 1);
  // Where the bubble would be without its anchor there is nothing to tap.
  EXPECT_FALSE(ui::Tap(host(), kScreen * 0.5f + glm::vec2(0, -60)));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WorldAnchorTest, OffViewOrWithoutATargetTheBadgeIsNeitherDrawnNorTapped) {
  host().EnsureUiLayout();
  const glm::vec2 drawn_at = Bubble()->rect.center();
  struct Case {
    const char* name;
    void (*change)(WorldAnchorTest&);
  };
  const Case cases[] = {
      {"behind the camera", [](WorldAnchorTest& t) { t.character->set_position({0, 0, -30}); }},
      {"no target", [](WorldAnchorTest& t) { t.anchor->target = nullptr; }},
      {"no camera", [](WorldAnchorTest& t) { t.anchor->camera = nullptr; }},
      {"target switched off", [](WorldAnchorTest& t) { t.character->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 position = character->position();
    c.change(*this);
    host().InvalidateUiLayout();
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(anchor->on_view);
    EXPECT_FALSE(ui::Tap(host(), drawn_at));
    EXPECT_EQ(clicks, 0);
    // Back on view, it shows again.
    character->SetActive(true);
    character->set_position(position);
    anchor->target = character;
    anchor->camera = camera;
    host().InvalidateUiLayout();
    EXPECT_NE(Bubble(), nullptr);
  }
}

}  // namespace
