#pragma once

// The pause menu: it stops the game's clocks while open, sets the interface's scale from the
// designer's steps and switches the sound on and off (the player's "sound_on" setting, kept in
// the persistent data set, which the window's sound follows).

#include <functional>
#include <string>
#include <vector>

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
    t.Field("_data_persistent", &PauseMenuPanel::_data_persistent);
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
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;

  // Set by the scene: who stops the clocks, and how the interface's scale is read and set.
  PauseGameManager* pause_game = nullptr;
  std::function<float()> ui_scale;
  std::function<void(float)> set_ui_scale;

  void Show();
  void Hide();
  // One step of `_ui_scales` up (+1) or down (-1) from the step nearest the current scale.
  void StepScale(int direction);
  void ToggleSound();
  bool sound_on() const;
  void Refresh();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};
