#pragma once

// The screens through which the player names the studio and starts a project: the new-project
// panel with its three picks, the price and the start button; a selection panel per pick (one
// for categories, one for genres, one for qualities) that lists the unlocked choices and tells
// whether the pairing with the other pick is a known combo; the shop that sells locked
// categories or genres; and the panel that names the studio. Each raises its pause channel when
// it opens and closes, so the calendar waits while the player chooses.

#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/xp_system.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/random.hpp"
#include "engine/ui.hpp"
#include "projects/project.hpp"
#include "projects/project_catalogue.hpp"

namespace Project {

// The studio's staff as the new-project panel sees them: a project needs somebody to make it.
// Filled by the roster while the game runs.
class SharedStaffList : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SharedStaffList";
  template <class Table>
  static void Describe(Table& /*t*/) {}

  std::vector<engine::SceneObject*> staff;
};

// The panel that starts a project: the picks, a title, the price and the start button.
class NewProjectPanel : public engine::Component {
 public:
  GameEvent* _pause_time = nullptr;
  GameEvent* _show_category_selection_panel = nullptr;
  GameEvent* _show_genre_selection_panel = nullptr;
  GameEvent* _show_quality_selection_panel = nullptr;
  GameEventData* _start_new_project = nullptr;  // payload: a ProjectSettings
  ProjectType* _project_type = nullptr;
  SharedProjectCategory* _current_category = nullptr;
  SharedProjectCategory* _current_genre = nullptr;
  SharedProjectQuality* _current_quality = nullptr;
  Utilities::Generic::SharedStringList* titles = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Button* _start_button = nullptr;
  engine::ui::Button* _category_button = nullptr;
  engine::ui::Button* _genre_button = nullptr;
  engine::ui::Button* _quality_button = nullptr;
  engine::ui::Text* _category_text = nullptr;
  engine::ui::Text* _genre_text = nullptr;
  engine::ui::Text* _quality_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::InputField* _title_input_field = nullptr;
  Currency* _currency = nullptr;
  // Null: no roster is kept, and the studio counts as staffed.
  SharedStaffList* _staff = nullptr;
  engine::ui::Color _not_enough_color{1, 0, 0, 1};
  engine::ui::Color _enough_color{1, 1, 1, 1};
  engine::Random* _random = nullptr;  // none: the host's

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_pause_time", &NewProjectPanel::_pause_time);
    t.Field("_show_category_selection_panel", &NewProjectPanel::_show_category_selection_panel);
    t.Field("_show_genre_selection_panel", &NewProjectPanel::_show_genre_selection_panel);
    t.Field("_show_quality_selection_panel", &NewProjectPanel::_show_quality_selection_panel);
    t.Field("_start_new_project", &NewProjectPanel::_start_new_project);
    t.Field("_project_type", &NewProjectPanel::_project_type);
    t.Field("_current_category", &NewProjectPanel::_current_category);
    t.Field("_current_genre", &NewProjectPanel::_current_genre);
    t.Field("_current_quality", &NewProjectPanel::_current_quality);
    t.Field("titles", &NewProjectPanel::titles);
    t.Field("_show_hide", &NewProjectPanel::_show_hide);
    t.Field("_start_button", &NewProjectPanel::_start_button);
    t.Field("_category_button", &NewProjectPanel::_category_button);
    t.Field("_genre_button", &NewProjectPanel::_genre_button);
    t.Field("_quality_button", &NewProjectPanel::_quality_button);
    t.Field("_category_text", &NewProjectPanel::_category_text);
    t.Field("_genre_text", &NewProjectPanel::_genre_text);
    t.Field("_quality_text", &NewProjectPanel::_quality_text);
    t.Field("_cost_text", &NewProjectPanel::_cost_text);
    t.Field("_title_input_field", &NewProjectPanel::_title_input_field);
    t.Field("_currency", &NewProjectPanel::_currency);
    t.Field("_staff", &NewProjectPanel::_staff);
    t.Field("_not_enough_color", &NewProjectPanel::_not_enough_color);
    t.Field("_enough_color", &NewProjectPanel::_enough_color);
  }

  // (category cost + genre cost) × quality multiplier; a missing pick counts nothing.
  float GetCost() const;
  void UpdateCategoryText();
  void UpdateGenreText();
  void UpdateQualityText();
  void UpdateBasedOnCost(double currency_available);
  void UpdateCostText();
  void SetActive(bool active);
  // The start button: pays the price and sends the picks on the start channel; with no staff or
  // too little money nothing happens.
  void StartNewProject();
  // Loading a world's balances drops the currency's listeners: the panel listens anew.
  void OnCurrencyLoaded();
  bool HasStaff() const;

  // Connects the buttons and the picks; Start runs it, and running it again does nothing.
  void Setup();
  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  engine::Random& random();
  void PutRandomTitle();
  bool set_up_ = false;
};

