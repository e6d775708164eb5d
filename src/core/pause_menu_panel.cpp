/*
 * Connects the menu's controls to handlers in Awake and disconnects them in OnDestroy. A handler
 * that changes a setting writes it to the persistent data or through a scene callback, then calls
 * Refresh, which reads the current state again instead of keeping copies. A change made elsewhere
 * shows only at the next Refresh. Pausing follows the show/hide notification, not the Show and
 * Hide methods here. Controls and scene callbacks may be left unset; what depends on them is then
 * skipped or takes a default.
 */
#include "core/pause_menu_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/app_manager.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"

namespace {

constexpr const char* kSoundOn = "sound_on";
constexpr const char* kVolume = "volume";

// The owner and name together identify the callback, so Unbind must be given exactly the same
// pair.
void Bind(engine::ui::Button* button, engine::Component* owner, const char* name,
          std::function<void()> action) {
  if (button != nullptr) button->on_click.Add({owner, name}, std::move(action));
}

void Unbind(engine::ui::Button* button, engine::Component* owner, const char* name) {
  if (button != nullptr) button->on_click.Remove({owner, name});
}

}  // namespace

void PauseMenuPanel::Awake() {
  Bind(_resume_button, this, "Hide", [this] { Hide(); });
  Bind(_smaller_button, this, "Smaller", [this] { StepScale(-1); });
  Bind(_larger_button, this, "Larger", [this] { StepScale(1); });
  Bind(_sound_button, this, "Sound", [this] { ToggleSound(); });
  if (_volume_slider != nullptr) {
    // The slider counts in percent while the setting runs from 0 to 1: 25 becomes 0.25.
    _volume_slider->on_value_changed.Add({this, "Volume"},
                                         [this](float percent) { SetVolume(percent / 100.0f); });
  }
  Bind(_download_button, this, "Download", [this] { AskToDownload(); });
  Bind(_unlink_button, this, "Unlink", [this] { Unlink(); });
  Bind(_confirm_yes, this, "ConfirmDownload", [this] {
    if (_confirm != nullptr) _confirm->Hide();
    engine::Log(name() + " Download confirmed");
    Hide();
    // Raised last, after the panel has been told to close.
    if (_force_download != nullptr) _force_download->Raise(name(), true);
  });
  Bind(_confirm_no, this, "CancelDownload", [this] {
    if (_confirm != nullptr) _confirm->Hide();
  });
  if (_show_hide != nullptr) {
    // Closed any way (its button, Escape, another panel): the clocks go on.
    _show_hide->on_show_hide.Add({this, "OnShowHide"}, [this](bool shown) {
      if (pause_game != nullptr) pause_game->Pause(shown);
    });
    // Lets OnDestroy remove the callback only if it was really added.
    listening_ = true;
  }
  // StepScale and Refresh index this list and read its ends without checking, so it must never be
  // empty. Sorting makes the next index the next larger step and puts the limits at front and
  // back.
  if (_ui_scales.empty()) _ui_scales.push_back(1.0f);
  std::sort(_ui_scales.begin(), _ui_scales.end());
}

void PauseMenuPanel::OnDestroy() {
  Unbind(_resume_button, this, "Hide");
  Unbind(_smaller_button, this, "Smaller");
  Unbind(_larger_button, this, "Larger");
  Unbind(_sound_button, this, "Sound");
  if (_volume_slider != nullptr) _volume_slider->on_value_changed.Remove({this, "Volume"});
  Unbind(_download_button, this, "Download");
  Unbind(_unlink_button, this, "Unlink");
  Unbind(_confirm_yes, this, "ConfirmDownload");
  Unbind(_confirm_no, this, "CancelDownload");
  if (listening_) _show_hide->on_show_hide.Remove({this, "OnShowHide"});
  listening_ = false;
}

void PauseMenuPanel::Show() {
  // Filled in before showing, so the panel doesn't open with old values.
  Refresh();
  if (_show_hide != nullptr) _show_hide->Show();
}

void PauseMenuPanel::Hide() {
  // An open question closes with the menu and isn't waiting when it opens again.
  if (_confirm != nullptr) _confirm->Hide();
  if (_show_hide != nullptr) _show_hide->Hide();
}

