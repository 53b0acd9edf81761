/*
 * Turns argv into an Options value in two passes. The CLI parser fills the fields and checks each
 * value on its own; the tests after it cover what depends on the disk or on two flags together.
 * The first failure prints a message, sets the exit code and returns nullopt, so the caller holds
 * either options to run with or a code to exit with. A request for help also ends in nullopt, with
 * code 0.
 */
#include "app/CommandLine.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "engine/core/Content.hpp"

namespace app {

namespace {
// Exit code of every flag error: a wrong, unknown or missing flag or value.
constexpr int kFlagError = 2;

// An empty folder or file name would quietly stand for the default one.
const CLI::Validator kNotEmpty(
    [](std::string& value) { return value.empty() ? std::string("must not be empty") : std::string(); },
    "NOT EMPTY", "NotEmpty");

// What is wrong with the script file, or "" when it is a regular file that can be read.
std::string ScriptProblem(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file passes and a dangling one gives the
  // system's error text.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode))
    return "it is not a regular file (a pipe, device or socket); use '-' for standard input";
  // A file can exist and still be unreadable for this user, which stat alone does not reveal.
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return "";
}
}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode) {
  Options o;
  CLI::App cli{"Seatmates — a seating puzzle. Drag every passenger onto a seat that makes them happy."};
  cli.add_flag("--headless", o.headless, "Run without a window (tests, tools, automation)");
  cli.add_option("--script", o.script, "Headless: run the commands of FILE ('-' reads standard input)")
      ->check(kNotEmpty);
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: $XDG_DATA_HOME/seatmates)")
      ->check(kNotEmpty);
  uint64_t seed = 0;
  // The option handle is kept because the number alone cannot tell `--seed 0` from no flag at all;
  // both leave `seed` at 0.
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator, for repeatable runs");
  cli.add_option("--scene", o.scene, "The scene to start with: Game (default) or Editor (the level editor)")
      ->check(kNotEmpty);
  cli.add_option("--levels", o.levelsDir,
                 "Play the levels of DIR (with its own order.json); the editor lists and saves levels there")
      ->check(kNotEmpty);
  cli.add_option("--content", o.contentDir,
                 "The content folder DIR (levels, people, art, sounds; default: content/ beside the binary)")
      ->check(kNotEmpty);
  cli.add_flag("--strict", o.strict, "Headless: stop at the first bad script line with exit code 2");
  cli.add_flag("--autoplay", o.autoplay,
               "Play the levels by their stored solutions (or the solver's, for a level without one)");
  cli.add_flag("--verbose", o.verbose, "Print information lines of the developer log too");
  // Both ends are allowed: 200 passes, 199 is refused. Without the flag the default in Options
  // stands.
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(200, 4000));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(200, 4000));
  cli.add_option("file", o.file, "The Editor scene: the level file to open (or to save a new level as)")
      ->check(kNotEmpty);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The parser prints its own message (or the help); its many codes all mean a wrong flag here.
    exitCode = cli.exit(e) == 0 ? 0 : kFlagError;
    return std::nullopt;
  }
  if (*seedOpt) o.seed = seed;
  // Empty can only mean that the flag was not given, since kNotEmpty refuses an explicit empty
  // value.
  if (!o.contentDir.empty()) {
    if (std::string problem = eng::Content::Check(o.contentDir); !problem.empty()) {
      std::cerr << "--content: " << problem << "\n";
      exitCode = kFlagError;
      return std::nullopt;
    }
  }
  if (!o.script.empty() && !o.headless) {
    std::cerr << "--script needs --headless\n";
    exitCode = kFlagError;
    return std::nullopt;
  }
  // "-" names standard input, not a path, so there is no file to test.
  if (!o.script.empty() && o.script != "-") {
    if (std::string problem = ScriptProblem(o.script); !problem.empty()) {
      std::cerr << "Cannot open the script " << o.script << ": " << problem << "\n";
      exitCode = kFlagError;
      return std::nullopt;
    }
  }
  // An omitted --scene leaves the field empty, so a level file given alone is refused too.
  if (!o.file.empty() && o.scene != "Editor") {
    std::cerr << "A level file (" << o.file << ") is opened only by the editor: add --scene Editor\n";
    exitCode = kFlagError;
    return std::nullopt;
  }
  exitCode = 0;
  return o;
}

}  // namespace app
