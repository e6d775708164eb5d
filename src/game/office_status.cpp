#include "game/office_status.hpp"

#include <cmath>

#include "engine/format.hpp"
#include "engine/host.hpp"

namespace game {

double OfficeStatus::day_fraction() const {
  return std::fmod(elapsed_, kSecondsPerDay) / kSecondsPerDay;
}

void OfficeStatus::DoWork() {
  money += pay_per_work;
  ++work_done_;
}

void OfficeStatus::Update() {
  elapsed_ += host().time().delta_time;
}

void TopPanel::LateUpdate() {
  Refresh();
}

void TopPanel::Refresh() {
  if (status == nullptr) return;
  if (date_text != nullptr) date_text->text = "<b>Day " + std::to_string(status->day()) + "</b>";
  if (money_text != nullptr) money_text->text = "<b>$ " + engine::FormatN0(status->money) + "</b>";
  if (day_bar != nullptr) day_bar->fill_amount = static_cast<float>(status->day_fraction());
}

}  // namespace game
