/*
 * Runs the game binary through the shell and gathers its exit code, output lines and error text
 * into one result. Both entry points go through one helper, which works in a fresh folder holding
 * the script and the captured standard error, and removes it once everything is read. The JSON
 * lookups parse the stored lines anew on each call, so they keep no state.
 */
#include "support/RunGame.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

std::vector<nlohmann::json> GameRun::Json() const {
  std::vector<nlohmann::json> out;
  // With exceptions off, a line that is not JSON becomes a discarded value, so entry i still
  // belongs to lines[i]; the lookups pass over it through is_object().
  for (auto& l : lines) out.push_back(nlohmann::json::parse(l, nullptr, false));
  return out;
}

nlohmann::json GameRun::First(const std::string& key) const {
  for (auto& j : Json())
    if (j.is_object() && j.contains(key)) return j;
  return nullptr;
}

std::vector<nlohmann::json> GameRun::All(const std::string& key) const {
  std::vector<nlohmann::json> out;
  for (auto& j : Json())
    if (j.is_object() && j.contains(key)) out.push_back(j);
  return out;
}

std::string TempDir(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("seatmates-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string GameBinary() {
  const char* bin = std::getenv("SEATMATES_BIN");
  return bin ? bin : SEATMATES_BIN;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
GameRun Run(const std::string& script, const std::string& args, const std::string& wrapper, bool headless) {
  const std::string exe = GameBinary();
  std::string dir = TempDir("run");
  std::string scriptPath = dir + "/script.txt";
  std::ofstream(scriptPath) << script;
  std::string errPath = dir + "/stderr.txt";
  // The variables go before the wrapper so that it and the game inherit them. `args` stays
  // unquoted for the shell to split into flags, and standard error goes to a file so that only one
  // pipe needs draining.
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + wrapper +
                    " '" + exe + "' " + (headless ? "--headless --script - " : "") + args + " < '" +
                    scriptPath + "' 2> '" + errPath + "'";
  GameRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::string current;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) current.append(buf, n);
  int status = pclose(p);
  // A crash can show as 128 plus the signal (139 for signal 11) when the shell reports it, or as
  // -1 when the shell's own process was killed.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(current);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) run.lines.push_back(line);
  std::ifstream err(errPath);
  std::ostringstream e;
  e << err.rdbuf();
  run.errors = e.str();
  std::filesystem::remove_all(dir);
  return run;
}
}  // namespace

GameRun RunGame(const std::string& script, const std::string& args, const std::string& wrapper) {
  return Run(script, args, wrapper, true);
}

GameRun RunBinary(const std::string& args) { return Run("", args, "", false); }

}  // namespace testsupport
