/*
 * Takes a marketing campaign from payment to displayed result. A purchase section charges the cost
 * at once, counts down, and then raises the option on its finish channel. The manager's boxed
 * `PurchaseMarketing` applies such an option without charging again, draws the results, adds them
 * to the user base and raises them as a payload, which `MarketingPanel::AddResults` turns into a
 * row. The panel also creates the sections and switches their listeners on and off with its own
 * visibility. Listeners are registered under an owner-and-name key, and the same key must be used
 * to remove them.
 */
#include "marketing/marketing_manager.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "calendar/time_manager.hpp"
#include "core/display_number_converter.hpp"
#include "economy/reward_alert.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace Marketing {
namespace ui = engine::ui;

// --- MarketingManager ------------------------------------------------------------------------

engine::Random& MarketingManager::random() {
  return _random != nullptr ? *_random : host().random();
}

void MarketingManager::Start() {
  // The callback captures `this`, so it has to be withdrawn under the same key if the manager goes
  // away before the data arrives.
  if (_user_data_word != nullptr)
    _user_data_word->data.IsLoaded({this, "Load"}, [this] { Load(); });
}

void MarketingManager::OnDestroy() {
  // Without this, data that finishes loading later would call `Load` on a destroyed manager.
  if (_user_data_word != nullptr) _user_data_word->data.StopWaiting({this, "Load"});
}

void MarketingManager::PurchaseMarketing(const engine::Box& marketing_option_object) {
  // The option may arrive as a pointer, the form `Countdown` raises, or as a value. A boxed null
  // pointer and a box of some other type are both ignored.
  if (auto* option = marketing_option_object.As<MarketingOption*>()) {
    if (*option != nullptr) ApplyMarketingEffect(**option);
    return;
  }
  if (auto* option = marketing_option_object.As<MarketingOption>()) ApplyMarketingEffect(*option);
}

void MarketingManager::PurchaseMarketing(MarketingOption& marketing_option) {
  // `Purchase` both checks and takes the money, so a refusal leaves everything as it was. With no
  // currency set the option is refused, not given away.
  if (_currency == nullptr || !_currency->Purchase(marketing_option.cost)) return;
  ApplyMarketingEffect(marketing_option);
}

void MarketingManager::ApplyMarketingEffect(MarketingOption& option) {
  // Drawn once and then shared by the user base, the payload and the notification; a second draw
  // would report other numbers than those added.
  const UserCounts results = option.GetResults(random());
  if (_current_user_base != nullptr) _current_user_base->Add(results);
  const DateTimeData today = TimeManager::GetDateTimeData();
  if (_marketing_results != nullptr) {
    // The date text joins year, month and week with dots, so values 2, 3 and 1 give "2.3.1". The
    // payload stores the option's address, so the option must outlive anyone who keeps the
    // payload. The results are copied because the notification still reads them.
    MarketingResults payload{
        engine::FormatComposite("{0}.{1}.{2}",
                                {today.year(), today._month, today.current_week_in_month()}),
        &option, results};
    _marketing_results->Raise(name(), engine::Box::Of(std::move(payload)));
  }
  if (_show_notification != nullptr) {
    std::string acquired;
    // Types that gained nobody are left out, and the separator goes in front of every entry but
    // the first, giving the form "A [5]; B [7]" with no trailing semicolon.
    for (const auto& [type, amount] : results) {
      if (amount == 0 || type == nullptr) continue;
      if (!acquired.empty()) acquired += "; ";
      acquired += type->display_name + " [" +
                  Utilities::DisplayNumberConverter::ConvertNumber(amount) + "]";
    }
    RewardAlertInfo info(option.display_name + " Complete!", "You acquired: " + acquired,
                         option.icon, nullptr, true);
    _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
  }
}

void MarketingManager::Save() {
  if (_current_user_base != nullptr) _current_user_base->Save();
  // Stored under the component's name, which `Load` uses as well: a renamed manager would not find
  // its earlier purchases, and two with the same name would share one entry.
  if (_user_data_word != nullptr)
    _user_data_word->data.marketing_purchases.Set(name(), _active_marketing_purchases);
}

void MarketingManager::Load() {
  if (_current_user_base != nullptr) _current_user_base->Load();
  // With nothing stored under this name, the list is replaced by an empty one.
  if (_user_data_word != nullptr)
    _active_marketing_purchases = _user_data_word->data.marketing_purchases.Get(name(), {});
}

// --- MarketingOptionPurchaseSection ----------------------------------------------------------

