// The authored project, marketing and world content holds together: unique keys, every combo
// rating in use, a multiplier for every category level, review texts for every score, and a
// first project with the default picks that the starting money buys and that ends its sales
// within 60 days.
#include "game/content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "marketing/user_base.hpp"
#include "projects/project.hpp"
#include "projects/project_reviews_manager.hpp"
#include "projects/project_sales_manager.hpp"
#include "worlds/world_data.hpp"

namespace {

// Loads the game's content into a new registry for each test and checks it mostly against lower
// bounds, so content can grow without edits here but cannot shrink below what the checks ask for.
class ProjectContentTest : public ::testing::Test {
 protected:
  ProjectContentTest() { game::LoadContent(assets); }
  // Builds a component from the values stored for it under key in OfficeSceneSettings. It is
  // returned by value and joins no scene object, so it serves for reading authored fields, not for
  // running.
  template <class T>
  T Component(const std::string& key) {
    T component;
    assets.Get<game::SceneSettings>("OfficeSceneSettings").Apply(component, key, assets);
    return component;
  }
  engine::AssetRegistry assets;
};

// insert gives false in second for a key that is already present, and the failure prints that key.
// EXPECT lets the loop go on, so one run names every duplicate. The items must not be null.
template <class T>
void ExpectUniqueKeys(const std::vector<T*>& items) {
  std::set<std::string> keys;
  for (const T* item : items) EXPECT_TRUE(keys.insert(item->key).second) << item->key;
}

TEST_F(ProjectContentTest, TheCatalogueIsComplete) {
  ExpectUniqueKeys(assets.All<Project::ProjectContribution>());
  ExpectUniqueKeys(assets.All<Project::ProjectQuality>());
  ExpectUniqueKeys(assets.All<Marketing::MarketingUserType>());
  ExpectUniqueKeys(assets.All<Marketing::MarketingOption>());
  const auto& type = assets.Get<Project::ProjectType>("AnimatedShort");
  EXPECT_EQ(type.valid_contributions.size(), 4u);
  EXPECT_EQ(type.valid_blockers.size(), 1u);
  EXPECT_GE(assets.Get<Project::ProjectQualities>("ProjectQualityList").Value().size(), 4u);
  const auto& categories = assets.Get<Project::ProjectCategories>("Categories").Value();
  const auto& genres = assets.Get<Project::ProjectCategories>("Genres").Value();
  EXPECT_GE(categories.size(), 8u);
  EXPECT_GE(genres.size(), 8u);
  ExpectUniqueKeys(categories);
  ExpectUniqueKeys(genres);
  // Repeated ratings collapse in the set, so the size of 5 checked below means that five different
  // ratings occur among the combos.
  std::set<Project::ProjectCategoryComboRating> ratings;
  for (const Project::ProjectCategory* category : categories)
    for (const Project::ProjectCategoryCombo* combo : category->combos) {
      ratings.insert(combo->rating);
      // Partners are compared by address, so a combo must point at the very assets listed in
      // Genres.
      for (const Project::ProjectCategory* partner : combo->categories)
        EXPECT_NE(std::find(genres.begin(), genres.end(), partner), genres.end());
    }
  EXPECT_EQ(ratings.size(), 5u);
  const auto* shared = categories.front()->category_shared_data;
  ASSERT_NE(shared, nullptr);
  const auto* template_xp =
      assets.Get<Project::ProjectCategories>("Categories")._xp_system_template;
  ASSERT_NE(template_xp, nullptr);
  // Levels start at 0, so a top level of 10 needs 11 multipliers, for levels 0 to 10.
  EXPECT_GE(shared->contribution_multipliers_by_level.size(),
            static_cast<std::size_t>(template_xp->_xp_idle_attribute->CurrTotalMaxLevel() + 1));
  EXPECT_GE(assets.Get<Marketing::MarketingOptions>("MarketingOptionList").Value().size(), 4u);
  EXPECT_GE(assets.Get<Marketing::CurrentUserBase>("UserBase")._marketing_user_types.size(), 3u);
}

TEST_F(ProjectContentTest, EveryScoreHasAReviewText) {
  const auto reviews = Component<Project::ProjectReviewsManager>("Projects/ProjectReviewsManager");
  EXPECT_GE(reviews._review_text_options.size(), 10u);
  // Both bounds count as inside, so neighbouring ranges may share an end point. Ranges that stop
  // at 3.0 and resume at 3.1 would leave a score near 3.05 without a text.
  for (float score = 0; score <= 10.0f; score += 0.05f) {
    const bool fits = std::any_of(reviews._review_text_options.begin(),
                                  reviews._review_text_options.end(), [score](const auto& text) {
                                    return text.lower_bound_review_score <= score &&
                                           score <= text.upper_bound_review_score;
                                  });
    EXPECT_TRUE(fits) << score;
  }
  EXPECT_FALSE(reviews._reviewer_icons->Value().empty());
}

TEST_F(ProjectContentTest, TheFirstProjectWithTheDefaultPicksIsAffordableAndSoldWithin60Days) {
  Project::ProjectSettings defaults{
      "First", &assets.Get<Project::ProjectType>("AnimatedShort"),
      assets.Get<Project::SharedProjectCategory>("ChosenCategory").Value(),
      assets.Get<Project::SharedProjectCategory>("ChosenGenre").Value(),
      assets.Get<Project::SharedProjectQuality>("ChosenQuality").Value()};
  // ASSERT stops the test here, because the picks are dereferenced below.
  ASSERT_NE(defaults.category, nullptr);
  ASSERT_NE(defaults.genre, nullptr);
  ASSERT_NE(defaults.quality, nullptr);
  EXPECT_TRUE(defaults.category->starting_category);
  EXPECT_TRUE(defaults.genre->starting_category);
  EXPECT_LE(defaults.Price(), assets.Get<World::WorldContainer>("CurrentWorld").starting_gold());
  const auto sales = Component<Project::ProjectSalesManager>("Projects/ProjectSalesManager");
  EXPECT_GT(sales._unit_sale_price, 0);
  // Production comes before sales, so their lengths add up: 10 days of work and 50 days of sales
  // would just fit.
  EXPECT_LE(defaults.quality->duration_in_days + sales._days_to_sell_for, 60);
}

// The shapes a sales period can take are keyed over its days (day 0 to the last one) and sell
// something on each of them.
TEST_F(ProjectContentTest, EverySalesShapeThatCanBePickedCoversTheSalesPeriod) {
  const auto sales = Component<Project::ProjectSalesManager>("Projects/ProjectSalesManager");
  const auto& shapes = sales._porportion_of_sales_by_day_list;
  ASSERT_FALSE(shapes.empty());
  // A lone shape counts as pickable; with more than one, the last is left out, so four shapes give
  // the indexes 0 to 2.
  const std::size_t pickable = shapes.size() == 1 ? 1 : shapes.size() - 1;
  for (std::size_t i = 0; i < pickable; ++i) {
    ASSERT_NE(shapes[i], nullptr);
    // The checks in the day loop print only the day, so the trace adds which shape failed.
    SCOPED_TRACE(shapes[i]->name());
    ASSERT_GE(shapes[i]->curve.keys.size(), 2u);
    // Days count from 0, so a 30-day period ends on day 29 and the last key must lie at or after
    // 29.
    EXPECT_GE(shapes[i]->curve.keys.back().time, static_cast<float>(sales._days_to_sell_for - 1));
    for (int day = 0; day < sales._days_to_sell_for; ++day)
      EXPECT_GT(shapes[i]->EvaluateClamped(static_cast<float>(day)), 0.0f) << day;
  }
}

}  // namespace
