/*
 * Runs the game loop over one world and one backend, which is picked at start-up: headless,
 * desktop or web. The constructor builds the world and registers the input, audio and render
 * systems, so world() works before Initialize opens the backend, fonts and audio. A frame then
 * pumps events, steps the world and presents the render system's draw list; screenshots and the
 * per-frame offscreen painter read that same list.
 */
#include "engine/app/Application.hpp"

#include <cstdlib>

#include "engine/audio/Audio.hpp"
#include "engine/backend/Backend.hpp"
#include "engine/backend/headless/HeadlessBackend.hpp"
#include "engine/backend/sdl/DesktopBackend.hpp"
#include "engine/backend/sdl/Offscreen.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/backend/web/WebBackend.hpp"
#endif
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"

namespace eng {
namespace {
Application* gCurrent = nullptr;
// A variable set to an empty string counts as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

struct Application::Impl {
  // Systems outlive the world, which unregisters nothing on its way out.
  InputSystem input;
  AudioSystem audio;
  RenderSystem render;
  // Declared after the systems, so even without an explicit reset it is destroyed before them.
  std::unique_ptr<World> world;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<sdl::Offscreen> offscreen;
  std::unique_ptr<sdl::Offscreen> framePainter;  // PaintEveryFrame
  bool initialized = false;
  // Makes a failed start final: later Initialize calls return false without trying again.
  bool failed = false;
  bool quit = false;
  bool audioOpen = false;
};

Application::Application(AppConfig config) : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
  impl_->world = std::make_unique<World>();
  impl_->world->AddSystem(&impl_->input);
  impl_->world->AddSystem(&impl_->audio);
  impl_->world->AddSystem(&impl_->render);
  gCurrent = this;
}

// The world goes first, while the systems, audio and backend still exist. Audio is shut down only
// if Initialize got as far as starting it.
Application::~Application() {
  impl_->world.reset();
  if (impl_->audioOpen) AudioEngine::Shutdown();
  impl_->offscreen.reset();
  impl_->framePainter.reset();
  impl_->backend.reset();
  Fonts::Shutdown();
  Input::Reset();
  // A newer Application may have taken the slot; it then stays.
  if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

bool Application::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#else
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
#endif
}

World& Application::world() { return *impl_->world; }

bool Application::Initialize() {
  if (impl_->initialized) return true;
  if (impl_->failed) return false;
  // SDL_VIDEODRIVER lets a run without a display through, since it can name a driver that needs
  // none, such as dummy.
  if (!config_.headless && !DisplayAvailable() && !EnvSet("SDL_VIDEODRIVER")) {
    Log::Error("No display: neither DISPLAY nor WAYLAND_DISPLAY is set; run with --headless");
    impl_->failed = true;
    return false;
  }
  if (config_.headless)
    impl_->backend = std::make_unique<HeadlessBackend>();
  else
#ifdef __EMSCRIPTEN__
    impl_->backend = std::make_unique<WebBackend>();
#else
    impl_->backend = std::make_unique<DesktopBackend>();
#endif
  if (!impl_->backend->Open(config_)) {
    impl_->backend.reset();
    impl_->failed = true;
    return false;
  }
  Fonts::Initialize();  // a missing font is logged; text then measures roughly and draws nothing
  // Opened beside the first frames; runs silent (and says so) when no device opens.
  AudioEngine::Initialize(config_.headless, /*inBackground=*/true);
  // Set whether or not a device opens, so the destructor pairs Shutdown with the call above.
  impl_->audioOpen = true;
  Input::Reset();
  impl_->initialized = true;
  return true;
}

// Initializes on first use. When Pump reports a close, this frame is still stepped and presented
// before false comes back; the next call returns at once.
bool Application::Frame() {
  if (impl_->quit || !Initialize()) return false;
  Impl& m = *impl_;
  if (!m.backend->Pump(*m.world)) m.quit = true;
  m.world->Step(m.backend->NextStep(*m.world));
  m.backend->Present(*m.world, m.render.lastFrame());
  if (m.framePainter) m.framePainter->Paint(m.render.lastFrame(), Screen::width(), Screen::height());
  return !m.quit;
}

// Exit code 1 means start-up failed; a later close or Quit gives 0.
int Application::Run() {
  if (!Initialize()) return 1;
  while (Frame()) {
  }
  return 0;
}

void Application::Quit() { impl_->quit = true; }

// Uses a painter of its own, created on the first call, so TextsLeftOut keeps describing the frame
// painter.
bool Application::Screenshot(const std::string& pngPath) {
  if (!impl_->offscreen) impl_->offscreen = std::make_unique<sdl::Offscreen>();
  if (!impl_->offscreen->Paint(impl_->render.lastFrame(), Screen::width(), Screen::height())) return false;
  return impl_->offscreen->SavePng(pngPath);
}

void Application::PaintEveryFrame(bool on) {
  if (!on) {
    impl_->framePainter.reset();
    return;
  }
  if (impl_->framePainter) return;
  impl_->framePainter = std::make_unique<sdl::Offscreen>();
  impl_->framePainter->SetRasterInBackground(true);
  // Its painter from now on, as the window's is there from the start (texts are prepared for it).
  impl_->framePainter->Paint(impl_->render.lastFrame(), Screen::width(), Screen::height());
}

bool Application::PaintsEveryFrame() const { return impl_->framePainter != nullptr; }

std::vector<std::string> Application::TextsLeftOut() const {
  return impl_->framePainter ? impl_->framePainter->TextsLeftOut() : std::vector<std::string>{};
}

const DrawList& Application::lastFrame() const { return impl_->render.lastFrame(); }

}  // namespace eng
