/*
 * Owns a tree of scenes, objects and components and drives it one frame at a time through Step. A
 * frame runs posted tasks and one queued scene operation, advances the clocks, then calls Start,
 * Update, waiting routines, the systems, LateUpdate and end-of-frame routines, and last carries
 * out queued destructions. Hooks may change the tree while these loops run, so Destroy only queues
 * during a step, lists are walked by index, and removed components leave a null entry until a
 * later compaction. A mutex guards the posted tasks alone; the other state is used without a lock.
 */
#include "engine/host.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/tween.hpp"

namespace engine {
namespace {
// The newest living host. Each host remembers the one before it and puts it back when destroyed,
// which relies on hosts going away in the reverse order of their creation.
Host* g_current = nullptr;

template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  std::erase(v, value);
}

// Lists parents before their children. The pointers do not own anything, so the list is good only
// while the objects live.
void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (const auto& child : object.children()) CollectSubtree(*child, out);
}
}  // namespace

// Rethrows the active exception to sort it by type. Because nothing leaves this function, the
// coroutine runs on to its final suspend point, and ResumeSlot then finds it done and frees it.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    LogError(fmt::format("[Routine] stopped by an exception: {}", e.what()));
  } catch (...) {
    LogError("[Routine] stopped by an unknown exception");
  }
}

namespace detail {
// Notes what a routine waits for; ResumeRoutines reads it back in later passes. promise.host must
// be set already, which StartRoutine does before the first resume.
void Suspend(Routine::promise_type& promise, WaitKind kind, std::int64_t units,
             std::function<bool()> condition) {
  const Time& time = promise.host->time();
  promise.wait = kind;
  promise.suspended_frame = time.frame_count;
  promise.condition = std::move(condition);
  // The deadline is absolute, on the clock that fits the wait: at 100 units a wait of 30 gives
  // 130. Waits without a duration ignore it.
  promise.until =
      (kind == WaitKind::kRealSeconds ? time.unscaled_time_units : time.time_units) + units;
}
}  // namespace detail

Host::Host(HostOptions options)
    : random_(options.seed),
      guid_generator_(options.seed ^ 0x9e3779b97f4a7c15ULL),
      clock_(options.clock ? std::move(options.clock) : std::make_unique<SystemClock>()),
      tweens_(std::make_unique<Tweens>()),
      navigation_(std::make_unique<Navigation>()),
      physics_(std::make_unique<Physics>()) {
  // Step advances the systems in this order.
  systems_.push_back(tweens_.get());
  systems_.push_back(navigation_.get());
  systems_.push_back(physics_.get());
  // Created first, so it is the oldest scene: the destructor takes it down last, and UnloadScene
  // refuses to remove it.
  keep_scene_ = &CreateScene("DontDestroyOnLoad");
  active_scene_ = &CreateScene("Main");
  previous_current_ = g_current;
  g_current = this;
}

// Objects are destroyed in the body, while the systems and the routine table still exist, because
// DestroyNow uses both.
Host::~Host() {
  // Every object is destroyed with its hooks, newest scene first.
  stepping_ = false;
  while (!scenes_.empty()) {
    Scene& scene = *scenes_.back();
    while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
    scenes_.pop_back();
  }
  // Stopped routines have given up their handle already; this frees the frames still waiting.
  for (auto& slot : routines_)
    if (slot.handle) slot.handle.destroy();
  if (g_current == this) g_current = previous_current_;
}

Host* Host::Current() {
  return g_current;
}

