#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/input.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "engine/routine.hpp"
#include "engine/time_units.hpp"

namespace engine {

// The host's clocks. Game and real time are counted in exact time units (time_units.hpp); the
// seconds are derived from them, so they never drift with the frame step.
struct Time {
  double time = 0;           // game seconds since the host started, scaled by time_scale
  double unscaled_time = 0;  // real seconds since the host started
  float delta_time = 0;      // game seconds of this frame
  float unscaled_delta_time = 0;
  float time_scale = 1;  // 0 pauses game time; real time goes on
  std::int64_t frame_count = 0;
  std::int64_t time_units = 0;           // `time` in time units
  std::int64_t unscaled_time_units = 0;  // `unscaled_time` in time units
  std::int64_t delta_time_units = 0;     // `delta_time` in time units
};

// A per-frame service that the host advances in its fixed place in the frame (tweens,
// navigation agents, trigger volumes).
class System {
 public:
  virtual ~System() = default;
  virtual void Advance(const Time& time) = 0;
  // Called for each object, and each component destroyed on its own, about to be freed, so the
  // system can drop what it holds on it.
  virtual void OnObjectDestroyed(const SceneObject& /*object*/) {}
  virtual void OnComponentDestroyed(const Component& /*component*/) {}
};

class Tweens;
class Navigation;
class Physics;

// A scene load or unload running in the background; the host carries it out at the start of a
// later frame (one operation per frame, in the order they were asked for).
struct SceneOperation {
  float progress = 0;  // 0 until carried out, then 1
  bool done = false;
};

// Fills a newly made scene with its objects: how the composition describes a scene by name.
using SceneBuilder = std::function<void(Scene&)>;

struct HostOptions {
  std::uint64_t seed = 0;
  std::unique_ptr<Clock> clock;  // the system clock when empty
};

// The host engine: owns the scenes and their objects, runs the frame loop and the timed
// routines, and hands out time, random values, the UTC clock and unique identifiers.
//
// Step(dt) runs one frame, in this order:
//   1. tasks posted from other threads (Post), in the order posted, then the oldest waiting
//      scene load or unload;
//   2. the clocks advance: real time by dt, game time by dt × time scale (both in exact time
//      units), the frame count by 1;
//   3. Start on every enabled component that has not started;
//   4. Update on every enabled component, in the order the components were created;
//   5. routines whose wait is over (game seconds, real seconds, next frame, condition);
//   6. the systems, in the order added: tweens, then navigation agents, then physics (trigger
//      volumes), then any added later;
//   7. LateUpdate on every enabled component;
//   8. routines waiting for the end of the frame;
//   9. destructions requested during the frame, and delayed destructions now due.
// The user interface's layout counts as stale from the start of the frame and again after it
// (see EnsureUiLayout).
class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The most recently created host that is still alive (for single-instance lookups).
  static Host* Current();