void MarketingOptionPurchaseSection::Setup() {
  if (_purchase_button != nullptr) {
    // Removing first means a repeated `Setup` does not leave two handlers, where one click would
    // run `Purchase` twice.
    _purchase_button->on_click.Remove({this, "Purchase"});
    _purchase_button->on_click.Add({this, "Purchase"}, [this] { Purchase(); });
  }
  if (_marketing_option == nullptr) return;
  const MarketingOption& option = *_marketing_option;
  if (_icon != nullptr) _icon->sprite = option.icon;
  if (_currency_icon != nullptr && _currency != nullptr && _currency->Type() != nullptr) {
    _currency_icon->sprite = _currency->Type()->icon;
    _currency_icon->color = _currency->Type()->icon_color;
  }
  if (_name_text != nullptr) _name_text->text = option.display_name;
  if (_hype_text != nullptr) _hype_text->text = option.HypeText();
  if (_audience_text != nullptr) {
    const MinMaxFloat range = option.GetAudienceRange();
    _audience_text->text = Utilities::DisplayNumberConverter::ConvertNumber(range.min) + " - " +
                           Utilities::DisplayNumberConverter::ConvertNumber(range.max);
  }
  if (_duration_text != nullptr)
    _duration_text->text = engine::FormatTimeSpanGeneral(
        engine::TimeSpanFromSeconds(static_cast<double>(option.duration_seconds)));
  if (_cost_text != nullptr)
    _cost_text->text = Utilities::DisplayNumberConverter::ConvertNumber(option.cost);
  // Follows the actual state, so running `Setup` again during a countdown keeps the overlay up.
  if (_in_progress_overlay != nullptr) _in_progress_overlay->SetActive(in_progress_);
  UpdateButton();
}

// Needs enough money and something to advertise: an uncompleted current project, or else a project
// on sale with days left. With the current project completed, one sale with 3 days remaining
// allows the purchase, and one with 0 does not. A running campaign is not considered here;
// `Purchase` turns that case away itself.
bool MarketingOptionPurchaseSection::CanPurchase() const {
  if (_marketing_option == nullptr || _currency == nullptr) return false;
  if (!_currency->Enough(_marketing_option->cost)) return false;
  const Project::Project* current =
      _current_project == nullptr ? nullptr : _current_project->Value().get();
  if (current != nullptr && !current->completed) return true;
  if (_current_sales_projects == nullptr || !_current_sales_projects->Value()) return false;
  const auto& on_sale = *_current_sales_projects->Value();
  return std::any_of(on_sale.begin(), on_sale.end(), [](const auto& project) {
    // A null entry or a project without sales data counts as not on sale.
    return project != nullptr && project->sales && project->sales->sales_days_remaining > 0;
  });
}

void MarketingOptionPurchaseSection::UpdateButton() {
  if (_purchase_button != nullptr) _purchase_button->interactable = CanPurchase();
}

void MarketingOptionPurchaseSection::SetLive(bool live) {
  // Makes repeated calls harmless: showing twice does not register twice, and `OnDestroy` can
  // switch off a section that was never live.
  if (live == live_) return;
  live_ = live;
  if (live) {
    // The three listeners match what `CanPurchase` depends on: the balance, the current project,
    // and the sales days that run down with the calendar.
    if (_currency != nullptr)
      _currency->on_currency_changed.Add({this, "UpdateButton"},
                                         [this](double) { UpdateButton(); });
    if (_current_project != nullptr)
      _current_project->OnValueChanged.Add({this, "UpdateButton"}, [this] { UpdateButton(); });
    TimeManager::OnDayChanged.Add({this, "UpdateButton"}, [this](DateTimeData) { UpdateButton(); });
    // Changes made while the section was not live went unnoticed, so the button is brought up to
    // date at once.
    UpdateButton();
  } else {
    if (_currency != nullptr) _currency->on_currency_changed.Remove({this, "UpdateButton"});
    if (_current_project != nullptr)
      _current_project->OnValueChanged.Remove({this, "UpdateButton"});
    // The day event is static and outlives the section; a callback left in it would use a
    // destroyed `this`.
    TimeManager::OnDayChanged.Remove({this, "UpdateButton"});
  }
}

void MarketingOptionPurchaseSection::OnCurrencyLoaded() {
  // A section that is not live has no registration to restore, and `SetLive(true)` will register
  // and evaluate the button later.
  if (!live_) return;
  if (_currency != nullptr) {
    // The load emptied the list; removing first keeps one registration if it did not.
    _currency->on_currency_changed.Remove({this, "UpdateButton"});
    _currency->on_currency_changed.Add({this, "UpdateButton"}, [this](double) { UpdateButton(); });
  }
  UpdateButton();
}