// Null selects the system clock, so clock_ is never left empty.
void Host::set_clock(std::unique_ptr<Clock> clock) {
  clock_ = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

// Lays 128 random bits out as a version 4 UUID: the masks force the third group to start with 4
// and the fourth with 8, 9, a or b. The generator is separate from random_, so making ids does not
// shift the other random sequence, and equal seeds repeat the same ids.
std::string Host::NewGuid() {
  const std::uint64_t hi = (guid_generator_() & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;
  const std::uint64_t lo = (guid_generator_() & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xffff,
                     hi & 0xffff, lo >> 48, lo & 0xffffffffffffULL);
}

// --- Scenes and objects ----------------------------------------------------------------------

Scene& Host::CreateScene(std::string name) {
  // Each scene has its own allocation, so references to it survive growth of the vector. Names
  // need not be unique; FindScene returns the oldest match.
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
  return *scenes_.back();
}

void Host::UnloadScene(Scene& scene) {
  if (&scene == keep_scene_) return;
  // In the middle of a step the loops still hold pointers into the scene, so the work moves to the
  // start of the next Step.
  if (stepping_) {
    Post([this, &scene] { UnloadScene(scene); });
    return;
  }
  while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
  if (active_scene_ == &scene) active_scene_ = nullptr;
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
  // CreateObject dereferences active_scene_, so it must never stay null. The newest scene takes
  // over, or the kept one when no other is left.
  if (active_scene_ == nullptr)
    active_scene_ = scenes_.size() > 1 ? scenes_.back().get() : keep_scene_;
}

Scene* Host::FindScene(std::string_view name) const {
  for (const auto& scene : scenes_)
    if (scene->name() == name) return scene.get();
  return nullptr;
}

// Works on roots alone; a child, or an object that is already kept, is left as it is.
void Host::KeepAcrossScenes(SceneObject& root) {
  if (root.parent() != nullptr || &root.scene() == keep_scene_) return;
  std::unique_ptr<SceneObject> self = root.DetachFromParent();
  SceneObject* object = self.get();
  keep_scene_->roots_.push_back(std::move(self));
  std::vector<SceneObject*> subtree;
  CollectSubtree(*object, subtree);
  // Each object stores its own scene pointer, so the whole subtree needs the change. Otherwise
  // children would point to a scene that may be unloaded.
  for (SceneObject* o : subtree) o->scene_ = keep_scene_;
}

void Host::RegisterScene(std::string name, SceneBuilder builder) {
  for (auto& [known, existing] : scene_builders_) {
    if (known == name) {
      existing = std::move(builder);
      return;
    }
  }
  scene_builders_.emplace_back(std::move(name), std::move(builder));
}

// Only queues the request. Step carries out one operation per frame in the order asked for, and
// the caller watches the shared result for done.
std::shared_ptr<const SceneOperation> Host::LoadSceneAsync(std::string_view name) {
  auto operation = std::make_shared<SceneOperation>();
  scene_operations_.push_back({std::string(name), true, operation});
  return operation;
}

// The name is looked up when the operation runs, so a scene whose load is queued earlier can be
// unloaded this way.
std::shared_ptr<const SceneOperation> Host::UnloadSceneAsync(std::string_view name) {
  auto operation = std::make_shared<SceneOperation>();
  scene_operations_.push_back({std::string(name), false, operation});
  return operation;
}

// Step calls this before it sets stepping_, so UnloadScene acts at once instead of posting itself.
void Host::RunSceneOperation() {
  if (scene_operations_.empty()) return;
  // Taken out of the queue before it runs, because a builder may queue further operations and move
  // the vector's contents.
  PendingSceneOperation pending = std::move(scene_operations_.front());
  scene_operations_.erase(scene_operations_.begin());
  if (pending.load) {
    auto it = std::find_if(scene_builders_.begin(), scene_builders_.end(),
                           [&](const auto& entry) { return entry.first == pending.scene; });
    if (it == scene_builders_.end()) {
      LogWarning(fmt::format("[Host] there is no scene named {} to load", pending.scene));
    } else {
      Scene& scene = CreateScene(pending.scene);
      SceneBuilder build = it->second;  // the builder may register scenes itself
      build(scene);
    }
  } else if (Scene* scene = FindScene(pending.scene); scene != nullptr && scene != keep_scene_) {
    UnloadScene(*scene);
  } else {
    LogWarning(fmt::format("[Host] there is no loaded scene named {} to unload", pending.scene));
  }
  // Also set when the name was unknown, so that a caller waiting for done does not wait forever.
  pending.operation->progress = 1;
  pending.operation->done = true;
}

SceneObject& Host::CreateObject(std::string name, Scene* scene) {
  Scene& target = scene != nullptr ? *scene : *active_scene_;
  target.roots_.push_back(std::make_unique<SceneObject>(*this, target, std::move(name)));
  return *target.roots_.back();
}

// Copies in stages: build the tree inactive, fill in values, let each component translate its
// references, then activate the root.
SceneObject& Host::Instantiate(const SceneObject& original, SceneObject* parent) {
  // Pairs originals with their copies, so that OnCloned can turn a reference inside the original
  // tree into one inside the new tree.
  CloneMap map;
  std::vector<Component*> copies;
  // Build the copy inactive, so that no hook runs before every component has its values.
  auto copy_object = [&](auto& self, const SceneObject& from, SceneObject& to) -> void {
    map.objects_[&from] = &to;
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    to.transform_ = from.transform_;
    for (const auto& c : from.components_) {
      if (c->destroying_) continue;
      if (c->clone_ == nullptr) {
        LogWarning(
            fmt::format("[Host] Instantiate: a component of {} cannot be copied", from.name_));
        continue;
      }
      Component& added = to.Attach(c->clone_(*c), c->clone_, c->type_index_);
      added.enabled_ = c->enabled_;
      map.components_[c.get()] = &added;
      copies.push_back(&added);
    }
    for (const auto& child : from.children_) {
      SceneObject& child_copy = to.CreateChild(child->name_);
      // The child's own flag is copied, but it counts as inactive in the hierarchy until the root
      // is activated.
      child_copy.active_self_ = child->active_self_;
      child_copy.active_in_hierarchy_ = false;
      self(self, *child, child_copy);
    }
  };

  SceneObject& root =
      parent != nullptr ? parent->CreateChild(original.name_) : CreateObject(original.name_);
  root.active_self_ = false;
  root.active_in_hierarchy_ = false;
  copy_object(copy_object, original, root);
  // Runs after the whole tree is copied, since a component may refer to one that comes later in
  // it.
  for (Component* c : copies) c->OnCloned(map);
  root.SetActive(original.active_self_);
  return root;
}

// A delay counts in scaled game time, so it stands still at time scale 0. Without a delay, the
// object goes at once unless a step or a routine is running, whose code may still be using it;
// then it is queued, once.
void Host::Destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    delayed_destroys_.push_back({time_.time_units + ToTimeUnits(delay), &object, nullptr});
  } else if (stepping_ || resuming_ > 0) {
    if (std::find(destroy_objects_.begin(), destroy_objects_.end(), &object) ==
        destroy_objects_.end())
      destroy_objects_.push_back(&object);
  } else {
    DestroyNow(object);
  }
}

