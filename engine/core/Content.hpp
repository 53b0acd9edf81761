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
  // Reads a whole file; false with `error` set ("cannot open <path>: <reason>") when it cannot.
  static bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr);
};

}  // namespace eng
