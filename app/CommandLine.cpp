#include "app/CommandLine.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/core/Content.hpp"

namespace app {

std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode) {
  Options o;
  CLI::App cli{"Seatmates — a seating puzzle. Drag every passenger onto a seat that makes them happy."};
  cli.add_flag("--headless", o.headless, "Run without a window (tests, tools, automation)");
  cli.add_option("--script", o.script, "Headless: run the commands of FILE ('-' reads standard input)");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: $XDG_DATA_HOME/seatmates)");
  uint64_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator, for repeatable runs");
  cli.add_option("--scene", o.scene, "The scene to start with");
  cli.add_option("--levels", o.levelsDir, "Play the levels of DIR (with its own order.json)");
  cli.add_option("--content", o.contentDir,
                 "The content folder DIR (levels, people, art, sounds; default: content/ beside the binary)");
  cli.add_flag("--strict", o.strict, "Headless: stop at the first bad script line with exit code 2");
  cli.add_flag("--autoplay", o.autoplay, "Play the levels by their stored solutions (or the solver's, for a level without one)");
  cli.add_flag("--verbose", o.verbose, "Print information lines of the developer log too");
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(200, 4000));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(200, 4000));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return std::nullopt;
  }
  if (*seedOpt) o.seed = seed;
  if (!o.contentDir.empty()) {
    if (std::string problem = eng::Content::Check(o.contentDir); !problem.empty()) {
      std::cerr << "--content: " << problem << "\n";
      exitCode = 2;
      return std::nullopt;
    }
  }
  if (!o.script.empty() && !o.headless) {
    std::cerr << "--script needs --headless\n";
    exitCode = 2;
    return std::nullopt;
  }
  exitCode = 0;
  return o;
}

}  // namespace app