void Host::Destroy(Component& component, float delay) {
  if (delay > 0) {
    delayed_destroys_.push_back({time_.time_units + ToTimeUnits(delay), nullptr, &component});
  } else if (stepping_ || resuming_ > 0) {
    if (std::find(destroy_components_.begin(), destroy_components_.end(), &component) ==
        destroy_components_.end())
      destroy_components_.push_back(&component);
  } else {
    DestroyNow(component);
  }
}

void Host::DestroyNow(Component& component) {
  // Stops a second entry when a hook asks to destroy the same component again.
  if (component.destroying_) return;
  component.destroying_ = true;
  StopRoutinesOf(component);
  component.Refresh();
  if (component.awoken_) component.OnDestroy();
  for (System* system : systems_) system->OnComponentDestroyed(component);
  // These lists hold plain pointers, so they must be cleared before the last statement frees the
  // component.
  EraseValue(pending_start_, &component);
  EraseValue(destroy_components_, &component);
  std::erase_if(delayed_destroys_,
                [&](const DelayedDestroy& d) { return d.component == &component; });
  auto& list = component.object_->components_;
  std::erase_if(list, [&](const auto& c) { return c.get() == &component; });
}

// Works in passes over the whole subtree: mark, disable, call OnDestroy, purge the lists, and only
// then free. No hook therefore meets a part of the subtree that is already gone.
void Host::DestroyNow(SceneObject& object) {
  if (object.destroy_pending_) return;
  std::vector<SceneObject*> subtree;
  CollectSubtree(object, subtree);
  // Disable everything first, then destroy: hooks of the subtree see each other disabled.
  for (SceneObject* o : subtree) {
    o->destroy_pending_ = true;
    for (const auto& c : o->components_) {
      // The mark also makes DestroyNow return early for a component of this subtree if a hook asks
      // for it.
      c->destroying_ = true;
      StopRoutinesOf(*c);
    }
  }
  for (SceneObject* o : subtree) {
    o->active_in_hierarchy_ = false;
    // Walked by index because a hook may add a component and move the vector's contents.
    for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->Refresh();
  }
  for (SceneObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->awoken_) o->components_[i]->OnDestroy();
  for (SceneObject* o : subtree) {
    for (System* system : systems_) system->OnObjectDestroyed(*o);
    EraseValue(destroy_objects_, o);
    for (const auto& c : o->components_) {
      EraseValue(pending_start_, c.get());
      EraseValue(destroy_components_, c.get());
    }
    std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
      return d.object == o || (d.component != nullptr && &d.component->object() == o);
    });
  }
  // The detached owner goes out of scope here and frees the object with its children.
  std::unique_ptr<SceneObject> self = object.DetachFromParent();
}

