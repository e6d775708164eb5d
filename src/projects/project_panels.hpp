#pragma once

// The panels that show a project to the player: the running display of the current project's
// counts and progress with its name, the summary of a completed project, the review reveal with
// its release button, the editing prompt, the sales panel with its weekly revenue graph, and the
// history of past projects. They hold no game state: they read the shared project values and the
// world's history, and answer through channels.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"

namespace Project {

// A row of an icon, a label and a value, shared by the panels; the value can be set with a
// short shake.
class LabelTextPair : public engine::Component {
 public:
  engine::ui::Image* _icon = nullptr;
  engine::ui::Text* _label = nullptr;
  engine::ui::Text* _value = nullptr;
  float _shake_duration = 0;  // seconds
  float _shake_strength = 0;  // canvas units

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &LabelTextPair::_icon);
    t.Field("_label", &LabelTextPair::_label);
    t.Field("_value", &LabelTextPair::_value);
    t.Field("_shake_duration", &LabelTextPair::_shake_duration);
    t.Field("_shake_strength", &LabelTextPair::_shake_strength);
  }

  void Setup(const std::string& icon, const std::string& label, const std::string& value);
  // Writes the value; with shake, the value shakes when it changed.
  void SetValue(const std::string& value, bool shake);
};

// Keeps a panel's content switched off while the panel is hidden, so that a hidden panel's
// widgets cost nothing in a frame; the panel's own components (on the panel) keep running.
class ShowHideContent : public engine::Component {
 public:
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::SceneObject* _content = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_show_hide", &ShowHideContent::_show_hide);
    t.Field("_content", &ShowHideContent::_content);
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};

// The running display of the current project: one row per contribution kind and per blocker
// kind with its count, and the completion as a percentage and a bar. Shown while a project runs.
class ProjectDisplay : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::SceneObject* _rows_parent = nullptr;
  const engine::Prefab* _row_prefab = nullptr;  // with a LabelTextPair
  engine::ui::Text* _completion_text = nullptr;
  engine::ui::Image* _completion_bar = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &ProjectDisplay::_current_project);
    t.Field("_show_hide", &ProjectDisplay::_show_hide);
    t.Field("_rows_parent", &ProjectDisplay::_rows_parent);
    t.Field("_row_prefab", &ProjectDisplay::_row_prefab);
    t.Field("_completion_text", &ProjectDisplay::_completion_text);
    t.Field("_completion_bar", &ProjectDisplay::_completion_bar);
  }

  // The project manager's started channel: true builds the rows, follows the project's updates
  // and shows the display; false puts the rows away, stops following and hides it.
  void ProjectStarted(bool active);
  void SetupLabelTextPairs();
  void UpdateText();

  std::vector<LabelTextPair*> rows;  // in use first, then spare ones (inactive)
  std::size_t rows_in_use = 0;

  void OnDestroy() override;

 private:
  void Unsubscribe();
  std::weak_ptr<Project> followed_;
};

// "Current <icon>: <b>NAME</b>" above the display, with its divider; hidden when there is no
// project running.
class ProjectNameUI : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  engine::ui::Text* _text = nullptr;
  engine::SceneObject* _divider = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &ProjectNameUI::_current_project);
    t.Field("_text", &ProjectNameUI::_text);
    t.Field("_divider", &ProjectNameUI::_divider);
  }

  void Refresh();

  void Start() override;
  void OnDestroy() override;
};

// The summary of the completed current project: one row per contribution kind, then one per
// blocker kind, made before the panel shows.
class CompletedProjectPanel : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::SceneObject* _rows_parent = nullptr;
  const engine::Prefab* _row_prefab = nullptr;  // with a LabelTextPair

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &CompletedProjectPanel::_current_project);
    t.Field("_show_hide", &CompletedProjectPanel::_show_hide);
    t.Field("_rows_parent", &CompletedProjectPanel::_rows_parent);
    t.Field("_row_prefab", &CompletedProjectPanel::_row_prefab);
  }

  void Refresh();
  std::vector<LabelTextPair*> rows;
  std::size_t rows_in_use = 0;

  void Start() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};

