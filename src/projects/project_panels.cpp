/*
 * Fills and drives the project screens from the shared project values and the past-project
 * history, and sends the player's answers back as raised events. Panels with a ShowHide hook its
 * notification, most of them to refill themselves just before they appear, and unhook in
 * OnDestroy, because the callbacks hold references to the panel. Rows come from small per-panel
 * pools that grow on demand and are switched off instead of destroyed. The review panel is the one
 * with a timeline: showing it clears the rows and starts a routine that types the reviews out, and
 * hiding it stops that routine and lets the calendar run.
 */
#include "projects/project_panels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/display_number_converter.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/tween.hpp"

namespace Project {
namespace {

namespace ui = engine::ui;
using Utilities::DisplayNumberConverter;

// Runs the panel's Refresh before every show of its ShowHide; false when it has none.
template <class Panel>
bool RefreshBeforeEachShow(Panel& panel) {
  // The result has to be kept by the caller: it is the flag that later tells StopRefreshing
  // whether there is a callback to remove.
  if (panel._show_hide == nullptr) return false;
  // The panel and the name "Refresh" together form the key for the removal. The callback captures
  // the panel by reference, so it must be gone before the panel is.
  panel._show_hide->on_show_hide.Add({&panel, "Refresh"}, [&panel](bool shown) {
    if (shown) panel.Refresh();
  });
  return true;
}

template <class Panel>
void StopRefreshing(Panel& panel, bool listening) {
  // A true flag also proves that _show_hide was set when the callback was added, which is why
  // there is no null check here.
  if (listening) panel._show_hide->on_show_hide.Remove({&panel, "Refresh"});
}

// The weekly graph's fixed view: from one group before the first to twelve groups.
constexpr glm::vec2 kWeeksShown{-1.0f, 12.0f};
// Serves both a sales record with no days and one whose first day earned nothing.
constexpr float kEmptyRevenueTop = 5000.0f;
constexpr int kDaysPerGroup = 7;

// A row from `prefab` under `parent`, or null (logged) when it cannot be made.
engine::SceneObject* MakeRow(const engine::Prefab* prefab, engine::SceneObject& parent,
                             const std::string& owner) {
  if (prefab == nullptr) {
    engine::LogWarning(fmt::format("[{}] has no row prefab", owner));
    return nullptr;
  }
  // A prefab that fails to instantiate costs the panel its row, not the whole refresh. Only
  // content errors are handled here; other exceptions pass through.
  try {
    return &prefab->Instantiate(parent);
  } catch (const engine::ContentError& error) {
    engine::LogWarning(fmt::format("[{}] {}", owner, error.what()));
    return nullptr;
  }
}

// The first `count` code points of UTF-8 text, never cutting one in half.
std::string_view CodePointPrefix(std::string_view text, std::size_t count) {
  // Counts lead bytes and stops on the one that would begin code point count + 1. For the bytes C3
  // A9 31 ("é1") and a count of 1, the loop counts C3, skips A9 and stops at 31, giving two bytes.
  // A count beyond the end returns the whole text.
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a code point
    if (seen == count) break;
    ++seen;
  }
  return text.substr(0, at);
}

std::size_t CodePointCount(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, so counting the bytes of other forms counts code
  // points, the same unit CodePointPrefix cuts by.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Types `full` into the text over `duration` game seconds (at once when the duration is 0).
void TypeIn(engine::Host& host, ui::Text& text, std::string full, float duration) {
  // Written as a negation so that a NaN duration also takes the immediate path, as zero and
  // negative ones do.
  if (!(duration > 0)) {
    text.text = std::move(full);
    return;
  }
  text.text.clear();
  // Measured before the string is moved into the tween's callback below; afterwards it could no
  // longer be read here.
  const auto total = static_cast<float>(CodePointCount(full));
  host.tweens()
      .To(
          &text.object(), [] { return 0.0f; },
          [&text, full = std::move(full), total](float progress) {
            // Rounds to the nearest whole code point: with 10 of them, progress 0.25 gives
            // floor(3.0) = 3, and progress 1 gives all 10.
            const auto shown = static_cast<std::size_t>(std::floor(progress * total + 0.5f));
            text.text = CodePointPrefix(full, shown);
          },
          1.0f, duration)
      .SetEase(engine::Ease::kLinear);
}

// Shakes a widget sideways around its resting position for `duration` game seconds.
void Shake(engine::Host& host, ui::RectTransform& rect, glm::vec2 rest, float duration,
           float strength) {
  // Put at rest first, so the early return below also leaves the widget in its place.
  rect.anchored_position = rest;
  if (!(duration > 0) || strength == 0) return;
  constexpr float kSwings = 4;
  host.tweens()
      .To(
          &rect.object(), [] { return 0.0f; },
          [&rect, rest, strength](float progress) {
            // Four full sine swings that fade out linearly. At progress 1/16 the sine is at its
            // peak of 1 and the offset is 0.9375 of the strength; at progress 1 the offset has
            // faded to nothing.
            const float swing = std::sin(progress * kSwings * 2.0f * 3.14159265f);
            rect.anchored_position = rest + glm::vec2(strength * swing * (1.0f - progress), 0);
          },
          1.0f, duration)
      .SetEase(engine::Ease::kLinear)
      .OnComplete([&rect, rest] { rect.anchored_position = rest; });
}

// Row `index` of a pool of rows under `parent`: a spare one switched on again, or a new one.
template <class Row>
Row* PooledRow(std::vector<Row*>& rows, std::size_t index, const engine::Prefab* prefab,
               engine::SceneObject* parent, const std::string& owner) {
  // Callers ask for indices in ascending order from 0, so a new row, which is appended, lands at
  // the index asked for. Asking past the end would break that match.
  if (index < rows.size()) {
    rows[index]->object().SetActive(true);
    return rows[index];
  }
  if (parent == nullptr) return nullptr;
  engine::SceneObject* object = MakeRow(prefab, *parent, owner);
  Row* row = object == nullptr ? nullptr : object->GetComponent<Row>();
  if (row == nullptr) {
    if (object != nullptr) {
      engine::LogWarning(fmt::format("[{}] the row prefab has no {} component", owner,
                                     typeid(Row).name()));
      // The instance already hangs under the parent, so without this a useless object would stay
      // there after each failed attempt.
      object->host().Destroy(*object);
    }
    return nullptr;
  }
  rows.push_back(row);
  return row;
}

// Puts rows from `used` on away, keeping them for later.
template <class Row>
void PutAway(std::vector<Row*>& rows, std::size_t used) {
  // Rows keep their position in the vector, so the next PooledRow call with the same index finds
  // them again.
  for (std::size_t i = used; i < rows.size(); ++i) rows[i]->object().SetActive(false);
}

// One row per contribution kind, then one per blocker kind: icon, name, count.
template <class Kinds>
void FillCountRows(std::size_t& row_index, const Kinds& counts, std::vector<LabelTextPair*>& rows,
                   const engine::Prefab* prefab, engine::SceneObject* parent,
                   const std::string& owner) {
  for (const auto& [kind, count] : counts) {
    if (kind == nullptr) continue;
    LabelTextPair* row = PooledRow(rows, row_index, prefab, parent, owner);
    // When a row cannot be made the rest of this group is given up, and row_index stays at the
    // number of rows really filled.
    if (row == nullptr) return;
    row->Setup(kind->icon, kind->name_text, std::to_string(count));
    ++row_index;
  }
}

std::string ReplaceNumber(std::string text, const std::string& number) {
  // The search resumes behind the inserted number, so the inserted text is never scanned again.
  // The 7 is the length of "#number": "#number left" with "12" becomes "12 left".
  for (std::size_t at = text.find("#number"); at != std::string::npos;
       at = text.find("#number", at + number.size()))
    text.replace(at, 7, number);
  return text;
}

Project* ValueOf(const SharedProject* shared) {
  // A borrowed pointer: it does not keep the project alive, so callers use it at once and fetch it
  // again next time.
  return shared == nullptr ? nullptr : shared->Value().get();
}

}  // namespace

// --- LabelTextPair ---------------------------------------------------------------------------

void LabelTextPair::Setup(const std::string& icon, const std::string& label,
                          const std::string& value) {
  if (_icon != nullptr) _icon->sprite = icon;
  if (_label != nullptr) _label->text = label;
  // No shake here, because a row taken from the pool may still hold the value of another kind and
  // would seem to have changed.
  SetValue(value, false);
}

void LabelTextPair::SetValue(const std::string& value, bool shake) {
  if (_value == nullptr) return;
  // Compared before the overwrite on the next line, which would otherwise hide the difference.
  const bool changed = _value->text != value;
  _value->text = value;
  if (!shake || !changed) return;
  auto* rect = _value->object().GetComponent<ui::RectTransform>();
  if (rect == nullptr) return;
  // The resting place is the authored one: a shake under way is cut short first.
  host().tweens().Kill(rect->object(), true);
  Shake(host(), *rect, rect->anchored_position, _shake_duration, _shake_strength);
}

// --- ShowHideContent ------------------------------------------------------------------------

void ShowHideContent::Awake() {
  // With either reference missing nothing is hooked, so the callback can use _content without a
  // check. The flag keeps a second call from hooking twice.
  if (_show_hide == nullptr || _content == nullptr || listening_) return;
  _show_hide->on_show_hide.Add({this, "Content"},
                               [this](bool shown) { _content->SetActive(shown); });
  listening_ = true;
  // Matches the content to the present state straight away instead of waiting for the next
  // notification.
  _content->SetActive(_show_hide->shown());
}

void ShowHideContent::OnDestroy() {
  if (listening_) _show_hide->on_show_hide.Remove({this, "Content"});
}

// --- ProjectDisplay --------------------------------------------------------------------------

void ProjectDisplay::ProjectStarted(bool active) {
  // Comes before anything else, so that the project followed until now stops calling this display
  // even when a new one takes its place.
  Unsubscribe();
  const std::shared_ptr<Project> project =
      _current_project == nullptr ? nullptr : _current_project->Value();
  if (!active || project == nullptr) {
    // With no rows in use, a direct call to UpdateText writes into none of the rows put away here.
    rows_in_use = 0;
    PutAway(rows, 0);
    if (_show_hide != nullptr) _show_hide->Hide();
    return;
  }
  // The rows must exist before the first UpdateText, which fills them by position and ignores
  // positions beyond rows_in_use.
  SetupLabelTextPairs();
  project->OnProjectUpdated.Add({this, "UpdateText"}, [this] { UpdateText(); });
  // Held as a weak pointer, so the display never prolongs a project's life; Unsubscribe copes with
  // one that has gone.
  followed_ = project;
  UpdateText();
  if (_show_hide != nullptr) _show_hide->Show();
}

namespace {
// One row per contribution kind, then one per blocker kind, of the current project; the rows
// left over are put away.
template <class Panel>
void FillRowsOfCurrentProject(Panel& panel) {
  const Project* project = ValueOf(panel._current_project);
  // One index runs through both groups, so blocker rows follow directly after contribution rows.
  // Without a project it stays 0 and every pooled row is put away.
  std::size_t index = 0;
  if (project != nullptr) {
    FillCountRows(index, project->project_contributions, panel.rows, panel._row_prefab,
                  panel._rows_parent, panel.name());
    FillCountRows(index, project->project_blockers, panel.rows, panel._row_prefab,
                  panel._rows_parent, panel.name());
  }
  panel.rows_in_use = index;
  PutAway(panel.rows, index);
}
}  // namespace

void ProjectDisplay::SetupLabelTextPairs() { FillRowsOfCurrentProject(*this); }

void ProjectDisplay::UpdateText() {
  const Project* project = ValueOf(_current_project);
  if (project == nullptr) return;
  // Rows carry no link to their kind, so this walk has to use the same order as
  // FillRowsOfCurrentProject: contributions first, then blockers.
  std::size_t index = 0;
  // Only values that changed shake: progress updates every tick rewrite them all.
  const auto write = [&](std::int32_t count) {
    if (index < rows_in_use) rows[index]->SetValue(std::to_string(count), true);
    ++index;
  };
  for (const auto& entry : project->project_contributions) write(entry.second);
  for (const auto& entry : project->project_blockers) write(entry.second);
  // Progress beyond the goal reads as finished: 1.3 becomes 1, which gives a full bar and the
  // number 100.
  const float completion = std::clamp(project->completion_percentage, 0.0f, 1.0f);
  if (_completion_text != nullptr)
    _completion_text->text = DisplayNumberConverter::ConvertNumber(completion * 100.0) + "%";
  if (_completion_bar != nullptr) _completion_bar->fill_amount = completion;
}

void ProjectDisplay::Unsubscribe() {
  // The lock gives null once the project has been destroyed; then there is no callback list left
  // to clean.
  if (const std::shared_ptr<Project> project = followed_.lock())
    project->OnProjectUpdated.Remove({this, "UpdateText"});
  followed_.reset();
}

void ProjectDisplay::OnDestroy() {
  Unsubscribe();
}

// --- ProjectNameUI ---------------------------------------------------------------------------

void ProjectNameUI::Start() {
  if (_current_project != nullptr)
    _current_project->OnValueChanged.Add({this, "Refresh"}, [this] { Refresh(); });
  // Shows the value that was set before this component began listening.
  Refresh();
}

void ProjectNameUI::OnDestroy() {
  if (_current_project != nullptr) _current_project->OnValueChanged.Remove({this, "Refresh"});
}

void ProjectNameUI::Refresh() {
  const Project* project = ValueOf(_current_project);
  // A completed project can still be the current one, so a non-null value alone does not mean that
  // production is running.
  const bool running = project != nullptr && !project->completed;
  if (_text != nullptr) {
    if (running)
      _text->text =
          "Current <sprite name=\"icon_project\">: <b>" + project->settings.name + "</b>";
    _text->object().SetActive(running);
  }
  if (_divider != nullptr) _divider->SetActive(running);
}

// --- CompletedProjectPanel -------------------------------------------------------------------

void CompletedProjectPanel::Start() { listening_ = RefreshBeforeEachShow(*this); }

void CompletedProjectPanel::OnDestroy() { StopRefreshing(*this, listening_); }

// Uses the same fill as the running display, so both list the kinds in the same order.
void CompletedProjectPanel::Refresh() { FillRowsOfCurrentProject(*this); }

// --- ProjectReviewsPanel ---------------------------------------------------------------------

void ProjectReviewRow::Clear() {
  if (_reviewer_image != nullptr) _reviewer_image->sprite.clear();
  if (_review_text != nullptr) _review_text->text.clear();
  if (_score_text != nullptr) _score_text->text.clear();
}

void ProjectReviewsPanel::Start() {
  if (_release_button != nullptr) {
    // Removing the key first keeps the button at one Release callback even if Start runs again.
    _release_button->on_click.Remove({this, "Release"});
    _release_button->on_click.Add({this, "Release"}, [this] { Release(); });
  }
  if (_show_hide != nullptr) {
    _show_hide->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) { OnShowHide(shown); });
    listening_ = true;
  }
}

