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

// What every purchase section of a panel is connected to.
struct PurchaseSectionWiring {
  Currency* currency = nullptr;
  Project::SharedProject* current_project = nullptr;
  Project::SharedProjects* current_sales_projects = nullptr;
  GameEventString* purchase_marketing_string = nullptr;
  GameEventData* purchase_marketing_option = nullptr;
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

  // Builds the section's widgets under `parent` (its own object is a child of it).
  static MarketingOptionPurchaseSection& Create(engine::SceneObject& parent,
                                                MarketingOption& option,
                                                const PurchaseSectionWiring& wiring,
                                                engine::ui::Placement placement);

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
  PurchaseSectionWiring _section_wiring;
  std::vector<MarketingOptionPurchaseSection*> sections;
  std::deque<MarketingResultsPanel*> results;
  static constexpr std::size_t kMaxResults = 9;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_marketing_options", &MarketingPanel::_marketing_options);
    t.Field("_current_user_base", &MarketingPanel::_current_user_base);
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
  std::string user_base_template_;
  bool set_up_ = false;
};

}  // namespace Marketing