// One row of a category (or genre) selection panel.
class ProjectCategorySelectionItem : public engine::Component {
 public:
  engine::ui::Text* _title_text = nullptr;
  engine::SceneObject* _skill_level = nullptr;  // shown while the category has no XP yet
  engine::ui::Text* _popularity_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Image* _highlight_image = nullptr;
  engine::ui::Image* _background_image = nullptr;
  engine::ui::Button* _button = nullptr;
  XPSystemUIBar* _xp_system_ui_bar = nullptr;
  ProjectCategory* category = nullptr;
  engine::CallbackList<ProjectCategorySelectionItem&> on_selected;  // the selection callback

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title_text", &ProjectCategorySelectionItem::_title_text);
    t.Field("_skill_level", &ProjectCategorySelectionItem::_skill_level);
    t.Field("_popularity_text", &ProjectCategorySelectionItem::_popularity_text);
    t.Field("_cost_text", &ProjectCategorySelectionItem::_cost_text);
    t.Field("_highlight_image", &ProjectCategorySelectionItem::_highlight_image);
    t.Field("_background_image", &ProjectCategorySelectionItem::_background_image);
    t.Field("_button", &ProjectCategorySelectionItem::_button);
    t.Field("_xp_system_ui_bar", &ProjectCategorySelectionItem::_xp_system_ui_bar);
  }

  // Shows the category's texts and XP status; a tap highlights the row and tells the panel.
  void Setup(ProjectCategory& shown, bool highlighted);
  void SetHighlighted(bool highlighted, float fade_seconds);
  bool highlighted() const { return highlighted_; }
  void SetAlternateBackground(bool opaque);

 private:
  bool highlighted_ = false;
};

// Lists the unlocked categories (or genres) of a collection and edits one of the picks.
class ProjectCategorySelectionPanel : public engine::Component {
 public:
  ProjectCategories* _categories = nullptr;
  SharedProjectCategory* _current_primary_category = nullptr;
  SharedProjectCategory* _current_secondary_category = nullptr;
  GameEventData* _show_purchase_panel = nullptr;  // payload: the collection
  GameEvent* _pause_time = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Button* _confirm_button = nullptr;
  engine::ui::Button* _shop_button = nullptr;
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _combo_label_text = nullptr;
  engine::ui::Text* _combo_outcome_text = nullptr;
  engine::SceneObject* _items_parent = nullptr;
  const engine::Prefab* _item_prefab = nullptr;
  std::vector<ProjectCategorySelectionItem*> items;
  ProjectCategorySelectionItem* _current_selection = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_categories", &ProjectCategorySelectionPanel::_categories);
    t.Field("_current_primary_category", &ProjectCategorySelectionPanel::_current_primary_category);
    t.Field("_current_secondary_category",
            &ProjectCategorySelectionPanel::_current_secondary_category);
    t.Field("_show_purchase_panel", &ProjectCategorySelectionPanel::_show_purchase_panel);
    t.Field("_pause_time", &ProjectCategorySelectionPanel::_pause_time);
    t.Field("_show_hide", &ProjectCategorySelectionPanel::_show_hide);
    t.Field("_confirm_button", &ProjectCategorySelectionPanel::_confirm_button);
    t.Field("_shop_button", &ProjectCategorySelectionPanel::_shop_button);
    t.Field("_title_text", &ProjectCategorySelectionPanel::_title_text);
    t.Field("_combo_label_text", &ProjectCategorySelectionPanel::_combo_label_text);
    t.Field("_combo_outcome_text", &ProjectCategorySelectionPanel::_combo_outcome_text);
    t.Field("_items_parent", &ProjectCategorySelectionPanel::_items_parent);
    t.Field("_item_prefab", &ProjectCategorySelectionPanel::_item_prefab);
  }

  void SetupCategories();
  // Before each show: highlights the row of the current pick.
  void UpdatePanel();
  // Hides the rows of locked categories; the visible rows alternate their background.
  void UpdateVisibleCategories();
  void SelectItem(ProjectCategorySelectionItem* item);
  void UpdateComboText();
  // The confirm button: the highlighted category becomes the pick and the panel closes.
  void ConfirmSelection();
  // The row of a category, or null.
  ProjectCategorySelectionItem* ItemFor(const ProjectCategory* category) const;

  void Setup();
  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  void OnShowHide(bool shown);
  bool set_up_ = false;
};

