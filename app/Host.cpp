#include "app/Host.hpp"

#include <iostream>

#include "engine/audio/Audio.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "game/scene/GameScene.hpp"

namespace app {

Host::Host(Options options) : options_(std::move(options)) {}

Host::~Host() {
  // Quitting counts as the app going to the background, so the player record writes what it still
  // holds back for its delayed save before the store closes.
  if (app_) app_->world().SendApplicationPause(true);
  eng::Prefs::Close();
  app_.reset();
  eng::AudioEngine::KeepEvents(true);  // as a process starts (a window host turned it off)
}

bool Host::Start() {
  eng::Log::SetPrintLevel(options_.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
  // Nobody reads the information lines of a normal run, so they are not even formatted.
  eng::Log::SetCaptureLevel(options_.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
  eng::AppConfig config;
  config.headless = options_.headless;
  config.width = options_.width;
  config.height = options_.height;
  app_ = std::make_unique<eng::Application>(config);
  if (!app_->Initialize()) {
    std::cerr << "The game could not start: see the error above.\n";
    return false;
  }
  if (options_.seed) app_->world().random().Seed(*options_.seed);
  // The runner's state reads the sounds played; a window has no runner, so nothing is kept for it.
  if (!options_.headless) eng::AudioEngine::KeepEvents(false);
  if (options_.headless) {
    // Headless runs keep their own clock, starting at the real time, that scripts move forward.
    clock_ = std::make_shared<eng::SettableClock>();
    clock_->Set(eng::Clock::Now());
    eng::Clock::SetImplementation(clock_);
  }

  std::string dataDir = options_.dataDir.empty() ? eng::Prefs::DefaultDataDir() : options_.dataDir;
  if (!eng::Prefs::Open(dataDir))
    eng::Log::Error("Progress cannot be saved this session: the data folder " + dataDir + " cannot be used");

  eng::ads::AdNetwork::LoadSettings(eng::Content::Path("ads.json"));
  // Headless runs are stepped frame by frame: the network answers at once, so an answer always arrives
  // in the frame after its request.
  if (options_.headless) eng::ads::AdNetwork::SetLatency(0);
  eng::ads::AdNetwork::Attach(app_->world());

  RegisterScenes(app_->world(), options_);
  std::string first = options_.scene.empty() ? DefaultScene() : options_.scene;
  if (!app_->world().HasScene(first)) {
    std::cerr << "--scene: there is no scene named \"" << first << "\".\n";
    unknownScene_ = true;
    return false;
  }
  app_->world().LoadSceneNow(first);
  if (first == "Game" && game::GameSceneHasNoLevel()) {
    cannotStart_ = true;
    std::cerr << "The game cannot start: no level could be loaded (the errors above name the files).\n";
  }
  return true;
}

int Host::RunWindow() { return app_->Run(); }

}  // namespace app
