/*
 * Runs the dialogs for setting up a project, unlocking categories in a shop and naming the studio.
 * The panels do not call one another: they raise game event channels to open a dialog, pause time
 * or hand over a result, and keep picks in value objects that outside code can watch. A selection
 * panel builds rows from a prefab, keeps the tapped row as a provisional selection and writes the
 * pick only on confirm. NewProjectPanel recomputes price and button state when a pick or the
 * balance changes, and takes payment before it announces the project. Panel setup registers
 * callbacks that capture the panel, guarded by a flag against a second run, and OnDestroy takes
 * back those left on objects outside the panel.
 */
#include "projects/new_project_panels.hpp"

#include <fmt/format.h>

#include "core/display_number_converter.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/tween.hpp"

namespace Project {
namespace {

namespace ui = engine::ui;
using Utilities::DisplayNumberConverter;

// How long a row's highlight takes to fade in or out.
constexpr float kHighlightFade = 0.1f;

// A row from `prefab` under `parent` with its component; null (and logged) when it cannot be made.
template <class Row>
Row* MakeRow(const std::string& panel, const engine::Prefab* prefab, engine::SceneObject* parent) {
  // Callers treat null as "skip this row", so a missing prefab or parent gives an empty list
  // instead of a crash.
  if (prefab == nullptr || parent == nullptr) {
    engine::LogWarning(fmt::format("[{}] has no row prefab or no place for rows", panel));
    return nullptr;
  }
  try {
    engine::SceneObject& row = prefab->Instantiate(*parent);
    Row* component = row.GetComponent<Row>();
    if (component == nullptr) {
      engine::LogWarning(fmt::format("[{}] the row \"{}\" has no {}", panel, prefab->name(),
                                     engine::TypeLabel<Row>()));
      // The instance already hangs under the parent, so it has to be destroyed here; the null
      // component is then returned below.
      row.host().Destroy(row);
    }
    return component;
  } catch (const engine::ContentError& error) {
    // A content error costs one row only: the caller's loop goes on with the next entry.
    engine::LogWarning(fmt::format("[{}] {}", panel, error.what()));
    return nullptr;
  }
}

// Rows are destroyed at the end of the frame: they leave the layout now.
template <class Row>
void ClearRows(std::vector<Row*>& rows) {
  // Emptying the vector matters as much as destroying the rows: the objects live until the end of
  // the frame, but no later loop over the list may reach them.
  for (Row* row : rows) {
    row->object().SetActive(false);
    row->host().Destroy(row->object());
  }
  rows.clear();
}

// Fades a highlight image in (alpha 1) or out (alpha 0); at once without a duration.
void FadeHighlight(ui::Image* image, bool on, float seconds) {
  if (image == nullptr) return;
  const float alpha = on ? 1.0f : 0.0f;
  // An image that is not active in the hierarchy gets its final alpha directly; a tween is started
  // only for one that is active.
  if (seconds <= 0 || !image->object().active_in_hierarchy()) {
    image->color.a = alpha;
    return;
  }
  image->host().tweens().Fade(*image, alpha, seconds);
}

// Alternating backgrounds: the first visible row transparent, the second opaque, and so on.
void SetBackground(ui::Image* background, bool opaque) {
  // Only alpha is touched, so the tint set on the image is kept.
  if (background != nullptr) background->color.a = opaque ? 1.0f : 0.0f;
}

// Passes the sender's name and the flag on; a channel that is not assigned makes this a no-op, so
// callers need no check of their own.
void Raise(GameEvent* channel, const engine::Component& sender, bool started) {
  if (channel != nullptr) channel->Raise(sender.name(), started);
}

// Registers a click action under the key {owner, what}. Removing that key first means a repeated
// call replaces the action instead of adding a second one, which would run twice per click. Use a
// different `what` for each action one owner puts on the same button.
void Connect(ui::Button* button, const engine::Component* owner, const char* what,
             std::function<void()> action) {
  if (button == nullptr) return;
  button->on_click.Remove({owner, what});
  button->on_click.Add({owner, what}, std::move(action));
}

}  // namespace

// --- NewProjectPanel -------------------------------------------------------------------------

engine::Random& NewProjectPanel::random() {
  // A source assigned to the panel wins over the host's shared one, which makes the drawn titles
  // controllable from outside.
  return _random != nullptr ? *_random : host().random();
}

// Price of the current picks: (category cost + genre cost) * quality multiplier. With 100, 50 and
// 1.5 that is 225. A missing category or genre counts as 0; a missing quality makes the
// multiplier, and so the whole price, 0.
float NewProjectPanel::GetCost() const {
  ProjectSettings picks;
  picks.category = _current_category == nullptr ? nullptr : _current_category->Value();
  picks.genre = _current_genre == nullptr ? nullptr : _current_genre->Value();
  picks.quality = _current_quality == nullptr ? nullptr : _current_quality->Value();
  const float category = picks.category == nullptr ? 0.0f : picks.category->cost;
  const float genre = picks.genre == nullptr ? 0.0f : picks.genre->cost;
  const float multiplier = picks.quality == nullptr ? 0.0f : picks.quality->cost_multiplier;
  return (category + genre) * multiplier;
}

// Safe to call again: the flag stops a second round of registrations, which use Add without a
// Remove before it.
void NewProjectPanel::Setup() {
  if (set_up_) return;
  set_up_ = true;
  if (_show_hide != nullptr)
    _show_hide->on_show_hide.Add({this, "SetActive"}, [this](bool shown) { SetActive(shown); });
  Connect(_start_button, this, "StartNewProject", [this] { StartNewProject(); });
  Connect(_category_button, this, "ShowCategories",
          [this] { Raise(_show_category_selection_panel, *this, true); });
  Connect(_genre_button, this, "ShowGenres",
          [this] { Raise(_show_genre_selection_panel, *this, true); });
  Connect(_quality_button, this, "ShowQualities",
          [this] { Raise(_show_quality_selection_panel, *this, true); });
  // The labels are filled by hand here because the OnValueChanged callbacks added below report
  // only later changes.
  PutRandomTitle();
  UpdateCategoryText();
  UpdateGenreText();
  UpdateQualityText();
  if (_current_category != nullptr)
    _current_category->OnValueChanged.Add({this, "UpdateCategoryText"},
                                          [this] { UpdateCategoryText(); });
  if (_current_genre != nullptr)
    _current_genre->OnValueChanged.Add({this, "UpdateGenreText"}, [this] { UpdateGenreText(); });
  if (_current_quality != nullptr)
    _current_quality->OnValueChanged.Add({this, "UpdateQualityText"},
                                         [this] { UpdateQualityText(); });
  OnCurrencyLoaded();
}

// Called at the end of Setup and meant to be called again after a currency load, because the load
// drops the registration made before.
void NewProjectPanel::OnCurrencyLoaded() {
  if (_currency == nullptr) return;
  // A load empties the list; removing first keeps one registration when it did not.
  _currency->on_currency_changed.Remove({this, "UpdateBasedOnCost"});
  _currency->on_currency_changed.Add({this, "UpdateBasedOnCost"},
                                     [this](double amount) { UpdateBasedOnCost(amount); });
  // The callback reports only later changes, so the button and the price are brought up to date
  // with the present balance here.
  UpdateBasedOnCost(_currency->Value());
}

// The registered lambdas hold a plain `this`. Left on the show/hide component, the picks or the
// currency, they would call into a destroyed panel.
void NewProjectPanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "SetActive"});
  if (_current_category != nullptr)
    _current_category->OnValueChanged.Remove({this, "UpdateCategoryText"});
  if (_current_genre != nullptr) _current_genre->OnValueChanged.Remove({this, "UpdateGenreText"});
  if (_current_quality != nullptr)
    _current_quality->OnValueChanged.Remove({this, "UpdateQualityText"});
  if (_currency != nullptr) _currency->on_currency_changed.Remove({this, "UpdateBasedOnCost"});
}