// One row of the quality selection panel.
class ProjectQualitySelectionItem : public engine::Component {
 public:
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Text* _duration_text = nullptr;
  engine::ui::Image* _highlight_image = nullptr;
  engine::ui::Image* _background_image = nullptr;
  engine::ui::Button* _button = nullptr;
  ProjectQuality* quality = nullptr;
  engine::CallbackList<ProjectQualitySelectionItem&> on_selected;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title_text", &ProjectQualitySelectionItem::_title_text);
    t.Field("_cost_text", &ProjectQualitySelectionItem::_cost_text);
    t.Field("_duration_text", &ProjectQualitySelectionItem::_duration_text);
    t.Field("_highlight_image", &ProjectQualitySelectionItem::_highlight_image);
    t.Field("_background_image", &ProjectQualitySelectionItem::_background_image);
    t.Field("_button", &ProjectQualitySelectionItem::_button);
  }

  void Setup(ProjectQuality& shown, bool highlighted);
  void SetHighlighted(bool highlighted, float fade_seconds);
  bool highlighted() const { return highlighted_; }
  void SetAlternateBackground(bool opaque);

 private:
  bool highlighted_ = false;
};

// Lists every quality with its price multiplier and its days of work.
class ProjectQualitySelectionPanel : public engine::Component {
 public:
  ProjectQualities* _qualities = nullptr;
  SharedProjectQuality* _current_quality = nullptr;
  GameEvent* _pause_time = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Button* _confirm_button = nullptr;
  engine::SceneObject* _items_parent = nullptr;
  const engine::Prefab* _item_prefab = nullptr;
  std::vector<ProjectQualitySelectionItem*> items;
  ProjectQualitySelectionItem* _current_selection = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_qualities", &ProjectQualitySelectionPanel::_qualities);
    t.Field("_current_quality", &ProjectQualitySelectionPanel::_current_quality);
    t.Field("_pause_time", &ProjectQualitySelectionPanel::_pause_time);
    t.Field("_show_hide", &ProjectQualitySelectionPanel::_show_hide);
    t.Field("_confirm_button", &ProjectQualitySelectionPanel::_confirm_button);
    t.Field("_items_parent", &ProjectQualitySelectionPanel::_items_parent);
    t.Field("_item_prefab", &ProjectQualitySelectionPanel::_item_prefab);
  }

  void SetupQualities();
  void UpdatePanel();
  // Every quality is shown; the rows alternate their background.
  void UpdateVisibleCategories();
  void SelectItem(ProjectQualitySelectionItem* item);
  void ConfirmSelection();
  ProjectQualitySelectionItem* ItemFor(const ProjectQuality* quality) const;

  void Setup();
  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  void OnShowHide(bool shown);
  bool set_up_ = false;
};