void Host::RunPendingDestroys() {
  for (std::size_t i = 0; i < delayed_destroys_.size();) {
    // Copied because the entry is erased before it is used. The index moves on only when nothing
    // was erased.
    const DelayedDestroy d = delayed_destroys_[i];
    if (d.due > time_.time_units) {
      ++i;
      continue;
    }
    delayed_destroys_.erase(delayed_destroys_.begin() + static_cast<std::ptrdiff_t>(i));
    if (d.object != nullptr) destroy_objects_.push_back(d.object);
    if (d.component != nullptr) destroy_components_.push_back(d.component);
  }
  // Destruction hooks may ask for more destructions; they are handled in the same pass.
  while (!destroy_components_.empty() || !destroy_objects_.empty()) {
    // DestroyNow removes its target from the queue, which is what moves this loop on. The front is
    // read afresh each round, as hooks may change both queues.
    if (!destroy_components_.empty()) {
      DestroyNow(*destroy_components_.front());
    } else {
      DestroyNow(*destroy_objects_.front());
    }
  }
}

// Searches depth first, oldest scene first. An inactive object hides its whole subtree.
SceneObject* Host::FindObject(std::string_view name) const {
  auto search = [&](auto& self, SceneObject& o) -> SceneObject* {
    if (!o.active_in_hierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (const auto& child : o.children())
      if (SceneObject* found = self(self, *child)) return found;
    return nullptr;
  };
  for (const auto& scene : scenes_)
    for (const auto& root : scene->roots())
      if (SceneObject* found = search(search, *root)) return found;
  return nullptr;
}

// --- Component life --------------------------------------------------------------------------

void Host::MakeLive(Component& component) {
  // Remembering the index lets MakeDead clear the entry without a search.
  component.update_slot_ = live_.size();
  live_.push_back(&component);
  if (!component.skips_update_ || !component.skips_late_update_) {
    component.tick_slot_ = ticking_.size();
    ticking_.push_back(&component);
  }
  if (!component.started_) pending_start_.push_back(&component);
}

// Leaves a null instead of erasing, so that a loop over the list neither skips nor repeats a
// neighbour. The slot must still name this component, which keeps a repeated call from counting a
// hole twice.
void Host::MakeDead(Component& component) {
  if (component.update_slot_ < live_.size() && live_[component.update_slot_] == &component) {
    live_[component.update_slot_] = nullptr;
    ++live_holes_;
  }
  StopTicking(component);
}

void Host::StopTicking(Component& component) {
  if (component.tick_slot_ < ticking_.size() && ticking_[component.tick_slot_] == &component) {
    ticking_[component.tick_slot_] = nullptr;
    ++ticking_holes_;
  }
}

void Host::NotifyPause(bool paused) {
  for (std::size_t i = 0; i < live_.size(); ++i)
    if (Component* c = live_[i]) c->OnApplicationPause(paused);
}

void Host::NotifyQuit() {
  // Set before the hooks run, so that they already see the host as quitting.
  quitting_ = true;
  for (std::size_t i = 0; i < live_.size(); ++i)
    if (Component* c = live_[i]) c->OnApplicationQuit();
}

void Host::SetUiLayout(std::function<void()> lay_out) {
  ui_layout_ = std::move(lay_out);
  ui_layout_stale_ = true;
}

void Host::EnsureUiLayout() {
  if (!ui_layout_stale_ || !ui_layout_) return;
  // Cleared before the call, so that a layout function which comes back here does not recurse.
  ui_layout_stale_ = false;
  ui_layout_();
}

// May be called from another thread. The task runs at the start of a later Step, on the thread
// that calls it.
void Host::Post(std::function<void()> task) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(task));
}

