/*
 * Adds up the per-day sales entries afresh on each call, so the totals follow the list and are
 * zero without entries.
 */
#include "projects/project_save_data.hpp"

namespace Project {

float ProjectSalesData::GetTotalUnitsSold() const {
  float total = 0;
  for (const ProjectSalesDataEntry& entry : sales_data) total += entry.units_sold;
  return total;
}

float ProjectSalesData::GetTotalRevenue() const {
  float total = 0;
  for (const ProjectSalesDataEntry& entry : sales_data) total += entry.revenue_generated;
  return total;
}

}  // namespace Project
