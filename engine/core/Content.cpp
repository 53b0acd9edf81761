#include "engine/core/Content.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {
namespace {
std::string& RootStorage() {
  static std::string root = std::string(SEATMATES_SOURCE_DIR) + "/content";
  return root;
}
}  // namespace

const std::string& Content::Root() { return RootStorage(); }
void Content::SetRoot(std::string dir) { RootStorage() = std::move(dir); }
std::string Content::Path(const std::string& relative) { return Root() + "/" + relative; }

bool Content::ReadFile(const std::string& path, std::string& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace eng
