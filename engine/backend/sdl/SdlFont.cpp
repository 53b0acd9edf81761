#include "engine/backend/sdl/SdlFont.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/LruCache.hpp"
#include "engine/render/Font.hpp"

namespace eng {
namespace {

const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Fonts kept open at once. Each open size holds its own FreeType face and shaping tables (a few
// hundred kilobytes); text that grows or shrinks in an animation asks for many sizes in a row, so the
// least recently used size is closed past this many.
constexpr size_t kMaxOpenFonts = 6;
// Where text lines are rasterised between frames on the main thread (the browser), one set of fonts
// serves measuring and rasterising, and more sizes stay open (a size costs about 150 KB there): a size
// opened again has lost the glyphs it had loaded, and loading a glyph at a new size (its hinting) is most
// of what a line costs, 1 to 3 ms for a short one.
constexpr size_t kMaxOpenFontsThreadless = 16;

size_t MaxOpenFonts() { return BackgroundWork::Threadless() ? kMaxOpenFontsThreadless : kMaxOpenFonts; }

// FreeType lets fonts of one library be used from two threads at once, each font by one thread, as
// long as opening and closing fonts (and starting and stopping the library) take turns: this lock.
std::mutex& LibraryLock() {
  static std::mutex m;
  return m;
}

// The fonts the worker rasterises text lines with, its own so it never shares one with the main thread.
struct AsideFonts {
  std::mutex busy;  // one line at a time; held while they are closed
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  void Close() {
    std::scoped_lock lock(busy);
    std::scoped_lock library(LibraryLock());
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
  }
};

AsideFonts& Aside() {
  static AsideFonts a;
  return a;
}

// What a text was laid out with: the text itself, its pixel size, the width it wraps at, boldness.
struct MeasureKey {
  std::string text;
  int px = 0;
  float wrap = 0;
  bool bold = false;
  bool operator==(const MeasureKey&) const = default;
};
struct MeasureKeyHash {
  size_t operator()(const MeasureKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<int>()(k.px) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<float>()(k.wrap) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ (k.bold ? 0x51ed27 : 0);
  }
};

// Texts measured and laid out, most recently used kept: every text on screen is measured again when
// it changes, and the painter lays out every text it paints. A few screens' worth (a level's texts and
// the sizes a growing bubble passes are about a hundred): each map holds about 100 KiB when full and
// is full within the first minute of play, so it does not grow later.
constexpr size_t kMaxMeasured = 512;

struct OpenFont {
  TTF_Font* font = nullptr;
  uint64_t used = 0;
};

struct State {
  bool initialized = false;
  bool failed = false;  // said once that no font is there
  std::map<std::pair<int, bool>, OpenFont> fonts;
  uint64_t uses = 0;
  LruCache<MeasureKey, TextMetrics, MeasureKeyHash> measured{kMaxMeasured};
  LruCache<MeasureKey, std::vector<std::string>, MeasureKeyHash> layouts{kMaxMeasured};
  std::map<std::pair<int, bool>, float> lineHeights;
  void Close() {
    Aside().Close();  // waits for a line being rasterised on the worker
    std::scoped_lock library(LibraryLock());
    for (auto& [key, open] : fonts) TTF_CloseFont(open.font);
    fonts.clear();
    measured.Clear();
    layouts.Clear();
    lineHeights.clear();
    if (initialized) TTF_Quit();
    initialized = false;
    failed = false;
  }
  ~State() { Close(); }  // fonts left open at exit are closed, not leaked
};

State& S() {
  LibraryLock();  // made first, so they outlast the state that closes its fonts at exit
  Aside();
  static State s;
  return s;
}

int LineWidth(TTF_Font* font, const std::string& line, int px) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  if (font && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) return w;
  // No font: a rough estimate, one half em per code point.
  int points = 0;
  for (unsigned char c : line)
    if ((c & 0xc0) != 0x80) ++points;
  return points * px / 2;
}

std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

std::vector<std::string> LayoutLines(const std::string& utf8, int px, float wrapWidth, bool bold);

}  // namespace

namespace sdl {

int FontPixels(float fontPx) { return std::clamp(int(std::lround(fontPx)), 1, 512); }

TTF_Font* FontAt(int px, bool bold) {
  if (!Fonts::Initialize()) return nullptr;
  auto& s = S();
  auto key = std::make_pair(px, bold);
  if (auto it = s.fonts.find(key); it != s.fonts.end()) {
    it->second.used = ++s.uses;
    return it->second.font;
  }
  if (s.fonts.size() >= MaxOpenFonts()) {
    // Only the font a caller is using right now is safe: every caller takes the font and is done with
    // it before asking for another size.
    auto oldest = std::min_element(s.fonts.begin(), s.fonts.end(),
                                   [](auto& a, auto& b) { return a.second.used < b.second.used; });
    std::scoped_lock library(LibraryLock());
    TTF_CloseFont(oldest->second.font);
    s.fonts.erase(oldest);
  }
  TTF_Font* font = nullptr;
  {
    std::scoped_lock library(LibraryLock());
    font = TTF_OpenFont(bold ? kBold : kRegular, px);
    if (!font && bold) font = TTF_OpenFont(kRegular, px);
  }
  if (!font) {
    if (!s.failed) Log::Error(Str("Cannot open the font ", kRegular, ": ", TTF_GetError()));
    s.failed = true;
    return nullptr;
  }
  s.fonts[key] = OpenFont{font, ++s.uses};
  return font;
}

SDL_Surface* RenderLineAside(const std::string& line, int px, bool bold) {
  if (BackgroundWork::Threadless()) {
    // On the main thread between frames: the fonts measuring opened, with the glyphs they loaded.
    if (TTF_WasInit() == 0) return nullptr;
    TTF_Font* font = FontAt(px, bold);
    return font ? TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
  }
  AsideFonts& a = Aside();
  std::scoped_lock lock(a.busy);
  const auto key = std::make_pair(px, bold);
  TTF_Font* font = nullptr;
  if (auto it = a.fonts.find(key); it != a.fonts.end()) {
    font = it->second;
  } else {
    std::scoped_lock library(LibraryLock());
    if (TTF_WasInit() == 0) return nullptr;
    if (a.fonts.size() >= kMaxOpenFonts) {  // the worker's sizes are few at a time: any one goes
      TTF_CloseFont(a.fonts.begin()->second);
      a.fonts.erase(a.fonts.begin());
    }
    font = TTF_OpenFont(bold ? kBold : kRegular, px);
    if (!font && bold) font = TTF_OpenFont(kRegular, px);
    if (!font) return nullptr;
    a.fonts[key] = font;
  }
  return TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
}

// ---- lines made ahead (Fonts::Prepare)

namespace {

// One line asked for ahead; the worker writes the surface and then sets done.
struct AheadLine {
  std::atomic<bool> done{false};
  SDL_Surface* surface = nullptr;
  uint64_t used = 0;
  ~AheadLine() {
    if (surface) SDL_FreeSurface(surface);
  }
};

// Lines and texts kept at most: the screens' labels of a game are a few hundred lines; past this the
// least recently asked for go (a line still on the worker stays alive with its job). The surfaces not
// handed to the painter yet are kept within kMaxAheadBytes.
constexpr size_t kMaxAheadLines = 768;
constexpr size_t kMaxAheadTexts = 512;
constexpr size_t kMaxAheadBytes = 4u << 20;

struct PreparedSizes {
  float fontPx = 0, wrapWidth = 0;
  uint64_t used = 0;
};

// Main thread only; the jobs reach their line through its own shared pointer.
struct Ahead {
  int painters = 0;
  uint64_t uses = 0;
  std::map<std::tuple<int, bool, std::string>, std::shared_ptr<AheadLine>> lines;
  std::map<std::pair<std::string, bool>, PreparedSizes> texts;
  template <class Map>
  static void Trim(Map& map, size_t most) {
    while (map.size() > most) {
      auto oldest = std::min_element(map.begin(), map.end(),
                                     [](auto& a, auto& b) { return Used(a.second) < Used(b.second); });
      map.erase(oldest);
    }
  }
  static uint64_t Used(const std::shared_ptr<AheadLine>& l) { return l->used; }
  // Drops the least recently asked for surfaces not handed over yet until the rest fit kMaxAheadBytes.
  void TrimBytes() {
    auto bytes = [](const AheadLine& l) {
      return l.done.load(std::memory_order_acquire) && l.surface
                 ? size_t(l.surface->pitch) * size_t(l.surface->h)
                 : size_t(0);
    };
    size_t total = 0;
    for (auto& [key, l] : lines) total += bytes(*l);
    while (total > kMaxAheadBytes) {
      auto oldest = lines.end();
      for (auto it = lines.begin(); it != lines.end(); ++it)
        if (bytes(*it->second) > 0 && (oldest == lines.end() || it->second->used < oldest->second->used))
          oldest = it;
      if (oldest == lines.end()) return;
      total -= bytes(*oldest->second);
      lines.erase(oldest);
    }
  }
  static uint64_t Used(const PreparedSizes& s) { return s.used; }
};

Ahead& AheadStore() {
  static Ahead a;
  return a;
}

}  // namespace

void CountPainterAside(bool on) {
  Ahead& a = AheadStore();
  a.painters = std::max(0, a.painters + (on ? 1 : -1));
  if (a.painters == 0) {
    a.lines.clear();
    a.texts.clear();
  }
}

SDL_Surface* PreparedLine(const std::string& line, int px, bool bold, bool* pending) {
  Ahead& a = AheadStore();
  auto it = a.lines.find({px, bold, line});
  if (it == a.lines.end()) return nullptr;
  if (!it->second->done.load(std::memory_order_acquire)) {
    if (pending) *pending = true;
    return nullptr;
  }
  it->second->used = ++a.uses;
  return std::exchange(it->second->surface, nullptr);
}

void ForgetPreparedLine(const std::string& line, int px, bool bold) {
  AheadStore().lines.erase({px, bold, line});
}

bool PreparedSize(const std::string& text, bool bold, float* fontPx, float* wrapWidth) {
  Ahead& a = AheadStore();
  auto it = a.texts.find({text, bold});
  if (it == a.texts.end()) return false;
  *fontPx = it->second.fontPx;
  *wrapWidth = it->second.wrapWidth;
  return true;
}

}  // namespace sdl

void Fonts::Prepare(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  sdl::Ahead& a = sdl::AheadStore();
  if (a.painters == 0 || utf8.empty() || fontPx < 1 || !Initialize()) return;
  a.texts[{utf8, bold}] = {fontPx, wrapWidth, ++a.uses};
  const int px = sdl::FontPixels(fontPx);
  for (const std::string& line : Layout(utf8, fontPx, wrapWidth, bold)) {
    if (line.empty()) continue;
    auto [it, fresh] = a.lines.try_emplace({px, bold, line});
    if (fresh) {
      it->second = std::make_shared<sdl::AheadLine>();
      // Ahead of the pictures on the worker: a screen waits for these.
      BackgroundWork::PostFirst(
          [job = it->second, line, px, bold] {
            job->surface = sdl::RenderLineAside(line, px, bold);
            job->done.store(true, std::memory_order_release);
          },
          Str("text prepared at ", px, " px"));
    }
    it->second->used = ++a.uses;
  }
  sdl::Ahead::Trim(a.lines, sdl::kMaxAheadLines);
  sdl::Ahead::Trim(a.texts, sdl::kMaxAheadTexts);
  a.TrimBytes();
}

bool Fonts::Prepared(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  sdl::Ahead& a = sdl::AheadStore();
  if (a.painters == 0 || utf8.empty() || fontPx < 1) return true;
  const int px = sdl::FontPixels(fontPx);
  for (const std::string& line : Layout(utf8, fontPx, wrapWidth, bold)) {
    if (line.empty()) continue;
    auto it = a.lines.find({px, bold, line});
    if (it == a.lines.end() || !it->second->done.load(std::memory_order_acquire)) return false;
  }
  return true;
}

bool Fonts::Initialize() {
  auto& s = S();
  if (s.initialized) return true;
  std::unique_lock library(LibraryLock());
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    library.unlock();
    if (!s.failed) Log::Error(Str("Cannot start the font library: ", TTF_GetError()));
    s.failed = true;
    return false;
  }
  s.initialized = true;
  // Check the font file once so a missing font is reported at start-up.
  if (TTF_Font* probe = TTF_OpenFont(kRegular, 12)) {
    TTF_CloseFont(probe);
    return true;
  }
  library.unlock();
  Log::Error(Str("Cannot open the font ", kRegular, ": ", TTF_GetError()));
  s.failed = true;
  return false;
}