void ProjectReviewsPanel::OnDestroy() {
  if (listening_) _show_hide->on_show_hide.Remove({this, "OnShowHide"});
  if (_release_button != nullptr) _release_button->on_click.Remove({this, "Release"});
}

void ProjectReviewsPanel::Open() {
  if (_show_hide == nullptr) return;
  // A second opening (a restart of the reveal) counts as showing again, not as closing.
  was_shown_ = false;
  _show_hide->Show();
}

bool ProjectReviewsPanel::release_shown() const {
  // Being switched on is not enough: a parent may be inactive, as when the panel's content is off,
  // or the button may not accept input.
  return _release_button != nullptr && _release_button->object().active_in_hierarchy() &&
         _release_button->IsInteractable();
}

void ProjectReviewsPanel::OnShowHide(bool shown) {
  if (shown) {
    was_shown_ = true;
    Prepare();
    // A reveal still in progress is stopped first; two of them would write to the same rows and
    // both advance revealed_.
    if (reveal_) StopRoutine(reveal_);
    reveal_ = StartRoutine(Reveal());
    return;
  }
  if (reveal_) StopRoutine(reveal_);
  reveal_ = {};
  if (!was_shown_) return;  // hidden from the start: nothing to resume
  // Cleared before raising, so one showing resumes the calendar once, even if a second hide is
  // reported.
  was_shown_ = false;
  // The calendar stopped at completion and waits for this panel to close.
  if (_pause_time != nullptr) _pause_time->Raise(name(), false);
}

