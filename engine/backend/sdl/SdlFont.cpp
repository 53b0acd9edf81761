#include "engine/backend/sdl/SdlFont.hpp"

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/render/Font.hpp"

namespace eng {
namespace {

const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct State {
  bool initialized = false;
  bool failed = false;  // said once that no font is there
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::unordered_map<std::string, TextMetrics> measured;
  void Close() {
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
    measured.clear();
    if (initialized) TTF_Quit();
    initialized = false;
    failed = false;
  }
  ~State() { Close(); }  // fonts left open at exit are closed, not leaked
};

State& S() {
  static State s;
  return s;
}

std::string MeasureKey(const std::string& text, int px, float wrap, bool bold) {
  return Str(px, bold ? "b" : "r", wrap, "|", text);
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

}  // namespace

namespace sdl {

int FontPixels(float fontPx) { return std::clamp(int(std::lround(fontPx)), 1, 512); }

TTF_Font* FontAt(int px, bool bold) {
  if (!Fonts::Initialize()) return nullptr;
  auto& s = S();
  auto key = std::make_pair(px, bold);
  if (auto it = s.fonts.find(key); it != s.fonts.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(bold ? kBold : kRegular, px);
  if (!font && bold) font = TTF_OpenFont(kRegular, px);
  if (!font) {
    if (!s.failed) Log::Error(Str("Cannot open the font ", kRegular, ": ", TTF_GetError()));
    s.failed = true;
    return nullptr;
  }
  s.fonts[key] = font;
  return font;
}

}  // namespace sdl

bool Fonts::Initialize() {
  auto& s = S();
  if (s.initialized) return true;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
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
  Log::Error(Str("Cannot open the font ", kRegular, ": ", TTF_GetError()));
  s.failed = true;
  return false;
}

void Fonts::Shutdown() { S().Close(); }

std::vector<std::string> Fonts::Layout(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  std::vector<std::string> lines;
  if (utf8.empty()) return lines;
  int px = sdl::FontPixels(fontPx);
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

float Fonts::LineHeight(float fontPx, bool bold) {
  int px = sdl::FontPixels(fontPx);
  if (TTF_Font* font = sdl::FontAt(px, bold)) return float(TTF_FontLineSkip(font));
  return float(px) * 1.2f;
}

TextMetrics Fonts::Measure(const std::string& utf8, float fontPx, float wrapWidth, bool bold) {
  if (utf8.empty()) return {};
  int px = sdl::FontPixels(fontPx);
  auto& s = S();
  std::string key = MeasureKey(utf8, px, wrapWidth, bold);
  if (auto it = s.measured.find(key); it != s.measured.end()) return it->second;
  TTF_Font* font = sdl::FontAt(px, bold);
  TextMetrics m;
  for (const std::string& line : Layout(utf8, fontPx, wrapWidth, bold)) {
    m.width = std::max(m.width, float(LineWidth(font, line, px)));
    ++m.lines;
  }
  m.height = float(m.lines) * LineHeight(fontPx, bold);
  if (s.measured.size() > 8192) s.measured.clear();
  s.measured[key] = m;
  return m;
}

}  // namespace eng
