/*
 * Keeps the surface size in two globals, where SetSize holds each side at one pixel or more.
 */
#include "engine/render/Screen.hpp"

#include <algorithm>

namespace eng {
namespace {
int gWidth = 540;
int gHeight = 960;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::SetSize(int w, int h) {
  gWidth = std::max(1, w);
  gHeight = std::max(1, h);
}

}  // namespace eng
