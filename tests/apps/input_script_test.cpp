// Input scripts played by the built studio executable in its offscreen window.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "persistence/encryptor_decryptor.hpp"
#include "studio_process.hpp"

namespace {

namespace fs = std::filesystem;
using studio_process::Result;
using studio_process::StudioApp;

// Mesa keeps some memory until exit, which the leak checker of a sanitised build would report.
constexpr const char* kOffscreen =
    "SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=0";
// Scripts that play the game as a player who knows it: no tutorial, no studio events.
constexpr const char* kPlain = " --skip-tutorial --no-studio-events";

class InputScript : public StudioApp {
 protected:
  fs::path File(const std::string& name) const { return temp_.path() / name; }

  // Writes the script and plays it; the script's files are named relative to the temp folder.
  Result Play(const std::string& script) {
    std::ofstream(File("script.txt")) << script;
    return Run("--input-script '" + File("script.txt").string() + "'" + kPlain + DataDir(),
               "--chdir='" + temp_.path().string() + "' " + kOffscreen);
  }

  nlohmann::json Dump(const std::string& name) const {
    std::ifstream in(File(name));
    return nlohmann::json::parse(in, nullptr, false);
  }

  static std::string TextAt(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& element : dump["elements"])
      if (element["path"] == path) return element["text"];
    return "(no " + path + ")";
  }

  std::vector<unsigned char> Pixels(const std::string& name) const {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(File(name).c_str(), &width, &height, &channels, 4), stbi_image_free);
    if (pixels == nullptr) return {};
    return {pixels.get(), pixels.get() + std::size_t(width) * height * 4};
  }
};

// A mistake anywhere in the script stops it before the game starts: bad input, exit 2.
TEST_F(InputScript, MistakesAreNamedByLineBeforeAnythingRuns) {
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"wait-frames 1\njump 3\n", "script.txt:2: unknown command \"jump\""},
      {"tap 10 x\n", "script.txt:1: tap expects window pixels, not \"x\""},
      {"tap \"Work\n", "script.txt:1: missing closing quote"},
      {"tap Work\n", "script.txt:1: usage: tap X Y | tap \"TEXT\" | tap @PATH"},
      {"# a comment\n\ndrag 1 2 3\n", "script.txt:3: usage: drag X1 Y1 X2 Y2"},
      {"wait-frames 1.5\n", "script.txt:1: wait-frames expects a whole number of frames"},
      {"wait-seconds -1\n", "script.txt:1: wait-seconds expects seconds of game time"},
      {"wheel many\n", "script.txt:1: wheel expects a number of wheel steps"},
      {"key NoSuchKey\n", "script.txt:1: no key is called \"NoSuchKey\""},
      {"type Hello\n", "script.txt:1: type expects a quoted text"},
      {"wait-for \"Work\" soon\n", "script.txt:1: wait-for expects seconds of game time"},
      {"screenshot\n", "script.txt:1: usage: screenshot FILE"},
  };
  for (const auto& c : cases) {
    const Result result = Play(c.script);
    EXPECT_EQ(result.exit_code, 2) << c.script << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.script << "\n" << result.output;
    EXPECT_FALSE(fs::exists(temp_.path() / "data")) << "the game started: " << c.script;
  }
  const Result missing = Run("--input-script '" + File("none.txt").string() + "'", kOffscreen);
  EXPECT_EQ(missing.exit_code, 2) << missing.output;
  EXPECT_NE(missing.output.find("none.txt: cannot read the script"), std::string::npos);
}

