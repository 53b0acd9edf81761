#pragma once
// The browser's own folder of levels, which the level editor there works on: a copy of the build's
// levels that the designer may change and add to. RefreshLevelCopy makes it the first time and, when a
// newer build brings other levels, brings every copy the designer has not changed up to the build's
// file, leaving alone each file the designer saved or made.
//
// A stamp file in the folder (kLevelCopyStamp) holds the stamp of the build's levels as a whole and, per
// file, a hash of the text the copy was made from; a copy whose text still has that hash is the build's,
// any other is the designer's. A folder made before the stamp existed has none: there, a copy equal to
// the build's file is recorded as the build's and every other file is kept as the designer's.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kLevelCopyStamp = ".build-levels";

struct LevelCopyReport {
  bool unchanged = false;              // the build's levels are the ones the copy was made from
  std::vector<std::string> copied;     // files of the build put in the folder (new there)
  std::vector<std::string> refreshed;  // copies the designer had not changed, now the build's
  std::vector<std::string> kept;       // files that differ from the build's and are the designer's
  std::string error;                   // what could not be read or written, "" when all went well
};

// `build`: the build's levels folder; `copy`: the folder the editor works on (made when missing).
LevelCopyReport RefreshLevelCopy(const std::filesystem::path& build, const std::filesystem::path& copy);

}  // namespace app
