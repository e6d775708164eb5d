#pragma once

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game {

// A stand-in for the studio's calendar and bank account until those systems exist: counts
// in-game days from the game time and keeps a money balance that work adds to.
class OfficeStatus : public engine::Component {
 public:
  static constexpr double kSecondsPerDay = 144.0;  // six game seconds an hour

  double money = 0.0;
  double pay_per_work = 25.0;

  int day() const { return 1 + static_cast<int>(elapsed_ / kSecondsPerDay); }
  double day_fraction() const;  // how much of today has gone by, 0..1
  int work_done() const { return work_done_; }
  void DoWork();

  void Update() override;

 private:
  double elapsed_ = 0.0;
  int work_done_ = 0;
};

// Writes the status into the top panel's widgets every frame.
class TopPanel : public engine::Component {
 public:
  OfficeStatus* status = nullptr;
  engine::ui::Text* date_text = nullptr;
  engine::ui::Text* money_text = nullptr;
  engine::ui::Image* day_bar = nullptr;  // fills as the day goes by

  void LateUpdate() override;
  void Refresh();
};

}  // namespace game
