/*
 * Wires channels at run time: one component lets each data trigger attach its listener to this
 * object, the other forwards several channels into one.
 */
#include "core/data_trigger.hpp"

void DataTriggerListener::Awake() {
  for (DataTrigger* trigger : _data_triggers)
    if (trigger != nullptr) trigger->SetupListener(object());
}

void TriggerListener::Start() {
  _listener = &object().AddComponent<ComponentListener>();
  _listener->Setup();
  _listener->Add(_triggers, std::function<void()>([this] { Trigger(); }));
}

void TriggerListener::Trigger() {
  if (_event_to_send != nullptr) _event_to_send->Raise(name(), true);
}