// Overwrites whatever the field holds. Without a title list, or when the list yields nothing, the
// field is cleared.
void NewProjectPanel::PutRandomTitle() {
  if (_title_input_field == nullptr) return;
  std::optional<std::string> title;
  if (titles != nullptr) title = titles->GetRandom(random());
  _title_input_field->SetText(title.value_or(""));
}

// A category change also changes the price, so the start button and cost are refreshed along with
// the label. Without a currency the balance counts as 0.
void NewProjectPanel::UpdateCategoryText() {
  const ProjectCategory* category =
      _current_category == nullptr ? nullptr : _current_category->Value();
  if (_category_text != nullptr)
    _category_text->text = category == nullptr ? std::string() : category->display_name;
  UpdateBasedOnCost(_currency == nullptr ? 0.0 : _currency->Value());
  UpdateCostText();
}

void NewProjectPanel::UpdateGenreText() {
  const ProjectCategory* genre = _current_genre == nullptr ? nullptr : _current_genre->Value();
  if (_genre_text != nullptr)
    _genre_text->text = genre == nullptr ? std::string() : genre->display_name;
  UpdateBasedOnCost(_currency == nullptr ? 0.0 : _currency->Value());
  UpdateCostText();
}

// Works like the category and genre versions, but the label comes from NameWithMultiplierText, not
// from the plain display name.
void NewProjectPanel::UpdateQualityText() {
  const ProjectQuality* quality = _current_quality == nullptr ? nullptr : _current_quality->Value();
  if (_quality_text != nullptr)
    _quality_text->text = quality == nullptr ? std::string() : quality->NameWithMultiplierText();
  UpdateBasedOnCost(_currency == nullptr ? 0.0 : _currency->Value());
  UpdateCostText();
}