void ProjectReviewsPanel::Prepare() {
  revealed_ = 0;
  // Stays off until Reveal has finished, so the release cannot be pressed while reviews are still
  // coming out.
  if (_release_button != nullptr) _release_button->object().SetActive(false);
  if (_average_text != nullptr) _average_text->text.clear();
  on_prepared.Invoke();  // the staff XP award is set up beside the reviews
  for (ProjectReviewRow* row : rows) {
    // A reveal cut short leaves no typing or shaking behind.
    if (row->_review_text != nullptr) host().tweens().Kill(row->_review_text->object(), true);
    if (row->_score_text != nullptr) host().tweens().Kill(row->_score_text->object(), true);
    row->Clear();
    row->object().SetActive(false);
  }
}

engine::Routine ProjectReviewsPanel::Reveal() {
  // The reviews are read as the reveal begins, on the frame after the panel opened: by then the
  // completion has written them, whichever listener of the completion heard it first. They are
  // copied, so that nothing the project does meanwhile reaches into the reveal.
  const Project* project = ValueOf(_current_project);
  const std::vector<ProjectReview> reviews =
      project != nullptr && project->reviews ? project->reviews->list
                                             : std::vector<ProjectReview>{};
  const float average =
      project != nullptr && project->reviews ? project->reviews->average_review_score : 0.0f;
  // Makes the rows ahead of the timed part. PooledRow switches a row on, so each is switched off
  // again until its turn in the next loop.
  for (std::size_t i = 0; i < reviews.size(); ++i) {
    ProjectReviewRow* row = PooledRow(rows, i, _review_prefab, _reviews_parent, name());
    if (row == nullptr) break;
    row->Clear();
    row->object().SetActive(false);
  }

  for (std::size_t i = 0; i < reviews.size(); ++i) {
    // There can be fewer rows than reviews when one could not be made. Such a review still counts
    // and still waits, so the reveal reaches its end and offers the release button.
    if (i < rows.size()) {
      ProjectReviewRow& row = *rows[i];
      const ProjectReview& review = reviews[i];
      row.object().SetActive(true);
      if (row._reviewer_image != nullptr) row._reviewer_image->sprite = review.reviewer_icon;
      if (row._review_text != nullptr)
        TypeIn(host(), *row._review_text, review.text, _text_duration);
      if (row._score_text != nullptr) {
        // The shake and the typing below run on the same object, which is why a single Kill in
        // Prepare ends both.
        if (auto* rect = row._score_text->object().GetComponent<ui::RectTransform>())
          Shake(host(), *rect, rect->anchored_position, _score_shake_duration,
                _score_shake_strength);
        TypeIn(host(), *row._score_text, engine::FormatZeroPointZero(review.score),
               _score_duration);
      }
    }
    ++revealed_;
    // The wait starts with the typing, not after it, and also follows the last review. Three
    // reviews 2 seconds apart start at 0, 2 and 4, and the average at 6. With no reviews the
    // average comes at once.
    co_await engine::WaitForSeconds{_time_between_reviews};
  }

  if (_average_text != nullptr)
    TypeIn(host(), *_average_text,
           ReplaceNumber(_average_text_template, engine::FormatZeroPointZero(average)),
           _average_duration);
  if (_release_button != nullptr) _release_button->object().SetActive(true);
  on_revealed.Invoke();  // the staff XP award animates once every review is out
}

