// The house advertisement the local network shows: a full-screen panel over the game with a drawn
// picture, a countdown for rewarded ads and a close button, and a banner strip. Drawn in pixels above
// every canvas; the player's taps reach it before the game sees them (the game asks BlocksInput).
#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/platform/ads/AdOverlay.hpp"
#include "engine/platform/ads/Network.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"

namespace eng::ads {
namespace {

constexpr int kLayer = 5000;
const char* const kTitle = "Seatmates Deluxe \xe2\x80\x94 try it free!";

DrawItem Fill(Vec2 center, Vec2 size, Color color, int order, float rotation = 0) {
  DrawItem d;
  d.kind = DrawItem::Kind::Fill;
  d.layer = kLayer;
  d.order = order;
  d.center = center;
  d.size = size;
  d.color = color;
  d.rotation = rotation;
  return d;
}

DrawItem Label(Vec2 center, const std::string& text, float px, Color color, int order, bool bold = false,
               float wrap = 0) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.layer = kLayer;
  d.order = order;
  d.center = center;
  d.size = {wrap > 0 ? wrap : px * float(text.size()) * 0.6f, px * 1.3f};
  d.text = text;
  d.fontPx = px;
  d.color = color;
  d.bold = bold;
  d.wrapWidth = wrap;
  return d;
}

Rect Around(Vec2 center, Vec2 size) { return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y}; }

// A taxi with two passengers in front of a city, all made of filled rectangles, inside `area`.
void DrawPicture(DrawList& list, Rect area) {
  Vec2 c{area.x + area.w / 2, area.y + area.h / 2};
  float u = std::min(area.w, area.h * 1.6f) / 16;                  // picture unit
  list.Add(Fill(c, {area.w, area.h}, Color::Hex(0x81d4fa), 110));  // sky
  list.Add(Fill({c.x + 5.5f * u, c.y + 3 * u}, {2.4f * u, 2.4f * u}, Color::Hex(0xfff176), 111, 45));  // sun
  const unsigned towers[] = {0x90a4ae, 0x78909c, 0xb0bec5, 0x90a4ae};
  for (int i = 0; i < 4; ++i) {
    float h = (3.f + float((i * 7) % 4)) * u;
    list.Add(Fill({c.x - 6 * u + float(i) * 3.2f * u, area.y + area.h * 0.3f + h / 2}, {2.6f * u, h},
                  Color::Hex(towers[i]), 111));
  }
  list.Add(Fill({c.x, area.y + area.h * 0.15f}, {area.w, area.h * 0.3f}, Color::Hex(0x546e7a), 112));  // road
  for (int i = -2; i <= 2; ++i)
    list.Add(Fill({c.x + float(i) * 3 * u, area.y + area.h * 0.15f}, {1.4f * u, 0.25f * u},
                  Color::Hex(0xeceff1), 113));
  float baseY = area.y + area.h * 0.3f;
  list.Add(Fill({c.x, baseY + 1.6f * u}, {9 * u, 2.2f * u}, Color::Hex(0xffb300), 114));  // body
  list.Add(
      Fill({c.x - 0.3f * u, baseY + 3.3f * u}, {5.6f * u, 1.8f * u}, Color::Hex(0xffb300), 114));  // cabin
  list.Add(
      Fill({c.x - 0.3f * u, baseY + 4.5f * u}, {1.6f * u, 0.6f * u}, Color::Hex(0x212121), 115));  // sign
  const unsigned heads[] = {0xff8a65, 0x8d6e63};
  for (int i = 0; i < 2; ++i) {
    float x = c.x - 1.7f * u + float(i) * 2.8f * u;
    list.Add(Fill({x, baseY + 3.3f * u}, {2.2f * u, 1.3f * u}, Color::Hex(0xe1f5fe), 115));  // window
    list.Add(Fill({x, baseY + 3.2f * u}, {0.9f * u, 0.9f * u}, Color::Hex(heads[i]), 116));  // passenger
  }
  for (int i = 0; i < 8; ++i)  // checker stripe
    list.Add(Fill({c.x - 3.5f * u + float(i) * u, baseY + 1.2f * u}, {0.5f * u, 0.5f * u},
                  Color::Hex(i % 2 ? 0x212121 : 0xfafafa), 115));
  for (float dx : {-2.8f, 2.8f}) {
    list.Add(Fill({c.x + dx * u, baseY + 0.4f * u}, {1.5f * u, 1.5f * u}, Color::Hex(0x212121), 116, 45));
    list.Add(Fill({c.x + dx * u, baseY + 0.4f * u}, {0.6f * u, 0.6f * u}, Color::Hex(0xbdbdbd), 117, 45));
  }
}

}  // namespace