// One critic's review on the reviews panel.
class ProjectReviewRow : public engine::Component {
 public:
  engine::ui::Image* _reviewer_image = nullptr;
  engine::ui::Text* _review_text = nullptr;
  engine::ui::Text* _score_text = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_reviewer_image", &ProjectReviewRow::_reviewer_image);
    t.Field("_review_text", &ProjectReviewRow::_review_text);
    t.Field("_score_text", &ProjectReviewRow::_score_text);
  }

  void Clear();
};

// The reviews of the completed current project, revealed one after another, then the average
// and the release button. Shown after completion (the reviews are written first); the release
// starts the sales and closes the panel; once hidden, the calendar runs again.
//
// The reveal, in game seconds:
//   1. on show: the release button hidden, one empty row per review, the average text empty;
//   2. each review in order: its row shows, the text types in over _text_duration, the score
//      ("0.0") types in over _score_duration and shakes for _score_shake_duration; then a wait
//      of _time_between_reviews;
//   3. after the last wait: the average typed in over _average_duration (the template with
//      "#number" replaced by the average, "0.0") and the release button shown.
class ProjectReviewsPanel : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::SceneObject* _reviews_parent = nullptr;
  const engine::Prefab* _review_prefab = nullptr;  // with a ProjectReviewRow
  engine::ui::Text* _average_text = nullptr;
  std::string _average_text_template;  // "#number" is the average score
  engine::ui::Button* _release_button = nullptr;
  GameEvent* _release_project = nullptr;  // raised (true) by the release: the sales start
  GameEvent* _pause_time = nullptr;       // raised false once the panel is hidden
  float _text_duration = 0;
  float _score_duration = 0;
  float _score_shake_duration = 0;
  float _score_shake_strength = 0;  // canvas units
  float _time_between_reviews = 0;
  float _average_duration = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &ProjectReviewsPanel::_current_project);
    t.Field("_show_hide", &ProjectReviewsPanel::_show_hide);
    t.Field("_reviews_parent", &ProjectReviewsPanel::_reviews_parent);
    t.Field("_review_prefab", &ProjectReviewsPanel::_review_prefab);
    t.Field("_average_text", &ProjectReviewsPanel::_average_text);
    t.Field("_average_text_template", &ProjectReviewsPanel::_average_text_template);
    t.Field("_release_button", &ProjectReviewsPanel::_release_button);
    t.Field("_release_project", &ProjectReviewsPanel::_release_project);
    t.Field("_pause_time", &ProjectReviewsPanel::_pause_time);
    t.Field("_text_duration", &ProjectReviewsPanel::_text_duration);
    t.Field("_score_duration", &ProjectReviewsPanel::_score_duration);
    t.Field("_score_shake_duration", &ProjectReviewsPanel::_score_shake_duration);
    t.Field("_score_shake_strength", &ProjectReviewsPanel::_score_shake_strength);
    t.Field("_time_between_reviews", &ProjectReviewsPanel::_time_between_reviews);
    t.Field("_average_duration", &ProjectReviewsPanel::_average_duration);
  }

  // Shows the panel and starts the reveal (again from the start when it was showing).
  void Open();
  // The release button: the current project goes on sale (once) and the panel closes.
  void Release();
  bool shown() const { return _show_hide != nullptr && _show_hide->shown(); }
  // Reviews shown so far in this reveal.
  int revealed() const { return revealed_; }
  bool release_shown() const;

  std::vector<ProjectReviewRow*> rows;
  // Told as each opening clears the panel, before the reveal starts.
  engine::CallbackList<> on_prepared;
  // Told when the reveal has shown every review, the average and the release button.
  engine::CallbackList<> on_revealed;

  void Start() override;
  void OnDestroy() override;

 private:
  void OnShowHide(bool shown);
  void Prepare();
  engine::Routine Reveal();

  engine::RoutineHandle reveal_;
  int revealed_ = 0;
  bool was_shown_ = false;
  bool listening_ = false;
};