void ProjectReviewsPanel::Release() {
  Project* project = ValueOf(_current_project);
  // One release per project: a second tap, or a project already on sale, adds nothing.
  if (project != nullptr && project->completed && !project->sales && _release_project != nullptr)
    _release_project->Raise(name(), true);
  // Hiding comes last: it leads to OnShowHide, which resumes the calendar, and by then the release
  // has been raised. The panel closes even when there was nothing to release.
  if (_show_hide != nullptr) _show_hide->Hide();
}

// --- ProjectEditingPromptPanel ---------------------------------------------------------------

void ProjectEditingPromptPanel::Start() {
  if (_edit_button != nullptr) {
    _edit_button->on_click.Remove({this, "Edit"});
    _edit_button->on_click.Add({this, "Edit"}, [this] { Answer(true); });
  }
  if (_complete_button != nullptr) {
    _complete_button->on_click.Remove({this, "Complete"});
    _complete_button->on_click.Add({this, "Complete"}, [this] { Answer(false); });
  }
}

void ProjectEditingPromptPanel::OnDestroy() {
  if (_edit_button != nullptr) _edit_button->on_click.Remove({this, "Edit"});
  if (_complete_button != nullptr) _complete_button->on_click.Remove({this, "Complete"});
}

void ProjectEditingPromptPanel::Prompt(bool open) {
  if (_show_hide == nullptr) return;
  if (!open) {
    _show_hide->Hide();
    return;
  }
  if (_body_text != nullptr) {
    const Project* project = ValueOf(_current_project);
    // Counted at each opening, so the question shows the blockers of that moment, or 0 without a
    // project.
    const std::int32_t blockers = project == nullptr ? 0 : project->GetTotalBlockers();
    _body_text->text = ReplaceNumber(_body_text_template, engine::FormatN0(blockers));
  }
  _show_hide->Show();
}