// The taps, the wheel and the drag arrive as a person's would: the work button pays, the
// marketing button opens its panel, the wheel zooms the office and a drag pans it.
TEST_F(InputScript, TapsWheelAndDragPlayTheOffice) {
  const Result result = Play(R"(# close the welcome notice and take the suggested studio name first
wait-for "Let's go"
tap "Let's go"
wait-for "Open the studio"
tap "Open the studio"
wait-frames 2
dump-ui start.json
tap "Work"
tap "Work"
wait-seconds 2
dump-ui worked.json
tap @Canvas/Bottom Bar/Marketing Button
)"
                             "wait-seconds 0.5\n"
                             R"(dump-ui marketing.json
tap "Marketing"
wait-seconds 0.5
screenshot shots/before.png
wheel 3
wait-frames 10
screenshot shots/zoomed.png
drag 270 500 120 350
wait-frames 5
screenshot shots/dragged.png
)");
  ASSERT_EQ(result.exit_code, 0) << result.output;

  const nlohmann::json start = Dump("start.json"), worked = Dump("worked.json");
  const std::string coins = "Canvas/Coin Balance/Coin Amount";
  EXPECT_GT(std::stod(TextAt(worked, coins)), std::stod(TextAt(start, coins)))
      << TextAt(start, coins) << " then " << TextAt(worked, coins);
  EXPECT_EQ(TextAt(start, "Canvas/Marketing Panel/Sections/Marketing Flyers/Name"),
            "(no Canvas/Marketing Panel/Sections/Marketing Flyers/Name)");

  // The open panel lists its campaign rows with their rectangles inside the window.
  int rows = 0;
  const nlohmann::json marketing = Dump("marketing.json");
  for (const nlohmann::json& element : marketing["elements"]) {
    const std::string path = element["path"];
    if (path.rfind("Canvas/Marketing Panel/Sections/", 0) != 0 ||
        path.find('/', std::string("Canvas/Marketing Panel/Sections/").size()) != std::string::npos)
      continue;
    ++rows;
    const nlohmann::json& rect = element["rect"];
    EXPECT_GT(rect["width"].get<double>(), 0) << path;
    EXPECT_GT(rect["height"].get<double>(), 0) << path;
    EXPECT_GE(rect["x"].get<double>(), 0) << path;
    EXPECT_LE(rect["x"].get<double>() + rect["width"].get<double>(), 540) << path;
  }
  EXPECT_GE(rows, 2);

  const std::vector<unsigned char> before = Pixels("shots/before.png");
  const std::vector<unsigned char> zoomed = Pixels("shots/zoomed.png");
  const std::vector<unsigned char> dragged = Pixels("shots/dragged.png");
  ASSERT_EQ(before.size(), std::size_t(540) * 960 * 4);
  ASSERT_EQ(zoomed.size(), before.size());
  EXPECT_EQ(dragged.size(), before.size());
  EXPECT_NE(zoomed, before) << "the wheel did not zoom";
  EXPECT_NE(dragged, zoomed) << "the drag did not pan";
}

