/*
 * Assembles the project loop: the managers for projects, reviews, sales and marketing, the
 * channels between them and the panels that show them. BuildProjectScene creates two inactive
 * objects, fills their managers from the scene settings, and then connects channels to methods
 * through one ComponentListener. A project goes from the start channel to the manager, on
 * completion to the reviews, on release to the sales and, once those are over, back to the
 * manager's past projects. The panels are built last, since they read channels that the settings
 * have put into the managers. Activating both objects is the final step.
 */
#include "game/project_scene.hpp"


#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "game/content.hpp"

namespace game {
namespace {

namespace ui = engine::ui;

// The channel on which a purchase section reports a finished campaign, as the designer named it.
struct SectionWiringSettings {
  // Stays null unless the settings fill it, and is checked before use.
  GameEventData* purchase_marketing_option = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("purchase_marketing_option", &SectionWiringSettings::purchase_marketing_option);
  }
};

// The channels of the project loop, as the designer named them.
struct ProjectChannels {
  GameEventData* start_project = nullptr;
  GameEventData* contribute = nullptr;
  GameEvent* proceed_with_editing = nullptr;
  GameEvent* release_project = nullptr;
  GameEvent* reviews_closed = nullptr;
  GameEventData* marketing_results = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("start_project", &ProjectChannels::start_project);
    t.Field("contribute", &ProjectChannels::contribute);
    t.Field("proceed_with_editing", &ProjectChannels::proceed_with_editing);
    t.Field("release_project", &ProjectChannels::release_project);
    t.Field("reviews_closed", &ProjectChannels::reviews_closed);
    t.Field("marketing_results", &ProjectChannels::marketing_results);
  }
};

}  // namespace