void ProjectEditingPromptPanel::Answer(bool edit) {
  // Only an open prompt answers: the manager takes one answer per finished production.
  if (!shown()) return;
  // Closed before the answer goes out, so a prompt that a listener opens in response is not closed
  // again by this call.
  _show_hide->Hide();
  if (_proceed_with_editing != nullptr) _proceed_with_editing->Raise(name(), edit);
}

// --- ProjectSalesPanelPersistent -------------------------------------------------------------

std::vector<glm::vec2> WeeklyRevenuePoints(const ProjectSalesData& sales) {
  std::vector<glm::vec2> points;
  const auto& entries = sales.sales_data;
  for (std::size_t start = 0; start < entries.size(); start += kDaysPerGroup) {
    const std::size_t end = std::min(entries.size(), start + kDaysPerGroup);
    float sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += entries[i].revenue_generated;
    // Ten days whose first seven earn 700 and last three earn 50 give (0, 700) and (1, 50). If
    // those three earned nothing, the second point is dropped, while a full week without revenue
    // keeps its point at 0.
    const bool full = end - start == static_cast<std::size_t>(kDaysPerGroup);
    if (full || sum > 0)
      points.emplace_back(static_cast<float>(start / kDaysPerGroup), sum);
  }
  return points;
}

float RevenueAxisTop(const ProjectSalesData& sales) {
  if (sales.sales_data.empty()) return kEmptyRevenueTop;
  // A first day of 100 gives a top of 1200. Later days play no part, so the scale stays the same
  // as the record grows.
  return sales.sales_data.front().revenue_generated * 10.0f * 1.2f;
}

