/*
 * Finds the content folder, checks that it looks like one, and reads files whole under a size
 * limit. The root is one string shared by the process: Path builds on whatever SetRoot stored
 * last, and FindForBinary only returns a folder without storing it.
 */
#include "engine/core/Content.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

std::string Content::Check(const std::string& dir) {
  namespace fs = std::filesystem;
  // With an error code these queries do not throw, so an unreadable path simply counts as absent.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "the content folder " + dir + " does not exist or is not a folder";
  if (!fs::is_regular_file(fs::path(dir) / "people.json", ec))
    return "the content folder " + dir + " holds no people.json";
  if (!fs::is_directory(fs::path(dir) / "levels", ec))
    return "the content folder " + dir + " holds no levels/";
  return "";
}

std::string Content::FindForBinary() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // This link exists on Linux; where it cannot be read, the source tree's folder is used.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / "content";
    if (Check(beside.string()).empty()) return beside.string();
  }
  return std::string(SEATMATES_SOURCE_DIR) + "/content";
}

bool Content::ReadFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Read at most one byte past the limit: that also stops endless sources such as a device file.
  std::string text;
  char buffer[64 * 1024];
  while (in && text.size() <= maxBytes) {
    // With a limit of 4 MiB, 64 full buffers reach the limit exactly, and the next read asks for 1
    // byte: getting it proves the file too large, getting none means it just fits.
    in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, maxBytes + 1 - text.size())));
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (text.size() > maxBytes) {
    if (error) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      *error = path +
               " is too large: " + (ec ? "more than " + std::to_string(maxBytes) : std::to_string(size)) +
               " bytes, the limit is " + std::to_string(maxBytes) + " bytes (" +
               std::to_string(maxBytes >> 20) + " MiB)";
    }
    return false;
  }
  if (in.bad()) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Assigned only on success, so a failed read leaves the caller's string as it was.
  out = std::move(text);
  return true;
}

}  // namespace eng
