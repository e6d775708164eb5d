/*
 * Builds the pause menu on the canvas and, in a second step, its speed-up toggle. BuildPauseMenu
 * places the panel, hands it callbacks for the interface scale and the cloud account, and binds
 * the button that shows it. AddSpeedUp needs that menu: it reads a SpeedUpRule from the settings,
 * gives the menu a test for the current world and puts a SpeedUpButton on the toggle. The chosen
 * speed reaches the host through a shared float that HostTimeScale listens to.
 */
#include "game/pause_menu_ui.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "economy/idle_button.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "game/place_panel.hpp"
#include "persistence/backend_manager.hpp"
#include "worlds/world_data.hpp"

namespace game {
namespace {

// Where the game may be sped up, and how.
struct SpeedUpRule {
  // Null settings turn the toggle off; an empty list of worlds allows it nowhere.
  SpeedUpSettings* settings = nullptr;
  std::vector<World::WorldData*> worlds;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("settings", &SpeedUpRule::settings);
    t.Field("worlds", &SpeedUpRule::worlds);
  }
};

// Keeps the host's time scale on the shared game speed while it lives.
class HostTimeScale : public engine::Component {
 public:
  // The current value is not copied here: the host's scale changes only when the float next
  // reports a change.
  void Follow(Utilities::Generic::SharedFloat& speed) {
    speed_ = &speed;
    speed.on_value_changed.Add({this, "Follow"},
                               [this] { host().set_time_scale(speed_->value()); });
  }
  // The float is not owned here, so the listener, which holds `this`, has to go before the
  // component does.
  void OnDestroy() override {
    if (speed_ != nullptr) speed_->on_value_changed.Remove({this, "Follow"});
  }

 private:
  Utilities::Generic::SharedFloat* speed_ = nullptr;
};

}  // namespace

PauseMenuPanel* BuildPauseMenu(const engine::AssetRegistry& assets, engine::SceneObject* canvas,
                               const AppScene& app, std::function<float()> ui_scale,
                               std::function<void(float)> set_ui_scale) {
  PauseMenuPanel* menu = PlacePanel<PauseMenuPanel>(assets, canvas, "Pause Menu", "PauseMenu");
  // PlacePanel also returns null for a null canvas, so `*canvas` may be used below this check.
  if (menu == nullptr) return nullptr;
  menu->pause_game = app.pause_game;
  menu->ui_scale = std::move(ui_scale);
  menu->set_ui_scale = std::move(set_ui_scale);
  // Without a backend the menu's `online` and `unlink` keep the values they had.
  if (BackendManager* backend = app.backend) {
    menu->online = [backend] { return backend->IsLoggedIn(); };
    menu->unlink = [backend] { backend->UnlinkSocialAccount(); };
  }
  engine::SceneObject* opener = engine::FindByPath(*canvas, *canvas, "Top Panel/Menu Button");
  auto* button = opener != nullptr ? opener->GetComponent<engine::ui::Button>() : nullptr;
  // The menu is still returned without its opener, so AddSpeedUp and other callers can use it.
  if (button == nullptr) {
    engine::LogWarning("[PauseMenu] the canvas has no \"Top Panel/Menu Button\"");
    return menu;
  }
  button->on_click.Add({menu, "Show"}, [menu] { menu->Show(); });
  return menu;
}

void AddSpeedUp(const engine::AssetRegistry& assets, PauseMenuPanel* menu,
                const WorldScene& worlds) {
  if (menu == nullptr || menu->_speed_button == nullptr) return;
  SpeedUpRule rule;
  if (const auto* settings = assets.Find<SceneSettings>("PauseMenuSettings"))
    settings->Apply(rule, "SpeedUp", assets);
  const World::WorldContainer* world =
      worlds.manager != nullptr ? worlds.manager->_world_to_load : nullptr;
  const std::vector<World::WorldData*> allowed = rule.worlds;
  // The container is captured, not its world, so the test follows a later change of world. With
  // worlds {A, B} allowed, a container holding B passes, while one holding C or nothing fails.
  menu->speed_allowed = [world, allowed] {
    return world != nullptr && world->world != nullptr &&
           std::find(allowed.begin(), allowed.end(), world->world) != allowed.end();
  };
  if (rule.settings == nullptr) {
    engine::LogWarning("[PauseMenu] no speed-up settings: the game keeps its speed");
    menu->speed_allowed = [] { return false; };
    return;
  }
  engine::SceneObject& toggle = menu->_speed_button->object();
  // Following starts before `Apply`, so a change of the float made from there on reaches the host.
  if (rule.settings->_time_scale != nullptr)
    toggle.AddComponent<HostTimeScale>().Follow(*rule.settings->_time_scale);
  auto& speed = toggle.AddComponent<SpeedUpButton>();
  speed.Apply(*rule.settings);
  speed._button_image = toggle.GetComponent<engine::ui::Image>();
  if (engine::SceneObject* icon = toggle.FindChild("Icon"))
    speed._image = icon->GetComponent<engine::ui::Image>();
  // The toggle is bound here rather than by the button itself, so that the menu shows the new
  // speed after the change; a world without the speed-up goes back to normal speed.
  SpeedUpButton* button = &speed;
  menu->game_speed = [button] { return button->curr_time_scale; };
  menu->_speed_button->on_click.Add({button, "UpdateTimeScale"}, [button, menu] {
    if (menu->speed_allowed()) {
      button->UpdateTimeScale();
    } else {
      button->ResetTimeScale();
    }
    menu->Refresh();
  });
}

}  // namespace game
