#pragma once
// Sets the game up on the engine: application, saved preferences, clock, ad network, scenes.
#include <memory>

#include "app/CommandLine.hpp"
#include "engine/app/Application.hpp"
#include "engine/platform/Clock.hpp"

namespace app {

class Host {
 public:
  explicit Host(Options options);
  ~Host();
  // Opens everything and loads the first scene; false (with the reason on standard error) on failure.
  bool Start();
  int RunWindow();
  // True when the first scene is the game and it has no level to play: the run must end non-zero
  // (the window still shows the notice that says why, until it is closed).
  bool CannotStart() const { return cannotStart_; }
  // Start failed because --scene named no scene (a flag error).
  bool UnknownScene() const { return unknownScene_; }
  eng::Application& application() { return *app_; }
  eng::World& world() { return app_->world(); }
  const Options& options() const { return options_; }
  // The settable clock of headless runs (null in the window build).
  eng::SettableClock* clock() { return clock_.get(); }

 private:
  Options options_;
  std::unique_ptr<eng::Application> app_;
  std::shared_ptr<eng::SettableClock> clock_;
  bool cannotStart_ = false;
  bool unknownScene_ = false;
};

// Every scene the game knows, registered by name; the first scene when none is asked for.
void RegisterScenes(eng::World& world, const Options& options);
std::string DefaultScene();

}  // namespace app
