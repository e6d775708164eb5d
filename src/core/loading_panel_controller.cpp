/*
 * Runs the loading screen from two hooks: the show/hide controller calls SetActive, and the
 * progress value calls UpdateProgress and CheckComplete while the panel is up. Hiding needs both
 * full progress and the elapsed minimum time. Either may come last, so the timer and the value
 * change both end in CheckComplete. Its Hide call comes back through the controller's hook as
 * SetActive(false), which unhooks the progress.
 */
#include "core/loading_panel_controller.hpp"

#include "core/display_number_converter.hpp"
#include "core/timed_actions.hpp"
#include "engine/host.hpp"


void LoadingPanelController::Awake() {
  SetCameraActive(true);
  if (_canvas_group_controller != nullptr) {
    _canvas_group_controller->on_show_hide.Add({this, "SetActive"},
                                               [this](bool active) { SetActive(active); });
  }
}

// The panel can be destroyed while still showing, so the progress hooks go too; their handlers
// capture this object.
void LoadingPanelController::OnDestroy() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->on_show_hide.Remove({this, "SetActive"});
  if (_loading_progress != nullptr) {
    _loading_progress->on_value_changed.Remove({this, "UpdateProgress"});
    _loading_progress->on_value_changed.Remove({this, "CheckComplete"});
  }
}

void LoadingPanelController::Start() {
  if (_black_background != nullptr) _black_background->Show();
}

void LoadingPanelController::SetActive(bool active) {
  if (active) {
    _minimum_duration_met = false;
    Utilities::TimedActions::DoAfterDelay(*this, _minimum_duration, [this] {
      _minimum_duration_met = true;
      CheckComplete();
    });
    if (_loading_progress != nullptr) {
      _loading_progress->on_value_changed.Add({this, "UpdateProgress"}, [this] { UpdateProgress(); });
      _loading_progress->on_value_changed.Add({this, "CheckComplete"}, [this] { CheckComplete(); });
    }
    if (_black_background != nullptr) _black_background->Show();
    SetCameraActive(true);
    // Fills the bar and text at once instead of waiting for the next change of the value.
    UpdateProgress();
    engine::Random& random = host().random();
    if (_background_image != nullptr && _background_sprites != nullptr &&
        !_background_sprites->Value().empty()) {
      const auto& sprites = _background_sprites->Value();
      // The size is passed as the upper bound, so this relies on Range leaving that bound out.
      _background_image->sprite = sprites[random.Range(0, static_cast<int>(sprites.size()))];
    }
    if (_tip_text != nullptr && _tips != nullptr) {
      if (auto tip = _tips->GetRandom(random)) _tip_text->text = *tip;
    }
  } else {
    if (_loading_progress != nullptr) {
      _loading_progress->on_value_changed.Remove({this, "UpdateProgress"});
      _loading_progress->on_value_changed.Remove({this, "CheckComplete"});
    }
    if (_black_background != nullptr) _black_background->Hide();
    SetCameraActive(false);
  }
}

// A missing progress value counts as 0. A value of 0.5 becomes 50, which is below 900 and so gets
// no suffix before the percent sign.
void LoadingPanelController::UpdateProgress() {
  const float progress = _loading_progress != nullptr ? _loading_progress->value() : 0.0f;
  if (_loading_progress_bar != nullptr) _loading_progress_bar->SetValue(progress);
  if (_loading_progress_text != nullptr) {
    _loading_progress_text->text =
        Utilities::DisplayNumberConverter::ConvertNumber(static_cast<double>(progress) * 100.0) + "%";
  }
}

void LoadingPanelController::CheckComplete() {
  // With a minimum of 1 second and loading done at 0.4, the value change stops here, the timer
  // passes at 1.0 and the panel hides at 2.0. Without a progress value it never hides itself.
  if (_loading_progress == nullptr || _loading_progress->value() < 1.0f || !_minimum_duration_met)
    return;
  Utilities::TimedActions::DoAfterDelay(*this, 1.0f, [this] {
    if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
  });
}

void LoadingPanelController::SetCameraActive(bool active) {
  if (_loading_camera != nullptr) _loading_camera->SetEnabled(active);
}