// The start button needs both money and staff. Having exactly the price is enough: at a price of
// 225 a balance of 225 enables it and 224 does not. GetCost is evaluated anew here, so the caller
// passes only the balance.
void NewProjectPanel::UpdateBasedOnCost(double currency_available) {
  if (_start_button != nullptr)
    _start_button->interactable = currency_available >= GetCost() && HasStaff();
  UpdateCostText();
}

// The colour reflects money alone, asked from the currency itself. The price can therefore show in
// the "enough" colour while the button is disabled for lack of staff. Without a currency it shows
// the "not enough" colour.
void NewProjectPanel::UpdateCostText() {
  if (_cost_text == nullptr) return;
  const float cost = GetCost();
  _cost_text->text = " " + DisplayNumberConverter::ConvertNumber(cost);
  const bool enough = _currency != nullptr && _currency->Enough(cost);
  _cost_text->color = enough ? _enough_color : _not_enough_color;
}

// A panel with no staff object assigned does not ask for staff; an assigned one must hold at least
// one member.
bool NewProjectPanel::HasStaff() const {
  return _staff == nullptr || !_staff->staff.empty();
}

// Runs from the show/hide callback, or directly from StartNewProject when there is no such
// component. Opening draws a new title and so replaces one typed earlier; the same flag goes out
// on the pause channel.
void NewProjectPanel::SetActive(bool active) {
  if (active) PutRandomTitle();
  Raise(_pause_time, *this, active);
  if (_start_button != nullptr) {
    // Open: the button follows the money and the staff; closed it waits.
    _start_button->interactable = HasStaff();
    // Replaces the staff-only value set just above. UpdateBasedOnCost checks the staff again, so
    // nothing is lost by overwriting it.
    if (active && _currency != nullptr) UpdateBasedOnCost(_currency->Value());
  }
}

// The order is what keeps money and project together: conditions that can refuse come first, then
// Purchase, and the project is announced only once Purchase has succeeded. A refusal at any point
// returns with the panel still open and no event raised.
void NewProjectPanel::StartNewProject() {
  if (!HasStaff()) return;
  if (_currency == nullptr) return;
  // Taken once, so the amount charged and the amount logged are the same number.
  const float cost = GetCost();
  if (!_currency->Purchase(cost)) return;
  ProjectSettings settings;
  settings.name = _title_input_field == nullptr ? std::string() : _title_input_field->text();
  settings.type = _project_type;
  settings.category = _current_category == nullptr ? nullptr : _current_category->Value();
  settings.genre = _current_genre == nullptr ? nullptr : _current_genre->Value();
  settings.quality = _current_quality == nullptr ? nullptr : _current_quality->Value();
  // Must stay ahead of the Raise below, which moves `settings` away and leaves its name unusable
  // for the log.
  engine::Logf("[{0}] StartNewProject \"{1}\" for {2}", name(), settings.name,
               engine::FormatGeneral(cost));
  if (_start_new_project != nullptr)
    _start_new_project->Raise(name(), engine::Box::Of(std::move(settings)));
  // SetActive is registered on the show/hide component, so it is called directly only when there
  // is no component to hide.
  if (_show_hide != nullptr) {
    _show_hide->Hide();
  } else {
    SetActive(false);
  }
}

