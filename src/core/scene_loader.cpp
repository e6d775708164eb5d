/*
 * Requests the unloading of the previous scenes and the loading of the new ones in one go, then
 * leaves a routine to poll the operations once a frame and publish their mean progress. Unloads
 * and loads share one list, so both count towards that mean. The active scenes are recorded as
 * they are requested, which tells the next call what to unload.
 */
#include "core/scene_loader.hpp"

#include <algorithm>

#include "engine/log.hpp"

void SceneLoader::LoadSceneGroup(SceneGroup& scene_group) {
  if (_show_loading_screen != nullptr) _show_loading_screen->Raise(name(), true);

  if (!_active_scenes.empty()) {
    if (_unload_game_event != nullptr) _unload_game_event->Raise(name(), true);
    for (SceneData* scene : _active_scenes)
      _operations.push_back(host().UnloadSceneAsync(scene->scene_name));
    _active_scenes.clear();
  }

  // Holds the chain of groups being expanded, starting with the group itself so that a direct
  // self-requirement is caught.
  std::vector<const SceneGroup*> path{&scene_group};
  LoadRequirements(scene_group, path);
  LoadScenes(scene_group);

  // Stops the tracker of an earlier load, so that two don't publish progress at once.
  StopRoutine(progress_routine_);
  progress_routine_ = StartRoutine(TrackProgress());
}

// Depth first: a required group's own requirements come before its scenes. A group that
// requires itself, directly or through others, is skipped with a warning instead of looping.
void SceneLoader::LoadRequirements(SceneGroup& scene_group, std::vector<const SceneGroup*>& path) {
  for (SceneGroup* required : scene_group.scene_groups_required) {
    if (required == nullptr) continue;
    if (std::find(path.begin(), path.end(), required) != path.end()) {
      engine::LogWarning("[SceneLoader] " + scene_group.name() + " requires " + required->name() +
                         ", which requires it back; skipping it");
      continue;
    }
    path.push_back(required);
    LoadRequirements(*required, path);
    // Taken off again so that a group needed by two branches isn't mistaken for a cycle.
    path.pop_back();
    LoadScenes(*required);
  }
}

void SceneLoader::LoadScenes(const SceneGroup& scene_group) {
  for (SceneData* scene : scene_group.scenes)
    if (scene != nullptr) LoadScene(*scene);
}

void SceneLoader::LoadScene(SceneData& scene) {
  _operations.push_back(host().LoadSceneAsync(scene.scene_name));
  _active_scenes.push_back(&scene);
}

engine::Routine SceneLoader::TrackProgress() {
  for (;;) {
    const bool busy = std::any_of(_operations.begin(), _operations.end(),
                                  [](const auto& operation) { return !operation->done; });
    if (!busy) break;
    float sum = 0;
    for (const auto& operation : _operations) sum += operation->progress;
    // The list can't be empty here, because any_of is false for an empty one and the loop has
    // ended.
    SetProgress(sum / static_cast<float>(_operations.size()));
    co_await engine::NextFrame{};
  }
  SetProgress(1.0f);
  co_await engine::NextFrame{};
}

void SceneLoader::SetProgress(float progress) {
  if (_loading_progress != nullptr) _loading_progress->set_value(progress);
}
