#pragma once

#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"

// Two whole numbers, compared field by field.
struct IntIntPair {
  int item_1 = 0;
  int item_2 = 0;

  IntIntPair() = default;
  IntIntPair(int item1, int item2) : item_1(item1), item_2(item2) {}
  friend bool operator==(const IntIntPair&, const IntIntPair&) = default;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("item_1", &IntIntPair::item_1);
    t.Field("item_2", &IntIntPair::item_2);
  }
};

// A designer-facing optional value.
template <class T>
struct OptionalTypePair {
  bool is_active = false;
  T value{};

  OptionalTypePair() = default;
  OptionalTypePair(bool active, T v) : is_active(active), value(std::move(v)) {}

  template <class Table>
  static void Describe(Table& t) {
    t.Field("is_active", &OptionalTypePair::is_active);
    t.Field("value", &OptionalTypePair::value);
  }
};

// Which plain channel to raise for which payload value.
template <class T>
struct GameEventTriggerPair {
  GameEvent* game_event = nullptr;
  T value{};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("game_event", &GameEventTriggerPair::game_event);
    t.Field("value", &GameEventTriggerPair::value);
  }
};

// Maps the payload of a data channel to one of several plain channels.
class DataTrigger : public engine::Asset {
 public:
  virtual void SetupListener(engine::SceneObject& listener_parent) = 0;
};

template <class T>
class DataTriggerGeneric : public DataTrigger {
 public:
  GameEventData* _event_to_listen_for = nullptr;
  std::vector<GameEventTriggerPair<T>> _event_to_fire_trigger_pairs;
  ComponentListener* _listener = nullptr;  // set at run time

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_event_to_listen_for", &DataTriggerGeneric::_event_to_listen_for);
    t.Field("_event_to_fire_trigger_pairs", &DataTriggerGeneric::_event_to_fire_trigger_pairs);
  }

  void SetupListener(engine::SceneObject& listener_parent) override {
    _listener = &listener_parent.AddComponent<ComponentListener>();
    _listener->Setup();
    if (_event_to_listen_for == nullptr) {
      engine::LogWarning("[" + name() + "] has no channel to listen for");
      return;
    }
    _listener->Add(*_event_to_listen_for,
                   std::function<void(const engine::Box&)>(
                       [this](const engine::Box& value) { HandleEventReceived(value); }));
  }

  // Raises the channel of the first pair whose value equals the payload; a payload of another
  // type, or none, fires nothing.
  void HandleEventReceived(const engine::Box& value) {
    const T* payload = value.As<T>();
    if (payload == nullptr) return;
    for (const auto& pair : _event_to_fire_trigger_pairs) {
      if (pair.value == *payload) {
        if (pair.game_event != nullptr) pair.game_event->Raise(name(), true);
        return;
      }
    }
  }
};

class DataTriggerIntIntPair : public DataTriggerGeneric<IntIntPair> {
 public:
  static constexpr std::string_view kTypeName = "DataTriggerIntIntPair";
};

// Sets up each of its data triggers on its own object when it is created.
class DataTriggerListener : public engine::Component {
 public:
  std::vector<DataTrigger*> _data_triggers;

  DataTriggerListener() = default;
  explicit DataTriggerListener(std::vector<DataTrigger*> data_triggers)
      : _data_triggers(std::move(data_triggers)) {}

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_triggers", &DataTriggerListener::_data_triggers);
  }

  void Awake() override;
};

// Turns a raise of any of several channels into one raise of another.
class TriggerListener : public engine::Component {
 public:
  std::vector<GameEvent*> _triggers;
  GameEvent* _event_to_send = nullptr;
  ComponentListener* _listener = nullptr;  // created at run time

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_triggers", &TriggerListener::_triggers);
    t.Field("_event_to_send", &TriggerListener::_event_to_send);
  }

  void Start() override;
  void Trigger();
};
