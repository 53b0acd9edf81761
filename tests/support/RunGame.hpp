#pragma once
// Runs the game binary headless with a script on standard input and collects what it prints.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testsupport {

struct GameRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // standard output, one JSON object per line
  std::string errors;              // standard error
  std::vector<nlohmann::json> Json() const;
  // The first line that has `key`, or null.
  nlohmann::json First(const std::string& key) const;
  std::vector<nlohmann::json> All(const std::string& key) const;
};

// `args` are extra flags (e.g. "--data-dir /tmp/x --strict"). `wrapper` is a shell command put before
// the binary, which it receives as its first argument (e.g. to run it in its own mount namespace).
GameRun RunGame(const std::string& script, const std::string& args = "", const std::string& wrapper = "");

// Runs the game binary with exactly `args` (no --headless, no script), standard input empty.
GameRun RunBinary(const std::string& args);

// The game binary the tests run: $SEATMATES_BIN when set, otherwise the one this build made.
std::string GameBinary();

// The whole of a file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh empty folder under the system's temporary folder.
std::string TempDir(const std::string& tag);

}  // namespace testsupport
