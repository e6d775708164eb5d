#include "window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "engine/ui_text.hpp"
#include "gl.hpp"
#include "imgui_text_measure.hpp"
#include "quit_signal.hpp"
#include "scene_renderer.hpp"
#include "ui_renderer.hpp"

namespace studio {
namespace {

namespace ui = engine::ui;

constexpr std::array<float, 4> kUiScales{1.0f, 1.25f, 1.5f, 2.0f};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

// The SDL window with its GL context and ImGui, torn down in reverse order.
class Window {
 public:
  explicit Window(const WindowRun& run) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own handlers reach the quit path
    if (run.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("cannot start SDL video");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow("Studio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, run.size.x,
                               run.size.y, flags);
    if (window_ == nullptr) Fail("cannot open the window");
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) Fail("cannot create an OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(run.offscreen || run.fixed_step ? 0 : 1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    font_ = AddUiFont(*io.Fonts);
    measure_ = std::make_unique<ImGuiTextMeasure>(*font_);
    ui::SetTextMeasure(measure_.get());  // layout and its checks measure with the drawn font
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_) ||
        !ImGui_ImplOpenGL3_Init("#version 330 core"))
      throw std::runtime_error("cannot start the user-interface renderer");
    imgui_ready_ = true;
  }

  ~Window() {
    ui::SetTextMeasure(nullptr);
    if (imgui_ready_) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  const ImFont& font() const { return *font_; }
  glm::ivec2 size() const {
    glm::ivec2 size;
    SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
  }
  glm::ivec2 drawable_size() const {
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  ImFont* font_ = nullptr;
  std::unique_ptr<ImGuiTextMeasure> measure_;
  bool imgui_ready_ = false;
};

void SavePng(const std::filesystem::path& path, glm::ivec2 size) {
  std::vector<unsigned char> pixels(std::size_t(size.x) * size.y * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom to top; PNG rows top to bottom. Every pixel is written opaque.
  std::vector<unsigned char> image(pixels.size());
  const std::size_t row = std::size_t(size.x) * 4;
  for (int y = 0; y < size.y; ++y)
    std::copy_n(&pixels[row * (size.y - 1 - y)], row, &image[row * y]);
  for (std::size_t i = 3; i < image.size(); i += 4) image[i] = 255;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  if (stbi_write_png(path.c_str(), size.x, size.y, 4, image.data(), int(row)) == 0)
    throw std::runtime_error("cannot write the screenshot " + path.string());
}

// Turns SDL events into the game's input and application events.
class EventPump {
 public:
  EventPump(game::Game& game, Window& window) : game_(game), window_(window) {}

  // Handles the frame's events; false once the window was closed.
  bool Poll() {
    engine::Input& input = game_.input();
    input.BeginFrame();
    pressed_this_frame_ = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (!Handle(event)) return false;
    }
    UpdatePointerOverUi();
    UpdateTextInput();
    return true;
  }

  bool minimised() const { return minimised_; }

 private:
  // Whether the pointer and each finger are over the interface, so the world ignores them. A
  // press is judged where it landed before its tap reached the widget: a tap that closes a
  // panel must not fall through to the office behind it.
  void UpdatePointerOverUi() {
    engine::Input& input = game_.input();
    const auto over = [&](glm::vec2 at, bool began) {
      return began && pressed_this_frame_ ? press_over_ui_ : ui::IsPointerOverUi(game_.host(), at);
    };
    input.SetPointerOverUi(over(input.pointer_position(), input.GetButtonDown(0)));
    for (const engine::Touch& touch : input.touches())
      input.SetTouchOverUi(touch.id, over(touch.position, touch.phase == engine::TouchPhase::kBegan));
  }

  bool Handle(const SDL_Event& event) {
    engine::Input& input = game_.input();
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
      case SDL_MOUSEMOTION:
        input.SetPointerPosition({float(event.motion.x), float(event.motion.y)});
        if (dragging_slider_) ui::Tap(game_.host(), input.pointer_position());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        HandleButton(event.button);
        break;
      case SDL_MOUSEWHEEL:
        input.AddWheel(event.wheel.preciseY);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        HandleFinger(event.tfinger);
        break;
      case SDL_TEXTINPUT:
        if (ui::InputField* field = ui::FocusedInputField(game_.host()))
          field->Type(event.text.text);
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key);
        break;
      default:
        break;
    }
    return true;
  }

