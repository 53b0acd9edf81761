#include "game/puzzle/CharacterMessage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/Tween.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterController.hpp"

namespace game {
namespace {

// Length of UTF-8 text in 16-bit units: one per code point, two for those beyond the basic plane.
size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}

}  // namespace

bool CharacterMessage::ShowMessage(const std::string& message, const std::string& name, bool isLeft) {
  if (isShown && !texts.empty() && texts[0] && texts[0]->text == message) return false;
  eng::Log::Info(
      eng::Str("ShowMessage \"", message, "\" name \"", name, "\" side ", isLeft ? "left" : "right"));
  for (const auto& t : texts)
    if (t) t->text = message;
  for (const auto& t : textsName)
    if (t) t->text = name;
  UpdateSpriteRendererSizes();

  eng::GameObject* left = anchors.size() > 0 ? anchors[0].Get() : nullptr;
  eng::GameObject* right = anchors.size() > 1 ? anchors[1].Get() : nullptr;
  if (left) left->SetActive(isLeft);
  if (right) right->SetActive(!isLeft);
  opensLeft_ = isLeft;
  offset_ = kOverHead;
  if (eng::Transform* speaker = transform().parent()) placedFor_ = lastSeen_ = speaker->position();
  restingFor_ = 0;
  tailShown_ = true;
  for (const auto& t : tails)
    if (t) t->SetActive(true);
  if (left) {
    left->transform().SetLocalScale(0.f);
    left->transform().SetLocalRotation(90.f);
  }
  if (right) {
    right->transform().SetLocalScale(0.f);
    right->transform().SetLocalRotation(-90.f);
  }

  eng::Tweens::Kill(this);
  TweenAnchors(left, right, 1.f, 0.f, 0.f);
  isShown = true;
  transform().TellWatcher();  // open, sized, sided: read again where it is kept
  return true;
}

BoardBox CharacterMessage::BoxAt(eng::Vec2 a, bool left, float scale) const {
  const float w = backgroundSize_.x * scale, h = backgroundSize_.y * scale, inset = frameInset * scale;
  const float x0 = left ? a.x - (w - inset) : a.x - inset;
  return {{x0, a.y}, {x0 + w, a.y + h}};
}

BoardBox CharacterMessage::WorldBox() const {
  if (!isShown || backgroundSize_.x <= 0) return {};
  const eng::Transform& t = transform();
  const float scale = std::abs(t.lossyScale().y);
  const eng::Vec3 p = t.position();
  BoardBox box = BoxAt({p.x, p.y}, opensLeft_, scale);
  // The tail reaches a little under the anchor, to the head.
  if (tailShown_) box.min.y -= 0.55f * scale;
  return box;
}

