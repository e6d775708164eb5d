/*
 * Fills the office screen from the office data and lets the player buy the next level through the
 * combined button. Setup keeps the authored desks text, listens to the show/hide controller and
 * draws the texts once. From then on SetPanelActive drives everything: opening refreshes texts,
 * button and overlay and starts a polling routine, and closing stops it. A purchase hides the
 * panel through the controller, then redraws the texts. Widgets that are not assigned are skipped.
 */
#include "office/office_panel.hpp"

#include <vector>

#include "core/display_number_converter.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "office/office_data.hpp"
#include "projects/project.hpp"

namespace Office {
namespace {

// Values below it show one decimal on the companion rows.
constexpr float kFormatThreshold = 100;
constexpr std::string_view kNumber = "#number";

// Desks are the seats plus two.
double Desks(double seats) { return seats + 2; }

}  // namespace

// A missing shared project, an empty value and a completed project that is still held there all
// count as not in progress.
bool OfficePanel::ProjectInProgress() const {
  if (_current_project == nullptr) return false;
  const auto& project = _current_project->Value();
  return project != nullptr && !project->completed;
}

bool OfficePanel::NextOfficeAvailable() const {
  return _office_data != nullptr && _office_data->level != nullptr &&
         _office_data->level->CanLevelUp();
}

// Runs once: a second pass would take the already filled-in desks text as the template, and the
// "#number" marker would be lost.
void OfficePanel::Setup() {
  if (set_up_) return;
  set_up_ = true;
  if (NextOfficeAvailable()) ConfigureButton();
  // Must come before UpdateTexts below, which overwrites this text.
  if (_current_desks_text != nullptr) _desks_template_text = _current_desks_text->text;
  if (_canvas_group_controller != nullptr) {
    _canvas_group_controller->on_show_hide.Add({this, "SetPanelActive"},
                                               [this](bool active) { SetPanelActive(active); });
  }
  UpdateTexts();
  // A panel that starts hidden was hidden before it listened: it hides its button now.
  if (_canvas_group_controller != nullptr && !_canvas_group_controller->shown())
    SetPanelActive(false);
}

// Called from Setup and again on each opening, because a next office may only become available
// later. The flag is set only once the button and the office data are both present, so an early
// call that finds one missing can be repeated, while a finished set-up never adds its callback or
// criterion twice.
void OfficePanel::ConfigureButton() {
  if (button_configured_ || _combined_idle_button == nullptr || _office_data == nullptr) return;
  button_configured_ = true;
  _combined_idle_button->Setup([this] { OnUpgrade(); }, _office_data->level,
                               {_office_data->cost, _office_data->num_seats}, kFormatThreshold);
  _combined_idle_button->AddInteractableCriterion([this] { return !ProjectInProgress(); });
}

// Uses the same owner and name as the Add in Setup; the listener captures this panel, so it must
// not outlive it.
void OfficePanel::OnDestroy() {
  if (_canvas_group_controller != nullptr)
    _canvas_group_controller->on_show_hide.Remove({this, "SetPanelActive"});
}

// The button calls this after a purchase. Closing the panel does not redraw the texts, so that is
// done here.
void OfficePanel::OnUpgrade() {
  engine::Logf("{0} Office Upgraded", name());
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
  UpdateTexts();
}

void OfficePanel::UpdateTexts() {
  if (_office_data == nullptr || _office_data->level == nullptr) return;
  const IdleAttribute& level = *_office_data->level;

  if (_current_desks_text != nullptr) {
    // Without a seats attribute this counts 0 seats, which still shows 2 desks; 4 seats show 6.
    const double seats = _office_data->num_seats == nullptr ? 0 : _office_data->num_seats->curr_value();
    const std::string desks = Utilities::DisplayNumberConverter::ConvertNumber(Desks(seats));
    std::string text = _desks_template_text;
    // Replaces each marker in the template. The search goes on behind the inserted digits: a
    // marker at position 0 replaced by "6" continues at position 1, so inserted text is never
    // searched again.
    for (std::size_t at = text.find(kNumber); at != std::string::npos;
         at = text.find(kNumber, at + desks.size()))
      text.replace(at, kNumber.size(), desks);
    _current_desks_text->text = std::move(text);
  }

  const OfficeLevelInfo* current = _office_data->LevelInfo();
  if (current == nullptr)
    engine::LogWarningf("{0} has no name or picture for office level {1}", name(),
                        level.curr_tier_curr_level());
  if (_title_text != nullptr)
    _title_text->text = "<b>Office:</b> " + (current == nullptr ? std::string() : current->display_name);
  if (_current_office_image != nullptr)
    _current_office_image->sprite = current == nullptr ? std::string() : current->picture;

  const bool next = level.CanLevelUp();
  if (_next_office_info_section != nullptr) _next_office_info_section->SetActive(next);
  if (_maxed_out_offices_info_section != nullptr) _maxed_out_offices_info_section->SetActive(!next);
  if (_next_office_desks_text != nullptr) {
    // No next value leaves the line empty; a next value of 6 seats is passed on as 8 desks.
    const auto next_seats =
        _office_data->num_seats == nullptr ? std::nullopt : _office_data->num_seats->next_value();
    _next_office_desks_text->text =
        next_seats ? engine::FormatComposite("Desks: <b>{0}</b>", {Desks(*next_seats)}) : std::string();
  }
  if (const OfficeLevelInfo* upcoming = _office_data->LevelInfo(1)) {
    if (_next_office_name != nullptr) _next_office_name->text = upcoming->display_name;
    if (_next_office_picture != nullptr) _next_office_picture->sprite = upcoming->picture;
  }
}

void OfficePanel::ShowButton(bool shown) {
  if (_combined_idle_button == nullptr) return;
  _combined_idle_button->object().SetActive(shown);
  // Shown, it checks its usability again every second until it can buy; hidden, it stops.
  _combined_idle_button->SetActive(shown);
}

// The old routine is stopped first in both cases, so being told twice that the panel opens cannot
// leave two polling loops running.
void OfficePanel::SetPanelActive(bool active) {
  StopRoutine(overlay_routine_);
  overlay_routine_ = {};
  if (active) {
    // The office may have loaded or changed since the panel last showed it.
    if (NextOfficeAvailable()) ConfigureButton();
    UpdateTexts();
    // A button that was never configured stays hidden even if a next office exists, as it would
    // have no purchase to carry out.
    ShowButton(NextOfficeAvailable() && button_configured_);
    UpdateOverlay();
    overlay_routine_ = StartRoutine(RepeatOverlay());
  } else {
    // Hiding the button first makes UpdateOverlay skip its usability check, since the button is no
    // longer active.
    ShowButton(false);
    UpdateOverlay();
  }
}

void OfficePanel::UpdateOverlay() {
  const bool busy = ProjectInProgress() && NextOfficeAvailable();
  if (_project_active_overlay != nullptr) _project_active_overlay->SetActive(busy);
  // The button is re-checked too, so a project started while it was usable disables it.
  if (button_configured_ && _combined_idle_button != nullptr &&
      _combined_idle_button->object().active_in_hierarchy())
    _combined_idle_button->UpdateButtonActiveState();
}

// Never ends by itself; SetPanelActive stops it through the handle. It waits before the first
// update because the caller has just made one.
engine::Routine OfficePanel::RepeatOverlay() {
  for (;;) {
    co_await engine::WaitForSeconds{0.5f};
    UpdateOverlay();
  }
}

}  // namespace Office