OverlayLayout OverlayLayout::For(Vec2 screen) {
  OverlayLayout l;
  float w = screen.x, h = screen.y;
  float button = std::max(44.f, std::min(w, h) * 0.1f);
  l.close = Around({w - button * 0.9f, h - button * 0.9f}, {button, button});
  l.panel = Around({w / 2, h / 2}, {w * 0.86f, h * 0.68f});
  l.picture = Around({w / 2, l.panel.y + l.panel.h * 0.52f}, {l.panel.w * 0.84f, l.panel.h * 0.42f});
  l.action = Around({w / 2, l.panel.y + l.panel.h * 0.11f}, {l.panel.w * 0.6f, l.panel.h * 0.1f});
  return l;
}

bool BannerCovers(Vec2 size, Vec2 p) {
  for (const detail::ScreenState::Banner& b : detail::Network::Get().Screen().banners)
    if (OverlayLayout::Banner(size, b.size, b.position).Contains(p)) return true;
  return false;
}

Rect OverlayLayout::Banner(Vec2 screen, AdSize size, AdPosition position) {
  float scale = screen.x / 360.f;  // density units to pixels on a phone-wide screen
  float w = std::min(screen.x, float(size.Width) * scale), h = float(size.Height) * scale;
  float x = (screen.x - w) / 2, y = 0;
  switch (position) {
    case AdPosition::Top:
      y = screen.y - h;
      break;
    case AdPosition::TopLeft:
      x = 0, y = screen.y - h;
      break;
    case AdPosition::TopRight:
      x = screen.x - w, y = screen.y - h;
      break;
    case AdPosition::BottomLeft:
      x = 0;
      break;
    case AdPosition::BottomRight:
      x = screen.x - w;
      break;
    case AdPosition::Center:
      y = (screen.y - h) / 2;
      break;
    case AdPosition::Bottom:
      break;
  }
  return {x, y, w, h};
}

void DrawAds(const detail::ScreenState& state, Vec2 screen, DrawList& list) {
  for (const auto& b : state.banners) {
    Rect r = OverlayLayout::Banner(screen, b.size, b.position);
    Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    list.Add(Fill({screen.x / 2, c.y}, {screen.x, r.h}, Color::Hex(0x263238), 1));  // the strip
    list.Add(Fill(c, {r.w, r.h}, Color::Hex(0x1e88e5), 2));
    list.Add(
        Fill({r.x + r.h * 0.28f, r.y + r.h * 0.78f}, {r.h * 0.44f, r.h * 0.3f}, Color::Hex(0xffd54f), 3));
    list.Add(Label({r.x + r.h * 0.28f, r.y + r.h * 0.78f}, "Ad", r.h * 0.2f, Color::Hex(0x212121), 4, true));
    list.Add(Label(c, kTitle, r.h * 0.32f, Color::White(), 4, true));
  }
  if (!state.showing) return;
  const ShowingAd& s = *state.showing;
  OverlayLayout l = OverlayLayout::For(screen);
  list.Add(Fill(screen / 2, screen, Color::Hex(0x0d1b2a, 0.92f), 100));  // hides the game
  Vec2 pc{l.panel.x + l.panel.w / 2, l.panel.y + l.panel.h / 2};
  list.Add(Fill(pc, {l.panel.w + 12, l.panel.h + 12}, Color::White(), 101));
  list.Add(Fill(pc, {l.panel.w, l.panel.h}, Color::Hex(0xffd54f), 102));
  float titlePx = std::max(18.f, screen.x * 0.058f);
  list.Add(Label({pc.x, l.panel.y + l.panel.h * 0.87f}, kTitle, titlePx, Color::Hex(0x1a237e), 103, true,
                 l.panel.w * 0.88f));
  DrawPicture(list, l.picture);
  float textPx = std::max(14.f, screen.x * 0.04f);
  std::string note;
  if (s.format == AdFormat::Rewarded) {
    int left = int(std::ceil(std::max(0.f, s.lengthSeconds - s.watchedSeconds)));
    note = s.rewardEarned || left <= 0 ? std::string("Reward earned!") : Str("Reward in ", left);
  } else if (state.bannerPage) {
    note = "Coming soon to your phone";
  } else {
    note = "Seat everyone, keep them happy";
  }
  list.Add(Label({pc.x, l.panel.y + l.panel.h * 0.23f}, note, textPx, Color::Hex(0x3e2723), 120, true));
  Vec2 ac{l.action.x + l.action.w / 2, l.action.y + l.action.h / 2};
  list.Add(Fill(ac, {l.action.w, l.action.h}, Color::Hex(0x43a047), 120));
  list.Add(Label(ac, "Play free", textPx * 1.1f, Color::White(), 121, true));
  list.Add(Label({l.panel.x + 28, l.panel.y + l.panel.h - 20}, "Ad", textPx * 0.8f, Color::Hex(0x5d4037), 120,
                 true));
  // The close button; dimmer while a rewarded ad has not paid yet (closing then forfeits the reward).
  bool early = s.format == AdFormat::Rewarded && !s.rewardEarned;
  Vec2 cc{l.close.x + l.close.w / 2, l.close.y + l.close.h / 2};
  list.Add(Fill(cc, {l.close.w, l.close.h}, Color::Hex(0x000000, early ? 0.35f : 0.7f), 130));
  list.Add(Label(cc, "\xe2\x9c\x95", l.close.h * 0.6f, Color::Hex(0xffffff, early ? 0.55f : 1.f), 131, true));
}