  void HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        SetPaused(true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        SetPaused(true);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        minimised_ = false;
        SetPaused(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!minimised_) SetPaused(false);
        break;
      default:
        break;
    }
  }

  void SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    game_.host().NotifyPause(paused);
  }

  void HandleButton(const SDL_MouseButtonEvent& button) {
    const int index = button.button == SDL_BUTTON_LEFT     ? 0
                      : button.button == SDL_BUTTON_RIGHT  ? 1
                      : button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    engine::Input& input = game_.input();
    input.SetPointerPosition({float(button.x), float(button.y)});
    input.SetButton(index, down);
    if (index != 0) return;
    dragging_slider_ = false;
    if (!down) return;
    // A press on the user interface goes to its widget; a press on a slider keeps dragging it.
    const glm::vec2 at = input.pointer_position();
    dragging_slider_ = SliderUnder(at);
    press_over_ui_ = ui::Tap(game_.host(), at);
    pressed_this_frame_ = true;
  }

  bool SliderUnder(glm::vec2 at) const {
    engine::Component* hit = ui::HitTest(game_.host(), at);
    for (engine::SceneObject* o = hit != nullptr ? &hit->object() : nullptr; o != nullptr;
         o = o->parent())
      if (o->GetComponent<ui::Slider>() != nullptr) return true;
    return false;
  }

  void HandleFinger(const SDL_TouchFingerEvent& finger) {
    // Touches also arrive as mouse events (SDL's default), which press the widgets and, for the
    // first finger, stand for button 0. The movement since the last frame adds up in the input.
    const glm::ivec2 size = window_.size();
    const glm::vec2 at{finger.x * float(size.x), finger.y * float(size.y)};
    const engine::TouchPhase phase = finger.type == SDL_FINGERDOWN ? engine::TouchPhase::kBegan
                                     : finger.type == SDL_FINGERUP ? engine::TouchPhase::kEnded
                                                                   : engine::TouchPhase::kMoved;
    game_.input().UpdateTouch(static_cast<int>(finger.fingerId), at, phase);
  }

  void HandleKey(const SDL_KeyboardEvent& key) {
    ui::InputField* field = ui::FocusedInputField(game_.host());
    switch (key.keysym.sym) {
      case SDLK_ESCAPE:
        game_.input().PressEscape();
        break;
      case SDLK_BACKSPACE:
        if (field != nullptr) field->Backspace();
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (field != nullptr) field->EndEdit();
        break;
      case SDLK_EQUALS:
      case SDLK_PLUS:
      case SDLK_KP_PLUS:
        if (key.keysym.mod & KMOD_CTRL) StepUiScale(+1);
        break;
      case SDLK_MINUS:
      case SDLK_KP_MINUS:
        if (key.keysym.mod & KMOD_CTRL) StepUiScale(-1);
        break;
      case SDLK_0:
      case SDLK_KP_0:
        if (key.keysym.mod & KMOD_CTRL) game_.SetScreen(game_.screen_size(), kUiScales.front());
        break;
      default:
        break;
    }
  }

  void StepUiScale(int direction) {
    std::size_t index = 0;
    while (index + 1 < kUiScales.size() && kUiScales[index] < game_.ui_scale()) ++index;
    const int next = std::clamp(int(index) + direction, 0, int(kUiScales.size()) - 1);
    game_.SetScreen(game_.screen_size(), kUiScales[std::size_t(next)]);
  }

  void UpdateTextInput() {
    const bool editing = ui::FocusedInputField(game_.host()) != nullptr;
    if (editing != (SDL_IsTextInputActive() == SDL_TRUE))
      editing ? SDL_StartTextInput() : SDL_StopTextInput();
  }

  game::Game& game_;
  Window& window_;
  bool minimised_ = false;
  bool paused_ = false;
  bool dragging_slider_ = false;
  bool pressed_this_frame_ = false;  // button 0 went down during this frame's events
  bool press_over_ui_ = false;       // and whether it landed on the interface
};

}  // namespace

bool DisplayAvailable() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void RunWindow(game::Game& game, const WindowRun& run) {
  Window window(run);
  SceneRenderer scene_renderer;
  EventPump events(game, window);
  if (SDL_IsTextInputActive() == SDL_TRUE) SDL_StopTextInput();

  using WallClock = std::chrono::steady_clock;
  auto last_frame = WallClock::now();
  WallClock::duration render_time{};
  std::int64_t frames = 0;
  bool screenshot_written = false;

  while (!QuitSignalled() && !game.quit_requested() && (run.frames == 0 || frames < run.frames)) {
    if (!events.Poll()) break;
    const glm::ivec2 size = window.size();
    if (glm::vec2(size) != game.screen_size()) game.SetScreen(glm::vec2(size), game.ui_scale());

    const auto now = WallClock::now();
    const float measured = std::chrono::duration<float>(now - last_frame).count();
    last_frame = now;
    // A long stall (a dragged window, a debugger) must not become one giant step.
    game.Step(run.fixed_step ? game.options().step : std::min(measured, 0.1f));
    ++frames;

    if (events.minimised()) {
      SDL_Delay(16);
      continue;
    }
    const auto render_start = WallClock::now();
    // Every frame the window draws, it lays the interface out for what it is about to draw; the
    // next frame's taps hit the same rectangles.
    game.LayoutUi();
    scene_renderer.Draw(game.host(), window.drawable_size());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawUi(game.host(), *ImGui::GetBackgroundDrawList(), window.font());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (run.report_render_time) glFinish();
    render_time += WallClock::now() - render_start;
    const bool last = run.frames != 0 && frames == run.frames;
    if (last && !run.screenshot.empty()) {
      SavePng(run.screenshot, window.drawable_size());
      screenshot_written = true;
    }
    SDL_GL_SwapWindow(window.sdl());
  }
  game.Quit();
  if (!run.screenshot.empty() && !screenshot_written)
    throw std::runtime_error("stopped before the screenshot was taken");

  if (run.report_render_time && frames > 0) {
    const double ms =
        std::chrono::duration<double, std::milli>(render_time).count() / double(frames);
    const glm::ivec2 size = window.drawable_size();
    fmt::print("Rendered {} frames at {}x{}: {:.3f} ms per frame\n", frames, size.x, size.y, ms);
  }
}

}  // namespace studio