void MarketingOptionPurchaseSection::OnDestroy() {
  SetLive(false);
}

void MarketingOptionPurchaseSection::Purchase() {
  // The `in_progress_` test keeps a second click during the countdown from charging again.
  if (_marketing_option == nullptr || _currency == nullptr || in_progress_) return;
  if (!_currency->Purchase(_marketing_option->cost)) return;
  // Set right after the charge and before the channel is raised, so a listener that leads back
  // here is refused.
  in_progress_ = true;
  // Must be set before the routine starts, since `Countdown` tests it before its first wait. A
  // duration of zero therefore finishes without waiting.
  remaining_ = static_cast<float>(_marketing_option->duration_seconds);
  if (_in_progress_overlay != nullptr) _in_progress_overlay->SetActive(true);
  ShowRemaining();
  if (_purchase_marketing_string != nullptr)
    _purchase_marketing_string->Raise(name(), _marketing_option->key);
  StartRoutine(Countdown());
}

void MarketingOptionPurchaseSection::ShowRemaining() {
  if (_in_progress_text == nullptr) return;
  // Only whole seconds are shown: 2.5 left reads as 2. The lower bound matters because flooring a
  // slightly negative rest such as -0.25 would give -1.
  const double whole = std::max(0.0, std::floor(static_cast<double>(remaining_)));
  engine::FormatCompositeInto(_in_progress_text->text, "Marketing in Progress... {0:g}",
                              {engine::TimeSpanFromSeconds(whole)});
}

engine::Routine MarketingOptionPurchaseSection::Countdown() {
  // Time is counted in completed waits, not read from a clock: 3 seconds take six waits, and waits
  // that run late lengthen the countdown. Steps of 0.5 are exact in a float, so whole-second
  // durations reach 0 without rounding drift.
  while (remaining_ > 0) {
    co_await engine::WaitForRealSeconds{0.5f};
    remaining_ -= 0.5f;
    ShowRemaining();
  }
  in_progress_ = false;
  // Boxes the pointer, not the option itself, which is the first form the manager's
  // `PurchaseMarketing` looks for. The cost was taken in `Purchase`, so this only asks for the
  // effect.
  if (_purchase_marketing_option != nullptr && _marketing_option != nullptr)
    _purchase_marketing_option->Raise(name(), engine::Box::Of(_marketing_option));
  if (_in_progress_overlay != nullptr) _in_progress_overlay->SetActive(false);
  // Needed even for a hidden section, whose listeners are off and would not refresh the button.
  UpdateButton();
}

// --- MarketingResultsPanel -------------------------------------------------------------------

void MarketingResultsPanel::Setup(const MarketingResults& payload) {
  if (_date_text != nullptr) _date_text->text = payload.date;
  if (_option_text != nullptr && payload.marketing_option != nullptr)
    _option_text->text = payload.marketing_option->display_name;
  // Icons and amounts are used in pairs, so the shorter list sets the limit. With 4 icons, 3
  // amounts and 5 results, the first three results are shown and the rest are dropped.
  const std::size_t rows = std::min(_icons.size(), _amounts.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const bool used = i < payload.results.size();
    _icons[i]->object().SetActive(used);
    _amounts[i]->object().SetActive(used);
    // Rows beyond the results are hidden and must be skipped here, before the index below would
    // run past the end.
    if (!used) continue;
    const auto& [type, amount] = payload.results[i];
    _icons[i]->sprite = type == nullptr ? std::string() : type->icon;
    _amounts[i]->text = engine::FormatN0(amount);
  }
}

// --- MarketingPanel --------------------------------------------------------------------------

engine::SceneObject* MarketingPanel::MakeRow(const engine::Prefab* prefab,
                                             engine::SceneObject& parent) {
  if (prefab == nullptr) {
    engine::LogWarning(fmt::format("[MarketingPanel] {} has no row prefab", name()));
    return nullptr;
  }
  // A prefab with bad content costs its own row and a warning, while the rest of the panel is
  // still built. Other exceptions pass through.
  try {
    return &prefab->Instantiate(parent);
  } catch (const engine::ContentError& error) {
    engine::LogWarning(fmt::format("[MarketingPanel] {}", error.what()));
    return nullptr;
  }
}

void MarketingPanel::Start() {
  Setup();
}