// --- ProjectCategorySelectionItem ------------------------------------------------------------

void ProjectCategorySelectionItem::Setup(ProjectCategory& shown, bool highlighted) {
  // Keeps a pointer, not a copy: the category must outlive the row. Panels later find rows by
  // comparing this pointer.
  category = &shown;
  if (_title_text != nullptr) _title_text->text = shown.display_name;
  if (_popularity_text != nullptr)
    _popularity_text->text = engine::FormatComposite("{0}", {shown.popularity_rating});
  if (_cost_text != nullptr) _cost_text->text = DisplayNumberConverter::ConvertNumber(shown.cost);
  // A highlighted row fades in, while any other gets alpha 0 at once, so a new row does not fade
  // out from the prefab's alpha.
  SetHighlighted(highlighted, highlighted ? kHighlightFade : 0.0f);
  // A category without XP shows its skill marker; one with XP its level bar.
  const bool fresh = shown.xp_system == nullptr || shown.xp_system->lifetime_xp() == 0;
  if (_skill_level != nullptr) _skill_level->SetActive(fresh);
  if (_xp_system_ui_bar != nullptr) {
    _xp_system_ui_bar->object().SetActive(!fresh);
    // Skipped for a fresh category, whose xp_system may be null.
    if (!fresh) _xp_system_ui_bar->Setup(shown.xp_system);
  }
  // The row does not select itself; it reports the tap, and the panel that listens sets the
  // highlights.
  Connect(_button, this, "Select", [this] { on_selected.Invoke(*this); });
}

// The flag changes at once while the image may still be fading. SelectItem relies on the flag, not
// on the alpha, to find rows to switch off.
void ProjectCategorySelectionItem::SetHighlighted(bool highlighted, float fade_seconds) {
  highlighted_ = highlighted;
  FadeHighlight(_highlight_image, highlighted, fade_seconds);
}

void ProjectCategorySelectionItem::SetAlternateBackground(bool opaque) {
  SetBackground(_background_image, opaque);
}

// --- ProjectCategorySelectionPanel -----------------------------------------------------------

void ProjectCategorySelectionPanel::Setup() {
  // One run only: the show/hide registration below has no Remove before it and would double.
  if (set_up_) return;
  set_up_ = true;
  Connect(_confirm_button, this, "ConfirmSelection", [this] { ConfirmSelection(); });
  // Sends the collection pointer itself in the box; ProjectCategoryPurchasePanel::ShowPanel
  // unpacks a payload of ProjectCategories pointers.
  Connect(_shop_button, this, "ShowPurchasePanel", [this] {
    if (_show_purchase_panel != nullptr && _categories != nullptr)
      _show_purchase_panel->Raise(name(), engine::Box::Of(_categories));
  });
  if (_title_text != nullptr && _categories != nullptr)
    _title_text->text = _categories->display_name;
  if (_show_hide != nullptr)
    _show_hide->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) { OnShowHide(shown); });
  SetupCategories();
  // SetupCategories reaches the combo texts only through SelectItem, which does not run when no
  // row matches the current pick. This call fills them in that case too.
  UpdateComboText();
}

void ProjectCategorySelectionPanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "OnShowHide"});
}

// Reopening rebuilds the rows, which also discards a tapped but unconfirmed selection.
void ProjectCategorySelectionPanel::OnShowHide(bool shown) {
  if (shown) {
    // A load may have changed XP and unlocks since the rows were made.
    SetupCategories();
  }
  Raise(_pause_time, *this, shown);
}

void ProjectCategorySelectionPanel::SetupCategories() {
  ClearRows(items);
  // The selection points at one of the rows just handed over for destruction, so it must not
  // survive them.
  _current_selection = nullptr;
  const ProjectCategory* primary =
      _current_primary_category == nullptr ? nullptr : _current_primary_category->Value();
  if (_categories != nullptr) {
    for (ProjectCategory* category : _categories->Value()) {
      if (category == nullptr) continue;
      auto* item = MakeRow<ProjectCategorySelectionItem>(name(), _item_prefab, _items_parent);
      if (item == nullptr) continue;
      item->object().set_name(category->display_name);
      item->Setup(*category, category == primary);
      // Taps need both steps: SelectItem only switches the other rows off and leaves highlighting
      // the chosen one to its caller.
      item->on_selected.Add({this, "SelectItem"}, [this](ProjectCategorySelectionItem& tapped) {
        tapped.SetHighlighted(true, kHighlightFade);
        SelectItem(&tapped);
      });
      items.push_back(item);
    }
  }
  // Rows exist for locked categories as well; UpdateVisibleCategories then hides those, so the
  // selection is restored first and visibility settled last.
  UpdatePanel();
  UpdateVisibleCategories();
}

