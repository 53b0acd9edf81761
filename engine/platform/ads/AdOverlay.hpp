#pragma once
// Where the house advertisement and the banner sit on screen, in pixels (origin bottom-left), and the
// drawing of them. Shared by the overlay's drawing and its hit tests.
#include "engine/platform/ads/Network.hpp"
#include "engine/render/DrawList.hpp"

namespace eng::ads {

struct OverlayLayout {
  Rect close;    // the close button in the top-right corner
  Rect panel;    // the bright panel; a tap on it is a click on the advertisement
  Rect picture;  // the drawn picture inside the panel
  Rect action;   // the call-to-action button inside the panel
  static OverlayLayout For(Vec2 screen);
  static Rect Banner(Vec2 screen, AdSize size, AdPosition position);
};

// Whether a shown banner lies over pixel `p` of a screen of `size` (a tap there opens the banner's page).
bool BannerCovers(Vec2 size, Vec2 p);

// Adds the banners and the full-screen advertisement of `state` to `list` (layer 5000).
void DrawAds(const detail::ScreenState& state, Vec2 screen, DrawList& list);

}  // namespace eng::ads
