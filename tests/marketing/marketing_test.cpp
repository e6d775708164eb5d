// The user base, campaigns and the marketing panel's purchase sections.
#include <gtest/gtest.h>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "economy/reward_alert.hpp"
#include "marketing/marketing_manager.hpp"
#include "marketing/user_base.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::AnimationCurve;
using Marketing::MarketingUserType;

// A separate base, listed before HostTest, because bases are built in order and destroyed in
// reverse: the assets exist before the host and outlive it, so host objects can hold plain
// pointers to them.
struct WithAssets {
  engine::AssetRegistry assets;
};

class MarketingTest : public WithAssets, public testing_support::HostTest {
 protected:
  // Builds the assets first, then the prefabs that refer to them by name, and binds those last.
  // Names such as "Coins" or "Finished" in the JSON must match the names given to Create here.
  MarketingTest() {
    persistent = &assets.Create<User::Data::UserDataPersistentContainer>("Persistent");
    world = &assets.Create<User::Data::UserDataWorldContainer>("World");
    linear = &Curve("Linear", AnimationCurve::Linear(0, 0, 1, 1));
    casual = &Type("Casual", "casual");
    fans = &Type("Fans", "fans");
    critics = &Type("Critics", "critics");
    user_base = &assets.Create<Marketing::CurrentUserBase>("UserBase");
    user_base->_user_data_persistent = persistent;
    user_base->_marketing_user_types = {casual, fans, critics};
    auto& kind = assets.Create<CurrencyType>("CoinsType");
    kind.icon = "icon_coin";
    coins = &assets.Create<Currency>("Coins");
    coins->type = &kind;
    option = &assets.Create<Marketing::MarketingOption>("Flyers");
    option->key = "flyers";
    option->display_name = "Flyers";
    option->icon = "icon_flyers";
    option->cost = 100;
    option->duration_seconds = 1;
    // Each entry holds a curve, a range and a user type. A random number goes through the curve
    // and picks a point in the range: with the linear curve, 0.5 in {100, 300} wins 200 casual
    // users.
    option->marketing_acquisition_chances = {{linear, {100, 300}, casual}, {linear, {0, 10}, fans}};
    notifications = &assets.Create<GameEventData>("Notifications");
    results_channel = &assets.Create<GameEventData>("Results");
    finished = &assets.Create<GameEventData>("Finished");
    purchased = &assets.Create<GameEventString>("Purchased");
    current = &assets.Create<Project::SharedProject>("Current");
    on_sale = &assets.Create<Project::SharedProjects>("OnSale");
    // The panel's rows, connected to the assets above.
    section_prefab = &assets.Create<engine::Prefab>("Section");
    // Fields of the section name either an asset or a child object; a deeper child is given as a
    // path, as in "In Progress/Text". Renaming a child below means changing its field as well.
    // "_purchase_marketing_option" is the Finished event, on which MakeManager listens to apply a
    // campaign.
    section_prefab->root = nlohmann::json::parse(R"({
      "name": "Section", "rect": {}, "components": [
        {"type": "Image"},
        {"type": "MarketingOptionPurchaseSection", "_currency": "Coins",
         "_current_project": "Current", "_current_sales_projects": "OnSale",
         "_purchase_marketing_string": "Purchased", "_purchase_marketing_option": "Finished",
         "_icon": "Icon", "_currency_icon": "Currency Icon", "_name_text": "Name",
         "_hype_text": "Hype", "_audience_text": "Audience", "_duration_text": "Duration",
         "_cost_text": "Cost", "_purchase_button": "Buy", "_in_progress_overlay": "In Progress",
         "_in_progress_text": "In Progress/Text"}],
      "children": [
        {"name": "Icon", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "Currency Icon", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "Name", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Hype", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Audience", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Duration", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Cost", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Buy", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "In Progress", "rect": {}, "components": [{"type": "Image"}],
         "children": [{"name": "Text", "rect": {}, "components": [{"type": "Text"}]}]}]})");
    results_prefab = &assets.Create<engine::Prefab>("Result");
    // Only one icon and one amount are listed, so a result row has room for a single user type.
    results_prefab->root = nlohmann::json::parse(R"({
      "name": "Result", "rect": {"size_delta": [0, 28]}, "components": [
        {"type": "MarketingResultsPanel", "_date_text": "Date", "_option_text": "Option",
         "_icons": ["Icon"], "_amounts": ["Amount"]}],
      "children": [
        {"name": "Date", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Option", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Icon", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "Amount", "rect": {}, "components": [{"type": "Text"}]}]})");
    assets.Finish();
    engine::RegisterEngineComponents(types);
    Marketing::RegisterMarketingComponents(types);
    engine::BindPrefabs(assets, {nullptr, &types, nullptr});
    // Ten times the option's cost of 100, so one purchase leaves 900.
    coins->Load(1000, 1000);
    TimeManager::_date_time = DateTimeData(9, 2, 3, 9, 0);  // the 2nd week of February, year 3
  }

  AnimationCurveSO& Curve(const std::string& name, AnimationCurve curve) {
    auto& asset = assets.Create<AnimationCurveSO>(name);
    asset.curve = std::move(curve);
    return asset;
  }
  // The key is the name under which a type's count is saved. Both curves are linear, so a chance
  // depends only on the ranges a test sets and on the score it passes in.
  MarketingUserType& Type(const std::string& name, const std::string& key) {
    auto& type = assets.Create<MarketingUserType>(name);
    type.display_name = name;
    type.key = key;
    type.icon = "icon_" + key;
    type.chance_to_purchase_ac = linear;
    type.chance_to_purchase_multiple_ac = linear;
    return type;
  }
  // A purchase section for the option, as the panel makes one.
  Marketing::MarketingOptionPurchaseSection& MakeSection(engine::SceneObject& parent) {
    auto& section = *section_prefab->Instantiate(parent)
                         .GetComponent<Marketing::MarketingOptionPurchaseSection>();
    // The option must be set before Setup, which fills the row's texts from it.
    section._marketing_option = option;
    section.Setup();
    return section;
  }

  // Wires a manager to the fixture's assets and records what it raises: notifications go to
  // notices as "title | description", and campaign results to results. The last listener closes
  // the loop with the purchase section, whose Finished event leads to the manager's
  // PurchaseMarketing.
  Marketing::MarketingManager& MakeManager() {
    auto& object = host().CreateObject("MarketingManager");
    auto& manager = object.AddComponent<Marketing::MarketingManager>();
    manager._currency = coins;
    manager._current_user_base = user_base;
    manager._show_notification = notifications;
    manager._marketing_results = results_channel;
    manager._user_data_word = world;
    manager._random = &random;
    auto& listen = object.AddComponent<ComponentListener>();
    listen.Add(*notifications, [this](const engine::Box& box) {
      const auto* info = box.As<RewardAlertInfo>();
      notices.push_back(info->title + " | " + info->description);
    });
    listen.Add(*results_channel, [this](const engine::Box& box) {
      results.push_back(*box.As<Marketing::MarketingResults>());
    });
    // Capturing the manager by reference works because the listener sits on the same object as the
    // manager.
    listen.Add(*finished, [&manager](const engine::Box& box) { manager.PurchaseMarketing(box); });
    return manager;
  }

  // Seeded with a fixed number so that runs repeat; tests that need exact winnings script the
  // draws instead.
  engine::Random random{11};
  User::Data::UserDataPersistentContainer* persistent = nullptr;
  User::Data::UserDataWorldContainer* world = nullptr;
  AnimationCurveSO* linear = nullptr;
  MarketingUserType* casual = nullptr;
  MarketingUserType* fans = nullptr;
  MarketingUserType* critics = nullptr;
  Marketing::CurrentUserBase* user_base = nullptr;
  Currency* coins = nullptr;
  Marketing::MarketingOption* option = nullptr;
  GameEventData* notifications = nullptr;
  GameEventData* results_channel = nullptr;
  GameEventData* finished = nullptr;
  GameEventString* purchased = nullptr;
  engine::Prefab* section_prefab = nullptr;
  engine::Prefab* results_prefab = nullptr;
  engine::ComponentTypes types;
  Project::SharedProject* current = nullptr;
  Project::SharedProjects* on_sale = nullptr;
  std::vector<std::string> notices;
  std::vector<Marketing::MarketingResults> results;
};