// --- Routines --------------------------------------------------------------------------------

RoutineHandle Host::StartRoutine(Component& owner, Routine routine) {
  if (!owner.object().active_in_hierarchy() || owner.destroying_) {
    LogWarning(
        fmt::format("[Host] a routine cannot start on the inactive object {}", owner.name()));
    return {};
  }
  // Ownership of the coroutine frame passes from the Routine to the slot, which must destroy it
  // from now on.
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  handle.promise().host = this;
  const std::uint64_t id = next_routine_id_++;
  routines_.push_back(RoutineSlot{handle, &owner, id});
  // Runs the routine at once up to its first wait, so it may be finished before the caller gets
  // the handle.
  ResumeSlot(routines_.size() - 1);
  return RoutineHandle{id};
}

void Host::ResumeSlot(std::size_t index) {
  Routine::Handle handle = routines_[index].handle;
  // Tells the stop functions not to destroy a frame that is executing. They only mark it, and it
  // is destroyed below once it suspends.
  routines_[index].running = true;
  // A counter rather than a flag, because a routine may start another one.
  ++resuming_;
  handle.resume();
  --resuming_;
  // The vector may have grown while the routine ran; the index still names the same slot.
  RoutineSlot& slot = routines_[index];
  slot.running = false;
  if (handle.done() || slot.stopped) {
    handle.destroy();
    slot.handle = {};
    slot.stopped = true;
    routines_dirty_ = true;
  }
}

// Searches by id, since slots move when they are swept. Ids are counted upwards, so a handle to a
// finished routine finds nothing.
void Host::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& slot = routines_[i];
    if (slot.id != handle.id || slot.stopped) continue;
    slot.stopped = true;
    routines_dirty_ = true;
    if (!slot.running) {
      slot.handle.destroy();
      slot.handle = {};
    }
    return;
  }
}

void Host::StopRoutinesOf(const Component& owner) {
  for (auto& slot : routines_) {
    if (slot.owner != &owner || slot.stopped) continue;
    slot.stopped = true;
    routines_dirty_ = true;
    if (!slot.running) {
      slot.handle.destroy();
      slot.handle = {};
    }
  }
}

// Runs twice per frame, the second time for end-of-frame waits.
void Host::ResumeRoutines(bool end_of_frame) {
  const std::int64_t frame = time_.frame_count;
  // Fixed in advance, so routines started during this pass are not visited in it.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const RoutineSlot& slot = routines_[i];
    if (slot.stopped || slot.running) continue;
    Routine::promise_type& p = slot.handle.promise();
    // A routine suspended in frame 7 is due in frame 8 at the earliest, even if it waits for zero
    // seconds.
    const bool later_frame = p.suspended_frame < frame;
    bool due = false;
    switch (p.wait) {
      case WaitKind::kGameSeconds:
        due = later_frame && time_.time_units >= p.until;
        break;
      case WaitKind::kRealSeconds:
        due = later_frame && time_.unscaled_time_units >= p.until;
        break;
      case WaitKind::kNextFrame:
        due = later_frame;
        break;
      case WaitKind::kCondition:
        due = later_frame && p.condition();
        break;
      case WaitKind::kEndOfFrame:
        // Needs no later frame: a wait begun during Update ends in the same frame.
        due = end_of_frame;
        break;
      case WaitKind::kNone:
        break;
    }
    if (due && end_of_frame == (p.wait == WaitKind::kEndOfFrame)) ResumeSlot(i);
  }
}

// Erasing shifts the indices that ResumeSlot relies on, so Step calls this after its routine
// passes are over.
void Host::SweepRoutines() {
  if (!routines_dirty_) return;
  std::erase_if(routines_, [](const RoutineSlot& s) { return s.stopped && !s.running; });
  routines_dirty_ = false;
}