void PauseMenuPanel::StepScale(int direction) {
  if (!ui_scale || !set_ui_scale) return;
  const float now = ui_scale();
  std::size_t nearest = 0;
  // The current scale need not be one of the steps. With steps 1, 1.25 and 1.5 and a scale of 1.2,
  // the nearest is 1.25, so up gives 1.5 and down gives 1. On a tie the smaller step wins.
  for (std::size_t i = 1; i < _ui_scales.size(); ++i)
    if (std::abs(_ui_scales[i] - now) < std::abs(_ui_scales[nearest] - now)) nearest = i;
  // Signed, so that stepping down from index 0 gives -1 and is clamped back to 0 instead of
  // wrapping.
  const auto last = static_cast<long>(_ui_scales.size()) - 1;
  const long next = std::clamp(static_cast<long>(nearest) + direction, 0L, last);
  const float scale = _ui_scales[static_cast<std::size_t>(next)];
  engine::Logf("{0} UI scale {1} -> {2}", name(), engine::FormatGeneral(now),
               engine::FormatGeneral(scale));
  set_ui_scale(scale);
  Refresh();
}

bool PauseMenuPanel::sound_on() const {
  return _data_persistent == nullptr || _data_persistent->data.bools.Get(kSoundOn, true);
}

void PauseMenuPanel::ToggleSound() {
  if (_data_persistent == nullptr) return;
  // Reading through sound_on() applies its default of on, so the first toggle without a stored
  // setting turns the sound off.
  _data_persistent->data.bools.Set(kSoundOn, !sound_on());
  Refresh();
}

float PauseMenuPanel::volume() const {
  if (_data_persistent == nullptr) return 1.0f;
  const float stored = _data_persistent->data.floats.Get(kVolume, 1.0f);
  // The finite check comes first because clamp would let a NaN through.
  return std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 1.0f;
}

void PauseMenuPanel::SetVolume(float volume) {
  if (_data_persistent == nullptr || !std::isfinite(volume)) return;
  _data_persistent->data.floats.Set(kVolume, std::clamp(volume, 0.0f, 1.0f));
  Refresh();
}

void PauseMenuPanel::AskToDownload() {
  // Without a confirm window nothing happens, so the download can't start unasked.
  if (!online || !online() || _confirm == nullptr) return;
  _confirm->Show();
}

void PauseMenuPanel::Unlink() {
  if (!online || !online() || !unlink) return;
  unlink();
  // The label and button change only if the shared flag has already been updated by now.
  Refresh();
}

void PauseMenuPanel::Refresh() {
  const bool is_online = online && online();
  const bool linked = _social_is_linked != nullptr && _social_is_linked->Value();
  // Being offline takes precedence over the link state.
  if (_cloud_text != nullptr)
    _cloud_text->text = !is_online ? _offline_text : linked ? _linked_text : _not_linked_text;
  if (_download_button != nullptr) _download_button->interactable = is_online;
  if (_unlink_button != nullptr) _unlink_button->interactable = is_online && linked;
  if (_scale_text != nullptr && ui_scale)
    _scale_text->text = engine::FormatComposite(_scale_format, {std::lround(ui_scale() * 100.0f)});
  if (_sound_text != nullptr) _sound_text->text = sound_on() ? _sound_on_text : _sound_off_text;
  const long percent = std::lround(volume() * 100.0f);
  // A notifying set would call SetVolume, which calls Refresh again. It would also store the
  // rounded percent: 0.256 shows as 26 but stays 0.256.
  if (_volume_slider != nullptr) _volume_slider->SetValueWithoutNotify(static_cast<float>(percent));
  if (_volume_text != nullptr)
    _volume_text->text = engine::FormatComposite(_volume_format, {percent});
  if (_speed_row != nullptr) _speed_row->SetActive(speed_allowed && speed_allowed());
  if (_speed_text != nullptr && game_speed)
    _speed_text->text = engine::FormatComposite(_speed_format, {game_speed()});
  const float now = ui_scale ? ui_scale() : 1.0f;
  // The small margin keeps float error from leaving a button enabled at the end of the steps.
  if (_smaller_button != nullptr) _smaller_button->interactable = now > _ui_scales.front() + 1e-3f;
  if (_larger_button != nullptr) _larger_button->interactable = now < _ui_scales.back() - 1e-3f;
}
