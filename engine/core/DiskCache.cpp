/*
 * Stores byte blobs on disk as one file per kind and key, each behind a header with a magic, the
 * payload size and a hash. Writing goes to a temporary file that is then renamed into place;
 * reading checks header, length and hash, and deletes an entry that fails. When no cache folder
 * applies or a name is unfit, the path is empty and reads and writes return false.
 */
#include "engine/core/DiskCache.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'S', 'E', 'A', 'T', 'C', 'A', 'C', '1'};
// 24 bytes: the size is read at offset 8, the hash at offset 16.
constexpr size_t kHeader = sizeof kMagic + 8 + 8;  // magic, payload size, payload hash
// 256 MiB, enforced on both write and read, so a damaged size field cannot ask for an enormous
// buffer.
constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;

// Lowest byte first whatever the machine's byte order; GetU64 reverses it.
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// Without slashes or dot names, kind and key each stay a single path component under the cache
// folder.
bool SafeName(const std::string& s) {
  if (s.empty() || s.size() > 100) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return s != "." && s != "..";
}

// DiskCache::Hash over bytes given in parts, one after another: the same value as over all of them at
// once (the words are taken at the same places).
class PartsHash {
 public:
  // The total size goes into the starting state, so it must be known before the first part is
  // added.
  PartsHash(uint64_t size, uint64_t seed) : h_(seed ^ (size * 0x9E3779B97F4A7C15ull)) {}
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Completes a word left over from the previous part. Parts of 3 and 13 bytes: the first leaves
    // 3 pending, the second gives 5 to finish that word, and its last 8 form the next one, just as
    // 16 bytes at once would.
    while (size > 0 && (pending_ > 0 || size < 8)) {
      word_[pending_++] = *p++;
      --size;
      if (pending_ == 8) Word(word_);
    }
    for (; size >= 8; p += 8, size -= 8) Word(p);
    while (size-- > 0) word_[pending_++] = *p++;
  }
  uint64_t Finish() {
    for (size_t i = 0; i < pending_; ++i) h_ = (h_ ^ word_[i]) * 1099511628211ull;
    h_ ^= h_ >> 33;
    h_ *= 0xc4ceb9fe1a85ec53ull;
    h_ ^= h_ >> 33;
    return h_;
  }

 private:
  void Word(const uint8_t* p) {
    uint64_t w;
    // Copied because a part may start at any alignment.
    std::memcpy(&w, p, 8);
    h_ = (h_ ^ w) * 0xff51afd7ed558ccdull;
    h_ ^= h_ >> 29;
    pending_ = 0;
  }
  uint64_t h_;
  uint8_t word_[8] = {};
  size_t pending_ = 0;
};

}  // namespace

std::string DiskCache::Dir() {
#ifdef __EMSCRIPTEN__
  // The browser's file system outside /save is memory that goes with the page: a copy there would only
  // hold every sound and picture twice.
  return {};
#else
  // Unset, empty or "0" leaves the cache on; any other value turns it off.
  if (const char* off = std::getenv("SEATMATES_NO_CACHE"); off && *off && std::strcmp(off, "0") != 0)
    return {};
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/seatmates";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.cache/seatmates";
  return {};
#endif
}

std::string DiskCache::PathOf(const std::string& kind, const std::string& key) {
  const std::string dir = Dir();
  if (dir.empty() || !SafeName(kind) || !SafeName(key)) return {};
  return dir + "/" + kind + "/" + key + ".bin";
}

uint64_t DiskCache::Hash(const void* data, size_t size, uint64_t seed) {
  // Eight bytes a step (a cache entry is megabytes), then the tail byte by byte.
  PartsHash h(size, seed);
  h.Add(data, size);
  return h.Finish();
}

std::string DiskCache::Hex(uint64_t value) {
  // 16 digits and the terminator; zero padding keeps every result the same length.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

bool DiskCache::Read(const std::string& kind, const std::string& key, std::vector<uint8_t>& out) {
  out.clear();
  const bool ok = ReadInto(kind, key, 0, nullptr, [&](size_t size) {
    out.resize(size);
    return out.data();
  });
  if (!ok) out.clear();
  return ok;
}

// `head` and the memory from `place` are filled before the hash is checked, so their contents
// count only when this returns true.
bool DiskCache::ReadInto(const std::string& kind, const std::string& key, size_t headSize, uint8_t* head,
                         const std::function<uint8_t*(size_t restSize)>& place) {
  const std::string path = PathOf(kind, key);
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t header[kHeader];
  bool ok = std::fread(header, 1, kHeader, f) == kHeader && std::memcmp(header, kMagic, sizeof kMagic) == 0;
  const uint64_t size = ok ? GetU64(header + sizeof kMagic) : 0;
  const uint64_t hash = ok ? GetU64(header + sizeof kMagic + 8) : 0;
  // Must come before `place` is asked for memory; size >= headSize also keeps the subtraction
  // below from wrapping.
  ok = ok && size <= kMaxEntryBytes && size >= headSize;
  if (ok) {
    // The same seed as in Write; if the two differed, every entry would fail its check and be
    // deleted.
    PartsHash h(size, 14695981039346656037ull);
    ok = headSize == 0 || std::fread(head, 1, headSize, f) == headSize;
    if (ok) h.Add(head, headSize);
    const size_t rest = size_t(size) - headSize;
    uint8_t* to = ok ? place(rest) : nullptr;
    // The entry must end exactly here: a short file fails the read, a longer one the end-of-file
    // test.
    ok = ok && (to || rest == 0) && std::fread(to, 1, rest, f) == rest && std::fgetc(f) == EOF;
    if (ok) {
      h.Add(to, rest);
      ok = h.Finish() == hash;
    }
  }
  std::fclose(f);
  if (!ok) {
    // Damaged or foreign: forget it, so it is rebuilt and written again.
    std::error_code ec;
    fs::remove(path, ec);
  }
  return ok;
}

bool DiskCache::Write(const std::string& kind, const std::string& key, const std::vector<uint8_t>& bytes) {
  return Write(kind, key, {{bytes.data(), bytes.size()}});
}

bool DiskCache::Write(const std::string& kind, const std::string& key,
                      const std::vector<std::pair<const void*, size_t>>& parts) {
  const std::string path = PathOf(kind, key);
  size_t total = 0;
  for (const auto& part : parts) total += part.second;
  if (path.empty() || total > kMaxEntryBytes) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) return false;
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep processes and threads writing the same key off each other's
  // temporary file.
  const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  PartsHash h(total, 14695981039346656037ull);
  for (const auto& part : parts) h.Add(part.first, part.second);
  std::vector<uint8_t> header(kMagic, kMagic + sizeof kMagic);
  PutU64(header, total);
  PutU64(header, h.Finish());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
  for (const auto& part : parts) ok = ok && std::fwrite(part.first, 1, part.second, f) == part.second;
  // fclose comes first so it runs even after a failed write, and its result counts because
  // buffered bytes may only reach the disk then.
  ok = (std::fclose(f) == 0) && ok;
  if (ok) {
    // Same folder, so the rename replaces the entry in one step and a reader never meets a
    // half-written file under the final name.
    fs::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

}  // namespace eng
