// The sales panel's weekly points and revenue axis, from a sales record alone.
#include <gtest/gtest.h>

#include <vector>

#include "projects/project_panels.hpp"

namespace {

// One entry per revenue, in the order given, with units at a tenth of the revenue and the first
// field left at its default.
Project::ProjectSalesData SalesOf(const std::vector<float>& revenues) {
  Project::ProjectSalesData sales;
  for (float revenue : revenues) sales.sales_data.push_back({{}, revenue / 10, revenue});
  return sales;
}

TEST(SalesGraph, FullWeeksGivePointsAndATrailingPartWeekOnlyWhenItEarned) {
  struct Case {
    const char* name;
    std::vector<float> revenues;
    std::vector<glm::vec2> points;
  };
  const std::vector<float> two_weeks(14, 100.0f);
  // Day index 14 opens a third week (14 / 7 = 2), so the last point sits at x = 2 and carries the
  // 40 of its single day.
  std::vector<float> fifteen = two_weeks;
  fifteen.push_back(40);
  std::vector<float> fifteen_idle = two_weeks;
  fifteen_idle.push_back(0);
  const Case cases[] = {
      {"fifteen days", fifteen, {{0, 700}, {1, 700}, {2, 40}}},
      {"fourteen days", two_weeks, {{0, 700}, {1, 700}}},
      {"a fifteenth day without sales", fifteen_idle, {{0, 700}, {1, 700}}},
      {"a full week without sales", std::vector<float>(7, 0.0f), {{0, 0}}},
      {"no sales days", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Project::WeeklyRevenuePoints(SalesOf(c.revenues)), c.points) << c.name;
}

TEST(SalesGraph, TheRevenueAxisReachesTwelveTimesTheFirstDayOr5000) {
  // Only the first day counts: 250 × 12 = 3000, not 900 × 12. 5000 is the value for an empty
  // record, not a lower bound.
  EXPECT_FLOAT_EQ(Project::RevenueAxisTop(SalesOf({250, 900, 10})), 3000.0f);
  EXPECT_FLOAT_EQ(Project::RevenueAxisTop(SalesOf({})), 5000.0f);
}

}  // namespace
