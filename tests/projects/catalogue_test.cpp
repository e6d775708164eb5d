// The catalogue's operations: combo lookups, unlocking, level multipliers and the per-world
// load and save of category state.
#include <gtest/gtest.h>

#include "project_fixtures.hpp"

namespace {

using Project::ProjectCategoryComboRating;
using projects_testing::ProjectTest;

// Adds nothing to ProjectTest; the name only groups these cases. Each case gets a freshly built
// catalogue, so it may rewrite combos, flags and balances without undoing them.
class CatalogueTest : public ProjectTest {};

TEST_F(CatalogueTest, TheFirstComboInListOrderDecidesAndIsTheOneDiscovered) {
  auto& second = assets.Create<Project::ProjectCategoryCombo>("ComboAX2");
  second.categories = {genre_y, genre_x};
  second.rating = ProjectCategoryComboRating::Bad;
  // Both combos match X, but only the second matches Y. X resolves to combo_ax by position
  // (Amazing), while Y passes over it to the second (Bad); swapping the list would turn X's rating
  // to Bad.
  category_a->combos = {combo_ax, &second};
  EXPECT_EQ(category_a->GetComboRating(genre_x), ProjectCategoryComboRating::Amazing);
  EXPECT_EQ(category_a->GetComboRating(genre_y), ProjectCategoryComboRating::Bad);
  category_a->DiscoverCombo(genre_x);
  EXPECT_TRUE(combo_ax->discovered);
  EXPECT_FALSE(second.discovered);
}

TEST_F(CatalogueTest, OnlyTheCategoryOwnListCountsAndAMissingComboIsNothing) {
  // A lists a combo with X; X lists none with A.
  EXPECT_EQ(category_a->GetComboRating(genre_x), ProjectCategoryComboRating::Amazing);
  EXPECT_EQ(genre_x->GetComboRating(category_a), ProjectCategoryComboRating::Nothing);
  EXPECT_EQ(category_b->GetCombo(genre_x), nullptr);
  category_b->DiscoverCombo(genre_x);  // nothing to discover, nothing breaks
  EXPECT_FALSE(combo_ax->discovered);
  EXPECT_STREQ(Project::ComboRatingName(ProjectCategoryComboRating::Underwhelming),
               "Underwhelming");
}

TEST_F(CatalogueTest, DiscoverChargesOnceAndOnlyWhenAffordableUnlessBypassed) {
  int raised = 0;
  // The listener sits on the channel the categories share through shared_data, so unlocking B and
  // unlocking Y both count in raised.
  host().CreateObject("L").AddComponent<ComponentListener>().Add(*discovered, [&] { ++raised; });
  coins->Load(200, 200);
  EXPECT_FALSE(category_b->Discover(false));  // costs 300
  EXPECT_FALSE(category_b->discovered());
  EXPECT_TRUE(category_b->Discover(true));  // bypassed: unlocked without charging
  EXPECT_EQ(coins->Value(), 200);
  EXPECT_EQ(raised, 1);
  coins->Load(1000, 1000);
  EXPECT_TRUE(genre_y->Discover(false));
  EXPECT_EQ(coins->Value(), 700);
  EXPECT_TRUE(genre_y->Discover(false));  // already unlocked: nothing charged, nothing raised
  EXPECT_EQ(coins->Value(), 700);
  EXPECT_EQ(raised, 2);
}

TEST_F(CatalogueTest, CategoriesSaveAndLoadTheirStateWithTheWorld) {
  category_a->starting_category = true;
  category_b->Discover(true);
  combo_ax->discovered = true;
  category_b->xp_system->Add(150);  // one level and 50 over
  categories->Save();
  genres->Save();
  auto& table = world->data.category_save_data.Value();
  // State is stored under the list's name, an underscore, then the asset's name and type, so
  // renaming a list or a category asset cuts it off from earlier saves. Combos and XP go to other
  // tables; the XP entry starts with the template's _key.
  ASSERT_TRUE(table.contains("Categories_B (Project.ProjectCategory)"));
  EXPECT_TRUE(table.at("Categories_B (Project.ProjectCategory)").discovered);
  EXPECT_TRUE(world->data.bools.Get("ComboAX_discovered", false));
  EXPECT_EQ(world->data.doubles.Get("category_B_lifetime_xp", 0.0), 150.0);

  // A starting category saved as locked still loads unlocked.
  world->data.category_save_data.Set("Categories_A (Project.ProjectCategory)", {false});
  // Cleared in memory so that the checks below depend on Load reading the saved values. The XP is
  // not cleared: adding the saved 150 to it would give 300 XP and level 3 instead of 1.
  category_b->save_data.discovered = false;
  combo_ax->discovered = false;
  categories->Load();
  EXPECT_TRUE(category_a->discovered());
  EXPECT_TRUE(category_b->discovered());
  EXPECT_TRUE(combo_ax->discovered);
  EXPECT_EQ(category_b->xp_system->curr_level(), 1);
  EXPECT_FLOAT_EQ(category_b->GetContributionMultiplier(), 1.5f);
  EXPECT_FLOAT_EQ(category_a->GetContributionMultiplier(), 1.0f);
}

TEST_F(CatalogueTest, WithoutSavedCombosLoadLeavesFlagsAndSaveWritesNone) {
  genres->save_combos = false;
  auto& combo = assets.Create<Project::ProjectCategoryCombo>("ComboXA");
  combo.categories = {category_a};
  combo.discovered = true;
  genre_x->combos = {&combo};
  // The saved false disagrees with the flag in memory, so a Load that read it would clear the
  // flag.
  world->data.bools.Set("ComboXA_discovered", false);
  genres->Load();
  EXPECT_TRUE(combo.discovered);
  // Emptied first, so that a single entry written by Save would show.
  world->data.bools.SetValue({});
  genres->Save();
  EXPECT_TRUE(world->data.bools.Value().empty());
}

TEST_F(CatalogueTest, EachCategoryGetsItsOwnCopyOfTheXPTemplate) {
  ASSERT_NE(category_a->xp_system, nullptr);
  ASSERT_NE(category_a->xp_system, category_b->xp_system);
  // 250 XP at 100 a level is level 2. If the categories shared the template, B and the template
  // would show that level too.
  category_a->xp_system->Add(250);
  EXPECT_EQ(category_a->xp_system->curr_level(), 2);
  EXPECT_EQ(category_b->xp_system->curr_level(), 0);
  EXPECT_EQ(xp_template->curr_level(), 0);
  // Levels past the multiplier list keep its last entry.
  category_a->xp_system->Add(1000);
  EXPECT_FLOAT_EQ(category_a->GetContributionMultiplier(), 2.0f);
}

TEST_F(CatalogueTest, QualityTexts) {
  quality->display_name = "Polished";
  quality->cost_multiplier = 1.5f;
  EXPECT_EQ(quality->CostMultiplierPercentText(), "150%");
  EXPECT_EQ(quality->NameWithMultiplierText(), "Polished (1.5x)");
  EXPECT_FLOAT_EQ(Settings().Price(), 150.0f);  // (50 + 50) × 1.5
}

}  // namespace