// The question at the end of production: edit first (staff remove the blockers) or complete the
// project now. Shown when the project manager prompts; each answer goes on the proceed channel
// and closes the prompt.
class ProjectEditingPromptPanel : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Text* _body_text = nullptr;
  std::string _body_text_template;  // "#number" is the count of blockers on the project
  engine::ui::Button* _edit_button = nullptr;
  engine::ui::Button* _complete_button = nullptr;
  GameEvent* _proceed_with_editing = nullptr;  // true: edit; false: complete now

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &ProjectEditingPromptPanel::_current_project);
    t.Field("_show_hide", &ProjectEditingPromptPanel::_show_hide);
    t.Field("_body_text", &ProjectEditingPromptPanel::_body_text);
    t.Field("_body_text_template", &ProjectEditingPromptPanel::_body_text_template);
    t.Field("_edit_button", &ProjectEditingPromptPanel::_edit_button);
    t.Field("_complete_button", &ProjectEditingPromptPanel::_complete_button);
    t.Field("_proceed_with_editing", &ProjectEditingPromptPanel::_proceed_with_editing);
  }

  // The project manager's prompt channel: true shows the question.
  void Prompt(bool open);
  void Answer(bool edit);
  bool shown() const { return _show_hide != nullptr && _show_hide->shown(); }

  void Start() override;
  void OnDestroy() override;
};

// The weekly points of a sales record: one per full group of seven days (group index, revenue
// of the group), and one for a trailing part-week only when it earned something.
std::vector<glm::vec2> WeeklyRevenuePoints(const ProjectSalesData& sales);
// The top of the revenue axis: the first day's revenue × 10 × 1.2, or 5000 with no sales days.
float RevenueAxisTop(const ProjectSalesData& sales);

// The newest project on sale: its name, units sold and a graph of its weekly revenue.
class ProjectSalesPanelPersistent : public engine::Component {
 public:
  SharedProjects* _current_sales_projects = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _units_text = nullptr;
  engine::ui::LineGraph* _graph = nullptr;
  std::int32_t _y_label_count = 0;  // labels on the revenue axis, from 0 to its top

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_sales_projects", &ProjectSalesPanelPersistent::_current_sales_projects);
    t.Field("_show_hide", &ProjectSalesPanelPersistent::_show_hide);
    t.Field("_title_text", &ProjectSalesPanelPersistent::_title_text);
    t.Field("_units_text", &ProjectSalesPanelPersistent::_units_text);
    t.Field("_graph", &ProjectSalesPanelPersistent::_graph);
    t.Field("_y_label_count", &ProjectSalesPanelPersistent::_y_label_count);
  }

  void Refresh();

  void Start() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};

// One past project on the history panel.
class ProjectHistoryPanel : public engine::Component {
 public:
  engine::ui::Text* _date_text = nullptr;
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Text* _rating_text = nullptr;
  engine::ui::Text* _sales_text = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_date_text", &ProjectHistoryPanel::_date_text);
    t.Field("_title_text", &ProjectHistoryPanel::_title_text);
    t.Field("_rating_text", &ProjectHistoryPanel::_rating_text);
    t.Field("_sales_text", &ProjectHistoryPanel::_sales_text);
  }

  void Setup(const std::string& date, const std::string& title, const std::string& rating,
             const std::string& sales);
};

// The studio's history, oldest first: before each show, one row is added per history entry
// that has none yet. Rows are never removed. As many rows as the rows' rectangle holds are
// shown, the newest at the bottom; the mouse wheel scrolls back to older ones.
class ProjectTopProjectsPanel : public engine::Component {
 public:
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  engine::SceneObject* _rows_parent = nullptr;  // its rectangle is the room for the rows
  const engine::Prefab* _row_prefab = nullptr;  // with a ProjectHistoryPanel

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_user_data_word", &ProjectTopProjectsPanel::_user_data_word);
    t.Field("_show_hide", &ProjectTopProjectsPanel::_show_hide);
    t.Field("_rows_parent", &ProjectTopProjectsPanel::_rows_parent);
    t.Field("_row_prefab", &ProjectTopProjectsPanel::_row_prefab);
  }

  void Refresh();
  // Moves the shown rows by `rows` (negative: towards older ones), within the list.
  void Scroll(int rows);
  std::vector<ProjectHistoryPanel*> rows;
  std::size_t first_shown() const { return first_shown_; }
  std::size_t rows_shown() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::size_t Capacity();
  void ShowRows();

  std::size_t first_shown_ = 0;
  std::size_t capacity_ = 0;
  bool listening_ = false;
};

// The project panels' components content can name.
void RegisterProjectPanelComponents(engine::ComponentTypes& types);

}  // namespace Project