void Fonts::Shutdown() { S().Close(); }

std::vector<std::string> Fonts::Layout(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  if (utf8.empty()) return {};
  // Every text on screen is laid out again each frame it is painted: from memory, so a steady frame
  // opens no font.
  auto& s = S();
  const int px = sdl::FontPixels(fontPx);
  MeasureKey key{utf8, px, wrapWidth, bold};
  if (const auto* found = s.layouts.Find(key)) return *found;
  std::vector<std::string> lines = LayoutLines(utf8, px, wrapWidth, bold);
  s.layouts.Put(key, lines);
  return lines;
}

float Fonts::LineHeight(float fontPx, bool bold) {
  auto& s = S();
  const auto key = std::make_pair(sdl::FontPixels(fontPx), bold);
  if (auto it = s.lineHeights.find(key); it != s.lineHeights.end()) return it->second;
  float height = float(key.first) * 1.2f;
  if (TTF_Font* font = sdl::FontAt(key.first, bold)) height = float(TTF_FontLineSkip(font));
  s.lineHeights[key] = height;
  return height;
}

namespace {

std::vector<std::string> LayoutLines(const std::string& utf8, int px, float wrapWidth, bool bold) {
  std::vector<std::string> lines;
  TTF_Font* font = sdl::FontAt(px, bold);
  for (const std::string& para : SplitParagraphs(utf8)) {
    if (wrapWidth <= 0 || LineWidth(font, para, px) <= wrapWidth) {
      lines.push_back(para);
      continue;
    }
    // Greedy word wrap; a word wider than the line stays whole on its own line.
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      i = sp == std::string::npos ? para.size() : sp + 1;
      if (word.empty()) continue;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && LineWidth(font, candidate, px) > wrapWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TextMetrics Fonts::Measure(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  if (utf8.empty()) return {};
  int px = sdl::FontPixels(fontPx);
  auto& s = S();
  MeasureKey key{utf8, px, wrapWidth, bold};
  if (const TextMetrics* found = s.measured.Find(key)) return *found;
  TTF_Font* font = sdl::FontAt(px, bold);
  TextMetrics m;
  for (const std::string& line : Layout(utf8, fontPx, wrapWidth, bold)) {
    m.width = std::max(m.width, float(LineWidth(font, line, px)));
    ++m.lines;
  }
  m.height = float(m.lines) * LineHeight(fontPx, bold);
  s.measured.Put(key, m);
  return m;
}

}  // namespace eng