void ProjectSalesPanelPersistent::Start() {
  listening_ = RefreshBeforeEachShow(*this);
  if (!listening_) Refresh();  // a panel that is always shown fills itself once
}

void ProjectSalesPanelPersistent::OnDestroy() { StopRefreshing(*this, listening_); }

void ProjectSalesPanelPersistent::Refresh() {
  // The checks run from the outside in, each guarding the next. Only the last project in the list
  // is looked at.
  const bool any = _current_sales_projects != nullptr && _current_sales_projects->Value() &&
                   !_current_sales_projects->Value()->empty() &&
                   _current_sales_projects->Value()->back() != nullptr;
  if (!any) {
    if (_title_text != nullptr) _title_text->text.clear();
    if (_units_text != nullptr) _units_text->text.clear();
    if (_graph != nullptr) _graph->Reset();
    return;
  }
  const Project& project = *_current_sales_projects->Value()->back();
  // Lets a project without a sales record go through the same code, with zero units and no points.
  static const ProjectSalesData kNoSales;
  const ProjectSalesData& sales = project.sales ? *project.sales : kNoSales;
  if (_title_text != nullptr) _title_text->text = project.settings.name;
  if (_units_text != nullptr)
    _units_text->text =
        DisplayNumberConverter::ConvertNumber(sales.GetTotalUnitsSold()) + " Units Sold";
  if (_graph == nullptr) return;
  _graph->Reset();
  _graph->points = WeeklyRevenuePoints(sales);
  if (_graph->points.empty()) return;
  _graph->x_range = kWeeksShown;
  float top = RevenueAxisTop(sales);
  // A first day without revenue would squash the axis to nothing.
  if (!(top > 0)) top = kEmptyRevenueTop;
  _graph->y_range = {0.0f, top};
  for (const glm::vec2& point : _graph->points)
    _graph->x_labels.push_back(
        {point.x, engine::FormatComposite("W{0}", {static_cast<std::int32_t>(point.x)})});
  // At least two labels, since the step below divides by labels - 1. Five labels under a top of
  // 1200 stand at 0, 300, 600, 900 and 1200.
  const int labels = std::max(_y_label_count, 2);
  for (int i = 0; i < labels; ++i) {
    const float value = top * static_cast<float>(i) / static_cast<float>(labels - 1);
    _graph->y_labels.push_back({value, "$" + DisplayNumberConverter::ConvertNumber(value)});
  }
}

