#pragma once

// Marketing campaigns: the manager applies a finished campaign to the user base and reports it;
// the purchase sections of the marketing panel charge for a campaign and count it down in real
// seconds; the panel shows the user base and the latest results.

#include <deque>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "marketing/marketing_purchase.hpp"
#include "marketing/user_base.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"

namespace Marketing {

class MarketingManager : public engine::Component {
 public:
  Currency* _currency = nullptr;
  MarketingOptions* _marketing_options = nullptr;
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;
  GameEventData* _show_notification = nullptr;
  GameEventData* _marketing_results = nullptr;
  CurrentUserBase* _current_user_base = nullptr;
  std::vector<MarketingPurchase> _active_marketing_purchases;
  engine::Random* _random = nullptr;  // none: the host's

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &MarketingManager::_currency);
    t.Field("_marketing_options", &MarketingManager::_marketing_options);
    t.Field("_user_data_word", &MarketingManager::_user_data_word);
    t.Field("_show_notification", &MarketingManager::_show_notification);
    t.Field("_marketing_results", &MarketingManager::_marketing_results);
    t.Field("_current_user_base", &MarketingManager::_current_user_base);
  }

  // A campaign already paid for (the purchase section's finish channel): a MarketingOption.
  void PurchaseMarketing(const engine::Box& marketing_option_object);
  // Pays the option's cost and applies it; nothing happens when the money is short.
  void PurchaseMarketing(MarketingOption& marketing_option);
  void ApplyMarketingEffect(MarketingOption& marketing_option);
  void Save();
  void Load();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Random& random();
};

// One offered campaign on the marketing panel: its texts, a purchase button and the countdown.
class MarketingOptionPurchaseSection : public engine::Component {
 public:
  MarketingOption* _marketing_option = nullptr;
  Currency* _currency = nullptr;
  Project::SharedProject* _current_project = nullptr;
  // The projects on sale: campaigns stay open while any of them has sales days left, also when a
  // newer current project is completed but not yet released.
  Project::SharedProjects* _current_sales_projects = nullptr;
  GameEventString* _purchase_marketing_string = nullptr;
  GameEventData* _purchase_marketing_option = nullptr;
  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _currency_icon = nullptr;
  engine::ui::Text* _name_text = nullptr;
  engine::ui::Text* _hype_text = nullptr;
  engine::ui::Text* _audience_text = nullptr;
  engine::ui::Text* _duration_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Button* _purchase_button = nullptr;
  engine::SceneObject* _in_progress_overlay = nullptr;
  engine::ui::Text* _in_progress_text = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_marketing_option", &MarketingOptionPurchaseSection::_marketing_option);
    t.Field("_currency", &MarketingOptionPurchaseSection::_currency);
    t.Field("_current_project", &MarketingOptionPurchaseSection::_current_project);
    t.Field("_current_sales_projects", &MarketingOptionPurchaseSection::_current_sales_projects);
    t.Field("_purchase_marketing_string",
            &MarketingOptionPurchaseSection::_purchase_marketing_string);
    t.Field("_purchase_marketing_option",
            &MarketingOptionPurchaseSection::_purchase_marketing_option);
    t.Field("_icon", &MarketingOptionPurchaseSection::_icon);
    t.Field("_currency_icon", &MarketingOptionPurchaseSection::_currency_icon);
    t.Field("_name_text", &MarketingOptionPurchaseSection::_name_text);
    t.Field("_hype_text", &MarketingOptionPurchaseSection::_hype_text);
    t.Field("_audience_text", &MarketingOptionPurchaseSection::_audience_text);
    t.Field("_duration_text", &MarketingOptionPurchaseSection::_duration_text);
    t.Field("_cost_text", &MarketingOptionPurchaseSection::_cost_text);
    t.Field("_purchase_button", &MarketingOptionPurchaseSection::_purchase_button);
    t.Field("_in_progress_overlay", &MarketingOptionPurchaseSection::_in_progress_overlay);
    t.Field("_in_progress_text", &MarketingOptionPurchaseSection::_in_progress_text);
  }

  // Shows the campaign's texts and connects the purchase button (again: once).
  void Setup();
  bool CanPurchase() const;
  void UpdateButton();
  // Re-evaluates the button on money, current-project and day changes.
  void SetLive(bool live);
  // A currency load drops the currency's listeners: a live section listens anew and
  // re-evaluates the button for the loaded balance.
  void OnCurrencyLoaded();
  void Purchase();
  bool in_progress() const { return in_progress_; }
  float remaining_seconds() const { return remaining_; }

  void OnDestroy() override;

 private:
  engine::Routine Countdown();
  void ShowRemaining();

  bool live_ = false;
  bool in_progress_ = false;
  float remaining_ = 0;
};