std::size_t Host::routine_count() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s.stopped; }));
}

bool Host::IsRoutineRunning(RoutineHandle handle) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const auto& s) { return s.id == handle.id && !s.stopped; });
}

// --- The frame -------------------------------------------------------------------------------

void Host::RunPostedTasks() {
  // The two lists trade places, so that neither gives up its room.
  std::vector<std::function<void()>> tasks;
  tasks.swap(running_tasks_);
  {
    std::lock_guard lock(posted_mutex_);
    // The lock is held just for the swap. Tasks run without it and may therefore post more, which
    // wait for the next Step.
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
  tasks.clear();
  if (running_tasks_.capacity() < tasks.capacity()) running_tasks_.swap(tasks);
}

void Host::Step(float dt) {
  RunPostedTasks();
  RunSceneOperation();

  // From here until it is cleared, Destroy and UnloadScene put their work off.
  stepping_ = true;
  ui_layout_stale_ = true;
  time_.frame_count += 1;
  time_.unscaled_delta_time = dt;
  time_.delta_time = dt * time_.time_scale;
  if (dt != step_seconds_) {  // the fixed step is converted once
    step_seconds_ = dt;
    step_units_ = ToTimeUnits(dt);
  }
  const std::int64_t real_units = step_units_;
  // Whole units keep the clocks from drifting. With scale 0.5, 101 units give 50.5, rounded to 51;
  // scale 1 skips the floating-point step.
  time_.delta_time_units =
      time_.time_scale == 1.0f
          ? real_units
          : std::llround(static_cast<double>(real_units) * static_cast<double>(time_.time_scale));
  time_.unscaled_time_units += real_units;
  time_.time_units += time_.delta_time_units;
  time_.unscaled_time = ToSeconds(time_.unscaled_time_units);
  time_.time = ToSeconds(time_.time_units);

  starting_.clear();
  starting_.swap(pending_start_);  // the two lists trade places and keep their room
  // A component enabled by one of these hooks lands in pending_start_ and starts in the next
  // frame.
  for (std::size_t i = 0; i < starting_.size(); ++i) {
    Component* c = starting_[i];
    // One disabled before its first frame is queued again when it is enabled.
    if (c->live_ && !c->started_) {
      // Set before the call, so that a component disabled and enabled inside Start is not queued
      // again. It also skips a second entry of the same component.
      c->started_ = true;
      c->Start();
    }
  }

  // Both per-frame loops use this count, so a component added during the frame gets its first
  // Update and LateUpdate in the next.
  const std::size_t count = ticking_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = ticking_[i]; c != nullptr && c->started_ && !c->skips_update_) c->Update();

  ResumeRoutines(false);
  // Placed between the two hooks, so LateUpdate sees what the systems did in this frame.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Advance(time_);

  for (std::size_t i = 0; i < count && i < ticking_.size(); ++i) {
    Component* c = ticking_[i];
    if (c == nullptr || !c->started_) continue;
    if (!c->skips_late_update_) c->LateUpdate();
    // One that has neither per-frame hook leaves the list for good.
    if (c->skips_update_ && c->skips_late_update_) StopTicking(*c);
  }

  ResumeRoutines(true);
  // stepping_ is still set, so a destruction asked for by a hook joins the queue instead of
  // nesting.
  RunPendingDestroys();
  stepping_ = false;
  ui_layout_stale_ = true;
  SweepRoutines();

  // Compact the lists once they are mostly holes.
  if (live_holes_ > 64 && live_holes_ * 2 > live_.size()) {
    // With 65 holes a list of 100 is compacted, but one of 200 is not. No loop is walking the list
    // at this point, so entries may move.
    std::erase(live_, nullptr);
    live_holes_ = 0;
    // MakeDead finds a component by its slot, so each one must learn its new index.
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->update_slot_ = i;
  }
  if (ticking_holes_ > 64 && ticking_holes_ * 2 > ticking_.size()) {
    std::erase(ticking_, nullptr);
    ticking_holes_ = 0;
    for (std::size_t i = 0; i < ticking_.size(); ++i) ticking_[i]->tick_slot_ = i;
  }
}

}  // namespace engine