void CharacterMessage::PlaceClear(const std::vector<BoardBox>& keepClear, const BoardBox& field,
                                  eng::Vec3 speakerFeet, bool preferLeft) {
  if (backgroundSize_.x <= 0) return;
  const float scale = std::abs(transform().lossyScale().y);
  const eng::Vec2 home{speakerFeet.x + kOverHead.x, speakerFeet.y + kOverHead.y};
  constexpr float kStep = 0.15f;
  constexpr float kOtherSide = 0.3f;   // a spot opened the other way must be this much nearer to win
  constexpr float kTolerance = 1e-4f;  // covered areas this close are taken as equal
  struct Best {
    float covered = std::numeric_limits<float>::infinity();
    float cost = std::numeric_limits<float>::infinity();
    eng::Vec2 at;
    bool left = false;
  } best;
  // Every spot weighed lies in the field (its tail a little below it), so only what reaches into that
  // strip can cover one: the rest adds nothing to any sum, and a board of thousands weighs only the few
  // on screen, in the same order.
  const BoardBox reach = Reach(field);
  std::vector<BoardBox> near;
  for (const BoardBox& k : keepClear)
    if (reach.Overlap(k) > 0) near.push_back(k);
  const board_space::CoverGrid grid(near, reach);
  const bool plain = board_space::PlainCover();
  // One arithmetic for a spot's distance from its place, shared by both searches below.
  auto costOf = [&](eng::Vec2 a, bool left) {
    return eng::Distance(eng::Vec3{a.x, a.y, 0}, eng::Vec3{home.x, home.y, 0}) +
           (left == preferLeft ? 0.f : kOtherSide);
  };
  auto consider = [&](eng::Vec2 a, bool left) {
    BoardBox box = BoxAt(a, left, scale);
    if (!box.Inside(field)) return;
    box.min.y -= 0.55f * scale;  // room for the tail
    const float cost = costOf(a, left);
    // No farther spot can win once the best covers nothing (no sum is below nothing): not summed.
    if (!plain && !(cost < best.cost) && !(best.covered - kTolerance > 0)) return;
    const float covered = plain ? board_space::Covered(box, near) : grid.Covered(box);
    if (covered < best.covered - kTolerance || (covered < best.covered + kTolerance && cost < best.cost)) {
      best.covered = covered;
      best.cost = cost;
      best.at = a;
      best.left = left;
    }
  };
  // The spots of the field, as the scan below steps over it.
  std::vector<float> xs, ys;
  for (float y = field.min.y; y <= field.max.y; y += kStep) ys.push_back(y);
  for (float x = field.min.x; x <= field.max.x; x += kStep) xs.push_back(x);
  // The same spot the scan below picks, found nearest first: the cheapest spot that covers nothing
  // (the first in the scan's order among equally cheap ones) wins the scan whenever no spot at most as
  // cheap covers a sliver (more than nothing, but no more than the tolerance within which the scan takes
  // two sums as equal).
  // It is weighed out from home in square rings of the spots' grid and stops once no ring can hold a
  // spot that cheap, so an open corner near the speaker costs a few dozen sums, not the whole field.
  // False (the scan decides) when no spot is clear or a sliver is as cheap.
  auto nearestClearSpot = [&](const board_space::CoverGrid& cover, const BoardBox& area, eng::Vec2 from,
                              const std::vector<float>& columns, const std::vector<float>& rows,
                              bool leftFirst, auto&& cost, eng::Vec2& at, bool& atLeft) {
    const int nx = int(columns.size()), ny = int(rows.size());
    const uint64_t perSide = uint64_t(nx) * uint64_t(ny) + 1;  // home first, then the grid row by row
    float clearCost = std::numeric_limits<float>::infinity(), sliverCost = clearCost;
    uint64_t clearOrder = ~uint64_t{0};
    uint32_t lastCover[2] = {~0u, ~0u};  // per side, the box that covered the last spot weighed
    auto weigh = [&](eng::Vec2 a, uint64_t seq) {
      for (int side = 0; side < 2; ++side) {
        const bool left = side == 0 ? leftFirst : !leftFirst;
        const float c = cost(a, left);
        if (c > clearCost) continue;  // neither the winner nor able to disturb it
        BoardBox box = BoxAt(a, left, scale);
        if (!box.Inside(area)) continue;
        box.min.y -= 0.55f * scale;
        const float covered = cover.CoveredUpTo(box, kTolerance, &lastCover[side]);  // exact up to it
        const uint64_t order = uint64_t(side) * perSide + seq;
        if (covered == 0) {
          if (c < clearCost || order < clearOrder) {
            clearCost = c;
            clearOrder = order;
            at = a;
            atLeft = left;
          }
        } else if (!(covered > kTolerance)) {
          sliverCost = std::min(sliverCost, c);
        }
      }
    };
    weigh(from, 0);
    if (nx == 0 || ny == 0) return clearCost < sliverCost;
    auto nearestIndex = [](const std::vector<float>& v, float value) {
      const auto it = std::lower_bound(v.begin(), v.end(), value);
      size_t i = size_t(it - v.begin());
      if (i == v.size() || (i > 0 && value - v[i - 1] <= v[i] - value)) --i;
      return int(i);
    };
    const int hx = nearestIndex(columns, from.x), hy = nearestIndex(rows, from.y);
    for (int k = 0;; ++k) {
      // Every spot of ring k lies on one of its four sides, at least that side's offset from home (the
      // offsets only grow with k, the columns and rows being sorted and home nearest to hx, hy).
      float ringNear = std::numeric_limits<float>::infinity();
      const bool west = hx - k >= 0, east = hx + k < nx, south = hy - k >= 0, north = hy + k < ny;
      if (!west && !east && !south && !north) break;  // every spot weighed
      if (k == 0) ringNear = 0;
      if (west) ringNear = std::min(ringNear, std::abs(columns[size_t(hx - k)] - from.x));
      if (east) ringNear = std::min(ringNear, std::abs(columns[size_t(hx + k)] - from.x));
      if (south) ringNear = std::min(ringNear, std::abs(rows[size_t(hy - k)] - from.y));
      if (north) ringNear = std::min(ringNear, std::abs(rows[size_t(hy + k)] - from.y));
      if (ringNear - ringNear * 1e-5f - 1e-6f > clearCost)
        break;  // (with room for the rounding of a distance)
      const int y0 = std::max(hy - k, 0), y1 = std::min(hy + k, ny - 1);
      const int x0 = std::max(hx - k, 0), x1 = std::min(hx + k, nx - 1);
      for (int iy = y0; iy <= y1; ++iy) {
        const bool edgeRow = iy == hy - k || iy == hy + k;
        for (int ix = x0; ix <= x1; ++ix) {
          if (!edgeRow && ix != hx - k && ix != hx + k) {
            if (ix < hx + k) ix = hx + k - 1;  // on to the ring's east side
            continue;
          }
          weigh({columns[size_t(ix)], rows[size_t(iy)]}, 1 + uint64_t(iy) * uint64_t(nx) + uint64_t(ix));
        }
      }
    }
    return std::isfinite(clearCost) && clearCost < sliverCost;
  };
  if (plain || !nearestClearSpot(grid, field, home, xs, ys, preferLeft, costOf, best.at, best.left)) {
    for (bool left : {preferLeft, !preferLeft}) {
      consider(home, left);
      for (float y : ys)
        for (float x : xs) consider({x, y}, left);
    }
  } else {
    best.cost = 0;  // found: finite
  }
  placedFor_ = speakerFeet;
  lastSeen_ = speakerFeet;
  restingFor_ = 0;
  if (!std::isfinite(best.cost)) return;  // nowhere on the field: stays over the head
  offset_ = {best.at.x - speakerFeet.x, best.at.y - speakerFeet.y, 0};
  if (best.left != opensLeft_) {
    opensLeft_ = best.left;
    if (anchors.size() > 1) {
      if (anchors[0]) anchors[0]->SetActive(opensLeft_);
      if (anchors[1]) anchors[1]->SetActive(!opensLeft_);
    }
  }
  tailShown_ = std::abs(offset_.y - kOverHead.y) < 0.05f && std::abs(offset_.x - kOverHead.x) < 0.35f;
  for (const auto& t : tails)
    if (t) t->SetActive(tailShown_);
  transform().TellWatcher();  // its side and tail may have changed where its place did not
  LateUpdate();
}