// --- ProjectTopProjectsPanel -----------------------------------------------------------------

void ProjectHistoryPanel::Setup(const std::string& date, const std::string& title,
                                const std::string& rating, const std::string& sales) {
  if (_date_text != nullptr) _date_text->text = date;
  if (_title_text != nullptr) _title_text->text = title;
  if (_rating_text != nullptr) _rating_text->text = rating;
  if (_sales_text != nullptr) _sales_text->text = sales;
}

void ProjectTopProjectsPanel::Start() { listening_ = RefreshBeforeEachShow(*this); }

void ProjectTopProjectsPanel::OnDestroy() { StopRefreshing(*this, listening_); }

void ProjectTopProjectsPanel::Refresh() {
  if (_user_data_word == nullptr || _rows_parent == nullptr) return;
  const auto& history = _user_data_word->data.projects_past.Value();
  // Row i belongs to history entry i, so only entries beyond the existing rows are read. This
  // relies on the history growing at its end; a change to an older entry does not reach its row.
  for (std::size_t i = rows.size(); i < history.size(); ++i) {
    const ProjectSaveDataSimple& entry = history[i];
    engine::SceneObject* object = MakeRow(_row_prefab, *_rows_parent, name());
    auto* row = object == nullptr ? nullptr : object->GetComponent<ProjectHistoryPanel>();
    if (row == nullptr) {
      if (object != nullptr) host().Destroy(*object);
      // Stopping, not skipping, keeps rows and entries paired by index. The next refresh tries
      // again from this same entry.
      break;
    }
    const DateTimeData& start = entry.start_date_time;
    row->Setup(engine::FormatComposite("{0}.{1}.{2}", {start.year(), start._month,
                                                       start.current_week_in_month()}),
               entry.name, engine::FormatN1(entry.rating),
               "$" + DisplayNumberConverter::ConvertNumber(entry.sales));
    rows.push_back(row);
  }
  // Opened at the newest entries.
  capacity_ = Capacity();
  // With 30 rows and room for 8, the first one shown is row 22, so the last 8 are visible.
  first_shown_ = rows.size() > capacity_ ? rows.size() - capacity_ : 0;
  ShowRows();
}

