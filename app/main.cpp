// Seatmates: the desktop game, the headless runner and the autoplay demo.
#include <fstream>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/Autoplay.hpp"
#include "app/CommandLine.hpp"
#include "app/Host.hpp"
#include "app/Runner.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/Content.hpp"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Memory freed by the game goes back to the system instead of staying in the process: two malloc
  // arenas (not one per thread that ever allocated), and every block of 128 KiB or more (picture and
  // text rasters, the renderer's buffers) mapped on its own, so freeing it unmaps it. Without this,
  // glibc raises its mapping threshold after the first large free and the window's private memory
  // creeps up with every level's pictures.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
  if (!host.Start()) return host.UnknownScene() ? 2 : 1;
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