// One locked category in the shop: its price and the purchase button.
class ProjectCategoryPurchaseSection : public engine::Component {
 public:
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _popularity_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Image* _currency_icon = nullptr;
  engine::ui::Image* _background_image = nullptr;
  engine::ui::Button* _purchase_button = nullptr;
  ProjectCategory* category = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title_text", &ProjectCategoryPurchaseSection::_title_text);
    t.Field("_popularity_text", &ProjectCategoryPurchaseSection::_popularity_text);
    t.Field("_cost_text", &ProjectCategoryPurchaseSection::_cost_text);
    t.Field("_currency_icon", &ProjectCategoryPurchaseSection::_currency_icon);
    t.Field("_background_image", &ProjectCategoryPurchaseSection::_background_image);
    t.Field("_purchase_button", &ProjectCategoryPurchaseSection::_purchase_button);
  }

  void Setup(ProjectCategory& sold);
  void UpdateButtonStatus(double currency_amount);
  // Buys the category with its unlock currency; too little money leaves it locked.
  void Purchase();
  void SetAlternateBackground(bool opaque);

  void OnEnable() override { Listen(true); }
  void OnDisable() override { Listen(false); }

 private:
  void Listen(bool listen);
  Currency* listened_ = nullptr;
};

// The shop of one collection: a row per locked category.
class ProjectCategoryPurchasePanel : public engine::Component {
 public:
  GameEvent* _pause_time = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Image* _icon = nullptr;
  engine::SceneObject* _sections_parent = nullptr;
  const engine::Prefab* _section_prefab = nullptr;
  std::vector<ProjectCategoryPurchaseSection*> sections;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_pause_time", &ProjectCategoryPurchasePanel::_pause_time);
    t.Field("_show_hide", &ProjectCategoryPurchasePanel::_show_hide);
    t.Field("_title_text", &ProjectCategoryPurchasePanel::_title_text);
    t.Field("_icon", &ProjectCategoryPurchasePanel::_icon);
    t.Field("_sections_parent", &ProjectCategoryPurchasePanel::_sections_parent);
    t.Field("_section_prefab", &ProjectCategoryPurchasePanel::_section_prefab);
  }

  // The payload of the shop channel: a ProjectCategories (anything else is ignored).
  void ShowPanel(const engine::Box& category_data);
  void ShowPanel(ProjectCategories& collection);

  void Start() override;
  void OnDestroy() override;

 private:
  bool set_up_ = false;
};

// Names the studio: a random suggestion, the player's own text, and the finish button.
class NameStudioPanel : public engine::Component {
 public:
  Utilities::Generic::SharedStringList* _names = nullptr;
  engine::ui::Button* _finalize_button = nullptr;
  engine::ui::Button* _randomize_button = nullptr;
  engine::ui::InputField* _studio_name_input_field = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  GameEvent* _pause_time = nullptr;
  GameEvent* _studio_named = nullptr;
  Utilities::Generic::SharedStringAdvanced* _studio_name = nullptr;
  engine::Random* _random = nullptr;  // none: the host's

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_names", &NameStudioPanel::_names);
    t.Field("_finalize_button", &NameStudioPanel::_finalize_button);
    t.Field("_randomize_button", &NameStudioPanel::_randomize_button);
    t.Field("_studio_name_input_field", &NameStudioPanel::_studio_name_input_field);
    t.Field("_show_hide", &NameStudioPanel::_show_hide);
    t.Field("_pause_time", &NameStudioPanel::_pause_time);
    t.Field("_studio_named", &NameStudioPanel::_studio_named);
    t.Field("_studio_name", &NameStudioPanel::_studio_name);
  }

  void SetActive(bool active);
  void RandomizeStudioName();
  // The finish button: the typed name becomes the studio's, and the panel closes.
  void StartCompany();

  void Setup();
  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  engine::Random& random();
  bool set_up_ = false;
};

// The new-project components content can name.
void RegisterNewProjectComponents(engine::ComponentTypes& types);

}  // namespace Project
