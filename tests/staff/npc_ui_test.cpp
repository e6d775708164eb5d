/*
 * Puts the staff badge prefab over a character in a simulated scene and checks its chat bubble,
 * fill bars and rising numbers by what ends up on screen. The fixture loads the real content, ties
 * the badge to a character and a camera, and keeps pointers to the widgets. Tests start an
 * animation on a widget, step time, then read either the widget's own fields or the laid-out
 * elements. The second way also shows whether a piece is visible and takes a tap. Time moves only
 * through the step calls, so the durations below are exact budgets.
 */
#include "staff/npc_ui.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/camera_rays.hpp"
#include "engine/prefab.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "support/fixtures.hpp"
#include "ui/currency_change_display.hpp"

namespace {

namespace ui = engine::ui;
using NPC::ChatBubble;
using NPC::NPCFillImageUI;
using NPC::RisingTextDisplay;

constexpr glm::vec2 kScreen{540, 960};

// One staff member's badge from the game's content, over a character standing in front of a
// camera, laid out whenever the interface is read.
class StaffBadgeTest : public testing_support::HostTest {
 protected:
  // The order counts: component types are registered first, then the asset types, then the files
  // are loaded and finished. BindPrefabs receives the type table before the first Instantiate.
  StaffBadgeTest() {
    engine::RegisterEngineComponents(types);
    NPC::RegisterStaffUiComponents(types);
    Utilities::RegisterUiComponents(types);  // the glow behind the bubble
    assets.RegisterType<engine::Prefab>();
    assets.RegisterType<engine::StyleSheet>();
    assets.LoadFile(engine::DefaultContentDir() / "prefabs" / "staff_hud.json");
    assets.LoadFile(engine::DefaultContentDir() / "ui" / "style.json");
    assets.Finish();
    engine::BindPrefabs(assets, {nullptr, &types, nullptr});

    engine::SceneObject& eye = host().CreateObject("Camera");
    eye.set_position({0, 6, -8});
    camera = &eye.AddComponent<engine::Camera>();
    camera->pitch = 25;
    character = &host().CreateObject("Character");

    engine::SceneObject& overlay = assets.Get<engine::Prefab>("Staff Overlay").Instantiate(host());
    badge = &assets.Get<engine::Prefab>("Staff Badge").Instantiate(overlay);
    // The target and camera are objects made in this constructor, so the prefab cannot name them
    // and they are wired by hand.
    auto* anchor = badge->GetComponent<ui::WorldAnchor>();
    anchor->target = character;
    anchor->camera = camera;
    bubble = badge->GetComponentInChildren<ChatBubble>();
    stamina = Bar("Stamina Bar");
    rising = badge->GetComponentInChildren<RisingTextDisplay>();
    host().SetUiLayout([this] { ui::LayoutAll(host(), kScreen); });
    StepFrames(1);
  }

  NPCFillImageUI* Bar(std::string_view name) {
    engine::SceneObject* bar = badge->FindChild(name);
    return bar != nullptr ? bar->GetComponent<NPCFillImageUI>() : nullptr;
  }
  // The visible element at this path below the badge, or null.
  std::optional<ui::Element> Element(const std::string& path) {
    // The search returns a pointer into this local vector, so the element is copied out before the
    // vector goes.
    const std::vector<ui::Element> elements = ui::VisibleElements(host());
    const ui::Element* found =
        ui::FindElementByPath(elements, "Staff Overlay/Staff Badge/" + path);
    return found != nullptr ? std::optional(*found) : std::nullopt;
  }
  bool TapBubble() {
    // False has two causes: the background is not visible, or nothing under its centre took the
    // tap.
    const std::optional<ui::Element> background = Element("Chat Bubble/Background");
    return background && ui::Tap(host(), background->rect.center());
  }

