#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "core/singleton.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/routine.hpp"

// One scene the host can load by name.
class SceneData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SceneData";
  std::string scene_name;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("scene_name", &SceneData::scene_name);
  }
};

// The scenes of one world (or of a shared part such as the interface), and the groups it needs
// loaded first.
class SceneGroup : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SceneGroup";
  std::string group_name;
  std::vector<SceneData*> scenes;
  std::vector<SceneGroup*> scene_groups_required;
  GameEvent* game_event = nullptr;  // not used by the loader

  template <class Table>
  static void Describe(Table& t) {
    t.Field("group_name", &SceneGroup::group_name);
    t.Field("scenes", &SceneGroup::scenes);
    t.Field("scene_groups_required", &SceneGroup::scene_groups_required);
    t.Field("game_event", &SceneGroup::game_event);
  }
};

// Loads a scene group in the background behind the loading screen: unloads what it loaded
// before, loads the required groups depth first, then the group's own scenes, and publishes the
// overall progress.
class SceneLoader : public Utilities::Generic::Singleton<SceneLoader> {
 public:
  static constexpr std::string_view kTypeName = "SceneLoader";

  GameEvent* _unload_game_event = nullptr;
  GameEvent* _show_loading_screen = nullptr;
  Utilities::Generic::SharedFloat* _loading_progress = nullptr;
  std::vector<SceneData*> _active_scenes;
  std::vector<std::shared_ptr<const engine::SceneOperation>> _operations;  // completed ones stay

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_unload_game_event", &SceneLoader::_unload_game_event);
    t.Field("_show_loading_screen", &SceneLoader::_show_loading_screen);
    t.Field("_loading_progress", &SceneLoader::_loading_progress);
  }

  void LoadSceneGroup(SceneGroup& scene_group);

 private:
  void LoadRequirements(SceneGroup& scene_group, std::vector<const SceneGroup*>& path);
  void LoadScenes(const SceneGroup& scene_group);
  void LoadScene(SceneData& scene);
  engine::Routine TrackProgress();
  void SetProgress(float progress);

  engine::RoutineHandle progress_routine_;
};