TEST_F(MarketingTest, ASmallUserBaseIsSeededAtLoad) {
  user_base->Load();  // nothing saved
  // With nothing saved, the seeded counts are 500 + 1000 + 500 = 2000 users.
  EXPECT_EQ(user_base->CountOf(casual), 500);
  EXPECT_EQ(user_base->CountOf(fans), 1000);
  EXPECT_EQ(user_base->CountOf(critics), 500);
  for (auto [saved, expected] :
       {std::pair{1999.0f, 2000.0f}, {2000.0f, 2000.0f}, {3000.0f, 3000.0f}}) {
    // The saved users are all critics, which tells seeding apart from adding. A total of 1999 is
    // replaced by the seeded 2000, since adding would give 3999, while 3000 is kept as saved. For
    // 2000 the total is the same either way.
    persistent->data.floats.SetValue({{"casual", 0}, {"fans", 0}, {"critics", saved}});
    user_base->Load();
    EXPECT_EQ(user_base->GetCount(), expected) << saved;
  }
  EXPECT_EQ(user_base->CountOf(critics), 3000);
  user_base->Add({{fans, 25}});
  user_base->Save();
  // Fans were loaded as 0, so adding 25 and saving writes 25 under the type's key.
  EXPECT_EQ(persistent->data.floats.Get("fans", 0), 25);
}

