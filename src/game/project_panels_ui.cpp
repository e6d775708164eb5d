/*
 * Looks up the project panels below the canvas and wires them to the project manager's channels,
 * the sales data and each other. BuildProjectPanelsUi collects the panels, then creates an
 * inactive object with a ComponentListener for the channels and an UnreleasedProjectWatch for
 * restored projects, and activates it once both are filled in. A missing panel or channel leaves
 * out its own connection and the later steps still run. Buttons and the closing of rival menus are
 * bound directly on the widgets.
 */
#include "game/project_panels_ui.hpp"

#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace game {
namespace {

namespace ui = engine::ui;

// Returns null both for a missing object and for one without a `T`. Only a canvas that lacks the
// panel is logged; a null canvas gives null without a warning for every name.
template <class T>
T* Find(engine::SceneObject* canvas, const std::string& name) {
  engine::SceneObject* object = canvas == nullptr ? nullptr : canvas->FindChild(name);
  T* found = object == nullptr ? nullptr : object->GetComponent<T>();
  if (canvas != nullptr && found == nullptr)
    engine::LogWarning("[ProjectPanels] the office canvas has no \"" + name + "\"");
  return found;
}

// Brings back the wait for the release when a completed, unreleased project is restored.
class UnreleasedProjectWatch : public engine::Component {
 public:
  Project::SharedProject* current_project = nullptr;
  Project::ProjectReviewsPanel* reviews_panel = nullptr;
  TimeManager* calendar = nullptr;

  // The listener is bound once, here, so `current_project` must be set before the object is
  // activated.
  void Awake() override {
    if (current_project != nullptr)
      current_project->OnValueChanged.Add({this, "Check"}, [this] { Check(); });
  }
  void OnDestroy() override {
    if (current_project != nullptr) current_project->OnValueChanged.Remove({this, "Check"});
  }

 private:
  // A new value that is already completed comes from a load (a completion keeps the value).
  void Check() {
    // Only a completed project without sales passes: one still in progress, or one whose `sales`
    // is already set, leaves the calendar and the panel alone.
    const Project::Project* project = current_project->Value().get();
    if (project == nullptr || !project->completed || project->sales) return;
    if (calendar != nullptr) calendar->Pause(true);
    if (reviews_panel != nullptr) reviews_panel->Open();
  }
};

void ToggleWith(ui::Button* button, ui::ShowHide* panel) {
  if (button == nullptr || panel == nullptr) return;
  button->on_click.Add({panel, "Toggle"}, [panel] { panel->Toggle(); });
}

}  // namespace

ProjectPanelsUi BuildProjectPanelsUi(engine::Host& host, engine::SceneObject* canvas,
                                     Project::ProjectManager& manager,
                                     GameEvent* sales_data_updated, TimeManager* calendar) {
  ProjectPanelsUi panels;
  panels.display = Find<Project::ProjectDisplay>(canvas, "Project Display");
  // The name component sits on the display's own object, so it is found only when the display is.
  if (panels.display != nullptr)
    panels.name = panels.display->object().GetComponent<Project::ProjectNameUI>();
  panels.editing_prompt = Find<Project::ProjectEditingPromptPanel>(canvas, "Editing Prompt");
  panels.reviews_panel = Find<Project::ProjectReviewsPanel>(canvas, "Project Reviews Panel");
  if (panels.reviews_panel != nullptr)
    panels.completed_panel =
        panels.reviews_panel->object().GetComponent<Project::CompletedProjectPanel>();
  panels.sales_panel = Find<Project::ProjectSalesPanelPersistent>(canvas, "Project Sales Panel");
  panels.history_panel = Find<Project::ProjectTopProjectsPanel>(canvas, "Project History Panel");
  panels.sales_button = Find<ui::Button>(canvas, "Sales Button");
  panels.history_button = Find<ui::Button>(canvas, "History Button");

  engine::SceneObject& wiring = host.CreateObject("Project Panels");
  // Kept inactive while it is filled: the watch gets its fields after AddComponent, and its Awake
  // would skip the listener if `current_project` were still null.
  wiring.SetActive(false);
  auto& listen = wiring.AddComponent<ComponentListener>();
  if (manager._project_started != nullptr) {
    // The lambda copies these pointers because `panels` is a local that is gone once this function
    // returns.
    Project::ProjectDisplay* display = panels.display;
    Project::ProjectNameUI* name = panels.name;
    // A completion keeps the current project, so the name hears of it here.
    listen.Add(*manager._project_started, [display, name](bool active) {
      if (display != nullptr) display->ProjectStarted(active);
      if (name != nullptr) name->Refresh();
    });
  }
  if (Project::ProjectEditingPromptPanel* prompt = panels.editing_prompt;
      prompt != nullptr && manager._prompt_for_editing != nullptr)
    listen.Add(*manager._prompt_for_editing, [prompt](bool open) { prompt->Prompt(open); });
  if (Project::ProjectReviewsPanel* reviews = panels.reviews_panel;
      reviews != nullptr && manager._project_completed != nullptr)
    listen.Add(*manager._project_completed, [reviews] { reviews->Open(); });
  auto& watch = wiring.AddComponent<UnreleasedProjectWatch>();
  watch.current_project = manager._current_project;
  watch.reviews_panel = panels.reviews_panel;
  watch.calendar = calendar;
  if (Project::ProjectSalesPanelPersistent* sales = panels.sales_panel; sales != nullptr) {
    ToggleWith(panels.sales_button, sales->_show_hide);
    if (sales_data_updated != nullptr)
      listen.Add(*sales_data_updated, [sales] {
        // A closed panel skips the daily refresh. Without a ShowHide there is no telling whether
        // it is open, so it is refreshed each time.
        if (sales->_show_hide == nullptr || sales->_show_hide->shown()) sales->Refresh();
      });
  }
  if (panels.history_panel != nullptr)
    ToggleWith(panels.history_button, panels.history_panel->_show_hide);
  // The menus under the coins share the room below them: opening one closes the others.
  engine::SceneObject* marketing = canvas == nullptr ? nullptr : canvas->FindChild("Marketing Panel");
  std::vector<ui::ShowHide*> menus{marketing == nullptr ? nullptr
                                                        : marketing->GetComponent<ui::ShowHide>()};
  if (panels.sales_panel != nullptr) menus.push_back(panels.sales_panel->_show_hide);
  if (panels.history_panel != nullptr) menus.push_back(panels.history_panel->_show_hide);
  // The list must be free of nulls before the loop below, since each listener takes its own copy
  // and calls its entries unchecked.
  std::erase(menus, nullptr);
  for (ui::ShowHide* menu : menus)
    menu->on_show_hide.Add({menu, "CloseOtherMenus"}, [menu, menus](bool shown) {
      // Only an opening closes others. If marketing is shown and sales opens, marketing is hidden,
      // and a report of that hiding stops here instead of closing sales in turn.
      if (!shown) return;
      for (ui::ShowHide* other : menus)
        if (other != menu && other->shown()) other->Hide();
    });
  // From here the watch is live, so a restored project has to be set after this point to be
  // noticed.
  wiring.SetActive(true);
  return panels;
}

}  // namespace game
