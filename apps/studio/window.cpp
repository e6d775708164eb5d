#include "window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "audio.hpp"
#include "core/game_event.hpp"
#include "dev_console.hpp"
#include "economy/xp_system.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "engine/ui_look.hpp"
#include "engine/ui_text.hpp"
#include "gl.hpp"
#include "imgui_text_measure.hpp"
#include "input/player_input_manager.hpp"
#include "persistence/user_data_containers.hpp"
#include "quit_signal.hpp"
#include "scene_renderer.hpp"
#include "ui_renderer.hpp"

namespace studio {
namespace {

namespace ui = engine::ui;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

// The content's asset of a type (the first there is), or null.
template <class T>
const T* ContentAsset(const engine::AssetRegistry& assets) {
  const std::vector<T*> all = assets.All<T>();
  return all.empty() ? nullptr : all.front();
}

// The SDL window with its GL context and ImGui, torn down in reverse order.
class Window {
 public:
  Window(const WindowRun& run, const engine::AssetRegistry& assets) {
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
    fonts_ = std::make_unique<UiFonts>(*io.Fonts, ContentAsset<ui::FontSet>(assets),
                                       ContentAsset<ui::IconFont>(assets));
    // Built now, so that a layout before the first frame already measures with it.
    if (!io.Fonts->Build()) throw std::runtime_error("cannot build the font atlas");
    engine::Logf("[UiFonts] Font atlas {}x{}", io.Fonts->TexWidth, io.Fonts->TexHeight);
    measure_ = std::make_unique<ImGuiTextMeasure>(*fonts_);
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
  const UiFonts& fonts() const { return *fonts_; }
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
  std::unique_ptr<UiFonts> fonts_;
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

// The window's sound effects: the board of the content's sound table, the device it plays
// through (none when silent), and what plays them: a press on a usable widget plays "tap" (see
// EventPump), a raise of a channel a sound names plays that sound, and a level up of any XP
// system plays "level_up". The player's "sound_on" switch in the persistent data set mutes them
// and its "volume" (0 to 1, full when absent) scales them; both are saved with the player's data
// and set from the pause menu. An effect plays at most once a frame (three level ups at once ring
// one bell).
// Everything is unhooked before the board goes.
class WindowSounds {
 public:
  WindowSounds(game::Game& game, bool silent)
      : game_(game),
        persistent_(ContentAsset<User::Data::UserDataPersistentContainer>(game.assets())) {
    if (!silent) device_ = SdlAudioDevice::Open();
    const auto* table = ContentAsset<ui::SoundTable>(game.assets());
    board_ = std::make_unique<SoundBoard>(table, device_.get());
    if (table != nullptr) Hook(*table);
  }
  ~WindowSounds() {
    alive_.reset();
    for (XPSystemWorld* xp : level_ups_) xp->action_on_level_up.Remove({this, "sound"});
    if (listeners_ != nullptr) game_.host().Destroy(*listeners_);
    device_.reset();  // the audio thread stops before the clips go
  }
  WindowSounds(const WindowSounds&) = delete;
  WindowSounds& operator=(const WindowSounds&) = delete;

  SoundBoard& board() { return *board_; }

  void Play(const std::string& event) {
    if (std::find(played_this_frame_.begin(), played_this_frame_.end(), event) !=
        played_this_frame_.end())
      return;
    played_this_frame_.push_back(event);
    if (persistent_ != nullptr) {
      board_->SetMuted(!persistent_->data.bools.Get("sound_on", true));
      board_->SetVolume(persistent_->data.floats.Get("volume", 1.0f));
    }
    board_->Play(event);
  }
  void NewFrame() { played_this_frame_.clear(); }

 private:
  void Hook(const ui::SoundTable& table) {
    engine::SceneObject& object = game_.host().CreateObject("Window Sounds");
    game_.host().KeepAcrossScenes(object);
    object.SetActive(false);  // listeners register when it becomes active, with their channel set
    for (const auto& [event, sound] : table.sounds)
      for (const std::string& channel : sound.channels) Listen(object, event, channel);
    object.SetActive(true);
    listeners_ = &object;
    // The XP systems of categories, genres and staff are copies of these, made as the player's
    // data loads, and copies keep the callbacks: they hold only a weak handle on this, so a copy
    // that outlives the window plays nothing.
    const std::weak_ptr<WindowSounds*> self = alive_;
    for (XPSystemWorld* xp : game_.assets().All<XPSystemWorld>()) {
      xp->action_on_level_up.Add({this, "sound"}, [self] {
        if (const auto sounds = self.lock()) (*sounds)->Play("level_up");
      });
      level_ups_.push_back(xp);
    }
  }

  void Listen(engine::SceneObject& object, const std::string& event, const std::string& channel) {
    const engine::AssetRegistry& assets = game_.assets();
    if (auto* plain = assets.Find<GameEvent>(channel)) {
      GameEventListener::CreateComponent(object, plain, [this, event](bool started) {
        if (started) Play(event);
      });
    } else if (auto* data = assets.Find<GameEventData>(channel)) {
      GameEventDataListener::CreateComponent(object, data,
                                             [this, event](const engine::Box&) { Play(event); });
    } else if (auto* text = assets.Find<GameEventString>(channel)) {
      GameEventStringListener::CreateComponent(object, text,
                                               [this, event](const std::string&) { Play(event); });
    } else {
      engine::LogWarningf("[Sound] \"{}\" is played on {}, which is no channel", event, channel);
    }
  }

  game::Game& game_;
  const User::Data::UserDataPersistentContainer* persistent_;
  std::unique_ptr<SdlAudioDevice> device_;
  std::unique_ptr<SoundBoard> board_;
  engine::SceneObject* listeners_ = nullptr;
  std::vector<XPSystemWorld*> level_ups_;
  std::shared_ptr<WindowSounds*> alive_ = std::make_shared<WindowSounds*>(this);
  std::vector<std::string> played_this_frame_;
};

// Turns SDL events into the game's input and application events.
class EventPump {
 public:
  EventPump(game::Game& game, Window& window, WindowSounds& sounds, DevConsole& console)
      : game_(game), window_(window), sounds_(sounds), console_(console) {}

  // Handles the frame's events; false once the window was closed.
  bool Poll() {
    engine::Input& input = game_.input();
    input.BeginFrame();
    pressed_this_frame_ = false;
    bool any_events = false, pointer_events = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      any_events = true;
      if (event.type == SDL_KEYDOWN && console_.enabled() &&
          (event.key.keysym.sym == SDLK_F1 || event.key.keysym.sym == SDLK_BACKQUOTE)) {
        console_.Toggle();
        continue;
      }
      // While the console is open, what it takes (typing, a press on its window) stays there.
      if (console_.open() && TakenByConsole(event)) continue;
      pointer_events |= IsPointerEvent(event.type);
      if (!Handle(event)) return false;
    }
    // Both answers follow from what the player does, so they are found again only in the frames
    // with input (finding them walks, or lays out, the whole interface).
    if (pointer_events) UpdatePointerOverUi();
    if (any_events) UpdateTextInput();
    return true;
  }

  bool minimised() const { return minimised_; }

 private:
  static bool TakenByConsole(const SDL_Event& event) {
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
      case SDL_MOUSEMOTION:
        return io.WantCaptureMouse;
      default:
        return false;
    }
  }