TEST_F(MarketingTest, UnitsSoldRoundPerTypeAndReadTheCurvesOnAZeroToOneScale) {
  casual->chance_to_purchase = {0, 1};
  casual->chance_to_purchase_multiple = {0, 0};
  // The score is divided by the maximum before the curve is read: 10 of 10 reads the linear curve
  // at 1 and 0 of 10 at 0, which the range {0, 1} passes on unchanged.
  EXPECT_FLOAT_EQ(casual->GetPercentUsersPurchased(10, 10), 1.0f);
  EXPECT_FLOAT_EQ(casual->GetPercentUsersPurchased(0, 10), 0.0f);
  // With equal ends the range gives one half whatever the score, so the 5 passed below does not
  // matter.
  casual->chance_to_purchase = {0.5f, 0.5f};
  user_base->dictionary = {{casual, 1001}};
  EXPECT_FLOAT_EQ(user_base->GetUnitsSold(5), 500);  // 500.5
  user_base->dictionary = {{casual, 1003}};
  // Halves round to the even neighbour: 500.5 went down to 500, and 501.5 goes up to 502.
  EXPECT_FLOAT_EQ(user_base->GetUnitsSold(5), 502);  // 501.5
  fans->chance_to_purchase = {0.1f, 0.1f};
  fans->chance_to_purchase_multiple = {1, 1};  // each buyer takes two
  user_base->dictionary.emplace_back(fans, 100);
  // The 100 fans give 10 buyers who take two each, so 20 units join the 502 from casual users.
  // Each type is rounded before the sum is taken.
  EXPECT_FLOAT_EQ(user_base->GetUnitsSold(5), 522);
}

TEST_F(MarketingTest, CampaignResultsAndRanges) {
  // One number is drawn per chance, in list order: 0.5 gives 100 + 0.5 * 200 = 200 casual users,
  // and 1.0 gives the top of {0, 10}.
  random.ScriptFloats({0.5f, 1.0f});
  const auto won = option->GetResults(random);
  ASSERT_EQ(won.size(), 2u);
  EXPECT_EQ(won[0], (std::pair{casual, 200.0f}));
  EXPECT_EQ(won[1], (std::pair{fans, 10.0f}));
  // A later chance for the same type replaces the earlier one.
  option->marketing_acquisition_chances.push_back({linear, {1, 1}, casual});
  // The third draw belongs to the added chance, whose range {1, 1} gives 1 for any number. The
  // list keeps two entries with casual still first, now holding 1 instead of 200.
  random.ScriptFloats({0.5f, 1.0f, 0.0f});
  const auto replaced = option->GetResults(random);
  EXPECT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].second, 1.0f);
  // The range sums every chance, including the one whose result gets replaced: 100 + 0 + 1 = 101
  // and 300 + 10 + 1 = 311.
  const MinMaxFloat range = option->GetAudienceRange();
  EXPECT_EQ(range.min, 101);
  EXPECT_EQ(range.max, 311);
  EXPECT_EQ(option->HypeText(), "<b>+0</b> \n Hype");
}

