#pragma once
// The headless runner: reads commands one per line and answers with one JSON object per line.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Host.hpp"

namespace app {

class Runner {
 public:
  // A command gets its arguments; it returns false with `error` set when they are wrong.
  using Command = std::function<bool(Runner&, const std::vector<std::string>& args, std::string& error)>;
  using StateProvider = std::function<void(eng::World&, nlohmann::json& state)>;

  Runner(Host& host, std::ostream& out);

  void AddCommand(const std::string& name, Command command);
  void AddStateProvider(StateProvider provider);
  // Runs before every frame, after the ad network's answers are in: a wait for background work whose
  // findings the next frame shows, so runs repeat frame by frame.
  void AddBeforeFrame(std::function<void()> hook) { beforeFrame_.push_back(std::move(hook)); }

  // Runs one script line (comments and blank lines are fine); false when it was bad.
  bool ExecuteLine(const std::string& line, int lineNumber);
  // Runs a whole script; the exit code: 0, or 2 when `strict` and a line was bad. A line longer than
  // kMaxScriptLine characters is refused as a bad line whose message names `scriptName`.
  int Run(std::istream& in, bool strict, const std::string& scriptName = "");

  void Frames(int count);
  // Caps the frames every later command may run together (a negative budget: no cap); once it is
  // spent, waits and gestures return at once. For automation under a time limit, e.g. fuzzing.
  void SetFrameBudget(long frames) { frameBudget_ = frames; }
  void WaitSeconds(double seconds);
  nlohmann::json State();
  void Print(const nlohmann::json& line);
  bool quitRequested() const { return quit_; }
  Host& host() { return host_; }
  eng::World& world() { return host_.world(); }

 private:
  void AddEngineCommands();
  Host& host_;
  std::ostream& out_;
  std::map<std::string, Command> commands_;
  std::vector<StateProvider> providers_;
  std::vector<std::function<void()>> beforeFrame_;
  bool quit_ = false;
  long frameBudget_ = -1;
};

// Parses a number argument; false when it is not one.
bool ParseFloat(const std::string& s, float& out);
bool ParseInt(const std::string& s, int& out);

// The longest script line the runner reads; no command needs more than a few dozen characters.
inline constexpr size_t kMaxScriptLine = 4096;
// Reads one line (without its newline) of at most kMaxScriptLine characters; a longer line sets
// `tooLong` and its rest is dropped. False at the end of the input.
bool ReadScriptLine(std::istream& in, std::string& line, bool& tooLong);

}  // namespace app

namespace app {
// The game's own runner commands and state (characters, seats, levels, preferences).
void RegisterGameCommands(Runner& runner);
// Plays every level by its stored solution; returns the exit code.
int RunAutoplay(Runner& runner);
}  // namespace app