std::size_t ProjectTopProjectsPanel::Capacity() {
  if (_rows_parent == nullptr || rows.empty()) return rows.size();
  const auto* view = _rows_parent->GetComponent<ui::RectTransform>();
  const auto* row = rows.front()->object().GetComponent<ui::RectTransform>();
  // Without measurable rectangles every row counts as fitting, so all are shown and scrolling does
  // nothing.
  if (view == nullptr || row == nullptr || !(row->size_delta.y > 0)) return rows.size();
  host().EnsureUiLayout();  // the room as the screen gives it now
  const auto* group = _rows_parent->GetComponent<ui::VerticalLayoutGroup>();
  const float spacing = group == nullptr ? 0.0f : group->spacing;
  const float padding = group == nullptr ? 0.0f : group->padding_top + group->padding_bottom;
  // n rows need only n - 1 gaps, so one spacing is added to let each row count as height plus
  // spacing. A height of 200, padding of 10, spacing of 5 and rows of 40 give 195 / 45, which is 4
  // rows.
  const float room = view->rect.height - padding + spacing;
  // A negative room is raised to 0 first, because converting a negative float to an unsigned type
  // is undefined.
  const auto fits = static_cast<std::size_t>(std::max(0.0f, room / (row->size_delta.y + spacing)));
  // Even a rectangle too small for one row shows one, so the list never goes blank while it has
  // entries.
  return std::max<std::size_t>(fits, 1);
}

void ProjectTopProjectsPanel::ShowRows() {
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i]->object().SetActive(i >= first_shown_ && i < first_shown_ + capacity_);
}

std::size_t ProjectTopProjectsPanel::rows_shown() const {
  // The inner min keeps the unsigned subtraction from wrapping when first_shown_ lies beyond the
  // rows. Ten rows, a capacity of 4 and a first row of 6 give 4.
  return std::min(capacity_, rows.size() - std::min(rows.size(), first_shown_));
}

void ProjectTopProjectsPanel::Scroll(int by) {
  if (rows.size() <= capacity_) return;
  const auto last_first = static_cast<std::int64_t>(rows.size() - capacity_);
  // Worked out in signed 64-bit, since scrolling up from row 0 would wrap an unsigned index. With
  // 10 rows and a capacity of 4 the last start is 6, so moving 3 on from 5 ends at 6.
  const std::int64_t first =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(first_shown_) + by, 0, last_first);
  if (static_cast<std::size_t>(first) == first_shown_) return;
  first_shown_ = static_cast<std::size_t>(first);
  ShowRows();
}

void ProjectTopProjectsPanel::Update() {
  if (_show_hide == nullptr || !_show_hide->shown()) return;
  const float wheel = host().input().GetAxis(engine::Input::kScrollWheelAxis);
  // The wheel turned away from the player (positive) brings older rows in from the top.
  if (wheel != 0.0f) Scroll(wheel > 0 ? -1 : 1);
}

void RegisterProjectPanelComponents(engine::ComponentTypes& types) {
  // These strings are the names by which content refers to the components; renaming a class must
  // leave them as they are, or the content has to change too.
  types.Register<ShowHideContent>("ShowHideContent");
  types.Register<LabelTextPair>("LabelTextPair");
  types.Register<ProjectDisplay>("ProjectDisplay");
  types.Register<ProjectNameUI>("ProjectNameUI");
  types.Register<CompletedProjectPanel>("CompletedProjectPanel");
  types.Register<ProjectReviewRow>("ProjectReviewRow");
  types.Register<ProjectReviewsPanel>("ProjectReviewsPanel");
  types.Register<ProjectEditingPromptPanel>("ProjectEditingPromptPanel");
  types.Register<ProjectSalesPanelPersistent>("ProjectSalesPanelPersistent");
  types.Register<ProjectHistoryPanel>("ProjectHistoryPanel");
  types.Register<ProjectTopProjectsPanel>("ProjectTopProjectsPanel");
}

}  // namespace Project