// ---------------------------------------------------------------- the driver

namespace {

// Feeds the overlay the frame's real time and taps. A tap is taken at the start of the frame, right after
// the input settles, and the whole touch (press to release) is consumed: neither the game's controls nor
// its board see a press or a release of a finger that went down on an advertisement, even when the
// advertisement closes under it.
class OverlayDriver : public WorldSystem {
 public:
  World* world = nullptr;
  void BeginFrame(World& w) override {
    if (&w != world || !Input::GetPointerDown()) return;
    auto& net = detail::Network::Get();
    detail::ScreenState state = net.Screen();
    Vec2 screen = Screen::size();
    Vec2 p = Input::pointerPosition();
    if (state.showing) {
      // On screen since a drawn frame at least: an advertisement that appeared during the last frame
      // takes no tap yet, but the touch is still its own.
      bool drawn = state.serial == lastSerial_;
      Input::ConsumePointer();
      if (!drawn) return;
      OverlayLayout l = OverlayLayout::For(screen);
      Rect close = Around({l.close.x + l.close.w / 2, l.close.y + l.close.h / 2},
                          {l.close.w * 1.4f, l.close.h * 1.4f});
      if (close.Contains(p))
        net.TapFullScreen(true);
      else if (l.panel.Contains(p))
        net.TapFullScreen(false);
      return;
    }
    for (size_t i = state.banners.size(); i-- > 0;)
      if (OverlayLayout::Banner(screen, state.banners[i].size, state.banners[i].position).Contains(p)) {
        Input::ConsumePointer();
        net.TapBanner(i);
        return;
      }
  }
  void Draw(World& w) override {
    if (&w != world) return;
    auto& net = detail::Network::Get();
    detail::ScreenState state = net.Screen();
    bool fresh = state.serial != lastSerial_;  // appeared during this frame: no time yet
    lastSerial_ = state.serial;
    if (state.showing && !fresh) net.Tick(w.time().unscaledDeltaTime);
  }

 private:
  uint64_t lastSerial_ = 0;
};

OverlayDriver& Driver() {
  static OverlayDriver driver;
  return driver;
}

}  // namespace

void AdNetwork::Attach(World& world) {
  OverlayDriver& d = Driver();
  static bool collectorAdded = false;
  if (!collectorAdded) {
    collectorAdded = true;
    RenderSystem::AddCollector([](World& w, DrawList& list) {
      if (&w == Driver().world) DrawAds(detail::Network::Get().Screen(), Screen::size(), list);
    });
  }
  if (d.world == &world) return;
  // A previously attached world is not touched: it may be gone; the driver ignores its frames.
  d.world = &world;
  world.AddSystem(&d);
  detail::Network::Get().SetFrameClock(true);
}

void AdNetwork::Detach(World& world) {
  OverlayDriver& d = Driver();
  world.RemoveSystem(&d);
  if (d.world != &world) return;
  d.world = nullptr;
  detail::Network::Get().SetFrameClock(false);
}

}  // namespace eng::ads
