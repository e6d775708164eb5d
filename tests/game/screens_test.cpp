// What the office's screens show, widget by widget: every drawn image, text, slider and input
// field with its screen rectangle, texts, font sizes and colours, at UI scale 1 and 2, in the
// states a player sees them in. The record in golden/screens.txt is how the screens looked when
// their layouts moved into content; a change of layout shows up here as a difference.
//
// After a deliberate change of a screen, STUDIO_UPDATE_GOLDEN=1 rewrites the record.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/character_look.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

// Climbs to the root first, then adds names on the way back, so a child "Panel" of the root
// "Canvas" reads "Canvas/Panel". Siblings with the same name share a path; only their place in the
// record tells them apart.
std::string PathOf(const engine::SceneObject& object) {
  return object.parent() == nullptr ? object.name() : PathOf(*object.parent()) + "/" + object.name();
}

std::string Shown(const ui::Color& color) {
  return fmt::format("rgba({:.3f} {:.3f} {:.3f} {:.3f})", color.r, color.g, color.b, color.a);
}

// One line per drawn widget, in drawing order.
std::string Record(game::Game& game, const std::string& state) {
  // Callers click a button and record without a Step in between, so the layout has to run here
  // before the rectangles are read.
  game.LayoutUi();
  std::string lines = "== " + state + "\n";
  // The order of the list is part of the record: two widgets that swap places in it are a
  // difference even if both look the same.
  for (const ui::DrawItem& item : ui::CollectDrawList(game.host())) {
    const ui::Rect& r = item.rect;
    std::string line = fmt::format("{} [{:.2f} {:.2f} {:.2f} {:.2f}] alpha {:.3f}{}",
                                   PathOf(item.widget->object()), r.x, r.y, r.width, r.height,
                                   item.alpha, item.interactable ? "" : " dimmed");
    // There is no default case: a kind not listed here would leave only its path, rectangle and
    // alpha in the record.
    switch (item.kind) {
      case ui::WidgetKind::kImage: {
        const auto& image = item.as<ui::Image>();
        line += fmt::format(" image \"{}\" {} fill {:.3f}", image.sprite, Shown(image.color),
                            image.fill_amount);
        break;
      }
      case ui::WidgetKind::kText: {
        const auto& text = item.as<ui::Text>();
        // The alignment is written as the enum's number, so reordering its values changes the
        // record without any change on screen.
        line += fmt::format(" text \"{}\" size {:.1f} min {:.1f} {} align {}", text.text,
                            text.font_size, text.min_font_size, Shown(text.color),
                            static_cast<int>(text.alignment));
        break;
      }
      case ui::WidgetKind::kSlider: {
        const auto& slider = item.as<ui::Slider>();
        line += fmt::format(" slider {:.3f} {} {}", slider.value(), Shown(slider.background_color),
                            Shown(slider.fill_color));
        break;
      }
      case ui::WidgetKind::kInputField: {
        const auto& field = item.as<ui::InputField>();
        line += fmt::format(" input \"{}\" \"{}\" size {:.1f} pad {:.1f} {}", field.text(),
                            field.placeholder, field.font_size, field.padding,
                            Shown(field.text_color));
        break;
      }
      case ui::WidgetKind::kLineGraph: {
        const auto& graph = item.as<ui::LineGraph>();
        line += fmt::format(" graph x [{:g} {:g}] y [{:g} {:g}] {} {}", graph.x_range.x,
                            graph.x_range.y, graph.y_range.x, graph.y_range.y,
                            Shown(graph.line_color), Shown(graph.axis_color));
        // {:g} keeps six significant digits: 12500 stays "12500", but 1234567 becomes
        // "1.23457e+06", so a smaller change in a large value does not show.
        for (const glm::vec2& point : graph.points)
          line += fmt::format(" ({:g} {:g})", point.x, point.y);
        line += " labels \"" + graph.Description() + "\"";
        break;
      }
    }
    lines += line + "\n";
  }
  return lines;
}

std::string Shown(const glm::vec3& v) { return fmt::format("({:.3f} {:.3f} {:.3f})", v.x, v.y, v.z); }

