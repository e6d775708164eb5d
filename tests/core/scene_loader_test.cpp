/*
 * Checks loading groups of scenes and the loading panel that follows the progress. The loader
 * gathers the scenes of required groups before the group's own, unloads what it loaded earlier,
 * raises its channels and writes the progress to a shared value. The fixture registers small
 * scenes with the host and connects the loader to test channels, and frames are stepped so that
 * the operations can finish. The panel tests build on the same fixture but set the progress value
 * directly, so no scene has to load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/loading_panel_controller.hpp"
#include "core/scene_loader.hpp"
#include "engine/asset.hpp"
#include "support/fixtures.hpp"

namespace {

using Utilities::Generic::SharedFloat;

struct WithAssets {
  engine::AssetRegistry assets;
};

class SceneLoaderTest : public WithAssets, public testing_support::HostTest {
 protected:
  SceneLoaderTest() {
    // The loader is reached through static state, which outlives a single test. It is cleared
    // before the new loader is added and again in the destructor, so no test sees an instance from
    // another.
    SceneLoader::ResetStaticState();
    for (const char* name : {"Office", "Interface", "Street"}) {
      host().RegisterScene(name, [this, name](engine::Scene& scene) {
        // Each scene builds one named root object, so finding "Office Root" shows that its
        // contents were created too.
        host().CreateObject(std::string(name) + " Root", &scene);
      });
    }
    engine::SceneObject& object = host().CreateObject("SceneLoader");
    loader = &object.AddComponent<SceneLoader>();
    loader->_unload_game_event = &unload;
    loader->_show_loading_screen = &show;
    loader->_loading_progress = &progress;
    unload.set_name("OnUnload");
  }
  ~SceneLoaderTest() override { SceneLoader::ResetStaticState(); }

  SceneData& Scene(const char* name) {
    // Asking twice for a name returns the same asset, so the two groups that use "Street" share
    // one SceneData.
    if (auto* known = assets.Find<SceneData>(std::string("Scene ") + name)) return *known;
    auto& scene = assets.Create<SceneData>(std::string("Scene ") + name);
    scene.scene_name = name;
    return scene;
  }

  // Counts the raises of a channel through a listener on its own object.
  int& Count(GameEvent& channel) {
    // Each counter has its own allocation, so the returned reference stays valid when the vector
    // grows.
    counts.push_back(std::make_unique<int>(0));
    int* count = counts.back().get();
    engine::SceneObject& object = host().CreateObject("Counter");
    // Kept off until the channel is set, because the listener registers when it is enabled.
    object.SetActive(false);
    auto& listener = object.AddComponent<GameEventListener>();
    listener.Event = &channel;
    listener.Response.Add({nullptr, "Count"}, [count](bool) { ++*count; });
    object.SetActive(true);
    return *count;
  }

  GameEvent& unload = assets.Create<GameEvent>("Unload");
  GameEvent& show = assets.Create<GameEvent>("Show");
  SharedFloat& progress = assets.Create<SharedFloat>("Progress");
  SceneLoader* loader = nullptr;
  std::vector<std::unique_ptr<int>> counts;
};

TEST_F(SceneLoaderTest, LoadsRequirementsFirstAndUnloadsWhatItLoadedBefore) {
  int& unloads = Count(unload);
  int& shows = Count(show);
  auto& ui = assets.Create<SceneGroup>("UI");
  ui.scenes = {&Scene("Interface")};
  auto& world = assets.Create<SceneGroup>("World 1");
  world.scenes = {&Scene("Office"), &Scene("Street")};
  world.scene_groups_required = {&ui};
  ASSERT_EQ(SceneLoader::Instance(), loader);

  SceneLoader::Instance()->LoadSceneGroup(world);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(unloads, 0);  // nothing was loaded before
  // The required group adds Interface, and then the group's own Office and Street follow.
  ASSERT_EQ(loader->_active_scenes.size(), 3u);
  EXPECT_EQ(loader->_active_scenes[0]->scene_name, "Interface");
  StepFrames(5);
  EXPECT_EQ(progress.value(), 1.0f);
  EXPECT_NE(host().FindScene("Street"), nullptr);
  EXPECT_NE(host().FindObject("Office Root"), nullptr);

  // The second load unloads all three first; its progress counts the first load's finished
  // operations too, so it starts above zero.
  auto& street = assets.Create<SceneGroup>("World 2");
  street.scenes = {&Scene("Street")};
  loader->LoadSceneGroup(street);
  EXPECT_EQ(unloads, 1);
  StepFrames(1);
  EXPECT_GT(progress.value(), 0.5f);
  EXPECT_LT(progress.value(), 1.0f);
  StepFrames(5);
  EXPECT_EQ(progress.value(), 1.0f);
  // Street was unloaded with the others and loaded again by the second group; Office was not asked
  // for again and stays gone.
  EXPECT_EQ(host().FindScene("Office"), nullptr);
  EXPECT_NE(host().FindScene("Street"), nullptr);
  EXPECT_EQ(loader->_operations.size(), 7u);  // three loads, three unloads, one load
}

TEST_F(SceneLoaderTest, CircularRequirementsAreSkipped) {
  auto& a = assets.Create<SceneGroup>("A");
  auto& b = assets.Create<SceneGroup>("B");
  a.scene_groups_required = {&b};
  b.scene_groups_required = {&a};
  b.scenes = {&Scene("Office")};
  // A requires B and B requires A. The way back to A is skipped and logged, so the walk ends and
  // B's one scene is still loaded.
  loader->LoadSceneGroup(a);
  EXPECT_EQ(loader->_active_scenes.size(), 1u);
  EXPECT_TRUE(log().Contains("requires it back"));
}

class LoadingPanelTest : public SceneLoaderTest {
 protected:
  LoadingPanelTest() {
    engine::SceneObject& panel_object = host().CreateObject("LoadingPanel");
    // Switched off while the controller's fields are filled in, so that it is first enabled with
    // all its references set.
    panel_object.SetActive(false);
    panel = &panel_object.AddComponent<engine::ui::ShowHide>();
    black = &host().CreateObject("Black").AddComponent<engine::ui::ShowHide>();
    percent = &host().CreateObject("Percent").AddComponent<engine::ui::Text>();
    tip = &host().CreateObject("Tip").AddComponent<engine::ui::Text>();
    tips.SetValue({"Hire early.", "Market often."});
    controller = &panel_object.AddComponent<LoadingPanelController>();
    controller->_canvas_group_controller = panel;
    controller->_black_background = black;
    controller->_loading_progress_text = percent;
    controller->_tip_text = tip;
    // The same shared value that the loader writes to; nothing else links the two here.
    controller->_loading_progress = &progress;
    controller->_tips = &tips;
    panel_object.SetActive(true);
  }

  Utilities::Generic::SharedStringList& tips =
      assets.Create<Utilities::Generic::SharedStringList>("Tips");
  engine::ui::ShowHide* panel = nullptr;
  engine::ui::ShowHide* black = nullptr;
  engine::ui::Text* percent = nullptr;
  engine::ui::Text* tip = nullptr;
  LoadingPanelController* controller = nullptr;
};

TEST_F(LoadingPanelTest, FollowsProgressAndStaysUpForTheMinimumTime) {
  panel->Hide();
  panel->Show();
  EXPECT_TRUE(black->shown());
  // Which of the two tips appears is left open; the test only asks for some text.
  EXPECT_FALSE(tip->text.empty());

  progress.set_value(0.455f);
  // The value is rounded, not cut off: 45.5 percent is shown as 46.
  EXPECT_EQ(percent->text, "46%");

  // Loading is over after 0.3 s; the panel hides at the minimum duration plus one second.
  StepSeconds(0.3);
  progress.set_value(1.0f);
  StepSeconds(1.6);
  // 1.9 s have passed since the panel was shown, 1.6 of them with loading complete, and it is
  // still up. At 2.4 s both it and the black background are gone.
  EXPECT_TRUE(panel->shown());
  StepSeconds(0.5);
  EXPECT_FALSE(panel->shown());
  EXPECT_FALSE(black->shown());
}

}  // namespace