// Brings the selection back to the confirmed pick. When no row shows that pick, the selection is
// left as it was.
void ProjectCategorySelectionPanel::UpdatePanel() {
  const ProjectCategory* primary =
      _current_primary_category == nullptr ? nullptr : _current_primary_category->Value();
  ProjectCategorySelectionItem* item = ItemFor(primary);
  if (item != nullptr) {
    item->SetHighlighted(true, kHighlightFade);
    SelectItem(item);
  }
}

// Shows discovered categories only. A hidden row does not flip the background, so stripes stay
// regular: with A and C discovered and B locked, A is transparent, B hidden and C opaque.
void ProjectCategorySelectionPanel::UpdateVisibleCategories() {
  bool opaque = false;
  for (ProjectCategorySelectionItem* item : items) {
    const bool visible = item->category != nullptr && item->category->discovered();
    item->object().SetActive(visible);
    if (!visible) continue;
    item->SetAlternateBackground(opaque);
    opaque = !opaque;
  }
}

// Makes a provisional choice: the shared pick stays unchanged until ConfirmSelection. The combo
// text follows the choice straight away as a preview.
void ProjectCategorySelectionPanel::SelectItem(ProjectCategorySelectionItem* item) {
  _current_selection = item;
  for (ProjectCategorySelectionItem* other : items)
    if (other != item && other->highlighted()) other->SetHighlighted(false, kHighlightFade);
  UpdateComboText();
}

// Looks up the combo of the highlighted row's category, not the confirmed one, with the secondary
// pick. The rating appears only for a combo that exists and is already discovered; otherwise,
// including with nothing selected, the text reads "New Combo" in red.
void ProjectCategorySelectionPanel::UpdateComboText() {
  const ProjectCategory* secondary =
      _current_secondary_category == nullptr ? nullptr : _current_secondary_category->Value();
  if (_combo_label_text != nullptr)
    _combo_label_text->text = "Combo with <color=blue>" +
                              (secondary == nullptr ? std::string() : secondary->display_name) +
                              "</color>:";
  const ProjectCategory* highlighted =
      _current_selection == nullptr ? nullptr : _current_selection->category;
  const ProjectCategoryCombo* combo =
      highlighted == nullptr ? nullptr : highlighted->GetCombo(secondary);
  if (_combo_outcome_text != nullptr)
    _combo_outcome_text->text = combo != nullptr && combo->discovered
                                    ? std::string(ComboRatingName(combo->rating))
                                    : std::string("<color=red>New Combo</color>");
}

void ProjectCategorySelectionPanel::ConfirmSelection() {
  // Only an unlocked category can become a pick.
  if (_current_selection != nullptr && _current_selection->category != nullptr &&
      _current_selection->category->discovered() && _current_primary_category != nullptr)
    _current_primary_category->SetValue(_current_selection->category);
  // The dialog closes even when no pick was written, leaving the earlier pick in force.
  if (_show_hide != nullptr) _show_hide->Hide();
}

// Matches by address, so an equal copy of a category would not be found. The null check keeps "no
// pick" from matching a row that has no category.
ProjectCategorySelectionItem* ProjectCategorySelectionPanel::ItemFor(
    const ProjectCategory* category) const {
  if (category == nullptr) return nullptr;
  for (ProjectCategorySelectionItem* item : items)
    if (item->category == category) return item;
  return nullptr;
}

// --- ProjectQualitySelectionItem -------------------------------------------------------------

void ProjectQualitySelectionItem::Setup(ProjectQuality& shown, bool highlighted) {
  quality = &shown;
  if (_title_text != nullptr) _title_text->text = shown.display_name;
  // Shows the multiplier as a percentage: 1.5 is converted as 150 and followed by "%". The cast
  // makes the product a double.
  if (_cost_text != nullptr)
    _cost_text->text =
        DisplayNumberConverter::ConvertNumber(static_cast<double>(shown.cost_multiplier) * 100.0) +
        "%";
  if (_duration_text != nullptr)
    _duration_text->text = engine::FormatComposite("{0} Days", {shown.duration_in_days});
  SetHighlighted(highlighted, highlighted ? kHighlightFade : 0.0f);
  Connect(_button, this, "Select", [this] { on_selected.Invoke(*this); });
}

