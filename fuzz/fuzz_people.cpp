// The people loader: each input is written as a people.json next to the content's art folder (the
// loader checks that every picture it names exists there) and loaded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "game/data/People.hpp"

namespace {
namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("seatmates-fuzz-people-" + std::to_string(getpid()));
    fs::create_directories(d);
    std::error_code ec;
    fs::create_directory_symlink(fs::path(eng::Content::Path("art")), d / "art", ec);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = Folder() / "people.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<game::LevelProblem> problems;
  const game::PeopleTable table = game::LoadPeople(file.string(), problems);
  for (const auto& p : table.people) {
    // Only whole people are kept: an id and at least the three emotion faces (more may follow).
    if (p.id.empty() || p.emojis.size() < 3) __builtin_trap();
    if (table.Find(p.id) == nullptr) __builtin_trap();
  }
  (void)game::FormatProblems(problems);
  return 0;
}