TEST_F(MarketingTest, AppliedCampaignsGrowTheUserBaseAndReportOnlyWhatWasWon) {
  auto& manager = MakeManager();
  user_base->Setup();
  // The draws win 200 casual users and 0 fans; the notice checked below therefore names casual
  // users alone.
  random.ScriptFloats({0.5f, 0.0f});
  manager.PurchaseMarketing(*option);
  EXPECT_EQ(coins->Value(), 900);
  EXPECT_EQ(user_base->CountOf(casual), 200);
  ASSERT_EQ(results.size(), 1u);
  // Year 3, month 2, week 2, from the date set in the fixture.
  EXPECT_EQ(results[0].date, "3.2.2");
  EXPECT_EQ(results[0].marketing_option, option);
  EXPECT_EQ(notices, std::vector<std::string>{"Flyers Complete! | You acquired: Casual [200]"});
  coins->Load(50, 50);
  manager.PurchaseMarketing(*option);  // too expensive: nothing happens
  EXPECT_EQ(results.size(), 1u);
  option->marketing_acquisition_chances = {};
  // The boxed overload is the one the Finished event calls after a section has already taken the
  // money, so the balance stays at 50 although the cost is 100. With no chances left the campaign
  // wins nobody, yet it still sends a notice.
  manager.PurchaseMarketing(engine::Box::Of(option));  // paid already: no charge
  EXPECT_EQ(coins->Value(), 50);
  EXPECT_EQ(notices.back(), "Flyers Complete! | You acquired: ");
  manager.PurchaseMarketing(engine::Box::Of(std::string("flyers")));  // ignored
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(MarketingTest, APurchaseSectionChargesCountsDownInRealSecondsThenApplies) {
  // The manager is needed only for its listener, which applies the campaign when the section's
  // countdown ends.
  MakeManager();
  user_base->Setup();
  auto& parent = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& section = MakeSection(parent);
  EXPECT_EQ(section._duration_text->text, "0:00:01");
  // The sums of the two ranges: 100 + 0 and 300 + 10.
  EXPECT_EQ(section._audience_text->text, "100 - 310");
  EXPECT_FALSE(section.CanPurchase());  // no project running or on sale
  auto project = std::make_shared<Project::Project>(
      Project::ProjectSettings{}, TimeManager::GetDateTimeData(), nullptr, nullptr);
  // This project is neither completed nor on sale, which counts as running and is enough to allow
  // a purchase.
  current->SetValue(project);
  EXPECT_TRUE(section.CanPurchase());
  section.SetLive(true);
  std::vector<std::string> keys;
  host().CreateObject("Keys").AddComponent<ComponentListener>().Add(
      *purchased, [&](const std::string& key) { keys.push_back(key); });
  host().set_time_scale(0);  // the countdown ignores the game's pause
  section.Purchase();
  // The money is taken and the key raised when the purchase starts; users and results come only
  // when the countdown ends.
  EXPECT_EQ(coins->Value(), 900);
  EXPECT_EQ(keys, std::vector<std::string>{"flyers"});
  EXPECT_EQ(section._in_progress_text->text, "Marketing in Progress... 0:00:01");
  StepSeconds(0.5);
  EXPECT_TRUE(results.empty());
  // The two halves make up the option's one second, so the campaign is applied on this step and
  // not before.
  StepSeconds(0.5);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(section.in_progress());
  EXPECT_EQ(coins->Value(), 900);  // charged once
  // Live: a money change re-evaluates the button.
  coins->Set(10);
  EXPECT_FALSE(section._purchase_button->interactable);
  coins->Set(1000);
  EXPECT_TRUE(section._purchase_button->interactable);
  // A campaign of 0 seconds applies at once.
  option->duration_seconds = 0;
  section.Purchase();
  EXPECT_EQ(results.size(), 2u);
  section.SetLive(false);
}

// With the panel open, the Buy button follows the studio: a running project or any project
// still selling opens the campaigns, whatever the current project is; and it keeps following
// the money after the balances are loaded again.
TEST_F(MarketingTest, TheBuyButtonFollowsEveryProjectOnSaleAndSurvivesACurrencyLoad) {
  auto& parent = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& section = MakeSection(parent);
  section.SetLive(true);
  // Builds a project in one of the states the button depends on. A negative days_remaining leaves
  // out the sales data, as for a project not yet released; 0 means its sales have ended, and a
  // positive number that it still sells.
  const auto project = [](int days_remaining, bool completed) {
    auto made = std::make_shared<Project::Project>(
        Project::ProjectSettings{}, TimeManager::GetDateTimeData(), nullptr, nullptr);
    made->completed = completed;
    if (days_remaining >= 0) made->sales = Project::ProjectSalesData{{}, days_remaining, 3};
    return made;
  };
  EXPECT_FALSE(section._purchase_button->interactable);
  // A project started while the panel is open opens the campaigns at once.
  current->SetValue(project(-1, false));
  EXPECT_TRUE(section._purchase_button->interactable);

  // An older project still sells while the newer current one waits for its release.
  auto older = project(4, true);
  // The project whose sales have ended comes first, so looking at the first entry alone would
  // wrongly keep the button off.
  on_sale->SetValue(Project::SharedProjects::List{project(0, true), older});
  current->SetValue(project(-1, true));
  EXPECT_TRUE(section.CanPurchase());
  EXPECT_TRUE(section._purchase_button->interactable);
  // Changing the days in place sets no shared value, so this asks CanPurchase, which reads the
  // projects when called, and not the button. The 4 days are put back because the balance checks
  // below need a project on sale.
  older->sales->sales_days_remaining = 0;
  EXPECT_FALSE(section.CanPurchase());
  older->sales->sales_days_remaining = 4;

  // A load of the balances while the panel is open: the button follows the loaded balance and
  // every later change of it.
  coins->Load(50, 50);
  section.OnCurrencyLoaded();
  EXPECT_FALSE(section._purchase_button->interactable);
  coins->Set(1000);
  EXPECT_TRUE(section._purchase_button->interactable);
  coins->Set(10);
  EXPECT_FALSE(section._purchase_button->interactable);
  section.OnCurrencyLoaded();  // without a load in between: still one registration
  // Reloading must replace the registration, not add to it, or each change of money would be
  // handled more than once.
  EXPECT_EQ(coins->on_currency_changed.size(), 1u);
  section.SetLive(false);
  coins->Load(1000, 1000);
  section.OnCurrencyLoaded();  // a closed panel stays deaf
  // Closing removed the registration, and the reload must not bring it back while the section is
  // not live.
  EXPECT_EQ(coins->on_currency_changed.size(), 0u);
}

}  // namespace

