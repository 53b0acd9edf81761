/*
 * Runs the world in an SDL window: Open builds the window, renderer and painter, then Pump turns
 * SDL events into queued input and pause or focus calls, NextStep measures the time since its last
 * call, and Present paints, shows and sleeps off what is left of the frame. NextStep also marks
 * the frame's start, from which Present counts, so it has to run before Present in each frame.
 * Positions are passed on in output pixels with y up, and UpdateSize keeps the scales that bring
 * mouse coordinates there.
 */
#include "engine/backend/sdl/DesktopBackend.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/backend/sdl/Painter.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Screen.hpp"

namespace eng {

namespace {

// Gives SDL's index of the named driver, or -1 when this SDL has none. SDL tries drivers in index
// order, so index 0 is the one it would pick first.
int RenderDriverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && SDL_strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

// Where SDL would pick its desktop OpenGL renderer, its OpenGL ES 2 renderer is taken when the driver
// offers it: the first compiles every shader program it has (a dozen, most for video formats we never
// draw) while it is created, the second compiles each on first use. With a software GL driver that is
// tens of milliseconds of start-up. A renderer asked for by name (SDL_RENDER_DRIVER) is left alone.
SDL_Renderer* CreateAcceleratedRenderer(SDL_Window* window) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const int gles2 = RenderDriverIndex("opengles2");
  if ((!asked || !*asked) && gles2 >= 0 && RenderDriverIndex("opengl") == 0) {
    // SDL turns batching off for a renderer chosen by index; we draw only through SDL, so it stays on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // A failure here is not final: control falls through to SDL's own choice below.
    if (SDL_Renderer* r = SDL_CreateRenderer(window, gles2, SDL_RENDERER_ACCELERATED)) return r;
  }
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

}  // namespace

DesktopBackend::DesktopBackend() = default;

// Torn down in reverse order of creation, since the painter's textures belong to the renderer.
// Each step checks its own member, so this also cleans up after an Open that stopped halfway.
DesktopBackend::~DesktopBackend() {
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopBackend::Open(const AppConfig& config) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(Str("Cannot start SDL video: ", SDL_GetError()));
    return false;
  }
  // Set as soon as the subsystem is up, so the destructor shuts it down even when a later step
  // fails.
  videoStarted_ = true;
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             config.width, config.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Log::Error(Str("Cannot open the window: ", SDL_GetError()));
    return false;
  }
  renderer_ = CreateAcceleratedRenderer(window_);
  if (!renderer_) {
    Log::Warning(Str("No accelerated renderer (", SDL_GetError(), "); drawing in software"));
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    Log::Error(Str("Cannot create a renderer: ", SDL_GetError()));
    return false;
  }
  painter_ = std::make_unique<sdl::Painter>(renderer_);
  painter_->SetRasterInBackground(true);  // no frame waits for the rasteriser
  painter_->SetSheets(true);              // small pictures and text lines share a few textures
  UpdateSize();
  // The clock starts after the slow set-up, so the first step does not include it.
  lastTick_ = frameStart_ = SDL_GetPerformanceCounter();
  return true;
}

void DesktopBackend::UpdateSize() {
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_GetWindowSize(window_, &ww, &wh);
  // With no output area the last size and scales are kept, so Screen is never given a zero size
  // from here.
  if (w <= 0 || h <= 0) return;
  Screen::SetSize(w, h);
  // On a high-DPI display the output has more pixels than the window has points: 2560 over 1280
  // gives 2, so a click at x 100 lands on pixel 200.
  mouseScaleX_ = ww > 0 ? float(w) / float(ww) : 1.f;
  mouseScaleY_ = wh > 0 ? float(h) / float(wh) : 1.f;
}

// Maps SDL's finger id, which can be any number, to a small index that holds until the finger
// lifts. With 0 and 2 taken, a new finger gets 1. Without `create` an unknown finger gives -1, and
// Pump drops its move or lift.
int DesktopBackend::FingerIndex(long long sdlFinger, bool create) {
  if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int index = 0;  // the lowest index no finger holds
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second == index; })) ++index;
  fingers_[sdlFinger] = index;
  return index;
}

bool DesktopBackend::Pump(World& world) {
  bool running = true;
  SDL_Event e;
  // Scales first, then flips: at height 1000 and scale 2, a window y of 100 becomes 1000 - 200 =
  // 800.
  auto mouseAt = [&](int x, int y) {
    return Vec2(float(x) * mouseScaleX_, float(Screen::height()) - float(y) * mouseScaleY_);
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL also makes mouse events out of touches; they are skipped because the finger cases
        // below report the same touch.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::Queue({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                      mouseAt(e.button.x, e.button.y), false});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::Queue({PointerEvent::Type::Move, 0, mouseAt(e.motion.x, e.motion.y), false});
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // A flipped wheel reports the opposite sign, so it is turned back. A purely sideways
        // scroll has y 0 and queues nothing.
        float notches = float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
        if (notches != 0) Input::QueueWheel(mouseAt(mx, my), notches);
        break;
      }
      case SDL_TEXTINPUT:
        Input::QueueText(e.text.text);
        break;
      case SDL_KEYDOWN:
        // These keys give no SDL_TEXTINPUT event, so they join the typed text as control
        // characters.
        if (e.key.keysym.sym == SDLK_BACKSPACE) Input::QueueText("\b");
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) Input::QueueText("\n");
        if (e.key.keysym.sym == SDLK_ESCAPE) Input::QueueText("\x1b");
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int index = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (index < 0) break;
        // Touch positions run from 0 to 1 across the window, so the output size alone scales them,
        // not the mouse scales.
        Vec2 at{e.tfinger.x * float(Screen::width()),
                float(Screen::height()) - e.tfinger.y * float(Screen::height())};
        PointerEvent::Type type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                  : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                           : PointerEvent::Type::Move;
        Input::Queue({type, index, at, true});
        // The index is freed once its Up is queued, and the next finger down may take it.
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        break;
      }
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The renderer lost what its textures held (the still layer, or every texture): made again.
        if (painter_) painter_->ClearCache();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            world.SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // The flag lets only changes through: a restore may bring both RESTORED and SHOWN, but
            // the world resumes once.
            if (!minimised_) world.SendApplicationPause(true);
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (minimised_) world.SendApplicationPause(false);
            minimised_ = false;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return running;
}

float DesktopBackend::NextStep(World&) {
  Uint64 now = SDL_GetPerformanceCounter();
  double seconds = double(now - lastTick_) / double(SDL_GetPerformanceFrequency());
  lastTick_ = now;
  frameStart_ = now;
  // After a two-second stall the world advances 0.1 s; the rest is dropped, not caught up, because
  // lastTick_ has already moved on.
  return float(std::clamp(seconds, 0.0, 0.1));
}

void DesktopBackend::Present(World& world, const DrawList& frame) {
  painter_->Paint(frame, Screen::width(), Screen::height());
  SDL_RenderPresent(renderer_);
  int target = world.time().targetFrameRate;
  if (target <= 0 || !pace_) return;
  double budget = 1.0 / target;
  double spent = double(SDL_GetPerformanceCounter() - frameStart_) / double(SDL_GetPerformanceFrequency());
  // At a target of 60 the budget is 16.67 ms: with 10 ms spent, the 6.67 left are cut to a 6 ms
  // delay.
  if (spent < budget) SDL_Delay(Uint32((budget - spent) * 1000.0));
}

}  // namespace eng
