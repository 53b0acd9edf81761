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
constexpr size_t kHeader = sizeof kMagic + 8 + 8;  // magic, payload size, payload hash
constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

bool SafeName(const std::string& s) {
  if (s.empty() || s.size() > 100) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return s != "." && s != "..";
}

}  // namespace

std::string DiskCache::Dir() {
#ifdef __EMSCRIPTEN__
  // The browser's file system outside /save is memory that goes with the page: a copy there would only
  // hold every sound and picture twice.
  return {};
#else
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
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = seed ^ (uint64_t(size) * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

std::string DiskCache::Hex(uint64_t value) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

bool DiskCache::Read(const std::string& kind, const std::string& key, std::vector<uint8_t>& out) {
  out.clear();
  const std::string path = PathOf(kind, key);
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t header[kHeader];
  bool ok = std::fread(header, 1, kHeader, f) == kHeader && std::memcmp(header, kMagic, sizeof kMagic) == 0;
  const uint64_t size = ok ? GetU64(header + sizeof kMagic) : 0;
  const uint64_t hash = ok ? GetU64(header + sizeof kMagic + 8) : 0;
  ok = ok && size <= kMaxEntryBytes;
  if (ok) {
    out.resize(size_t(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size() && std::fgetc(f) == EOF &&
         Hash(out.data(), out.size()) == hash;
  }
  std::fclose(f);
  if (!ok) {
    // Damaged or foreign: forget it, so it is rebuilt and written again.
    out.clear();
    std::error_code ec;
    fs::remove(path, ec);
  }
  return ok;
}

bool DiskCache::Write(const std::string& kind, const std::string& key, const std::vector<uint8_t>& bytes) {
  const std::string path = PathOf(kind, key);
  if (path.empty() || bytes.size() > kMaxEntryBytes) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) return false;
  static std::atomic<unsigned> counter{0};
  const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::vector<uint8_t> header(kMagic, kMagic + sizeof kMagic);
  PutU64(header, bytes.size());
  PutU64(header, Hash(bytes.data(), bytes.size()));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (ok) {
    fs::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

}  // namespace eng