void ProjectQualitySelectionItem::SetHighlighted(bool highlighted, float fade_seconds) {
  highlighted_ = highlighted;
  FadeHighlight(_highlight_image, highlighted, fade_seconds);
}

void ProjectQualitySelectionItem::SetAlternateBackground(bool opaque) {
  SetBackground(_background_image, opaque);
}

// --- ProjectQualitySelectionPanel ------------------------------------------------------------

void ProjectQualitySelectionPanel::Setup() {
  if (set_up_) return;
  set_up_ = true;
  Connect(_confirm_button, this, "ConfirmSelection", [this] { ConfirmSelection(); });
  if (_show_hide != nullptr)
    _show_hide->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) { OnShowHide(shown); });
  // Unlike the category panel, the rows are built here and not again on opening.
  SetupQualities();
}

void ProjectQualitySelectionPanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "OnShowHide"});
}

void ProjectQualitySelectionPanel::OnShowHide(bool shown) {
  // Moves the selection back to the confirmed quality, so a tap left unconfirmed at the last
  // closing is dropped.
  if (shown) UpdatePanel();
  Raise(_pause_time, *this, shown);
}

void ProjectQualitySelectionPanel::SetupQualities() {
  ClearRows(items);
  // Cleared together with the rows, since it points at one of them.
  _current_selection = nullptr;
  const ProjectQuality* current = _current_quality == nullptr ? nullptr : _current_quality->Value();
  if (_qualities != nullptr) {
    for (ProjectQuality* quality : _qualities->Value()) {
      if (quality == nullptr) continue;
      auto* item = MakeRow<ProjectQualitySelectionItem>(name(), _item_prefab, _items_parent);
      if (item == nullptr) continue;
      item->object().set_name(quality->display_name);
      item->Setup(*quality, quality == current);
      // As in the category panel, the tapped row is lit here and SelectItem puts out the others.
      item->on_selected.Add({this, "SelectItem"}, [this](ProjectQualitySelectionItem& tapped) {
        tapped.SetHighlighted(true, kHighlightFade);
        SelectItem(&tapped);
      });
      items.push_back(item);
    }
  }
  UpdatePanel();
  UpdateVisibleCategories();
}

void ProjectQualitySelectionPanel::UpdatePanel() {
  const ProjectQuality* current = _current_quality == nullptr ? nullptr : _current_quality->Value();
  ProjectQualitySelectionItem* item = ItemFor(current);
  if (item != nullptr) {
    item->SetHighlighted(true, kHighlightFade);
    SelectItem(item);
  }
}

// Qualities have no unlock check, so all rows are shown and the background simply alternates from
// row to row.
void ProjectQualitySelectionPanel::UpdateVisibleCategories() {
  bool opaque = false;
  for (ProjectQualitySelectionItem* item : items) {
    item->object().SetActive(true);
    item->SetAlternateBackground(opaque);
    opaque = !opaque;
  }
}

// Provisional until ConfirmSelection; the caller is responsible for highlighting `item`.
void ProjectQualitySelectionPanel::SelectItem(ProjectQualitySelectionItem* item) {
  _current_selection = item;
  for (ProjectQualitySelectionItem* other : items)
    if (other != item && other->highlighted()) other->SetHighlighted(false, kHighlightFade);
}

// Writes the pick if there is one and hides the dialog either way.
void ProjectQualitySelectionPanel::ConfirmSelection() {
  if (_current_selection != nullptr && _current_selection->quality != nullptr &&
      _current_quality != nullptr)
    _current_quality->SetValue(_current_selection->quality);
  if (_show_hide != nullptr) _show_hide->Hide();
}

ProjectQualitySelectionItem* ProjectQualitySelectionPanel::ItemFor(
    const ProjectQuality* quality) const {
  if (quality == nullptr) return nullptr;
  for (ProjectQualitySelectionItem* item : items)
    if (item->quality == quality) return item;
  return nullptr;
}