// The 3D office as drawn: every active shape, character, the camera and the light, with world
// positions.
void RecordWorld(const engine::SceneObject& object, std::string& lines) {
  // An inactive object ends the walk for its whole subtree, as nothing below it can be active in
  // the hierarchy.
  if (!object.active_in_hierarchy()) return;
  const std::string at = PathOf(object) + " " + Shown(object.position()) + " " +
                         Shown(object.lossy_scale());
  // The four checks are independent, so an object with both a shape and a light gets two lines
  // with the same prefix.
  if (const auto* shape = object.GetComponent<engine::Shape>())
    lines += fmt::format("{} shape {} {}\n", at, static_cast<int>(shape->kind), Shown(shape->color));
  if (const auto* look = object.GetComponent<engine::CharacterLook>())
    lines += fmt::format("{} character {} {} {} {:.2f}\n", at, Shown(look->tint), Shown(look->skin),
                         Shown(look->legs), look->height);
  if (const auto* camera = object.GetComponent<engine::Camera>())
    lines += fmt::format("{} camera fov {:.2f} pitch {:.2f} yaw {:.2f} {}\n", at,
                         camera->field_of_view, camera->pitch, camera->yaw,
                         Shown(camera->background));
  if (const auto* light = object.GetComponent<engine::Lighting>()) {
    const engine::Spotlight& spot = light->spotlight;
    lines += fmt::format("{} light {} spot {} {} {} {:.2f} {:.2f} {} {:.2f}\n", at,
                         Shown(light->ambient_color), spot.enabled, Shown(spot.position),
                         Shown(spot.direction), spot.angle, spot.range, Shown(spot.color),
                         spot.intensity);
  }
  // Depth first, parents before children; the order of the children therefore matters to the
  // record as well.
  for (const auto& child : object.children()) RecordWorld(*child, lines);
}

// One project through its panels: running, at the editing prompt, its reviews revealed, on sale
// with the sales panel open, and in the history once its sales ended.
std::string RecordProjectScreens(game::Game& game, const std::string& scale) {
  // RecordScreens opened the panel with this same button and must have left it open, or the click
  // would open it here.
  game.projects().marketing_button->Click();  // closes the campaigns
  const auto& assets = game.assets();
  Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                    &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                    &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                    &assets.Get<Project::ProjectQuality>("QualityStandard")};
  // The event is raised directly, with no purchase before it, so this step needs no coins.
  game.projects().start_project->Raise("ScreensTest", engine::Box::Of(settings));
  auto* animation = &assets.Get<Project::ProjectContribution>("Animation");
  auto* editing = &assets.Get<Project::ProjectBlocker>("Editing");
  game.projects().contribute->Raise(
      "ScreensTest",
      engine::Box::Of(Project::ProjectAdjustment{{{animation, 150}}, {{editing, 2}}}));
  TimeManager& calendar = *game.app().calendar;
  // 144 ticks make one day, so the project runs for two days before it is recorded.
  for (int i = 0; i < 144 * 2; ++i) calendar.Tick();
  std::string record = Record(game, "project running" + scale);
  // Stops as soon as the calendar pauses for the player. The limit of ten days keeps a project
  // that never pauses from hanging the test.
  for (int i = 0; i < 144 * 10 && !calendar._paused; ++i) calendar.Tick();
  record += Record(game, "editing prompt" + scale);
  const game::ProjectPanelsUi& panels = game.projects().panels;
  panels.editing_prompt->_complete_button->Click();
  // 24 steps of 0.25 seconds are 6 seconds, enough for four reviews one second apart, the average
  // and the release button.
  for (int i = 0; i < 24; ++i) game.Step();
  record += Record(game, "reviews revealed" + scale);
  panels.reviews_panel->_release_button->Click();
  for (int i = 0; i < 144 * 15; ++i) calendar.Tick();
  panels.sales_button->Click();
  record += Record(game, "sales" + scale);
  panels.sales_button->Click();
  // With the 15 days above this makes 21 days since the release. The sales have to be over by now
  // for the history to list the project.
  for (int i = 0; i < 144 * 6; ++i) calendar.Tick();
  panels.history_button->Click();
  record += Record(game, "history" + scale);
  panels.history_button->Click();
  return record;
}

