#pragma once
// Where the designers' data lives: content/ of the source tree unless the app points elsewhere.
#include <string>

namespace eng {

class Content {
 public:
  static const std::string& Root();
  static void SetRoot(std::string dir);
  // Root() + "/" + relative.
  static std::string Path(const std::string& relative);
  // Largest content file read (levels, people, order, settings, sound recipes, art): 4 MiB, far
  // above anything authored, so a runaway file is refused instead of filling memory.
  static constexpr size_t kMaxFileBytes = size_t{4} << 20;
  // Reads a whole file; false with `error` set when it cannot ("cannot open <path>: <reason>") or
  // when it holds more than maxBytes ("<path> is too large: more than <n> bytes ...").
  static bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr,
                       size_t maxBytes = kMaxFileBytes);
};

}  // namespace eng
