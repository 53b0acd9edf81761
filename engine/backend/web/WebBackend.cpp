#include "engine/backend/web/WebBackend.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>

#include "engine/app/Application.hpp"
#include "engine/backend/sdl/Painter.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/UserFiles.hpp"
#include "engine/platform/ads/Ads.hpp"

namespace eng {
namespace {

constexpr size_t kUploadBytesPerPaint = size_t{1} << 20;

float gFixedStep = 0;
double gBetween = 0;
WebBackend::FrameParts gParts;
bool gHidden = false;
std::chrono::steady_clock::time_point gLastStep, gFrameStart;
Subscription gPrefsWritten;  // copies every written save to the browser's storage
Subscription gFileWritten;   // offers every file the user made as a download
Subscription gFileKept;      // copies every file kept for the user (an autosave) to the browser's storage

// Runs on the browser's visibility event, between frames: the same pause the desktop sends when its
// window is minimised, so the player record writes what it holds back and the ad policy notes it.
void SetHidden(bool hidden) {
  if (hidden == gHidden) return;
  gHidden = hidden;
  if (Application* app = Application::Current()) app->world().SendApplicationPause(hidden);
  // Back from the background: the time away is not one long step.
  gLastStep = std::chrono::steady_clock::now();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  SetHidden(e->hidden != 0);
  return EM_FALSE;
}

// The page copies the store's file to IndexedDB (and says so when the browser refuses it).
void AfterPrefsWrite() {
  EM_ASM({
    if (Module["seatmatesSaved"]) Module["seatmatesSaved"]();
  });
}

// A file the user made (a level saved in the editor): the page copies the storage to IndexedDB and
// offers the file as a download.
void OfferUserFile(const std::string& path) {
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
  EM_ASM(
      {
        if (Module["seatmatesFileWritten"]) Module["seatmatesFileWritten"](UTF8ToString($0));
      },
      path.c_str());
#pragma clang diagnostic pop
}

}  // namespace

// The page calls this as it goes away (hidden, closed, reloaded or navigated away), before it copies
// the store: the same pause as a hidden tab, so what the game holds back is written first. A page the
// browser keeps and shows again resumes on its visibility event.
extern "C" EMSCRIPTEN_KEEPALIVE void seatmates_page_hidden() { SetHidden(true); }

WebBackend::WebBackend() { pace_ = false; }

WebBackend::~WebBackend() {
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  gPrefsWritten.Reset();
  gFileWritten.Reset();
  gFileKept.Reset();
}

bool WebBackend::Open(const AppConfig& config) {
  AppConfig sized = config;
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w > 0 && h > 0) {
    sized.width = int(w);
    sized.height = int(h);
  }
  if (!DesktopBackend::Open(sized)) return false;
  // WebGL draws a frame's pictures in a millisecond or two, but composing the still ones into a layer
  // (a render target) costs it 20 to 40 ms each time, and a level start composes it again and again
  // while its pictures come from the rasteriser: the browser draws every picture every frame.
  if (sdl::Painter* painter = this->painter()) {
    painter->SetStillLayer(false);
    // Uploading a texture costs WebGL about 1.5 ms a megabyte in the frame, and a level's first paint
    // has several megabytes of new ones: at most one a paint, the rest in the next paints.
    painter->SetUploadBudget(kUploadBytesPerPaint);
  }
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  gPrefsWritten = Prefs::OnWritten.Subscribe(AfterPrefsWrite);
  gFileWritten = UserFiles::OnWritten.Subscribe(OfferUserFile);
  gFileKept = UserFiles::OnKept.Subscribe([](const std::string&) { AfterPrefsWrite(); });
  gLastStep = std::chrono::steady_clock::now();
  return true;
}

float WebBackend::NextStep(World& world) {
  const auto now = std::chrono::steady_clock::now();
  gFrameStart = now;
  const double real = std::chrono::duration<double>(now - gLastStep).count();
  gLastStep = now;
  DesktopBackend::NextStep(world);  // keeps the desktop's own clock in step
  if (gFixedStep > 0) return gFixedStep;
  return float(std::clamp(real, 0.0, 0.1));
}

void WebBackend::Present(World& world, const DrawList& frame) {
  const auto stepped = std::chrono::steady_clock::now();
  DesktopBackend::Present(world, frame);
  const auto presented = std::chrono::steady_clock::now();
  gParts.texturesMade = painter() ? painter()->TexturesMade() : 0;
  gParts.uploadedBytes = painter() ? painter()->Uploaded() : 0;
  ads::AdNetwork::RunDue();
  // Background jobs take what the frame left of its time; a frame that used its share already leaves
  // them to the next (most frames take a few milliseconds, so they soon get their turn).
  const double budget = 1.0 / 60 * 0.6;
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - gFrameStart).count();
  gParts.longestJobStep = 0;
  gParts.longestJob.clear();
  if (budget - spent > 0.002) {
    BackgroundWork::RunFor(budget - spent);
    gParts.longestJobStep = BackgroundWork::LongestLastStep(&gParts.longestJob);
  }
  const auto end = std::chrono::steady_clock::now();
  gBetween = std::chrono::duration<double>(end - presented).count();
  gParts.step = std::chrono::duration<double>(stepped - gFrameStart).count();
  gParts.paint = std::chrono::duration<double>(presented - stepped).count();
  gParts.between = gBetween;
}

WebBackend::FrameParts WebBackend::LastFrameParts() { return gParts; }

double WebBackend::LastWorkBetweenFrames() { return gBetween; }

void WebBackend::SetFixedStep(float seconds) { gFixedStep = std::max(0.f, seconds); }

}  // namespace eng