BoardBox CharacterMessage::Reach(const BoardBox& field) const {
  constexpr float kReachMargin = 0.01f;  // more than the field test's tolerance
  const float scale = std::abs(transform().lossyScale().y);
  BoardBox reach = field;
  reach.min = {reach.min.x - kReachMargin, reach.min.y - 0.55f * scale - kReachMargin};
  reach.max = {reach.max.x + kReachMargin, reach.max.y + kReachMargin};
  return reach;
}

void CharacterMessage::LateUpdate() {
  eng::Transform& t = transform();
  eng::Transform* speaker = t.parent();
  if (!speaker) return;
  if (isShown || t.worldVersion() != keptVersion_ || !(offset_ == keptOffset_)) {
    t.SetPosition(speaker->position() + offset_);
    if (t.rotation() != 0.f) t.SetRotation(0.f);
    (void)t.position();  // read, so the next change of it or of its speaker moves its version
    keptVersion_ = t.worldVersion();
    keptOffset_ = offset_;
  }
  if (!isShown) return;
  const eng::Vec3 feet = speaker->position();
  if (eng::Distance(feet, lastSeen_) > 1e-3f) {
    lastSeen_ = feet;
    restingFor_ = 0;
  } else if (restingFor_ < kRestFrames && ++restingFor_ == kRestFrames && PlacedFarFrom(feet)) {
    // Come to rest somewhere new on the board (not driven off it): placed again, once.
    CharacterController* c = speaker->gameObject().GetComponent<CharacterController>();
    if (c && board_space::Playfield().Overlap(board_space::ReadablePart(*c)) > 0) c->PlaceMessage();
  }
  // A speaker carried along (a turntable, a drag) takes its bubble with it: it stays on the field.
  const BoardBox box = WorldBox();
  const BoardBox field = board_space::Playfield();
  if (box.Empty() || box.Inside(field)) return;
  eng::Vec3 shift{0, 0, 0};
  if (box.min.x < field.min.x) shift.x = field.min.x - box.min.x;
  if (box.max.x > field.max.x) shift.x = field.max.x - box.max.x;
  if (box.min.y < field.min.y) shift.y = field.min.y - box.min.y;
  if (box.max.y > field.max.y) shift.y = field.max.y - box.max.y;
  t.SetPosition(t.position() + shift);
}

bool CharacterMessage::PlacedFarFrom(eng::Vec3 speakerFeet) const {
  return isShown && eng::Distance(speakerFeet, placedFor_) > kMoved;
}

void CharacterMessage::HideMessage() {
  eng::Log::Info("HideMessage");
  if (!isShown) return;
  eng::GameObject* left = anchors.size() > 0 ? anchors[0].Get() : nullptr;
  eng::GameObject* right = anchors.size() > 1 ? anchors[1].Get() : nullptr;
  TweenAnchors(left, right, 0.f, 90.f, -90.f);
  isShown = false;
  transform().TellWatcher();
}