  static bool IsPointerEvent(Uint32 type) {
    switch (type) {
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
      case SDL_MULTIGESTURE:
        return true;
      default:
        return false;
    }
  }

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
      input.SetTouchOverUi(touch.id,
                           over(touch.position, touch.phase == engine::TouchPhase::kBegan));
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
    const ui::Selectable* target = ui::TapHandler(game_.host(), at);
    if (target != nullptr && target->IsInteractable()) sounds_.Play("tap");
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
        // Ctrl+Backspace empties the box, so a suggested name is replaced at once.
        if (field != nullptr && (key.keysym.mod & KMOD_CTRL)) {
          field->SetText("");
        } else if (field != nullptr) {
          field->Backspace();
        }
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
        if (key.keysym.mod & KMOD_CTRL) game_.SetScreen(game_.screen_size(), 1.0f);
        break;
      default:
        break;
    }
  }

  // The same steps as the pause menu's interface size (content).
  void StepUiScale(int direction) {
    if (PauseMenuPanel* menu = game_.pause_menu()) menu->StepScale(direction);
  }

  void UpdateTextInput() {
    const bool editing = ui::FocusedInputField(game_.host()) != nullptr || console_.open();
    if (editing != (SDL_IsTextInputActive() == SDL_TRUE))
      editing ? SDL_StartTextInput() : SDL_StopTextInput();
  }

  game::Game& game_;
  Window& window_;
  WindowSounds& sounds_;
  DevConsole& console_;
  bool minimised_ = false;
  bool paused_ = false;
  bool dragging_slider_ = false;
  bool pressed_this_frame_ = false;  // button 0 went down during this frame's events
  bool press_over_ui_ = false;       // and whether it landed on the interface
};

