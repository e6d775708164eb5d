#pragma once

#include "core/shared.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

// The loading screen: follows the scene loader's progress with a bar and a percentage, shows a
// random background picture and tip, stays up at least a minimum time and hides itself one
// second after loading is complete.
class LoadingPanelController : public engine::Component {
 public:
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::ShowHide* _black_background = nullptr;
  engine::ui::Text* _tip_text = nullptr;
  engine::ui::Text* _loading_progress_text = nullptr;
  engine::ui::Image* _background_image = nullptr;
  engine::ui::Slider* _loading_progress_bar = nullptr;
  Utilities::Generic::SharedFloat* _loading_progress = nullptr;
  Utilities::Generic::SharedSpriteList* _background_sprites = nullptr;
  Utilities::Generic::SharedStringList* _tips = nullptr;
  float _minimum_duration = 1.0f;
  engine::Camera* _loading_camera = nullptr;
  bool _minimum_duration_met = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &LoadingPanelController::_canvas_group_controller);
    t.Field("_black_background", &LoadingPanelController::_black_background);
    t.Field("_tip_text", &LoadingPanelController::_tip_text);
    t.Field("_loading_progress_text", &LoadingPanelController::_loading_progress_text);
    t.Field("_background_image", &LoadingPanelController::_background_image);
    t.Field("_loading_progress_bar", &LoadingPanelController::_loading_progress_bar);
    t.Field("_loading_camera", &LoadingPanelController::_loading_camera);
    t.Field("_loading_progress", &LoadingPanelController::_loading_progress);
    t.Field("_background_sprites", &LoadingPanelController::_background_sprites);
    t.Field("_tips", &LoadingPanelController::_tips);
    t.Field("_minimum_duration", &LoadingPanelController::_minimum_duration);
  }

  // Called by the panel's show/hide controller just before it shows (true) or hides (false).
  void SetActive(bool active);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void UpdateProgress();
  void CheckComplete();
  void SetCameraActive(bool active);
};
