/*
 * Makes a shuffled list of level numbers and converts such lists to text and back. ParseLevelList
 * reads what JoinLevelList writes with a comma, with or without blanks, because ParseInt trims
 * each piece.
 */
#include "game/flow/LevelList.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

namespace game {

std::vector<int> ShuffledLevelList(int n, eng::Random& random) {
  std::vector<int> levels;
  for (int i = 1; i <= n; ++i) levels.push_back(i);
  // Position i swaps with a pick from i to n - 1, so places already settled stay untouched. An n
  // of 0 or less gives an empty list.
  for (int i = 0; i < n; ++i)
    std::swap(levels[static_cast<size_t>(i)], levels[static_cast<size_t>(random.Range(i, n))]);
  return levels;
}

namespace {
// A decimal integer with surrounding blanks and a sign allowed; false for anything else.
bool ParseInt(const std::string& piece, int& out) {
  size_t begin = piece.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  size_t end = piece.find_last_not_of(" \t\r\n");
  std::string core = piece.substr(begin, end - begin + 1);
  errno = 0;
  char* stop = nullptr;
  long value = std::strtol(core.c_str(), &stop, 10);
  if (stop == core.c_str() || *stop != '\0' || errno == ERANGE) return false;
  // A long can be wider than an int: 3000000000 may pass strtol but is refused here.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  // strtol also skips leading blanks inside; the trimmed text must start with a sign or a digit.
  char first = core[0];
  if (first != '+' && first != '-' && (first < '0' || first > '9')) return false;
  out = static_cast<int>(value);
  return true;
}
}  // namespace

std::string JoinLevelList(const std::vector<int>& levels, const char* separator) {
  std::string out;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i) out += separator;
    out += std::to_string(levels[i]);
  }
  return out;
}

std::vector<int> ParseLevelList(const std::string& text) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int value = 0;
    if (ParseInt(piece, value)) out.push_back(value);
    if (comma == std::string::npos) return out;
    // After a trailing comma, start equals the text's length, which substr accepts; the empty
    // piece is then dropped. "3,x,2" gives 3 and 2.
    start = comma + 1;
  }
}

}  // namespace game
