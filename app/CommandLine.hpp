#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::string script;   // headless: a command file, or "-" for standard input
  std::string dataDir;  // where the preference store lives; empty: the default data folder
  std::optional<uint64_t> seed;
  std::string scene;       // the first scene; empty: the game's default
  std::string levelsDir;   // another folder of levels with its own order.json
  std::string contentDir;  // the content folder; empty: content/ beside the binary, else the source tree's
  bool strict = false;     // stop the script at its first bad line (exit code 2)
  bool autoplay = false;   // play the levels by their solutions
  bool verbose = false;    // print information lines of the log too
  std::string file;        // the Editor scene: a level file to open (or create at save)
  int width = 540;
  int height = 960;
};

// Parses argv; on a bad flag prints the message (and usage) and returns the exit code in `exitCode`.
std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode);

}  // namespace app
