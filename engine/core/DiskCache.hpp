#pragma once
// Results of heavy work (synthesised sounds, rasterised pictures) kept between runs in the user's cache
// folder: $XDG_CACHE_HOME/seatmates, else ~/.cache/seatmates. SEATMATES_NO_CACHE=1 switches it off;
// the browser build has none (its files outside the saves are memory that goes with the page).
//
// An entry is a file named by its key under a folder per kind ("sounds/0123abcd....bin"). It carries a
// checksum of its contents: a damaged, truncated or foreign file reads as missing (and is removed), so
// the caller simply rebuilds it. Writes go to a temporary file renamed into place, so a reader (another
// thread or another game running at the same time) never sees half an entry. Any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class DiskCache {
 public:
  // The folder entries live in, or "" when the cache is off or no folder can be found. Read from the
  // environment at every call, so tests can point it elsewhere.
  static std::string Dir();
  static bool Enabled() { return !Dir().empty(); }

  // The entry `key` of `kind` (a folder name such as "sounds"); false when missing or damaged.
  static bool Read(const std::string& kind, const std::string& key, std::vector<uint8_t>& out);
  // The same entry read straight into the caller's memory (no copy of a large entry beside it): its
  // first `headSize` bytes are read, then `place(head, restSize)` gives where the rest goes (null:
  // refused, read as missing), checked against the entry's checksum; false when missing, damaged or
  // refused (what was placed is then not to be used).
  static bool ReadInto(const std::string& kind, const std::string& key, size_t headSize, uint8_t* head,
                       const std::function<uint8_t*(size_t restSize)>& place);
  // Stores an entry; false when it cannot be written (the game goes on without it).
  static bool Write(const std::string& kind, const std::string& key, const std::vector<uint8_t>& bytes);
  // Stores an entry made of parts one after another (the same entry as their bytes in one vector).
  static bool Write(const std::string& kind, const std::string& key,
                    const std::vector<std::pair<const void*, size_t>>& parts);

  // A fast 64-bit hash (not cryptographic): the keys' and the entries' checksum. Hex prints 16 digits.
  static uint64_t Hash(const void* data, size_t size, uint64_t seed = 14695981039346656037ull);
  static std::string Hex(uint64_t value);
  // Where an entry lives ("" when the cache is off); tests damage entries through it.
  static std::string PathOf(const std::string& kind, const std::string& key);
};

}  // namespace eng