// One received campaign result on the panel.
class MarketingResultsPanel : public engine::Component {
 public:
  engine::ui::Text* _date_text = nullptr;
  engine::ui::Text* _option_text = nullptr;
  std::vector<engine::ui::Image*> _icons;
  std::vector<engine::ui::Text*> _amounts;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_date_text", &MarketingResultsPanel::_date_text);
    t.Field("_option_text", &MarketingResultsPanel::_option_text);
    t.Field("_icons", &MarketingResultsPanel::_icons);
    t.Field("_amounts", &MarketingResultsPanel::_amounts);
  }

  void Setup(const MarketingResults& results);
};

class MarketingPanel : public engine::Component {
 public:
  MarketingOptions* _marketing_options = nullptr;
  CurrentUserBase* _current_user_base = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Text* _user_base_text = nullptr;
  std::vector<engine::ui::Image*> _user_base_icons;  // one row: icon and count
  std::vector<engine::ui::Text*> _user_base_counts;
  engine::SceneObject* _sections_parent = nullptr;
  engine::SceneObject* _results_parent = nullptr;
  // The rows the panel makes: one section per campaign, one row per result (newest on top,
  // each below the last by its own height and the spacing).
  const engine::Prefab* _section_prefab = nullptr;
  const engine::Prefab* _results_prefab = nullptr;
  float _result_spacing = 0;
  std::vector<MarketingOptionPurchaseSection*> sections;
  std::deque<MarketingResultsPanel*> results;
  static constexpr std::size_t kMaxResults = 9;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_marketing_options", &MarketingPanel::_marketing_options);
    t.Field("_current_user_base", &MarketingPanel::_current_user_base);
    t.Field("_show_hide", &MarketingPanel::_show_hide);
    t.Field("_user_base_text", &MarketingPanel::_user_base_text);
    t.Field("_user_base_icons", &MarketingPanel::_user_base_icons);
    t.Field("_user_base_counts", &MarketingPanel::_user_base_counts);
    t.Field("_sections_parent", &MarketingPanel::_sections_parent);
    t.Field("_results_parent", &MarketingPanel::_results_parent);
    t.Field("_section_prefab", &MarketingPanel::_section_prefab);
    t.Field("_results_prefab", &MarketingPanel::_results_prefab);
    t.Field("_result_spacing", &MarketingPanel::_result_spacing);
  }

  void Setup();
  void Refresh();
  void OnShowHide(bool shown);
  // Told after the currencies were loaded: the sections' buttons follow the loaded balance.
  void OnCurrencyLoaded();
  // The payload of the results channel: a MarketingResults.
  void AddResults(const engine::Box& results_object);

  void Start() override;
  void OnDestroy() override;

 private:
  // A row from `prefab` under `parent`; null (and logged) when it cannot be made.
  engine::SceneObject* MakeRow(const engine::Prefab* prefab, engine::SceneObject& parent);

  std::string user_base_template_;
  bool set_up_ = false;
};

// The marketing components content can name.
void RegisterMarketingComponents(engine::ComponentTypes& types);

}  // namespace Marketing
