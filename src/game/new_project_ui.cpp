#include "game/new_project_ui.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"

namespace game {
namespace {

namespace ui = engine::ui;
using engine::SceneObject;

template <class T>
T* Find(SceneObject& canvas, std::string_view path) {
  SceneObject* object = engine::FindByPath(canvas, canvas, path);
  T* part = object == nullptr ? nullptr : object->GetComponent<T>();
  if (part == nullptr)
    engine::LogWarningf("[NewProjectUi] the office canvas has no {0} at \"{1}\"",
                        engine::TypeLabel<T>(), path);
  return part;
}

// Shows or hides the "New Project" button as projects start and get released. Checked every
// frame: a pointer and two flags, and the button only changes when the answer does.
class NewProjectOffer : public engine::Component {
 public:
  Project::ProjectManager* manager = nullptr;
  SceneObject* button = nullptr;

  void Update() override {
    if (manager == nullptr || button == nullptr) return;
    const bool offered = NewProjectUi::Offered(*manager);
    if (button->active_self() != offered) button->SetActive(offered);
  }
};

void ShowOn(ComponentListener& listen, GameEvent* channel, ui::ShowHide* show_hide) {
  if (channel == nullptr || show_hide == nullptr) return;
  listen.Add(*channel, [show_hide](bool open) { show_hide->SetShown(open); });
}

}  // namespace

bool NewProjectUi::Offered(const Project::ProjectManager& manager) {
  const Project::Project* current = manager.current_project();
  return current == nullptr || (current->completed && current->sales.has_value());
}

NewProjectUi BuildNewProjectUi(engine::Host& host, const AppScene& app, const OfficeScene& office,
                               Project::ProjectManager& manager) {
  NewProjectUi built;
  if (office.canvas == nullptr) return built;
  SceneObject& canvas = office.canvas->object();
  built.panel = Find<Project::NewProjectPanel>(canvas, "New Project Panel");
  built.category_selection =
      Find<Project::ProjectCategorySelectionPanel>(canvas, "New Project Panel/Category Selection Panel");
  built.genre_selection =
      Find<Project::ProjectCategorySelectionPanel>(canvas, "New Project Panel/Genre Selection Panel");
  built.quality_selection =
      Find<Project::ProjectQualitySelectionPanel>(canvas, "New Project Panel/Quality Selection Panel");
  built.shop = Find<Project::ProjectCategoryPurchasePanel>(canvas, "New Project Panel/Shop Panel");
  built.new_project_button = Find<ui::Button>(canvas, "Bottom Bar/New Project Button");
  built.name_studio = Find<Project::NameStudioPanel>(canvas, "Name Studio Panel");
  built.studio_name_button = Find<ui::Button>(canvas, "Bottom Bar/Studio Name");

  SceneObject& wiring = host.CreateObject("New Project Flow");
  wiring.SetActive(false);
  auto& listen = wiring.AddComponent<ComponentListener>();

  // Every panel holds the calendar under its own name while it is open, so a picker closing
  // over the new-project panel leaves the calendar stopped until that one closes too.
  std::vector<GameEvent*> pause_channels;
  const auto pauses_with = [&pause_channels](GameEvent* channel) {
    if (channel != nullptr &&
        std::find(pause_channels.begin(), pause_channels.end(), channel) == pause_channels.end())
      pause_channels.push_back(channel);
  };
  if (built.panel != nullptr) pauses_with(built.panel->_pause_time);
  for (auto* picker : {built.category_selection, built.genre_selection})
    if (picker != nullptr) pauses_with(picker->_pause_time);
  if (built.quality_selection != nullptr) pauses_with(built.quality_selection->_pause_time);
  if (built.shop != nullptr) pauses_with(built.shop->_pause_time);
  if (built.name_studio != nullptr) pauses_with(built.name_studio->_pause_time);
  if (TimeManager* calendar = app.calendar) {
    for (GameEvent* channel : pause_channels)
      listen.Add(*channel, [calendar, channel](bool paused) {
        calendar->Pause(channel->sender(), paused);
      });
  }

  // The panel's pick buttons open the pickers over it, their shop buttons the shop over them.
  if (Project::NewProjectPanel* panel = built.panel) {
    panel->Setup();
    if (built.category_selection != nullptr)
      ShowOn(listen, panel->_show_category_selection_panel, built.category_selection->_show_hide);
    if (built.genre_selection != nullptr)
      ShowOn(listen, panel->_show_genre_selection_panel, built.genre_selection->_show_hide);
    if (built.quality_selection != nullptr)
      ShowOn(listen, panel->_show_quality_selection_panel, built.quality_selection->_show_hide);
    if (built.new_project_button != nullptr && panel->_show_hide != nullptr) {
      ui::ShowHide* show_hide = panel->_show_hide;
      built.new_project_button->on_click.Add({show_hide, "Show"}, [show_hide] { show_hide->Show(); });
    }
  }
  std::vector<GameEventData*> shop_channels;
  std::vector<GameEvent*> discovery_channels;
  for (Project::ProjectCategorySelectionPanel* picker :
       {built.category_selection, built.genre_selection}) {
    if (picker == nullptr) continue;
    picker->Setup();
    if (picker->_show_purchase_panel != nullptr &&
        std::find(shop_channels.begin(), shop_channels.end(), picker->_show_purchase_panel) ==
            shop_channels.end())
      shop_channels.push_back(picker->_show_purchase_panel);
    if (picker->_categories == nullptr) continue;
    for (const Project::ProjectCategory* category : picker->_categories->Value()) {
      GameEvent* discovered = category == nullptr || category->category_shared_data == nullptr
                                  ? nullptr
                                  : category->category_shared_data->new_category_discovered;
      if (discovered != nullptr && std::find(discovery_channels.begin(), discovery_channels.end(),
                                             discovered) == discovery_channels.end())
        discovery_channels.push_back(discovered);
    }
  }
  if (built.quality_selection != nullptr) built.quality_selection->Setup();
  if (Project::ProjectCategoryPurchasePanel* shop = built.shop) {
    shop->Start();
    for (GameEventData* channel : shop_channels)
      listen.Add(*channel, [shop](const engine::Box& collection) { shop->ShowPanel(collection); });
  }
  // A category bought in the shop (or found by a project) shows up in the pickers at once.
  for (GameEvent* channel : discovery_channels)
    listen.Add(*channel, [picked = built] {
      for (auto* picker : {picked.category_selection, picked.genre_selection})
        if (picker != nullptr) picker->UpdateVisibleCategories();
    });

  // The studio's name: shown on the bottom bar, asked for while the loaded world has none, and
  // changed again through the same panel by tapping the name.
  if (Project::NameStudioPanel* naming = built.name_studio) {
    naming->Setup();
    ui::Text* label = built.studio_name_button == nullptr
                          ? nullptr
                          : ui::ButtonLabel(*built.studio_name_button);
    Utilities::Generic::SharedStringAdvanced* name = naming->_studio_name;
    if (label != nullptr && name != nullptr) {
      auto unnamed = std::make_shared<std::string>(label->text);
      const auto show_name = [label, name, unnamed] {
        label->text = name->Value().empty() ? *unnamed : name->Value();
      };
      show_name();
      name->OnValueChanged.Add({label, "ShowStudioName"}, show_name);
    }
    if (built.studio_name_button != nullptr && naming->_show_hide != nullptr) {
      ui::ShowHide* show_hide = naming->_show_hide;
      built.studio_name_button->on_click.Add({show_hide, "Show"}, [show_hide] { show_hide->Show(); });
    }
    // A world without a name asks for one once the player has tapped the welcome notice away
    // (a notice that times out asks nothing, so a run nobody plays is never held up). Each
    // notice sets its button's tap actions anew just before it shows: the question joins them.
    ui::ShowHide* notice = office.economy.alert_show_hide;
    ui::Button* confirm = office.economy.alert_panel == nullptr
                              ? nullptr
                              : office.economy.alert_panel->_confirm_button;
    if (app.asset_loader != nullptr && notice != nullptr && confirm != nullptr &&
        naming->_show_hide != nullptr && name != nullptr) {
      ui::ShowHide* show_hide = naming->_show_hide;
      auto loaded = std::make_shared<bool>(false);
      app.asset_loader->on_loaded.Add({naming, "WorldLoaded"}, [loaded] { *loaded = true; });
      const auto ask = [loaded, show_hide, name] {
        if (*loaded && name->Value().empty() && !show_hide->shown()) show_hide->Show();
      };
      notice->on_show_hide.Add({naming, "AskForName"}, [naming, confirm, ask](bool shown) {
        if (!shown) return;
        confirm->on_click.Remove({naming, "AskForName"});
        confirm->on_click.Add({naming, "AskForName"}, ask);
      });
    }
  }
  // Loading a world's balances drops every listener of the currency: the panel listens anew.
  if (app.asset_loader != nullptr && built.panel != nullptr) {
    Project::NewProjectPanel* panel = built.panel;
    app.asset_loader->on_loaded.Add({panel, "OnCurrencyLoaded"},
                                    [panel] { panel->OnCurrencyLoaded(); });
  }

  if (built.new_project_button != nullptr) {
    auto& offer = canvas.AddComponent<NewProjectOffer>();
    offer.manager = &manager;
    offer.button = &built.new_project_button->object();
    offer.Update();
  }
  wiring.SetActive(true);
  return built;
}

}  // namespace game
