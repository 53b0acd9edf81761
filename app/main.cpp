// Seatmates: the desktop game, the headless runner and the autoplay demo.
#include <fstream>
#include <iostream>

#include "app/Autoplay.hpp"
#include "app/CommandLine.hpp"
#include "app/Host.hpp"
#include "app/Runner.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/Content.hpp"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = app::ParseCommandLine(argc, argv, exitCode);
  if (!options) return exitCode;
  eng::Content::SetRoot(options->contentDir.empty() ? eng::Content::FindForBinary() : options->contentDir);

  if (!options->headless && !eng::Application::DisplayAvailable()) {
    std::cerr << "There is no display to open the game window on; run it headless instead: " << argv[0]
              << " --headless --script FILE\n";
    return 1;
  }

  app::Host host(*options);
  if (!host.Start()) return 1;
  if (!options->headless) {
    if (options->autoplay && !host.CannotStart()) app::StartAutoplay(host.world(), options->levelsDir);
    const int code = host.RunWindow();
    return host.CannotStart() ? 1 : code;
  }
  if (host.CannotStart()) return 1;

  app::Runner runner(host, std::cout);
  app::RegisterGameCommands(runner);
  if (options->script.empty()) {
    if (options->autoplay) return app::RunAutoplay(runner);
    std::cerr << "--headless needs --script FILE (or '-' for standard input), or --autoplay\n";
    return 2;
  }
  if (options->script == "-") return runner.Run(std::cin, options->strict, "standard input");
  std::ifstream in(options->script);
  if (!in) {
    std::cerr << "Cannot open the script " << options->script << "\n";
    return 2;
  }
  return runner.Run(in, options->strict, options->script);
}