// The office with the welcome notice, with the campaigns open, and with a campaign's results.
std::string RecordScreens(float ui_scale) {
  // Each scale gets a folder of its own, so the second run starts a new world instead of loading
  // the first one's save. Declared before the game, it also outlives it, and quitting can still
  // save.
  testing_support::TempDir folder;
  game::GameOptions options;
  options.data_folder = folder.path();
  options.step = 0.25f;
  game::Game game(options);
  game.SetScreen({540, 960}, ui_scale);
  const std::string scale = fmt::format(" at {:g}", ui_scale);
  for (int i = 0; i < 2; ++i) game.Step();
  std::string record = Record(game, "office with the welcome notice" + scale);
  game.scene().economy.alert_panel->_confirm_button->Click();
  game.projects().marketing_button->Click();
  record += Record(game, "campaigns open" + scale);

  auto& results = game.assets().Get<GameEventData>("OnMarketingResults");
  auto& options_list = game.assets().Get<Marketing::MarketingOptions>("MarketingOptionList");
  // ASSERT_FALSE would not compile in a function that returns a string, so the failure is only
  // noted here and the check below guards front().
  EXPECT_FALSE(options_list.Value().empty());
  if (!options_list.Value().empty()) {
    Marketing::MarketingOption* option = options_list.Value().front();
    Marketing::UserCounts counts;
    // Only the user types are taken from the current user base; the fixed 1200 keeps its amounts
    // out of the record.
    for (const auto& [type, amount] : game.projects().marketing->_current_user_base->dictionary)
      counts.emplace_back(type, 1200);
    results.Raise("ScreensTest", engine::Box::Of(Marketing::MarketingResults{"1.2.3", option,
                                                                             counts}));
    // The second result has no user counts, so the record covers an empty result next to a filled
    // one.
    results.Raise("ScreensTest", engine::Box::Of(Marketing::MarketingResults{"1.2.4", option,
                                                                             {}}));
  }
  record += Record(game, "campaign results" + scale);
  record += RecordProjectScreens(game, scale);
  // The UI scale does not apply to the 3D office, so one pass is enough. Roots with a canvas are
  // left out because Record lists their widgets.
  if (ui_scale == 1.0f) {
    record += "== the office\n";
    for (const auto& root : game.host().active_scene().roots())
      if (root->GetComponent<engine::ui::Canvas>() == nullptr) RecordWorld(*root, record);
  }
  return record;
}

TEST(Screens, LookAsRecordedAtScaleOneAndTwo) {
  const std::filesystem::path golden =
      std::filesystem::path(STUDIO_GAME_GOLDEN_DIR) / "screens.txt";
  const std::string record = RecordScreens(1.0f) + RecordScreens(2.0f);
  // Only the presence of the variable counts, so even an empty value rewrites the record. The test
  // then skips, since comparing the file with its own source would prove nothing.
  if (std::getenv("STUDIO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << record;
    GTEST_SKIP() << "rewrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << golden;
  std::stringstream expected;
  expected << in.rdbuf();
  // Line by line, so that a difference names the widget.
  std::istringstream want(expected.str()), got(record);
  std::string want_line, got_line;
  int line = 0;
  while (true) {
    // Both lines are read before either result is tested, which keeps the two texts in step.
    const bool more_want = static_cast<bool>(std::getline(want, want_line));
    const bool more_got = static_cast<bool>(std::getline(got, got_line));
    ++line;
    if (!more_want && !more_got) break;
    if (!more_want) want_line = "(end)";
    if (!more_got) got_line = "(end)";
    if (want_line != got_line) {
      ADD_FAILURE() << "line " << line << "\nrecorded: " << want_line << "\nnow:      " << got_line;
      // Stops at the first difference, because one added or removed widget shifts all the lines
      // after it.
      break;
    }
  }
}

}  // namespace