// Plays an input script by pushing the events a person's mouse and keyboard would send into the
// queue the event pump reads, so that the window handles them exactly as a person's. A step
// takes one or more frames; screenshots and dumps are taken of the frame drawn for them.
class ScriptPlayer {
 public:
  ScriptPlayer(game::Game& game, Window& window, const InputScript& script)
      : game_(game), window_(window), script_(script) {}

  bool finished() const { return index_ >= script_.steps.size(); }
  // Whether this frame's picture is taken: a screenshot or a dump reads the frame drawn for it.
  bool captures_frame() const {
    if (finished() || frame_ != 1) return false;
    const ScriptCommand command = script_.steps[index_].command;
    return command == ScriptCommand::kScreenshot || command == ScriptCommand::kDumpUi;
  }
  // Whether the steps ran, perhaps but the last one under way: a script may end by quitting
  // (the back key with no panel open).
  bool ran_all_steps() const {
    return finished() || (index_ + 1 == script_.steps.size() && frame_ > 0);
  }
  // The line of the step under way (or the last one).
  int line() const {
    if (script_.steps.empty()) return 0;
    return script_.steps[std::min(index_, script_.steps.size() - 1)].line;
  }

  // Before the frame's events: pushes the events of the step under way; steps that are over hand
  // the frame on to the next one.
  void BeforeEvents() {
    while (!finished()) {
      if (Frame(script_.steps[index_])) {
        ++frame_;
        return;
      }
      ++index_;
      frame_ = 0;
    }
  }

  // After the frame is drawn, before it is shown: a screenshot or a dump of that frame.
  void AfterDraw() {
    if (finished() || frame_ != 1) return;
    const ScriptStep& step = script_.steps[index_];
    try {
      if (step.command == ScriptCommand::kScreenshot) {
        SavePng(step.text, window_.drawable_size());
      } else if (step.command == ScriptCommand::kDumpUi) {
        const std::filesystem::path path = step.text;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << ui::DumpUi(game_.host()) << '\n';
        if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
      }
    } catch (const std::exception& error) {
      Fail(step, error.what());
    }
  }

  [[noreturn]] void Fail(const ScriptStep& step, const std::string& what) const {
    throw std::runtime_error(fmt::format("{}:{}: {}", script_.file.string(), step.line, what));
  }

 private:
  // A drag moves the pointer over this many frames between the press and the release, so that
  // drag detection sees it move while the button is held.
  static constexpr int kDragMoves = 8;

  // Pushes the events of frame `frame_` of the step; false when the step is over.
  bool Frame(const ScriptStep& step) {
    const double step_seconds = game_.options().step;
    switch (step.command) {
      case ScriptCommand::kTap:
        if (frame_ == 0) {
          point_ = TargetPoint(step);
          PushMotion(point_, false);
          PushButton(point_, true);
        } else if (frame_ == 1) {
          PushButton(point_, false);
        }
        return frame_ < 2;
      case ScriptCommand::kLongTap:
        return LongTapFrame(step, step_seconds);
      case ScriptCommand::kDrag:
        if (frame_ == 0) {
          PushMotion(step.from, false);
          PushButton(step.from, true);
        } else if (frame_ <= kDragMoves) {
          PushMotion(glm::mix(step.from, step.to, float(frame_) / kDragMoves), true);
        } else if (frame_ == kDragMoves + 1) {
          PushButton(step.to, false);
        }
        return frame_ <= kDragMoves + 1;
      case ScriptCommand::kWheel:
        if (frame_ == 0) PushWheel(float(step.number));
        return frame_ < 1;
      case ScriptCommand::kKey:
        if (frame_ < 2) PushKey(step, frame_ == 0);
        return frame_ < 2;
      case ScriptCommand::kType:
        if (frame_ == 0) {
          // Typing with no text box focused would go nowhere; a script means a text box.
          if (ui::FocusedInputField(game_.host()) == nullptr)
            Fail(step, "no text box has the focus (tap one first)");
          PushText(step.text);
        }
        return frame_ < 1;
      case ScriptCommand::kWaitFrames:
        return frame_ < std::int64_t(step.number);
      case ScriptCommand::kWaitSeconds:
        return double(frame_) * step_seconds < step.number - 1e-9;
      case ScriptCommand::kWaitFor: {
        const std::vector<ui::Element> elements = ui::VisibleElements(game_.host());
        if (ui::FindElementByText(elements, step.text, false) != nullptr) return false;
        if (double(frame_) * step_seconds >= step.number)
          Fail(step, fmt::format("no element with the text \"{}\" became visible within {} s",
                                 step.text, step.number));
        return true;
      }
      case ScriptCommand::kScreenshot:
      case ScriptCommand::kDumpUi:
        return frame_ < 1;  // AfterDraw takes this frame
    }
    return false;
  }

