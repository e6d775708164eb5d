#pragma once
// Placeholder until the head-up display lands: the interface the staff member calls.
#include <functional>
#include <string>
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "engine/render.hpp"
namespace engine::ui {
class WorldAnchor : public Component {
 public:
  SceneObject* target = nullptr;
  const Camera* camera = nullptr;
};
}  // namespace engine::ui
namespace NPC {
class ChatBubble : public engine::Component {
 public:
  engine::ui::Image* _image = nullptr;
  engine::ui::Image* _background = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::CanvasGroup* _canvas_group_controller = nullptr;
  engine::ui::Color _transparent{1, 1, 1, 0};
  void Setup(std::function<void()> on_click) { on_click_ = std::move(on_click); }
  void ShowThenFade(const std::string&, float) {}
  void ShowButtonThenFade(const std::string&, float) {}
  void Show(const std::string&, const std::string&) {}
  void Hide() {}
  std::function<void()> on_click_;
};
class NPCFillImageUI : public engine::Component {
 public:
  void UpdateUI(float, float) {}
  void Setup(float curr, float max) { UpdateUI(curr, max); }
};
class RisingTextDisplay : public engine::Component {
 public:
  void Show(const std::string&, const std::string&, float) {}
  void ShowBad(const std::string&, const std::string&) {}
};
}  // namespace NPC
