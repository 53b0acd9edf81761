/*
 * Turns picture files into cached sprite assets that carry a path, a natural size and optional
 * slice borders. Load looks in the cache first, then has ReadNaturalSize read the file and pick
 * the PNG or the SVG parser by the file's ending. LoadSliced builds on Load: it copies the plain
 * asset and adds borders, under a key of its own in the same cache. The pixels are not decoded
 * here; only the size is taken from the bytes.
 */
#include "engine/render/Sprite.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"

namespace eng {
namespace {

constexpr float kUnitsPerWorld = 100.f;

std::map<std::string, Sprite>& Cache() {
  static std::map<std::string, Sprite> cache;
  return cache;
}

// Only `s` is lowered, so `tail` must be given in lower case: "A.PNG" matches ".png", but nothing
// with letters matches ".PNG".
bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// A length attribute such as "120", "120px" or "12.5"; percentages and other units give false.
bool ParseLength(const std::string& v, float& out) {
  const char* begin = v.c_str();
  char* end = nullptr;
  // strtof stops at the first character that is no part of the number, so what is left is the
  // unit: "120px " leaves "px " and passes once trimmed, "50%" leaves "%" and is refused.
  float f = std::strtof(begin, &end);
  if (end == begin || f <= 0) return false;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  if (!unit.empty() && unit != "px") return false;
  out = f;
  return true;
}

// The attributes of the root <svg ...> element.
std::map<std::string, std::string> SvgRootAttributes(const std::string& text) {
  std::map<std::string, std::string> attrs;
  size_t pos = 0;
  while (true) {
    pos = text.find("<svg", pos);
    if (pos == std::string::npos) return attrs;
    // The name must end right after "<svg"; a longer element name that begins the same way is
    // passed over and the search goes on.
    char next = pos + 4 < text.size() ? text[pos + 4] : '\0';
    if (std::isspace(static_cast<unsigned char>(next)) || next == '>') break;
    pos += 4;
  }
  size_t i = pos + 4;
  while (i < text.size() && text[i] != '>') {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && text[i] != '>' &&
           !std::isspace(static_cast<unsigned char>(text[i])))
      ++i;
    std::string name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '=') {
      if (name.empty() && i < text.size() && text[i] != '>') ++i;  // stray '/' and the like
      continue;
    }
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    char quote = text[i];
    if (quote != '"' && quote != '\'') continue;
    size_t close = text.find(quote, i + 1);
    if (close == std::string::npos) break;
    attrs[name] = text.substr(i + 1, close - i - 1);
    i = close + 1;
  }
  return attrs;
}

bool SvgSize(const std::string& text, Vec2& size) {
  auto attrs = SvgRootAttributes(text);
  float w = 0, h = 0;
  bool haveW = attrs.count("width") && ParseLength(attrs["width"], w);
  bool haveH = attrs.count("height") && ParseLength(attrs["height"], h);
  float vw = 0, vh = 0;
  bool haveBox = false;
  if (attrs.count("viewBox")) {
    std::string box = attrs["viewBox"];
    for (char& c : box)
      if (c == ',') c = ' ';
    std::istringstream in(box);
    float x = 0, y = 0;
    // The four numbers are the box's origin, width and height. Both sides must be positive, as the
    // aspect ratio below divides by them.
    haveBox = static_cast<bool>(in >> x >> y >> vw >> vh) && vw > 0 && vh > 0;
  }
  if (haveW && haveH) {
    // Both lengths win over the box. With only width 200 and a box of 100 by 50, the height
    // becomes 200 * 50 / 100 = 100, which makes 2 by 1 world units.
    size = {w, h};
  } else if (haveBox) {
    // One given dimension keeps the box's aspect ratio.
    if (haveW)
      size = {w, w * vh / vw};
    else if (haveH)
      size = {h * vw / vh, h};
    else
      size = {vw, vh};
  } else {
    return false;
  }
  size = size / kUnitsPerWorld;
  return true;
}

bool PngSize(const std::string& bytes, Vec2& size) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The eight signature bytes and the first chunk's length and type fill bytes 0 to 15; width and
  // height follow at 16 and 20, so 24 bytes are enough.
  if (bytes.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (static_cast<unsigned char>(bytes[i]) != kSig[i]) return false;
  auto be32 = [&](size_t at) {
    // Each byte goes through uint8_t first: a signed char of 0x80 or more would otherwise spread
    // its sign over the higher bytes.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0) return false;
  size = Vec2(float(w), float(h)) / kUnitsPerWorld;
  return true;
}

// The path and the borders' exact bits: a scene asks for dozens of sliced pictures as it is built, and
// writing four floats through a stream for each cost more than the rest of the lookup.
std::string SliceKey(const std::string& path, const float border[4]) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key = path;
  key += '#';
  for (int i = 0; i < 4; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &border[i], sizeof bits);
    for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(bits >> shift) & 0xf];
  }
  return key;
}

}  // namespace

// A name without the .png ending is parsed as SVG. `size` is written only on success, and a failed
// read keeps the message ReadFile was given the chance to set.
bool Sprites::ReadNaturalSize(const std::string& filePath, Vec2& size, std::string* error) {
  std::string bytes;
  if (!Content::ReadFile(filePath, bytes, error)) return false;
  bool ok = EndsWith(filePath, ".png") ? PngSize(bytes, size) : SvgSize(bytes, size);
  if (!ok && error) *error = "cannot read the picture size of " + filePath;
  return ok;
}

Sprite Sprites::Load(const std::string& contentRelativePath) {
  auto& cache = Cache();
  if (auto it = cache.find(contentRelativePath); it != cache.end()) return it->second;
  auto asset = std::make_shared<SpriteAsset>();
  asset->path = contentRelativePath;
  std::string error;
  Vec2 size;
  if (ReadNaturalSize(Content::Path(contentRelativePath), size, &error)) {
    asset->size = size;
  } else {
    Log::Error(Str("Sprite \"", contentRelativePath, "\" not loaded (", error, "); drawing a placeholder"));
    asset->size = {1, 1};
  }
  Sprite sprite = asset;
  // The placeholder is cached too, so a missing file is read and logged once per path until
  // ClearCache.
  cache[contentRelativePath] = sprite;
  return sprite;
}

Sprite Sprites::LoadSliced(const std::string& contentRelativePath, const float border[4]) {
  auto& cache = Cache();
  // The key holds the borders as given, before clamping: 0.5 and 0.7 make two entries whose assets
  // both end up with 0.5.
  std::string key = SliceKey(contentRelativePath, border);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Sprite plain = Load(contentRelativePath);
  // The asset is copied because the plain one is shared by everyone who loaded the path without
  // borders.
  auto asset = std::make_shared<SpriteAsset>(*plain);
  for (int i = 0; i < 4; ++i) asset->border[i] = std::clamp(border[i], 0.f, 0.5f);
  Sprite sprite = asset;
  cache[key] = sprite;
  return sprite;
}

void Sprites::ClearCache() { Cache().clear(); }

}  // namespace eng