// --- ProjectCategoryPurchaseSection ----------------------------------------------------------

void ProjectCategoryPurchaseSection::Setup(ProjectCategory& sold) {
  // Drops the subscription made for an earlier category before `category` changes, so the section
  // never follows two currencies.
  Listen(false);
  category = &sold;
  if (_title_text != nullptr) _title_text->text = sold.display_name;
  if (_popularity_text != nullptr)
    _popularity_text->text = engine::FormatComposite("{0}", {sold.popularity_rating});
  Connect(_purchase_button, this, "Purchase", [this] { Purchase(); });
  Currency* currency = sold.unlock_cost.currency;
  // Needed for a section that is inactive or disabled: it skips the Listen call below, which would
  // otherwise do this refresh.
  UpdateButtonStatus(currency == nullptr ? 0.0 : currency->Value());
  if (object().active_in_hierarchy() && enabled()) Listen(true);
}

// Subscribes the section to its category's currency, or ends the subscription. `listened_`
// remembers where the callback was put, so it is removed from that currency even if the category
// has changed since. Starting with the removal also makes repeated Listen(true) calls keep a
// single registration.
void ProjectCategoryPurchaseSection::Listen(bool listen) {
  if (listened_ != nullptr) {
    listened_->on_currency_changed.Remove({this, "UpdateButtonStatus"});
    listened_ = nullptr;
  }
  if (!listen || category == nullptr || category->unlock_cost.currency == nullptr) return;
  listened_ = category->unlock_cost.currency;
  listened_->on_currency_changed.Add({this, "UpdateButtonStatus"},
                                     [this](double amount) { UpdateButtonStatus(amount); });
  // Catches up with changes of the balance that happened while the section was not subscribed.
  UpdateButtonStatus(listened_->Value());
}

// An unlocked category shows "Purchased", hides the currency icon and disables the button whatever
// the balance. A locked one at a cost of 500 can be bought with 500 but not with 499.
void ProjectCategoryPurchaseSection::UpdateButtonStatus(double currency_amount) {
  if (category == nullptr) return;
  const bool unlocked = category->discovered();
  if (_purchase_button != nullptr)
    _purchase_button->interactable = !unlocked && currency_amount >= category->unlock_cost.cost;
  if (_cost_text != nullptr)
    _cost_text->text = unlocked ? std::string("Purchased")
                                : DisplayNumberConverter::ConvertNumber(category->unlock_cost.cost);
  if (_currency_icon != nullptr) {
    const Currency* currency = category->unlock_cost.currency;
    // Without a currency or type the icon keeps its present sprite and colour.
    if (currency != nullptr && currency->Type() != nullptr) {
      _currency_icon->sprite = currency->Type()->icon;
      _currency_icon->color = currency->Type()->icon_color;
    }
    _currency_icon->object().SetActive(!unlocked);
  }
}

// When Discover refuses, nothing changes. After a success the section is refreshed by hand to show
// its new state; it stays in the list as "Purchased" until ShowPanel next rebuilds the rows.
void ProjectCategoryPurchaseSection::Purchase() {
  if (category == nullptr) return;
  if (!category->Discover(false)) return;
  const Currency* currency = category->unlock_cost.currency;
  UpdateButtonStatus(currency == nullptr ? 0.0 : currency->Value());
}

void ProjectCategoryPurchaseSection::SetAlternateBackground(bool opaque) {
  SetBackground(_background_image, opaque);
}

// --- ProjectCategoryPurchasePanel ------------------------------------------------------------

void ProjectCategoryPurchasePanel::Start() {
  // Also called by ShowPanel, so whichever call comes first registers the pause callback and the
  // other does nothing.
  if (set_up_) return;
  set_up_ = true;
  if (_show_hide != nullptr)
    _show_hide->on_show_hide.Add({this, "PauseTime"},
                                 [this](bool shown) { Raise(_pause_time, *this, shown); });
}

void ProjectCategoryPurchasePanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "PauseTime"});
}

// Unpacks an event payload. A collection pointer that is null is ignored silently; a payload of
// another type is logged.
void ProjectCategoryPurchasePanel::ShowPanel(const engine::Box& category_data) {
  if (auto* collection = category_data.As<ProjectCategories*>()) {
    if (*collection != nullptr) ShowPanel(**collection);
    return;
  }
  engine::LogWarning("[" + name() + "] ShowPanel: the payload is not a category collection");
}

