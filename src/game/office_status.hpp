#pragma once

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game {

// A stand-in for the studio's bank account until the currencies exist: a money balance that
// work adds to.
class OfficeStatus : public engine::Component {
 public:
  double money = 0.0;
  double pay_per_work = 25.0;

  int work_done() const { return work_done_; }
  void DoWork();

 private:
  int work_done_ = 0;
};

// Writes the money and how much of the in-game day has gone by into the top panel every frame;
// the clock writes the date.
class TopPanel : public engine::Component {
 public:
  OfficeStatus* status = nullptr;
  engine::ui::Text* money_text = nullptr;
  engine::ui::Image* day_bar = nullptr;  // fills as the day goes by

  void LateUpdate() override;
  void Refresh();
};

}  // namespace game