  // The press is held until the clock the player's input measures presses with (the host's UTC
  // clock) has moved on by its long-tap threshold. Each held frame lasts at least the fixed
  // step in real time, so the game sees about threshold / step frames of the hold.
  bool LongTapFrame(const ScriptStep& step, double step_seconds) {
    engine::Host& host = game_.host();
    if (frame_ == 0) {
      point_ = TargetPoint(step);
      const auto* manager = host.FindObjectOfType<PlayerInputManager>(true);
      long_tap_seconds_ = manager != nullptr ? manager->_long_click_threshold : 0.0;
      pressed_at_ = host.clock().UtcNow();
      pressed_wall_ = std::chrono::steady_clock::now();
      released_ = false;
      PushMotion(point_, false);
      PushButton(point_, true);
      return true;
    }
    if (released_) return false;
    const auto frame_due =
        pressed_wall_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(double(frame_) * step_seconds));
    std::this_thread::sleep_until(frame_due);
    const double held = std::chrono::duration<double>(host.clock().UtcNow() - pressed_at_).count();
    if (held <= long_tap_seconds_) return true;
    PushButton(point_, false);
    released_ = true;
    return true;
  }

  glm::vec2 TargetPoint(const ScriptStep& step) const {
    if (step.target == ScriptTarget::kPoint) return step.from;
    const std::vector<ui::Element> elements = ui::VisibleElements(game_.host());
    const ui::Element* element = step.target == ScriptTarget::kText
                                     ? ui::FindElementByText(elements, step.text, true)
                                     : ui::FindElementByPath(elements, step.text);
    if (element == nullptr)
      Fail(step, step.target == ScriptTarget::kText
                     ? fmt::format("no visible interactable element has the text \"{}\"", step.text)
                     : fmt::format("no visible element has the path \"{}\"", step.text));
    // A tap that would land on something drawn over the element must not pass for its tap.
    const glm::vec2 center = element->rect.center();
    if (element->handler != nullptr && ui::TapHandler(game_.host(), center) != element->handler)
      Fail(step, fmt::format("\"{}\" is covered at {}, {} by another element",
                             step.target == ScriptTarget::kText ? step.text : element->path,
                             std::lround(center.x), std::lround(center.y)));
    return center;
  }

  Uint32 window_id() const { return SDL_GetWindowID(window_.sdl()); }

  void Push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) Fail(script_.steps[index_], "cannot queue the input event");
  }

  void PushMotion(glm::vec2 at, bool held) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_id();
    event.motion.state = held ? SDL_BUTTON_LMASK : 0;
    event.motion.x = int(std::lround(at.x));
    event.motion.y = int(std::lround(at.y));
    event.motion.xrel = event.motion.x - pointer_.x;
    event.motion.yrel = event.motion.y - pointer_.y;
    pointer_ = {event.motion.x, event.motion.y};
    Push(event);
  }

  void PushButton(glm::vec2 at, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window_id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = int(std::lround(at.x));
    event.button.y = int(std::lround(at.y));
    Push(event);
  }

  void PushWheel(float steps) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window_id();
    event.wheel.y = int(std::lround(steps));
    event.wheel.preciseY = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
  }

  void PushKey(const ScriptStep& step, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = step.key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(step.key);
    event.key.keysym.mod = step.modifiers;
    Push(event);
  }

  // Text arrives in pieces that fit the event, cut between whole UTF-8 characters.
  void PushText(const std::string& text) {
    constexpr std::size_t kRoom = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = std::min(start + kRoom, text.size());
      while (end < text.size() && end > start && (text[end] & 0xC0) == 0x80) --end;
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.windowID = window_id();
      text.copy(event.text.text, end - start, start);
      Push(event);
      start = end;
    }
  }

  game::Game& game_;
  Window& window_;
  const InputScript& script_;
  std::size_t index_ = 0;   // the step under way
  std::int64_t frame_ = 0;  // of that step
  glm::vec2 point_{0.0f};   // where the tap under way presses
  glm::ivec2 pointer_{0};   // where the last pushed motion left the pointer
  double long_tap_seconds_ = 0;
  engine::DateTime pressed_at_{};
  std::chrono::steady_clock::time_point pressed_wall_{};
  bool released_ = false;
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
  Window window(run, game.assets());
  // Offscreen runs are never heard: no audio device is opened for them.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool silent =
      run.offscreen || (driver != nullptr && std::string_view(driver) == "offscreen");
  WindowSounds sounds(game, silent);
  SceneRenderer scene_renderer;
  DevConsole console(run.dev_console);
  EventPump events(game, window, sounds, console);
  if (SDL_IsTextInputActive() == SDL_TRUE) SDL_StopTextInput();

  using WallClock = std::chrono::steady_clock;
  auto last_frame = WallClock::now();
  WallClock::duration render_time{};
  std::int64_t frames = 0;
  bool screenshot_written = false;

  std::optional<ScriptPlayer> player;
  if (run.script != nullptr) player.emplace(game, window, *run.script);

  while (!QuitSignalled() && !game.quit_requested() && !game.reload_requested() &&
         (run.frames == 0 || frames < run.frames)) {
    if (player) {
      try {
        player->BeforeEvents();
      } catch (const std::exception&) {
        game.Quit();
        throw;
      }
      if (player->finished()) break;
    }
    if (!events.Poll()) break;
    const glm::ivec2 size = window.size();
    if (glm::vec2(size) != game.screen_size()) game.SetScreen(glm::vec2(size), game.ui_scale());

    const auto now = WallClock::now();
    const float measured = std::chrono::duration<float>(now - last_frame).count();
    last_frame = now;
    // A long stall (a dragged window, a debugger) must not become one giant step.
    sounds.NewFrame();
    game.Step(run.fixed_step ? game.options().step : std::min(measured, 0.1f));
    ++frames;

    if (events.minimised()) {
      SDL_Delay(16);
      continue;
    }
    // Offscreen nobody sees a frame that a script does not capture: drawing only those lets a
    // script wait through in-game days quickly. The game steps exactly as it would on screen.
    if (player && run.offscreen && !player->captures_frame()) continue;
    const auto render_start = WallClock::now();
    // Every frame the window draws, it lays the interface out for what it is about to draw; the
    // next frame's taps hit the same rectangles.
    game.LayoutUi();
    scene_renderer.Draw(game.host(), window.drawable_size());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawUi(game.host(), *ImGui::GetBackgroundDrawList(), window.fonts());
    console.Draw(game);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (run.report_render_time) glFinish();
    render_time += WallClock::now() - render_start;
    const bool last = run.frames != 0 && frames == run.frames;
    if (last && !run.screenshot.empty()) {
      SavePng(run.screenshot, window.drawable_size());
      screenshot_written = true;
    }
    if (player) {
      try {
        player->AfterDraw();
      } catch (const std::exception&) {
        game.Quit();
        throw;
      }
    }
    SDL_GL_SwapWindow(window.sdl());
  }
  // A world change saved everything already; the old world's scene must not save over it.
  if (game.reload_requested()) game.Discard();
  game.Quit();
  if (player && !player->ran_all_steps())
    throw std::runtime_error(fmt::format("{}:{}: the game quit before the script ended",
                                         run.script->file.string(), player->line()));
  if (!run.screenshot.empty() && !screenshot_written)
    throw std::runtime_error("stopped before the screenshot was taken");

  if (run.report_render_time && frames > 0) {
    const double ms =
        std::chrono::duration<double, std::milli>(render_time).count() / double(frames);
    const glm::ivec2 size = window.drawable_size();
    fmt::print("Rendered {} frames at {}x{}: {:.3f} ms per frame\n", frames, size.x, size.y, ms);
  }
}

void RenderUiPng(engine::Host& host, const engine::AssetRegistry& assets, glm::ivec2 size,
                 const std::filesystem::path& path) {
  WindowRun run;
  run.size = size;
  run.offscreen = true;
  run.fixed_step = true;
  Window window(run, assets);
  // Laid out after the window is up, so that texts are measured with the font they are drawn in.
  std::vector<engine::SceneObject*> canvases;
  ui::Canvases(host, canvases);
  const glm::ivec2 drawable = window.drawable_size();
  for (engine::SceneObject* canvas : canvases) ui::LayoutCanvas(*canvas, glm::vec2(drawable));
  glViewport(0, 0, drawable.x, drawable.y);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  DrawUi(host, *ImGui::GetBackgroundDrawList(), window.fonts());
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  SavePng(path, drawable);
}

}  // namespace studio
