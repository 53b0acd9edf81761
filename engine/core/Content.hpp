#pragma once
// Where the designers' data lives: the folder given with --content, else content/ beside the binary,
// else content/ of the source tree the binary was built from.
#include <string>

namespace eng {

class Content {
 public:
  static const std::string& Root();
  static void SetRoot(std::string dir);
  // Root() + "/" + relative.
  static std::string Path(const std::string& relative);
  // "" when `dir` is a content folder (it holds people.json and levels/), else what is wrong with it.
  static std::string Check(const std::string& dir);
  // The content folder for the running binary: content/ beside it when that is a content folder, else
  // the source tree's content/.
  static std::string FindForBinary();
  // Largest content file read (levels, people, order, settings, sound recipes, art): 4 MiB, far
  // above anything authored, so a runaway file is refused instead of filling memory.
  static constexpr size_t kMaxFileBytes = size_t{4} << 20;
  // Reads a whole file; false with `error` set when it cannot ("cannot open <path>: <reason>") or
  // when it holds more than maxBytes ("<path> is too large: more than <n> bytes ...").
  static bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr,
                       size_t maxBytes = kMaxFileBytes);
};

}  // namespace eng