void ProjectCategoryPurchasePanel::ShowPanel(ProjectCategories& collection) {
  // Makes sure the pause callback is in place before Show below, even if the panel has not been
  // started yet.
  Start();
  ClearRows(sections);
  if (_title_text != nullptr) _title_text->text = collection.display_name + " Shop";
  if (_icon != nullptr) _icon->sprite = collection.icon;
  bool opaque = false;
  for (ProjectCategory* category : collection.Value()) {
    // The shop lists locked categories only, so one bought earlier is gone at the next opening.
    if (category == nullptr || category->discovered()) continue;
    auto* section =
        MakeRow<ProjectCategoryPurchaseSection>(name(), _section_prefab, _sections_parent);
    if (section == nullptr) continue;
    section->object().set_name(category->display_name);
    section->Setup(*category);
    section->SetAlternateBackground(opaque);
    // Flipped only after a section was really made, so skipped categories and failed rows do not
    // break the alternation.
    opaque = !opaque;
    sections.push_back(section);
  }
  // Comes last so that the panel appears with its title and sections already filled.
  if (_show_hide != nullptr) _show_hide->Show();
}

// --- NameStudioPanel -------------------------------------------------------------------------

engine::Random& NameStudioPanel::random() {
  // Same rule as in NewProjectPanel: an assigned source comes before the host's.
  return _random != nullptr ? *_random : host().random();
}

void NameStudioPanel::Setup() {
  // Guards the registrations below against a second call.
  if (set_up_) return;
  set_up_ = true;
  if (_show_hide != nullptr)
    _show_hide->on_show_hide.Add({this, "SetActive"}, [this](bool shown) { SetActive(shown); });
  Connect(_finalize_button, this, "StartCompany", [this] { StartCompany(); });
  Connect(_randomize_button, this, "RandomizeStudioName", [this] { RandomizeStudioName(); });
}

// The callback captures `this` and must not stay on the show/hide component after the panel is
// gone.
void NameStudioPanel::OnDestroy() {
  if (_show_hide != nullptr) _show_hide->on_show_hide.Remove({this, "SetActive"});
}

// Each opening proposes a new name and replaces the field's text when one can be drawn.
void NameStudioPanel::SetActive(bool active) {
  if (active) RandomizeStudioName();
  Raise(_pause_time, *this, active);
}

// Unlike PutRandomTitle, this leaves the field as it is when no name can be drawn.
void NameStudioPanel::RandomizeStudioName() {
  if (_studio_name_input_field == nullptr || _names == nullptr) return;
  if (std::optional<std::string> picked = _names->GetRandom(random()))
    _studio_name_input_field->SetText(*picked);
}

void NameStudioPanel::StartCompany() {
  const std::string typed =
      _studio_name_input_field == nullptr ? std::string() : _studio_name_input_field->text();
  // Stored before the event is raised, so a listener that reads the studio name already gets the
  // new one.
  if (_studio_name != nullptr) _studio_name->SetValue(typed);
  Raise(_studio_named, *this, true);
  // Same fallback as in StartNewProject: without a show/hide component, SetActive is called
  // directly so that the pause channel still hears of the closing.
  if (_show_hide != nullptr) {
    _show_hide->Hide();
  } else {
    SetActive(false);
  }
}

// Ties the type names to the component classes. XPSystemUIBar is included too; category rows use
// it for their level bar.
void RegisterNewProjectComponents(engine::ComponentTypes& types) {
  types.Register<NewProjectPanel>("NewProjectPanel");
  types.Register<ProjectCategorySelectionPanel>("ProjectCategorySelectionPanel");
  types.Register<ProjectCategorySelectionItem>("ProjectCategorySelectionItem");
  types.Register<ProjectQualitySelectionPanel>("ProjectQualitySelectionPanel");
  types.Register<ProjectQualitySelectionItem>("ProjectQualitySelectionItem");
  types.Register<ProjectCategoryPurchasePanel>("ProjectCategoryPurchasePanel");
  types.Register<ProjectCategoryPurchaseSection>("ProjectCategoryPurchaseSection");
  types.Register<NameStudioPanel>("NameStudioPanel");
  types.Register<XPSystemUIBar>("XPSystemUIBar");
}

}  // namespace Project