ProjectScene BuildProjectScene(engine::Host& host, const engine::AssetRegistry& assets,
                               const AppScene& app, const OfficeScene& office) {
  // A null canvas is allowed: the managers are still built and wired, and the marketing lookups
  // below simply find nothing.
  engine::SceneObject* canvas = office.canvas == nullptr ? nullptr : &office.canvas->object();
  const auto& settings = assets.Get<SceneSettings>("OfficeSceneSettings");
  ProjectScene scene;
  ProjectChannels channels;
  settings.Apply(channels, "Projects/Channels", assets);
  scene.start_project = channels.start_project;
  scene.contribute = channels.contribute;
  scene.proceed_with_editing = channels.proceed_with_editing;
  scene.release_project = channels.release_project;
  scene.reviews_closed = channels.reviews_closed;

  engine::SceneObject& projects = host.CreateObject("Projects");
  // Stays inactive until the end of the function, so that the managers start with their settings,
  // calendar and listeners in place.
  projects.SetActive(false);
  auto& manager = projects.AddComponent<Project::ProjectManager>();
  settings.Apply(manager, "Projects/ProjectManager", assets);
  // The calendar comes from the app, and is set after `Apply` so that the settings cannot replace
  // it.
  manager._time_manager = app.calendar;
  auto& reviews = projects.AddComponent<Project::ProjectReviewsManager>();
  settings.Apply(reviews, "Projects/ProjectReviewsManager", assets);
  auto& sales = projects.AddComponent<Project::ProjectSalesManager>();
  settings.Apply(sales, "Projects/ProjectSalesManager", assets);
  scene.manager = &manager;
  scene.reviews = &reviews;
  scene.sales = &sales;

  engine::SceneObject& marketing_object = host.CreateObject("Marketing");
  // Created before the listeners below, because the save and purchase handlers capture `marketing`
  // by reference; it is activated together with the projects.
  marketing_object.SetActive(false);
  auto& marketing = marketing_object.AddComponent<Marketing::MarketingManager>();
  settings.Apply(marketing, "Marketing/MarketingManager", assets);
  scene.marketing = &marketing;

  // Which component hears which channel.
  auto& listen = projects.AddComponent<ComponentListener>();
  // Each channel is optional: one left null skips its connection and leaves the others working.
  if (channels.start_project != nullptr)
    listen.Add(*channels.start_project,
               [&manager](const engine::Box& payload) { manager.StartNewProject(payload); });
  if (channels.contribute != nullptr)
    listen.Add(*channels.contribute,
               [&manager](const engine::Box& payload) { manager.AdjustProject(payload); });
  if (channels.proceed_with_editing != nullptr)
    listen.Add(*channels.proceed_with_editing,
               [&manager](bool edit) { manager.ProceedWithEditing(edit); });
  // The reviews are written as soon as the project completes, before any panel shows them.
  if (manager._project_completed != nullptr)
    listen.Add(*manager._project_completed,
               [&reviews] { reviews.GenerateReviewsForCurrentProject(); });
  if (channels.release_project != nullptr)
    listen.Add(*channels.release_project, [&sales] { sales.StartSalesProcess(); });
  // Lets the calendar run again after the reviews, including the pause that UnreleasedProjectWatch
  // sets for a restored project.
  if (channels.reviews_closed != nullptr && app.calendar != nullptr) {
    TimeManager* calendar = app.calendar;
    listen.Add(*channels.reviews_closed, [calendar] { calendar->Pause(false); });
  }
  // Resuming goes to ContinueSalesProcess, apart from the release above, which starts the sales
  // through StartSalesProcess.
  if (manager._resume_sales != nullptr)
    listen.Add(*manager._resume_sales, [&sales] { sales.ContinueSalesProcess(); });
  // The finished project travels in the payload, so the manager does not have to take it from the
  // current project.
  if (sales._sales_completed_for_project != nullptr)
    listen.Add(*sales._sales_completed_for_project,
               [&manager](const engine::Box& project) { manager.SaveSalesProjectToPast(project); });
  if (app.app != nullptr && app.app->_save_notification != nullptr) {
    // One notification saves both managers, projects first, so the two are written in the same
    // save.
    listen.Add(*app.app->_save_notification, [&manager, &marketing] {
      manager.Save();
      marketing.Save();
    });
  }

  SectionWiringSettings wiring;
  settings.Apply(wiring, "Marketing/PurchaseSections", assets);
  if (wiring.purchase_marketing_option != nullptr)
    listen.Add(*wiring.purchase_marketing_option,
               [&marketing](const engine::Box& option) { marketing.PurchaseMarketing(option); });
  // The marketing panel and the button under the coins that opens and closes it come with the
  // office canvas.
  engine::SceneObject* panel_object = canvas == nullptr ? nullptr : canvas->FindChild("Marketing Panel");
  auto* panel =
      panel_object == nullptr ? nullptr : panel_object->GetComponent<Marketing::MarketingPanel>();
  engine::SceneObject* button_object =
      canvas == nullptr ? nullptr : engine::FindByPath(*canvas, *canvas, "Bottom Bar/Marketing Button");
  auto* open = button_object == nullptr ? nullptr : button_object->GetComponent<ui::Button>();
  // One warning covers either part missing. A panel without its button is still set up below and
  // still receives results.
  if (canvas != nullptr && (panel == nullptr || open == nullptr))
    engine::LogWarning("[ProjectScene] the office canvas has no marketing panel and button");
  if (panel != nullptr) {
    panel->Setup();
    scene.marketing_panel = panel;
    // Loading a world's balances drops every listener of the currency: the open panel listens
    // anew.
    if (app.asset_loader != nullptr)
      app.asset_loader->on_loaded.Add({panel, "OnCurrencyLoaded"},
                                      [panel] { panel->OnCurrencyLoaded(); });
    if (channels.marketing_results != nullptr)
      listen.Add(*channels.marketing_results,
                 [panel](const engine::Box& results) { panel->AddResults(results); });
  }
  // The scene's `marketing_button` is set only when panel, button and ShowHide all exist, so a
  // non-null handle means that a click toggles the panel.
  if (panel != nullptr && open != nullptr && panel->_show_hide != nullptr) {
    ui::ShowHide* show_hide = panel->_show_hide;
    open->on_click.Add({show_hide, "Toggle"}, [show_hide] { show_hide->Toggle(); });
    scene.marketing_button = open;
  }

  // Needs the managers' settings applied: the channels are read from `manager` and `sales` during
  // this call, and one filled in later would not be connected.
  scene.panels =
      BuildProjectPanelsUi(host, canvas, manager, sales._sales_data_updated, app.calendar);
  scene.new_project = BuildNewProjectUi(host, app, office, manager);

  // Activated after the panels are wired, so that a project the manager sets from here on finds
  // the display, the reviews panel and the watch already listening.
  projects.SetActive(true);
  marketing_object.SetActive(true);
  return scene;
}

}  // namespace game