  engine::ComponentTypes types;
  engine::AssetRegistry assets;
  engine::Camera* camera = nullptr;
  engine::SceneObject* character = nullptr;
  engine::SceneObject* badge = nullptr;
  ChatBubble* bubble = nullptr;
  NPCFillImageUI* stamina = nullptr;
  RisingTextDisplay* rising = nullptr;
};

TEST_F(StaffBadgeTest, TheBadgeHasItsPiecesAndStartsWithTheProgressBarHidden) {
  ASSERT_NE(bubble, nullptr);
  ASSERT_NE(rising, nullptr);
  for (const char* name : {"Stamina Bar", "Inventory Bar", "Progress Bar"})
    EXPECT_NE(Bar(name), nullptr) << name;
  EXPECT_TRUE(Element("Stamina Bar").has_value());
  // Bar found this object in the loop above, so no element here means hidden, not missing.
  EXPECT_FALSE(Element("Progress Bar").has_value());
  // It floats over the character's head, inside the screen.
  const std::optional<ui::Element> whole = Element("Stamina Bar");
  // The character's position is projected with no offset, and y grows downwards, so a smaller y
  // means the bar is drawn above that point.
  const glm::vec3 head = engine::WorldToScreenPoint(*camera, character->position(), kScreen);
  EXPECT_LT(whole->rect.y, head.y);
  EXPECT_GT(whole->rect.y, 0);
}

TEST_F(StaffBadgeTest, SetupMakesTheTapActionTheOnlyOneAndShowTakesTheButtonAway) {
  int first = 0, second = 0;
  bubble->Setup([&] { ++first; });
  bubble->Setup([&] { ++second; });
  EXPECT_EQ(bubble->_image->color.a, 0);  // transparent until something is shown
  EXPECT_EQ(bubble->_background->color.a, 0);
  // The tap works although both images have alpha 0: transparency does not disable the button.
  EXPECT_TRUE(TapBubble());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  bubble->Show("icon_working", "");
  EXPECT_EQ(bubble->_image->sprite, "icon_working");
  EXPECT_FALSE(TapBubble());  // the tap goes through to the world
  EXPECT_EQ(second, 1);
  bubble->Setup([&] { ++second; });  // a new set-up shows the button again
  EXPECT_TRUE(TapBubble());
  EXPECT_EQ(second, 2);
}

TEST_F(StaffBadgeTest, AShownIconBlinksWhileItFadesAndEndsTransparent) {
  struct Case {
    const char* name;
    bool as_button;
  };
  for (const Case c : {Case{"icon", false}, Case{"as a button", true}}) {
    SCOPED_TRACE(c.name);
    bubble->Setup([] {});
    if (c.as_button) {
      bubble->ShowButtonThenFade("icon_on_fire", 3);
    } else {
      bubble->ShowThenFade("icon_stamina_low", 3);
    }
    EXPECT_EQ(bubble->_image->color, ui::Color(1, 1, 1, 1));
    int rises = 0;  // frames in which the icon got brighter again
    float last = 1;
    // 3 * 60 - 1 is 179 frames, one short of the three-second fade at 60 frames a second. The two
    // frames after the loop carry it past the end.
    for (int frame = 0; frame < 3 * 60 - 1; ++frame) {
      StepFrames(1);
      // The small margin keeps rounding from counting as a rise. A plain fade would only fall and
      // leave the count at 0.
      rises += bubble->_image->color.a > last + 1e-4f ? 1 : 0;
      last = bubble->_image->color.a;
      if (c.as_button) {
        EXPECT_EQ(bubble->_background->color.a, bubble->_image->color.a);
      }
    }
    EXPECT_GT(rises, 0);
    StepFrames(2);
    EXPECT_EQ(bubble->_image->color.a, 0);
    EXPECT_EQ(bubble->_background->color.a, 0);
    EXPECT_EQ(bubble->_image->sprite, c.as_button ? "icon_on_fire" : "icon_stamina_low");
  }
}

TEST_F(StaffBadgeTest, AShowStopsTheFadeBeforeIt) {
  bubble->ShowThenFade("icon_thinking", 1);
  StepSeconds(0.5);
  bubble->ShowThenFade("icon_thinking_bonus", 2);
  // The second fade starts at 0.5 s and runs to 2.5 s. This check is at 1.1 s, after the first
  // fade's end at 1.0 s, and the last one is at 2.6 s.
  StepSeconds(0.6);  // the first fade would have ended by now, transparent
  EXPECT_GT(bubble->_image->color.a, 0.3f);
  EXPECT_EQ(bubble->_image->sprite, "icon_thinking_bonus");
  StepSeconds(1.5);
  EXPECT_EQ(bubble->_image->color.a, 0);
}

TEST_F(StaffBadgeTest, ABarSlidesToItsShareInAQuarterSecondAndEmptiesItsBackgroundAtZero) {
  ui::Image& fill = *stamina->_fill_image;
  ui::Image& back = *stamina->_background_image;
  stamina->Setup(80, 100);
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(fill.fill_amount, 0.8f);
  EXPECT_EQ(back.fill_amount, 1);

  stamina->UpdateUI(20, 100);
  // 0.1 s is inside the quarter-second slide from 0.8 to 0.2, so the fill must lie strictly
  // between them.
  StepSeconds(0.1);
  EXPECT_LT(fill.fill_amount, 0.8f);
  EXPECT_GT(fill.fill_amount, 0.2f);
  // The new share is 30 / 60 = 0.5. After one frame the fill is still above 0.2, so it did not
  // jump to the old target first.
  stamina->UpdateUI(30, 60);  // stops the running slide and goes on from where the fill is
  StepFrames(1);
  EXPECT_GT(fill.fill_amount, 0.2f);
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(fill.fill_amount, 0.5f);

  stamina->UpdateUI(0, 60);
  // No time has passed since the call: the background changes at once while the fill still slides.
  EXPECT_EQ(back.fill_amount, 0);
  StepSeconds(0.3);
  EXPECT_EQ(fill.fill_amount, 0);

  stamina->UpdateUI(5, 0);  // no maximum: an empty fill, never a broken number
  StepSeconds(0.3);
  EXPECT_EQ(fill.fill_amount, 0);
  // The background follows the amount, not the share: 5 is not zero, so it is full again although
  // the fill is empty.
  EXPECT_EQ(back.fill_amount, 1);
}

TEST_F(StaffBadgeTest, RisingNumbersAppearRiseFadeAndArePutAwayForTheNextOnes) {
  rising->Show("<b>+</b>12", "icon_story", 1);
  rising->Show("", "icon_sound", 0);  // an amount of one: the icon alone
  StepFrames(1);
  ASSERT_EQ(rising->rows().size(), 2u);
  const NPC::RisingTextRow& big = *rising->rows()[0];
  const NPC::RisingTextRow& small = *rising->rows()[1];
  EXPECT_EQ(big._text->text, "<b>+</b>12");
  EXPECT_EQ(big._icon->sprite, "icon_story");
  EXPECT_GT(big._text->font_size, small._text->font_size);  // the weight sizes the emphasis
  EXPECT_FALSE(small._text->object().active_self());

  std::optional<ui::Element> row = Element("Rising Text/Rising Text Row/Amount");
  ASSERT_TRUE(row.has_value());
  // The widget keeps its markup, while the laid-out element holds the text as drawn, without the
  // tags.
  EXPECT_EQ(row->text, "+12");
  const float start_y = row->rect.y;
  StepSeconds(rising->_rise_duration * 0.5);
  row = Element("Rising Text/Rising Text Row/Amount");
  ASSERT_TRUE(row.has_value());
  EXPECT_LT(row->rect.y, start_y - rising->_rise_distance * 0.3f);  // y grows down: it rose

  StepSeconds(rising->_fade_delay + rising->_fade_duration);
  EXPECT_FALSE(Element("Rising Text/Rising Text Row/Amount").has_value());
  EXPECT_FALSE(big.object().active_self());
  EXPECT_FALSE(small.object().active_self());

  // A bad value reuses a put-away row, in the bad style, from the bottom again.
  rising->ShowBad("-3", "icon_editing");
  EXPECT_EQ(rising->rows().size(), 2u);
  EXPECT_EQ(big._text->color, rising->_bad_color);
  EXPECT_EQ(big._text->font_size, rising->_bad_font_size);
  EXPECT_TRUE(big._text->object().active_self());
  StepFrames(1);
  row = Element("Rising Text/Rising Text Row/Amount");
  ASSERT_TRUE(row.has_value());
  // start_y was also read one frame after its Show, so both readings are at the same point of the
  // rise and a small tolerance is enough.
  EXPECT_NEAR(row->rect.y, start_y, 2.0f);
}

TEST_F(StaffBadgeTest, ACopiedBadgeAnimatesItsOwnWidgets) {
  bubble->ShowThenFade("icon_working", 1);
  engine::SceneObject& copy = host().Instantiate(*badge, badge->parent());
  auto* copied = copy.GetComponentInChildren<ChatBubble>();
  ASSERT_NE(copied, nullptr);
  // A copy that still pointed at the original's image would animate the wrong badge.
  EXPECT_TRUE(copied->_image->object().IsDescendantOf(copy));
  copied->ShowThenFade("icon_on_fire", 2);  // leaves the original's fade alone
  // At 1.1 s the original's one-second fade is over and the copy's two-second fade has 0.9 s left.
  StepSeconds(1.1);
  EXPECT_EQ(bubble->_image->color.a, 0);
  EXPECT_GT(copied->_image->color.a, 0);
  EXPECT_EQ(bubble->_image->sprite, "icon_working");
}

}  // namespace
