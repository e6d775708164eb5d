#pragma once

// The pause menu: it stops the game's clocks while open, sets the interface's scale from the
// designer's steps, switches the sound on and off (the player's "sound_on" setting, kept in the
// persistent data set, which the window's sound follows) and sets its volume (the "volume"
// setting beside it, 0 to 1, shown in percent), shows the game's speed with its toggle where the
// world allows one (the scene sets the toggle up), and shows the cloud account: whether it
// is linked to a social account, a download of the cloud copy over this device's progress (only
// after the player confirms it) and the unlink.

#include <functional>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"

class PauseGameManager;

class PauseMenuPanel : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_show_hide", &PauseMenuPanel::_show_hide);
    t.Field("_resume_button", &PauseMenuPanel::_resume_button);
    t.Field("_smaller_button", &PauseMenuPanel::_smaller_button);
    t.Field("_larger_button", &PauseMenuPanel::_larger_button);
    t.Field("_sound_button", &PauseMenuPanel::_sound_button);
    t.Field("_scale_text", &PauseMenuPanel::_scale_text);
    t.Field("_sound_text", &PauseMenuPanel::_sound_text);
    t.Field("_ui_scales", &PauseMenuPanel::_ui_scales);
    t.Field("_scale_format", &PauseMenuPanel::_scale_format);
    t.Field("_sound_on_text", &PauseMenuPanel::_sound_on_text);
    t.Field("_sound_off_text", &PauseMenuPanel::_sound_off_text);
    t.Field("_volume_slider", &PauseMenuPanel::_volume_slider);
    t.Field("_volume_text", &PauseMenuPanel::_volume_text);
    t.Field("_volume_format", &PauseMenuPanel::_volume_format);
    t.Field("_speed_row", &PauseMenuPanel::_speed_row);
    t.Field("_speed_button", &PauseMenuPanel::_speed_button);
    t.Field("_speed_text", &PauseMenuPanel::_speed_text);
    t.Field("_speed_format", &PauseMenuPanel::_speed_format);
    t.Field("_data_persistent", &PauseMenuPanel::_data_persistent);
    t.Field("_cloud_text", &PauseMenuPanel::_cloud_text);
    t.Field("_download_button", &PauseMenuPanel::_download_button);
    t.Field("_unlink_button", &PauseMenuPanel::_unlink_button);
    t.Field("_confirm", &PauseMenuPanel::_confirm);
    t.Field("_confirm_yes", &PauseMenuPanel::_confirm_yes);
    t.Field("_confirm_no", &PauseMenuPanel::_confirm_no);
    t.Field("_linked_text", &PauseMenuPanel::_linked_text);
    t.Field("_not_linked_text", &PauseMenuPanel::_not_linked_text);
    t.Field("_offline_text", &PauseMenuPanel::_offline_text);
    t.Field("_social_is_linked", &PauseMenuPanel::_social_is_linked);
    t.Field("_force_download", &PauseMenuPanel::_force_download);
  }

  engine::ui::ShowHide* _show_hide = nullptr;
  engine::ui::Button* _resume_button = nullptr;
  engine::ui::Button* _smaller_button = nullptr;
  engine::ui::Button* _larger_button = nullptr;
  engine::ui::Button* _sound_button = nullptr;
  engine::ui::Text* _scale_text = nullptr;
  engine::ui::Text* _sound_text = nullptr;
  std::vector<float> _ui_scales{1.0f};  // the steps the scale buttons walk, smallest first
  std::string _scale_format = "{0}%";   // {0}: the scale in percent
  std::string _sound_on_text = "On";
  std::string _sound_off_text = "Off";
  engine::ui::Slider* _volume_slider = nullptr;  // 0 to 100
  engine::ui::Text* _volume_text = nullptr;
  std::string _volume_format = "{0}%";          // {0}: the volume in percent
  engine::SceneObject* _speed_row = nullptr;    // shown only where the speed-up is allowed
  engine::ui::Button* _speed_button = nullptr;  // the scene's speed-up toggle
  engine::ui::Text* _speed_text = nullptr;
  std::string _speed_format = "{0}x";  // {0}: the game's speed
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  engine::ui::Text* _cloud_text = nullptr;
  engine::ui::Button* _download_button = nullptr;
  engine::ui::Button* _unlink_button = nullptr;
  engine::ui::ShowHide* _confirm = nullptr;  // "replace this device's progress?"
  engine::ui::Button* _confirm_yes = nullptr;
  engine::ui::Button* _confirm_no = nullptr;
  std::string _linked_text = "Linked";
  std::string _not_linked_text = "Not linked";
  std::string _offline_text = "Offline";
  Utilities::Generic::SharedBool* _social_is_linked = nullptr;
  GameEvent* _force_download = nullptr;  // raised once the player confirms the download

  // Set by the scene: who stops the clocks, and how the interface's scale is read and set.
  PauseGameManager* pause_game = nullptr;
  std::function<float()> ui_scale;
  std::function<void(float)> set_ui_scale;
  // Set by the scene: whether the game talks to a cloud service now, and the unlink.
  std::function<bool()> online;
  std::function<void()> unlink;
  // Set by the scene: whether the world in play allows the speed-up, and the speed now.
  std::function<bool()> speed_allowed;
  std::function<float()> game_speed;

  void Show();
  void Hide();
  // One step of `_ui_scales` up (+1) or down (-1) from the step nearest the current scale.
  void StepScale(int direction);
  void ToggleSound();
  bool sound_on() const;
  // The volume from 0 to 1; a missing or broken setting is full volume.
  float volume() const;
  void SetVolume(float volume);
  // Asks before the cloud copy replaces this device's progress; Yes raises `_force_download`.
  void AskToDownload();
  void Unlink();
  void Refresh();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};
