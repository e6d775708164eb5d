#pragma once

#include "economy/currency.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game {

// The work button's effect until staff do the work: each tap earns the studio some coins.
class OfficeStatus : public engine::Component {
 public:
  Currency* coins = nullptr;
  double pay_per_work = 25.0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("coins", &OfficeStatus::coins);
    t.Field("pay_per_work", &OfficeStatus::pay_per_work);
  }

  int work_done() const { return work_done_; }
  void DoWork();

 private:
  int work_done_ = 0;
};

// Fills the top panel's bar as the in-game day goes by; the clock writes the date.
class TopPanel : public engine::Component {
 public:
  engine::ui::Image* day_bar = nullptr;  // fills as the day goes by

  template <class Table>
  static void Describe(Table& t) {
    t.Field("day_bar", &TopPanel::day_bar);
  }

  void LateUpdate() override;
  void Refresh();
};

}  // namespace game
