#pragma once

// Small behaviour-machine pieces for tests: actions that record what they were asked and keep
// their completions for the test to call, decisions with a scripted answer, and a controller that
// walks and waits on timed routines.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.hpp"
#include "staff/fsm.hpp"

namespace testing_support {

// Records every Act and Interrupt in a shared journal ("Act X", "Interrupt X"); completes inside
// Act when `at_once`, otherwise keeps the completion in `pending` for the test.
class RecordingAction : public FSM::Action::Base {
 public:
  RecordingAction(std::string name, std::vector<std::string>& journal, bool at_once = false)
      : journal_(&journal), at_once_(at_once) {
    set_name(std::move(name));
  }
  void Act(FSM::FSMController&, FSM::ActionOnComplete action_on_complete) override {
    journal_->push_back("Act " + name());
    if (at_once_) {
      action_on_complete();
    } else {
      pending.push_back(action_on_complete);
    }
  }
  void Interrupt(FSM::FSMController&) override { journal_->push_back("Interrupt " + name()); }
  FSM::Action::Completion completes() const override {
    return at_once_ ? FSM::Action::Completion::kAtOnce : FSM::Action::Completion::kLater;
  }
  // Calls the oldest kept completion.
  void CompleteOldest() {
    FSM::ActionOnComplete next = pending.front();
    pending.erase(pending.begin());
    next();
  }

  std::vector<FSM::ActionOnComplete> pending;

 private:
  std::vector<std::string>* journal_;
  bool at_once_;
};

// Answers `answer` and counts how often it was asked.
class ScriptedDecision : public FSM::Decision::Base {
 public:
  explicit ScriptedDecision(bool answer_with) : answer(answer_with) {}
  bool Decide(FSM::FSMController&) override {
    ++evaluations;
    return answer;
  }
  bool answer;
  int evaluations = 0;
};

// A controller whose walk to the target and idling each take one second of game time, and whose
// Hide and Show complete at once.
class WalkingController : public FSM::FSMController {
 public:
  void Move(FSM::ActionOnComplete action_on_complete) override {
    is_moving = true;
    walk_ = StartRoutine(Walk(action_on_complete));
  }
  void StopMoving() override {
    StopRoutine(walk_);
    is_moving = false;
  }
  void Idle(FSM::ActionOnComplete action_on_complete) override {
    is_idling = true;
    StartRoutine(Wait(action_on_complete));
  }
  void Hide(FSM::ActionOnComplete action_on_complete) override {
    hidden = true;
    action_on_complete();
  }
  void Show(FSM::ActionOnComplete action_on_complete) override {
    hidden = false;
    action_on_complete();
  }

  bool hidden = false;
  std::vector<glm::vec3> path_requests;

 protected:
  void CalculatePathToTarget(glm::vec3 target) override { path_requests.push_back(target); }

 private:
  engine::Routine Walk(FSM::ActionOnComplete done) {
    co_await engine::WaitForSeconds{1.0f};
    if (current_target != nullptr) object().set_position(current_target->position());
    is_moving = false;
    finished_moving = true;
    done();
  }
  engine::Routine Wait(FSM::ActionOnComplete done) {
    co_await engine::WaitForSeconds{1.0f};
    is_idling = false;
    done();
  }
  engine::RoutineHandle walk_;
};

}  // namespace testing_support
