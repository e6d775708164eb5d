#include "game/pause_menu_ui.hpp"

#include <string>

#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/place_panel.hpp"
#include "persistence/backend_manager.hpp"

namespace game {

PauseMenuPanel* BuildPauseMenu(const engine::AssetRegistry& assets, engine::SceneObject* canvas,
                               const AppScene& app, std::function<float()> ui_scale,
                               std::function<void(float)> set_ui_scale) {
  PauseMenuPanel* menu = PlacePanel<PauseMenuPanel>(assets, canvas, "Pause Menu", "PauseMenu");
  if (menu == nullptr) return nullptr;
  menu->pause_game = app.pause_game;
  menu->ui_scale = std::move(ui_scale);
  menu->set_ui_scale = std::move(set_ui_scale);
  if (BackendManager* backend = app.backend) {
    menu->online = [backend] { return backend->IsLoggedIn(); };
    menu->unlink = [backend] { backend->UnlinkSocialAccount(); };
  }
  engine::SceneObject* opener = engine::FindByPath(*canvas, *canvas, "Top Panel/Menu Button");
  auto* button = opener != nullptr ? opener->GetComponent<engine::ui::Button>() : nullptr;
  if (button == nullptr) {
    engine::LogWarning("[PauseMenu] the canvas has no \"Top Panel/Menu Button\"");
    return menu;
  }
  button->on_click.Add({menu, "Show"}, [menu] { menu->Show(); });
  return menu;
}

}  // namespace game