namespace {

TEST_F(MarketingTest, ThePanelShowsTheUserBaseAndKeepsTheLatestNineResults) {
  user_base->Setup();
  user_base->dictionary = {{casual, 1500}, {fans, 0}, {critics, 20}};
  auto& canvas = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& root = engine::ui::CreateWidget(canvas, "Panel", {}).object();
  // Kept inactive while its fields are filled in, so the panel does not start half wired;
  // activating it below and stepping a frame lets it start.
  root.SetActive(false);
  auto& panel = root.AddComponent<Marketing::MarketingPanel>();
  auto& show_hide = root.AddComponent<engine::ui::ShowHide>();
  panel._marketing_options = &assets.Create<Marketing::MarketingOptions>("Options");
  panel._marketing_options->_value = {option};
  panel._current_user_base = user_base;
  panel._show_hide = &show_hide;
  panel._section_prefab = section_prefab;
  panel._results_prefab = results_prefab;
  panel._result_spacing = 2;
  panel._user_base_text = &engine::ui::CreateText(root, "Users", "Users: #number", {});
  // Two rows for three user types: the first shows casual users, the second belongs to fans, and
  // critics have none, though they still count in the total.
  for (int i = 0; i < 2; ++i) {
    panel._user_base_icons.push_back(&engine::ui::CreateImage(root, "Icon", "", {}));
    panel._user_base_counts.push_back(&engine::ui::CreateText(root, "Count", "", {}));
  }
  panel._sections_parent = &engine::ui::CreateWidget(root, "Sections", {}).object();
  panel._results_parent = &engine::ui::CreateWidget(root, "Results", {}).object();
  root.SetActive(true);
  StepFrames(1);
  ASSERT_EQ(panel.sections.size(), 1u);
  // 1500 + 0 + 20 = 1520 users, shortened to 1.5k in place of "#number"; the rows print the full
  // count instead.
  EXPECT_EQ(panel._user_base_text->text, "Users: 1.5k");
  EXPECT_EQ(panel._user_base_counts[0]->text, "1,500");
  EXPECT_FALSE(panel._user_base_counts[1]->object().active_self());  // no fans: row hidden

  // Written straight into the dictionary, so the new total of 2520 appears only once the panel is
  // shown again.
  user_base->dictionary[0].second = 2500;
  show_hide.Show();  // each showing refreshes
  EXPECT_EQ(panel._user_base_text->text, "Users: 2.5k");

  panel.AddResults(engine::Box{});  // ignored
  // Ten results, dated 1.1.0 to 1.1.9 with 1000 to 1009 users, are one more than the panel keeps.
  // The first is dropped and the newest stands at the back.
  for (int i = 0; i < 10; ++i) {
    panel.AddResults(engine::Box::Of(Marketing::MarketingResults{
        "1.1." + std::to_string(i), option, {{casual, static_cast<float>(1000 + i)}}}));
  }
  StepFrames(1);
  ASSERT_EQ(panel.results.size(), 9u);
  EXPECT_EQ(panel.results.front()->_date_text->text, "1.1.1");  // the oldest went
  EXPECT_EQ(panel.results.back()->_amounts[0]->text, "1,009");
  EXPECT_EQ(panel.results.back()->_option_text->text, "Flyers");
}

}  // namespace
