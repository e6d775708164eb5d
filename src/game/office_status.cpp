/*
 * Pays coins for each tap of work and sets the day bar to the elapsed share of the day: 06:00
 * gives 360 / 1440 = 0.25.
 */
#include "game/office_status.hpp"

#include "calendar/time_manager.hpp"
#include "engine/host.hpp"

namespace game {

void OfficeStatus::DoWork() {
  if (coins != nullptr) coins->Add(pay_per_work, true);
  ++work_done_;
}

void TopPanel::LateUpdate() {
  Refresh();
}

void TopPanel::Refresh() {
  if (day_bar != nullptr) {
    const DateTimeData now = TimeManager::GetDateTimeData();
    day_bar->fill_amount = static_cast<float>(now._hour * 60 + now._minutes) / (24.0f * 60.0f);
  }
}

}  // namespace game
