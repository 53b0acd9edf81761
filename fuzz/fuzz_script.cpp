// The runner's script parser and commands on arbitrary scripts, in the real headless game: each
// input is one script run through a fresh runner with a frame budget, so waits stay short. The
// screenshot command is replaced (a fuzzed file name must not write files).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/Host.hpp"
#include "app/Runner.hpp"
#include "engine/core/Log.hpp"

namespace {

// Made once and never destroyed: the engine's own statics may be gone when exit handlers run.
app::Host& TheHost() {
  static app::Host* host = [] {
    app::Options options;
    options.headless = true;
    options.dataDir =
        (std::filesystem::temp_directory_path() / ("seatmates-fuzz-script-" + std::to_string(getpid())))
            .string();
    auto* h = new app::Host(options);
    if (!h->Start()) __builtin_trap();
    eng::Log::SetPrintLevel(eng::LogLevel::Error);
    return h;
  }();
  return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::Host& host = TheHost();
  std::ostringstream out;
  app::Runner runner(host, out);
  app::RegisterGameCommands(runner);
  runner.AddCommand("screenshot",
                    [](app::Runner&, const std::vector<std::string>&, std::string&) { return true; });
  runner.SetFrameBudget(60);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  runner.Run(in, false, "fuzz");
  (void)eng::Log::TakeCaptured();
  return 0;
}