void MarketingPanel::Setup() {
  // A second run would add every section again and take the already filled-in text as the
  // template.
  if (set_up_) return;
  set_up_ = true;
  // Must be read before the first `Refresh`, which overwrites the text and with it the "#number"
  // marker.
  if (_user_base_text != nullptr) user_base_template_ = _user_base_text->text;
  if (_sections_parent != nullptr && _marketing_options != nullptr) {
    for (MarketingOption* option : _marketing_options->Value()) {
      if (option == nullptr) continue;
      engine::SceneObject* row = MakeRow(_section_prefab, *_sections_parent);
      auto* section = row == nullptr ? nullptr : row->GetComponent<MarketingOptionPurchaseSection>();
      if (section == nullptr) continue;
      row->set_name("Marketing " + option->display_name);
      // Assigned before `Setup`, which fills in no texts while the section has no option.
      section->_marketing_option = option;
      section->Setup();
      sections.push_back(section);
    }
  }
  if (_show_hide != nullptr) {
    _show_hide->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) { OnShowHide(shown); });
    // Called once by hand so that the panel and its sections start from the current visibility
    // instead of waiting for the next change.
    OnShowHide(_show_hide->shown());
  } else {
    Refresh();
  }
}

void MarketingPanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "OnShowHide"});
}

void MarketingPanel::OnShowHide(bool shown) {
  Refresh();
  // Hidden sections hold no listeners, but a countdown already running is not touched and still
  // finishes.
  for (MarketingOptionPurchaseSection* section : sections) section->SetLive(shown);
}

void MarketingPanel::OnCurrencyLoaded() {
  for (MarketingOptionPurchaseSection* section : sections) section->OnCurrencyLoaded();
}

void MarketingPanel::Refresh() {
  if (_current_user_base == nullptr) return;
  if (_user_base_text != nullptr) {
    std::string text = user_base_template_;
    const std::string count =
        Utilities::DisplayNumberConverter::ConvertNumber(_current_user_base->GetCount());
    // Replaces each marker in a fresh copy of the template. The 7 below is the length of
    // "#number", and the search goes on behind the inserted count, so inserted text is never
    // scanned again. With a count of "12", "Users: #number" becomes "Users: 12".
    for (std::size_t at = text.find("#number"); at != std::string::npos;
         at = text.find("#number", at + count.size()))
      text.replace(at, 7, count);
    _user_base_text->text = text;
  }
  const auto& entries = _current_user_base->dictionary;
  const std::size_t rows = std::min(_user_base_icons.size(), _user_base_counts.size());
  for (std::size_t i = 0; i < rows; ++i) {
    // Rows follow the dictionary by position. A type with no users hides its row without moving
    // later types up.
    const bool used = i < entries.size() && entries[i].second != 0;
    _user_base_icons[i]->object().SetActive(used);
    _user_base_counts[i]->object().SetActive(used);
    if (i >= entries.size()) continue;
    _user_base_icons[i]->sprite = entries[i].first->icon;
    _user_base_counts[i]->text = engine::FormatN0(entries[i].second);
  }
}

void MarketingPanel::AddResults(const engine::Box& results_object) {
  const auto* payload = results_object.As<MarketingResults>();
  // A box of another type or a panel without a results parent is ignored, and the existing rows
  // stay.
  if (payload == nullptr || _results_parent == nullptr) return;
  // The oldest entry makes room for the newest.
  if (results.size() >= kMaxResults) {
    // New entries go to the back, so the front is the oldest. It is popped right after being
    // destroyed so that the layout loop never meets a dead pointer. A tenth result thus leaves
    // nine rows.
    host().Destroy(results.front()->object());
    results.pop_front();
  }
  engine::SceneObject* row = MakeRow(_results_prefab, *_results_parent);
  auto* entry = row == nullptr ? nullptr : row->GetComponent<MarketingResultsPanel>();
  if (entry == nullptr) return;
  entry->Setup(*payload);
  results.push_back(entry);
  // Newest on top.
  float y = 0;
  // All rows are placed again, because a new one on top pushes the others down. With row heights
  // of 40 and a spacing of 5, the newest sits at 0, the next at -45 and the third at -90. A row
  // without a rectangle takes up no space.
  for (auto it = results.rbegin(); it != results.rend(); ++it) {
    auto* rect = (*it)->object().GetComponent<ui::RectTransform>();
    if (rect == nullptr) continue;
    rect->anchored_position.y = y;
    y -= rect->size_delta.y + _result_spacing;
  }
}

// The strings are the names content uses, so they must stay the same even if a class is renamed.
void RegisterMarketingComponents(engine::ComponentTypes& types) {
  types.Register<MarketingPanel>("MarketingPanel");
  types.Register<MarketingOptionPurchaseSection>("MarketingOptionPurchaseSection");
  types.Register<MarketingResultsPanel>("MarketingResultsPanel");
}

}  // namespace Marketing