// The documentation's tour of the main panels, each opened by a tap: its screenshot is taken and
// its dump shows the panel's key texts. Opening one panel closes the one open before, and the
// back key closes the panel on top only.
TEST_F(InputScript, TheMainPanelsShowTheirKeyTexts) {
  const fs::path script = fs::path(STUDIO_SOURCE_DIR) / "docs/scripts/panels.txt";
  const Result result =
      Run("--input-script '" + script.string() + "' --step 0.5" + kPlain + DataDir(),
          "--chdir='" + temp_.path().string() + "' " + kOffscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const auto dump = [this](const std::string& name) {
    return Dump("build/panels/" + name + ".json");
  };
  for (const char* shot :
       {"hud", "office", "staff", "upgrades", "details", "prestige", "prestige-upgrades", "worlds",
        "menu", "marketing", "new-project", "sales", "history"})
    EXPECT_EQ(Pixels(std::string("build/panels/") + shot + ".png").size(),
              std::size_t(540) * 960 * 4)
        << shot;

  const nlohmann::json hud = dump("hud"), office = dump("office"), staff = dump("staff");
  const nlohmann::json details = dump("details"), prestige = dump("prestige");
  const nlohmann::json worlds = dump("worlds"), new_project = dump("new-project");
  const nlohmann::json sales = dump("sales");
  const struct {
    const nlohmann::json& dump;
    const char* path;
    const char* text;
  } texts[] = {
      {hud, "Canvas/Coin Balance/Coin Amount", "500"},
      {hud, "Canvas/Coin Balance/Player Level/Caption", "Lv"},
      {hud, "Canvas/Top Panel/Columns/Day/Value", "1"},
      {hud, "Canvas/Top Panel/Columns/Month/Value", "1"},
      {office, "Canvas/Office Panel/Title", "Office: Garage"},
      {office, "Canvas/Office Panel/Next Office/Desks", "Desks: 6"},
      {staff, "Canvas/Staff Management Panel/Title", "Staff"},
      {details, "Canvas/NPC Details Panel/Trainings/Title", "Training"},
      {prestige, "Canvas/Prestige Menu/Title", "Prestige"},
      {worlds, "Canvas/World Selection Panel/Title", "Worlds"},
      {new_project, "Canvas/New Project Panel/Start Button", "Start"},
      {sales, "Canvas/Project Sales Panel/Content/Heading", "Sales"},
  };
  for (const auto& t : texts) EXPECT_EQ(TextAt(t.dump, t.path), t.text) << t.path;
  EXPECT_NE(TextAt(hud, "Canvas/Top Panel/Time").find(':'), std::string::npos);
  // The details name a member of the list they were opened from; the menu counts the gems a
  // prestige would bring; the sales graph is the started project's.
  const std::string member = TextAt(details, "Canvas/NPC Details Panel/Name");
  bool listed = false;
  for (const nlohmann::json& element : details["elements"])
    listed = listed || (element["path"] == "Canvas/Upgrade List/Rows/Upgrade Row/Name" &&
                        element["text"] == member);
  EXPECT_TRUE(listed) << member;
  const std::string gems = TextAt(prestige, "Canvas/Prestige Menu/Gems To Gain/Value");
  EXPECT_TRUE(!gems.empty() && std::isdigit(static_cast<unsigned char>(gems[0]))) << gems;
  EXPECT_EQ(TextAt(sales, "Canvas/Project Sales Panel/Content/Title"),
            TextAt(new_project, "Canvas/New Project Panel/Title"));

  // Each first hire has a row with a usable Fire button.
  int fire_buttons = 0;
  for (const nlohmann::json& element : staff["elements"]) {
    const std::string path = element["path"];
    // The button, not its label: a button's element carries its label's text.
    if (path.rfind("Canvas/Staff Management Panel/Rows/", 0) != 0 ||
        !path.ends_with("/Fire Button"))
      continue;
    EXPECT_EQ(element["text"], "Fire") << path;
    ++fire_buttons;
    EXPECT_TRUE(element["interactable"].get<bool>()) << path;
  }
  EXPECT_EQ(fire_buttons, 3);

  // One panel at a time: the staff hub closed the office panel, the prestige menu the staff
  // hub with the upgrade list over it, the history the sales graph; the back key closed the
  // details over the upgrade list and left the list, and at the end the history.
  const auto shows = [](const nlohmann::json& dump, const std::string& panel) {
    for (const nlohmann::json& element : dump["elements"])
      if (element["path"].get<std::string>().rfind("Canvas/" + panel + "/", 0) == 0) return true;
    return false;
  };
  EXPECT_FALSE(shows(staff, "Office Panel"));
  for (const char* behind : {"Staff Hub", "Staff Management Panel", "Upgrade List"})
    EXPECT_FALSE(shows(prestige, behind)) << behind;
  EXPECT_FALSE(shows(dump("history"), "Project Sales Panel"));
  const nlohmann::json details_closed = dump("details-closed");
  EXPECT_FALSE(shows(details_closed, "NPC Details Panel"));
  EXPECT_TRUE(shows(details_closed, "Upgrade List"));
  EXPECT_FALSE(shows(dump("closed"), "Project History Panel"));

  // The worlds list is light text on its dark rows: each row holds pixels far brighter than
  // most of it.
  const std::vector<unsigned char> pixels = Pixels("build/panels/worlds.png");
  int rows = 0;
  for (const nlohmann::json& element : worlds["elements"]) {
    if (element["path"] != "Canvas/World Selection Panel/List/World Button" ||
        pixels.size() != std::size_t(540) * 960 * 4)
      continue;
    ++rows;
    // The row less a margin, clamped to the window.
    const nlohmann::json& rect = element["rect"];
    const int left = std::max(0, int(rect["x"].get<double>()) + 2);
    const int top = std::max(0, int(rect["y"].get<double>()) + 2);
    const int right = std::min(540, int(rect["x"].get<double>() + rect["width"].get<double>()) - 2);
    const int bottom =
        std::min(960, int(rect["y"].get<double>() + rect["height"].get<double>()) - 2);
    std::vector<int> light;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const unsigned char* p = &pixels[(std::size_t(y) * 540 + std::size_t(x)) * 4];
        light.push_back((p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
      }
    ASSERT_FALSE(light.empty());
    std::sort(light.begin(), light.end());
    EXPECT_GT(light.back() - light[light.size() / 2], 100) << element["text"];
  }
  EXPECT_GE(rows, 1);
}

// The worked example of the documentation plays to its end.
TEST_F(InputScript, TheOfficeTourPlays) {
  const fs::path tour = fs::path(STUDIO_SOURCE_DIR) / "docs/scripts/office-tour.txt";
  const Result result = Run("--input-script '" + tour.string() + "'" + kPlain + DataDir(),
                            "--chdir='" + temp_.path().string() + "' " + kOffscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  EXPECT_FALSE(Pixels("build/tour/5-dragged.png").empty());
  // The studio opened under a suggested name, which the bottom bar shows.
  const std::string name =
      TextAt(Dump("build/tour/marketing-ui.json"), "Canvas/Bottom Bar/Studio Name");
  EXPECT_FALSE(name.empty());
  EXPECT_NE(name, "Name your studio");
  EXPECT_EQ(name.rfind("(no ", 0), std::string::npos) << name;
}

// The first launch of the documentation, by taps on what the screen shows only: the studio is
// named, a project started, produced, answered at the editing prompt, reviewed and released. The
// big step only makes the weeks of game time pass sooner.
TEST_F(InputScript, TheFirstProjectPlaysToARelease) {
  const fs::path script = fs::path(STUDIO_SOURCE_DIR) / "docs/scripts/first-project.txt";
  const Result result =
      Run("--input-script '" + script.string() + "' --step 0.5" + kPlain + DataDir(),
          "--chdir='" + temp_.path().string() + "' " + kOffscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  for (const char* shot :
       {"1-new-project", "2-production", "3-editing-prompt", "4-reviews", "5-sales"})
    EXPECT_FALSE(Pixels(std::string("build/first-project/") + shot + ".png").empty()) << shot;

  std::ifstream file(temp_.path() / "data" / "velk_world_1.json", std::ios::binary);
  const std::string scrambled{std::istreambuf_iterator<char>(file), {}};
  const nlohmann::json world = nlohmann::json::parse(
      SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(scrambled), nullptr, false);
  ASSERT_TRUE(world.is_object()) << "the world save cannot be read";
  EXPECT_EQ(world["strings"]["Value"]["studio_name"], "Night Owl Pictures");
  // The released project is on sale, with its four reviews and the sales of its first weeks.
  const nlohmann::json& projects = world["projects"]["Value"];
  ASSERT_TRUE(projects["current_sales_projects"].is_array()) << projects.dump();
  ASSERT_EQ(projects["current_sales_projects"].size(), 1u) << projects.dump();
  const nlohmann::json& released = projects["current_sales_projects"][0];
  EXPECT_TRUE(released["completed"].get<bool>());
  EXPECT_EQ(released["settings"]["name"], projects["current_project"][0]["settings"]["name"]);
  EXPECT_EQ(released["reviews"]["list"].size(), 4u);
  EXPECT_GE(released["sales"]["sales_data"].size(), 14u);
}

// A first launch that follows the tutorial to the first release: its windows show where the
// script expects them, the project's studio events are answered and encouraged on the way, and
// the steps it went through are saved as done.
TEST_F(InputScript, TheTutorialLeadsAFirstLaunchToItsFirstRelease) {
  const fs::path script = fs::path(STUDIO_SOURCE_DIR) / "docs/scripts/tutorial.txt";
  const Result result = Run("--input-script '" + script.string() + "' --step 0.25" + DataDir(),
                            "--chdir='" + temp_.path().string() + "' " + kOffscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  for (const char* shot : {"1-name-studio", "3-staff-at-work", "4-event-prompt",
                           "5-event-contributing", "6-event-summary", "8-release", "9-marketing"})
    EXPECT_FALSE(Pixels(std::string("build/tutorial/") + shot + ".png").empty()) << shot;

  std::ifstream file(temp_.path() / "data" / "velk_data_persistent.json", std::ios::binary);
  const std::string scrambled{std::istreambuf_iterator<char>(file), {}};
  const nlohmann::json saved = nlohmann::json::parse(
      SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(scrambled), nullptr, false);
  ASSERT_TRUE(saved.is_object()) << "the persistent save cannot be read";
  const nlohmann::json& steps = saved["tutorial_states"]["Value"];
  for (const char* key : {"tutorial_name_studio", "tutorial_start_project",
                          "tutorial_staff_at_work", "tutorial_editing_prompt", "tutorial_release"})
    EXPECT_EQ(steps.value(key, false), true) << key << " " << steps.dump();
  EXPECT_EQ(steps.value("tutorial_marketing", true), false) << steps.dump();
}

// A step that cannot be done ends the run with exit 1 and its line; the player's game still
// quits through its quit path.
TEST_F(InputScript, AStepThatFailsNamesItsLine) {
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"wait-frames 2\n# nothing is called that\ntap \"No such thing\"\nwait-frames 1\n",
       "script.txt:3: no visible interactable element has the text \"No such thing\""},
      {"long-tap @Canvas/Nowhere\n", "script.txt:1: no visible element has the path"},
      {"wait-for \"Never shown\" 0.2\n", "script.txt:1: no element with the text \"Never shown\""},
      {"key Escape\nwait-frames 5\n", "script.txt:1: the game quit before the script ended"},
      {"wait-frames 2\ntype \"Pixel Works\"\n", "script.txt:2: no text box has the focus"},
  };
  for (const auto& c : cases) {
    const Result result = Play(c.script);
    EXPECT_EQ(result.exit_code, 1) << c.script << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.script << "\n" << result.output;
  }
}

}  // namespace
