#pragma once

// The office screen: the current office's name, picture and desks, the next office's, and the
// combined upgrade button that buys it (with the office's cost and seats as companions). While
// a project is in progress an overlay covers the upgrade and the button is not usable.
//
// Setup (when it starts): the button is set up only when a next office exists; the desks text
// as authored becomes the template for "#number"; the panel hears its show/hide controller.
// On open: the button is shown and checked (when a next office exists), the overlay updated and
// then updated again every 0.5 seconds until the panel closes.

#include <string>

#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"

class CombinedIdleButton;
namespace Project {
class SharedProject;
}

namespace Office {

class OfficeData;

class OfficePanel : public engine::Component {
 public:
  engine::ui::Text* _title_text = nullptr;
  engine::ui::Image* _current_office_image = nullptr;
  engine::ui::Text* _current_desks_text = nullptr;
  engine::ui::Text* _next_office_name = nullptr;
  engine::ui::Image* _next_office_picture = nullptr;
  engine::ui::Text* _next_office_desks_text = nullptr;
  engine::SceneObject* _next_office_info_section = nullptr;
  engine::SceneObject* _maxed_out_offices_info_section = nullptr;
  engine::SceneObject* _project_active_overlay = nullptr;
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  CombinedIdleButton* _combined_idle_button = nullptr;
  OfficeData* _office_data = nullptr;
  Project::SharedProject* _current_project = nullptr;
  std::string _desks_template_text;  // the desks text as authored, with "#number"

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title_text", &OfficePanel::_title_text);
    t.Field("_current_office_image", &OfficePanel::_current_office_image);
    t.Field("_current_desks_text", &OfficePanel::_current_desks_text);
    t.Field("_next_office_name", &OfficePanel::_next_office_name);
    t.Field("_next_office_picture", &OfficePanel::_next_office_picture);
    t.Field("_next_office_desks_text", &OfficePanel::_next_office_desks_text);
    t.Field("_next_office_info_section", &OfficePanel::_next_office_info_section);
    t.Field("_maxed_out_offices_info_section", &OfficePanel::_maxed_out_offices_info_section);
    t.Field("_project_active_overlay", &OfficePanel::_project_active_overlay);
    t.Field("_canvas_group_controller", &OfficePanel::_canvas_group_controller);
    t.Field("_combined_idle_button", &OfficePanel::_combined_idle_button);
    t.Field("_office_data", &OfficePanel::_office_data);
    t.Field("_current_project", &OfficePanel::_current_project);
  }

  void Setup();
  // After a purchase: the panel closes and its texts show the new office.
  void OnUpgrade();
  // Told just before the panel is shown (true) or hidden (false).
  void SetPanelActive(bool active);
  // The current office, the next office (or the maxed-out section) and the desks of both.
  void UpdateTexts();
  // The overlay covers the upgrade exactly while a project is in progress and a next office
  // exists; the button's usability follows the same rule.
  void UpdateOverlay();
  bool ProjectInProgress() const;
  bool NextOfficeAvailable() const;
  bool button_configured() const { return button_configured_; }

  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  void ConfigureButton();
  void ShowButton(bool shown);
  engine::Routine RepeatOverlay();

  bool set_up_ = false;
  bool button_configured_ = false;
  engine::RoutineHandle overlay_routine_;
};

}  // namespace Office