  void Step(float dt);
  const Time& time() const { return time_; }
  void set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }

  Random& random() { return random_; }
  // The player's input of this frame, written by the front end before each Step.
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  const Clock& clock() const { return *clock_; }
  void set_clock(std::unique_ptr<Clock> clock);
  std::string NewGuid();  // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case

  // Scenes. The host starts with one scene, "Main", which is the active scene; objects kept
  // across scene changes live in "DontDestroyOnLoad".
  Scene& CreateScene(std::string name);
  void UnloadScene(Scene& scene);
  Scene& active_scene() const { return *active_scene_; }
  void SetActiveScene(Scene& scene) { active_scene_ = &scene; }
  Scene* FindScene(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  void KeepAcrossScenes(SceneObject& root);

  // Scenes by name: the builder of each scene the game can load, and background loads (which
  // add the scene beside the others) and unloads (of the first loaded scene of that name).
  void RegisterScene(std::string name, SceneBuilder builder);
  std::shared_ptr<const SceneOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<const SceneOperation> UnloadSceneAsync(std::string_view name);

  SceneObject& CreateObject(std::string name, Scene* scene = nullptr);
  // Copies an object with its children and components (those that can be copied) under `parent`
  // (null: a root of the active scene). The copy is active when the original is.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  // Destroys an object (with its children) or a component: at the end of the frame when called
  // during one or from a routine, at once otherwise; after `delay` game seconds when delay > 0.
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Component& component, float delay = 0);

  SceneObject* FindObject(std::string_view name) const;  // an active root or descendant by name
  template <class T>
  T* FindObjectOfType(bool include_inactive = false) const;

  // The tweens of every scene; advanced first among the systems.
  Tweens& tweens() { return *tweens_; }
  // The navigation mesh and its agents; advanced after the tweens.
  Navigation& navigation() { return *navigation_; }
  // Colliders, ray casts and trigger volumes; advanced after the agents moved.
  Physics& physics() { return *physics_; }

  // Adds a per-frame service; it must outlive the host or be removed first.
  void AddSystem(System& system) { systems_.push_back(&system); }
  void RemoveSystem(System& system) { std::erase(systems_, &system); }

  // The user interface's layout, on demand. Laying out every canvas costs far more than a frame
  // of the simulation, so it is done only when something reads widget rectangles: whoever owns
  // the screen registers how to lay the interface out, and readers (hit tests, taps, the draw
  // list, the automatic player) call EnsureUiLayout first. That lays out only when the layout
  // is stale: a frame has run, a tap was handled or InvalidateUiLayout was called since the
  // last one. Headless frames that nothing reads lay nothing out.
  void SetUiLayout(std::function<void()> lay_out);
  void EnsureUiLayout();
  void InvalidateUiLayout() { ui_layout_stale_ = true; }

  // Runs `task` on the main thread at the start of the next frame; safe from any thread.
  void Post(std::function<void()> task);
  // Runs the tasks posted so far, outside a frame; Step does it first thing. For waiting on
  // answers from other threads when no more frames will come (after quitting).
  void RunPostedTasks();

  // Application events: reach every enabled component.
  void NotifyPause(bool paused);
  void NotifyQuit();
  bool quitting() const { return quitting_; }
  void RequestQuit() { quit_requested_ = true; }
  // Whether the screen may dim and sleep while the game runs; the front end applies it.
  void SetScreenSleepAllowed(bool allowed) { screen_sleep_allowed_ = allowed; }
  bool screen_sleep_allowed() const { return screen_sleep_allowed_; }
  bool quit_requested() const { return quit_requested_; }

  std::size_t routine_count() const;
  bool IsRoutineRunning(RoutineHandle handle) const;

 private:
  friend class Component;
  friend class SceneObject;
  friend void detail::Suspend(Routine::promise_type&, WaitKind, std::int64_t,
                              std::function<bool()>);

  struct RoutineSlot {
    Routine::Handle handle;
    Component* owner;
    std::uint64_t id;
    bool running = false;
    bool stopped = false;
  };
  struct DelayedDestroy {
    std::int64_t due;  // game time units
    SceneObject* object;
    Component* component;
  };

  void MakeLive(Component& component);
  void MakeDead(Component& component);
  void StopTicking(Component& component);  // leaves the ticking list, when it is in it
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  void ResumeSlot(std::size_t index);
  void ResumeRoutines(bool end_of_frame);
  void SweepRoutines();
  void DestroyNow(SceneObject& object);
  void DestroyNow(Component& component);
  void RunPendingDestroys();
  void ForEachLive(void (*call)(Component&, const void*), const void* arg);

  Time time_;
  float step_seconds_ = 0;       // the latest frame's dt
  std::int64_t step_units_ = 0;  // and its time units
  Random random_;
  Input input_;
  std::mt19937_64 guid_generator_;
  std::unique_ptr<Clock> clock_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_scene_ = nullptr;
  Scene* keep_scene_ = nullptr;

  std::vector<Component*> live_;  // enabled components in creation order; null where one left
  std::size_t live_holes_ = 0;    // nulls in live_
  // The live components that have a per-frame hook (Update or LateUpdate), in creation order.
  std::vector<Component*> ticking_;
  std::size_t ticking_holes_ = 0;
  std::vector<Component*> pending_start_;
  std::vector<Component*> starting_;  // those starting this frame
  std::vector<RoutineSlot> routines_;
  std::uint64_t next_routine_id_ = 1;
  bool routines_dirty_ = false;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Navigation> navigation_;
  std::unique_ptr<Physics> physics_;
  std::vector<System*> systems_;
  std::vector<SceneObject*> destroy_objects_;
  std::vector<Component*> destroy_components_;
  std::vector<DelayedDestroy> delayed_destroys_;
  bool stepping_ = false;
  int resuming_ = 0;  // routines being resumed right now (nested starts count)
  bool quitting_ = false;
  bool quit_requested_ = false;
  bool screen_sleep_allowed_ = true;
  std::function<void()> ui_layout_;
  bool ui_layout_stale_ = true;

  struct PendingSceneOperation {
    std::string scene;
    bool load;
    std::shared_ptr<SceneOperation> operation;
  };
  void RunSceneOperation();
  std::vector<std::pair<std::string, SceneBuilder>> scene_builders_;
  std::vector<PendingSceneOperation> scene_operations_;

  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_tasks_;  // room for the next RunPostedTasks

  Host* previous_current_ = nullptr;
};

template <class T>
T* Host::FindObjectOfType(bool include_inactive) const {
  for (const auto& scene : scenes_)
    for (const auto& root : scene->roots())
      if (T* found = root->GetComponentInChildren<T>(include_inactive)) return found;
  return nullptr;
}

}  // namespace engine