void CharacterMessage::TweenAnchors(eng::GameObject* left, eng::GameObject* right, float scale,
                                    float leftAngle, float rightAngle) {
  eng::Sequence together = eng::Tweens::NewSequence(this);
  bool first = true;
  auto add = [&](eng::Tween t) {
    if (first)
      together.Append(t);
    else
      together.Join(t);
    first = false;
  };
  if (left) {
    add(eng::Tweens::Scale(left->transform(), scale, kAnimationDuration));
    add(eng::Tweens::Rotate(left->transform(), leftAngle, kAnimationDuration));
  }
  if (right) {
    add(eng::Tweens::Scale(right->transform(), scale, kAnimationDuration));
    add(eng::Tweens::Rotate(right->transform(), rightAngle, kAnimationDuration));
  }
}

void CharacterMessage::UpdateSpriteRendererSizes() {
  if (texts.empty() || spriteRenderers.empty()) return;
  eng::TextMesh* measured = texts[0].Get();
  if (!measured) return;

  // Measure at the widest the message may wrap, then narrow the wrap if the background ends up narrower.
  float widestWrap = std::max(maxWidth - 2 * textMargin, 1.f);
  for (const auto& t : texts)
    if (t) t->wrapWidth = widestWrap;
  measured->ForceUpdate();
  float w = measured->PreferredWidth();
  float h = measured->PreferredHeight();
  eng::Log::Info(eng::Str("Bubble text preferred size ", w, " x ", h));
  size_t length = Utf16Length(measured->text);
  if (w <= 0 || h <= 0) {
    eng::Vec2 bounds = measured->Bounds();
    w = bounds.x;
    h = bounds.y;
    eng::Log::Info(eng::Str("Bubble text measured from its bounds: ", w, " x ", h));
    if (w <= 0 || h <= 0) {
      w = std::max(0.25f * float(length), 1.f);
      h = 1.f;
      eng::Log::Info(eng::Str("Bubble text size estimated from its length: ", w, " x ", h));
    }
  }

  // Short texts are widened: a 10-character text is doubled, long ones tend to their own width.
  float factor = length > 0 ? 10.f / float(length) + 1.f : std::numeric_limits<float>::infinity();
  float width = 2 * paddingHorizontal + 0.75f * w * factor;
  if (width < minWidth)
    width = minWidth;
  else if (width > maxWidth)
    width = maxWidth;

  // The height is the text's at the chosen width: a text that fits on one line inside the background's
  // padding stays on that line; a longer one wraps with textMargin clear on both sides.
  // A line kept whole keeps a fifth of an em clear of the background's drawn edge (inside its outline); a
  // line that would need a background wider than the largest wraps instead.
  const float clear = frameEdge + std::max(paddingHorizontal, 0.2f * measured->fontSize);
  const bool keepWhole = w <= width - 2 * paddingHorizontal && w + 2 * clear <= maxWidth;
  if (keepWhole) width = std::max(width, w + 2 * clear);
  float wrap = width - 2 * textMargin;
  if (keepWhole) wrap = std::max(wrap, width - 2 * paddingHorizontal);
  if (wrap > 0 && wrap < widestWrap) {
    for (const auto& t : texts)
      if (t) t->wrapWidth = wrap;
    measured->ForceUpdate();
    float rewrapped = measured->PreferredHeight();
    if (rewrapped > 0) h = rewrapped;
  }

  float height = std::min(h + 3.f + 2 * paddingVertical, maxHeight);
  for (const auto& sr : spriteRenderers) {
    if (!sr) continue;
    sr->size = {width, height};
    eng::Log::Info(eng::Str("Bubble background size ", sr->size.x, " x ", sr->size.y));
  }
  backgroundSize_ = {width, height};
  transform().TellWatcher();
  LayOut(height, h);
}

void CharacterMessage::LayOut(float height, float messageHeight) {
  float width = backgroundSize_.x;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i]) continue;
    float x = width * 0.5f - frameInset;
    frames[i]->transform().SetLocalPosition({i == 0 ? -x : x, height * 0.5f, 0});
  }
  float top = height * 0.5f;
  for (const auto& t : textsName)
    if (t) t->transform().SetLocalPosition({0, top - nameLineFromTop, 0});
  for (const auto& t : texts)
    if (t) t->transform().SetLocalPosition({0, top - messageTopFromTop - messageHeight * 0.5f, 0});
}

}  // namespace game
