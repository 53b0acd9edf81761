#include "game/puzzle/CharacterMessage.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/tween/Tween.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterController.hpp"

namespace game {
namespace {

// The wall clock: a bubble's wait for its words' rasters gives the worker the same time however fast
// frames come.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Length of UTF-8 text in 16-bit units: one per code point, two for those beyond the basic plane.
size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}

// The gap between two boxes (0 when they touch or overlap).
float Gap(const BoardBox& a, const BoardBox& b) {
  const float dx = std::max({0.f, b.min.x - a.max.x, a.min.x - b.max.x});
  const float dy = std::max({0.f, b.min.y - a.max.y, a.min.y - b.max.y});
  return std::sqrt(dx * dx + dy * dy);
}

// The tail's picture, in bubble units: it reaches kTailReach out of the edge it sits on, is
// 2 x kTailHalf wide along it, and its middle sits kTailMiddle out of the edge.
constexpr float kTailReach = 0.55f;
constexpr float kTailHalf = 0.6f;
constexpr float kTailMiddle = 0.1f;
constexpr float kTailCorner = 1.2f;    // kept from the background's corners (its rounded frame)
constexpr float kTailMostTurn = 1.1f;  // radians the tail may lean from straight out of its edge

}  // namespace

bool CharacterMessage::ShowMessage(const std::string& message, const std::string& name, bool isLeft) {
  if (isShown && !texts.empty() && texts[0] && texts[0]->text == message) return false;
  eng::Log::Info(
      eng::Str("ShowMessage \"", message, "\" name \"", name, "\" side ", isLeft ? "left" : "right"));
  for (const auto& t : texts)
    if (t) t->text = message;
  for (const auto& t : textsName)
    if (t) t->text = name;
  narrowed_ = kOwnWidth;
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
  // Until it is placed: the tail under the background's whole width.
  tailBox_ = {{0, -kTailReach}, {backgroundSize_.x, 0}};
  tailBox_.min.x = isLeft ? frameInset - backgroundSize_.x : -frameInset;
  tailBox_.max.x = tailBox_.min.x + backgroundSize_.x;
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
  isShown = true;
  transform().TellWatcher();  // open, sized, sided: read again where it is kept
  waitingForWords_ = !WordsReady();
  if (waitingForWords_)
    wordsAskedAt_ = WallSeconds();
  else
    TweenAnchors(left, right, 1.f, 0.f, 0.f);
  return true;
}

bool CharacterMessage::WordsReady() const {
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return true;
  const size_t open = opensLeft_ ? 0 : 1;
  const eng::GameObject* anchor = open < anchors.size() ? anchors[open].Get() : nullptr;
  const float bubbleScale = std::abs(transform().lossyScale().y);
  bool ready = true;
  for (const auto* list : {&texts, &textsName}) {
    if (open >= list->size() || !(*list)[open]) continue;
    eng::TextMesh* text = (*list)[open].Get();
    // Its size once the anchor has grown to 1: the scales between the text and the bubble's root.
    float scale = bubbleScale;
    for (const eng::Transform* t = &text->transform(); t && t != &transform(); t = t->parent())
      if (!anchor || &t->gameObject() != anchor) scale *= std::abs(t->localScale().y);
    if (!text->PrepareShown(*camera, scale)) ready = false;
  }
  return ready;
}

BoardBox CharacterMessage::BoxAt(eng::Vec2 a, bool left, float scale) const {
  const float w = backgroundSize_.x * scale, h = backgroundSize_.y * scale, inset = frameInset * scale;
  const float x0 = left ? a.x - (w - inset) : a.x - inset;
  return {{x0, a.y}, {x0 + w, a.y + h}};
}

BoardBox CharacterMessage::WorldBox() const {
  if (!isShown || backgroundSize_.x <= 0) return {};
  const eng::Transform& t = transform();
  const eng::Vec3 p = t.position();
  return BoxAt({p.x, p.y}, opensLeft_, std::abs(t.lossyScale().y));
}

BoardBox CharacterMessage::TailBox() const {
  if (!isShown || !tailShown_ || backgroundSize_.x <= 0) return {};
  const eng::Transform& t = transform();
  const float scale = std::abs(t.lossyScale().y);
  const eng::Vec3 p = t.position();
  return {{p.x + tailBox_.min.x * scale, p.y + tailBox_.min.y * scale},
          {p.x + tailBox_.max.x * scale, p.y + tailBox_.max.y * scale}};
}

CharacterMessage::TailSpot CharacterMessage::TailFor(const BoardBox& box, const BoardBox& speaker,
                                                     float scale) {
  TailSpot tail;
  const eng::Vec2 mid{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f};
  const eng::Vec2 face{(speaker.min.x + speaker.max.x) * 0.5f, (speaker.min.y + speaker.max.y) * 0.5f};
  const float corner = kTailCorner * scale;
  auto along = [](float v, float lo, float hi) {
    return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f;
  };
  // The edge that faces the speaker most: the one across the wider of the two gaps.
  const float dx = std::max(speaker.min.x - box.max.x, box.min.x - speaker.max.x);
  const float dy = std::max(speaker.min.y - box.max.y, box.min.y - speaker.max.y);
  eng::Vec2 normal, target;
  if (dy >= dx || (dx <= 0 && dy <= 0)) {
    const bool below = face.y <= mid.y;
    normal = {0, below ? -1.f : 1.f};
    tail.base = {along(face.x, box.min.x + corner, box.max.x - corner), below ? box.min.y : box.max.y};
    target = {std::clamp(tail.base.x, speaker.min.x, speaker.max.x), below ? speaker.max.y : speaker.min.y};
  } else {
    const bool right = face.x >= mid.x;
    normal = {right ? 1.f : -1.f, 0};
    tail.base = {right ? box.max.x : box.min.x, along(face.y, box.min.y + corner, box.max.y - corner)};
    target = {right ? speaker.min.x : speaker.max.x, std::clamp(tail.base.y, speaker.min.y, speaker.max.y)};
  }
  // Pointing at the speaker, but never lying along its edge.
  const eng::Vec2 to = target - tail.base;
  float turn = std::atan2(to.y, to.x) - std::atan2(normal.y, normal.x);
  while (turn > 3.14159265f) turn -= 6.2831853f;
  while (turn < -3.14159265f) turn += 6.2831853f;
  if (to.x * to.x + to.y * to.y < 1e-8f) turn = 0;
  turn = std::clamp(turn, -kTailMostTurn, kTailMostTurn);
  const float c = std::cos(turn), s = std::sin(turn);
  tail.direction = {normal.x * c - normal.y * s, normal.x * s + normal.y * c};
  const eng::Vec2 edge{-normal.y, normal.x};
  const eng::Vec2 tip = tail.base + tail.direction * (kTailReach * scale);
  const eng::Vec2 a = tail.base + edge * (kTailHalf * scale), b = tail.base - edge * (kTailHalf * scale);
  tail.box = {{std::min({a.x, b.x, tip.x}), std::min({a.y, b.y, tip.y})},
              {std::max({a.x, b.x, tip.x}), std::max({a.y, b.y, tip.y})}};
  return tail;
}

BoardBox CharacterMessage::SpeakerPart(eng::Vec3 speakerFeet) const {
  if (const eng::Transform* speaker = transform().parent())
    if (const auto* c = speaker->gameObject().GetComponent<CharacterController>()) {
      BoardBox part = board_space::ReadablePart(*c);
      const eng::Vec3 shift = speakerFeet - speaker->position();
      part.min = {part.min.x + shift.x, part.min.y + shift.y};
      part.max = {part.max.x + shift.x, part.max.y + shift.y};
      return part;
    }
  return {{speakerFeet.x - 0.55f, speakerFeet.y + 0.15f}, {speakerFeet.x + 0.55f, speakerFeet.y + 1.3f}};
}

CharacterMessage::Spot CharacterMessage::Search(const std::vector<BoardBox>& keepClear,
                                                const std::vector<BoardBox>& emptySeats,
                                                const BoardBox& field, eng::Vec3 speakerFeet, bool preferLeft,
                                                float reachOut) const {
  const float scale = std::abs(transform().lossyScale().y);
  const eng::Vec2 home{speakerFeet.x + kOverHead.x, speakerFeet.y + kOverHead.y};
  const BoardBox speaker = SpeakerPart(speakerFeet);
  constexpr float kStep = 0.15f;
  constexpr float kOtherSide = 0.3f;    // a spot opened the other way must be this much nearer to win
  constexpr float kHomeWeight = 0.25f;  // of the anchor's distance from over the head, against the gap
  constexpr float kNoTail = 0.6f;       // a spot whose tail would cover something, shown without it
  // Every spot weighed lies in the field (its tail a little out of it), so only what reaches into that
  // band can cover one: the rest adds nothing to any sum, and a board of thousands weighs only the few
  // on screen, in the same order.
  const BoardBox reach = Reach(field);
  std::vector<BoardBox> near;
  for (const BoardBox& k : keepClear)
    if (reach.Overlap(k) > 0) near.push_back(k);
  std::vector<BoardBox> seats;
  for (const BoardBox& k : emptySeats)
    if (reach.Overlap(k) > 0) seats.push_back(k);
  const board_space::CoverGrid seatGrid(seats, reach);
  uint32_t seatHint = ~uint32_t{0};
  // What the empty seats under `box` cost: each its EmptySeatCost (a bubble), or its share alone (a tail).
  auto seatCost = [&](const BoardBox& box, bool tail) {
    if (seats.empty() || !(seatGrid.CoveredUpTo(box, 0.f, &seatHint) > 0)) return 0.f;
    float sum = 0;
    for (const BoardBox& k : seats) {
      const float area = (k.max.x - k.min.x) * (k.max.y - k.min.y);
      const float share = area > 0 ? box.Overlap(k) / area : 0.f;
      if (share > 0) sum += tail ? kEmptySeatShare * share : EmptySeatCost(share);
    }
    return sum;
  };
  const board_space::CoverGrid grid(near, reach);
  const bool plain = board_space::PlainCover();
  auto cover = [&](const BoardBox& box) {
    return plain ? board_space::Covered(box, near) : grid.Covered(box);
  };
  // The spot opened at anchor `a`: false where it is none of this search's (off the field, or farther
  // than reachOut from the speaker when nearOnly); else its box and its price before its tail and the
  // seats. Every term of a spot's price is at least 0, and the side's and the distance's are known
  // before the box is made: the nearest-first search below counts on both.
  auto weigh = [&](eng::Vec2 a, bool left, bool nearOnly, BoardBox& box, float& cost) {
    box = BoxAt(a, left, scale);
    if (!box.Inside(field)) return false;
    const float gap = Gap(box, speaker);
    if (nearOnly && gap > reachOut) return false;
    cost = gap + kHomeWeight * eng::Distance(eng::Vec3{a.x, a.y, 0}, eng::Vec3{home.x, home.y, 0}) +
           (left == preferLeft ? 0.f : kOtherSide);
    return true;
  };
  // The spot at `a` whose bubble `box` covers `onBox` and whose tail (spot.tail) would cover `onTail`:
  // what it covers and pays with its tail shown, where that covers at most the tolerance and costs less
  // than going without, and for the empty seats it covers.
  auto price = [&](eng::Vec2 a, bool left, const BoardBox& box, float onBox, float onTail, float cost,
                   Spot& spot) {
    float covered = onBox + onTail;
    float paid = cost;
    const float onSeats = seatCost(box, false);
    // The small tail over a seat's edge costs only its share; over a face it goes.
    float tailOnSeatCost = seatCost(spot.tail.box, true);
    // The tail would cover something: none, for a price (also where that is cheaper than its seats).
    if (covered > onBox + 1e-4f || kNoTail < tailOnSeatCost) {
      spot.tail.shown = false;
      covered = onBox;
      tailOnSeatCost = 0;
      paid += kNoTail;
    }
    paid += onSeats + tailOnSeatCost;
    spot.covered = covered;
    spot.cost = paid;
    spot.seats = onSeats;
    spot.at = a;
    spot.left = left;
  };
  // The spots are the field's grid of kStep, after the one over the head; near the speaker only those
  // whose bubble can be near: columns i0..i1 and rows j0..j1 (none where i1 < i0 or j1 < j0).
  struct Grid {
    int i0, i1, j0, j1;
  };
  auto gridOf = [&](bool nearOnly) {
    float x0 = field.min.x, x1 = field.max.x, y0 = field.min.y, y1 = field.max.y;
    if (nearOnly) {
      const float w = backgroundSize_.x * scale, h = backgroundSize_.y * scale;
      x0 = std::max(x0, speaker.min.x - reachOut - w);
      x1 = std::min(x1, speaker.max.x + reachOut + w);
      y0 = std::max(y0, speaker.min.y - reachOut - h);
      y1 = std::min(y1, speaker.max.y + reachOut);
    }
    // The last index whose coordinate is at most `to` (coordinates grow with the index).
    auto last = [](float from, int first, float to) {
      int k = std::max(first - 1, int(std::floor((to - from) / kStep)));
      while (k >= first && from + float(k) * kStep > to) --k;
      while (from + float(k + 1) * kStep <= to) ++k;
      return k;
    };
    Grid g;
    g.i0 = std::max(0, int(std::ceil((x0 - field.min.x) / kStep)));
    g.j0 = std::max(0, int(std::ceil((y0 - field.min.y) / kStep)));
    g.i1 = last(field.min.x, g.i0, x1);
    g.j1 = last(field.min.y, g.j0, y1);
    return g;
  };
  auto at = [&](int i, int j) {
    return eng::Vec2{field.min.x + float(i) * kStep, field.min.y + float(j) * kStep};
  };

  // Every spot in order, either side (the preferred first): the one that covers least, the cheapest of
  // those (the first of equals).
  auto scanAll = [&](bool nearOnly, Spot& best) {
    auto consider = [&](eng::Vec2 a, bool left) {
      BoardBox box;
      float cost = 0;
      if (!weigh(a, left, nearOnly, box, cost)) return;
      // No dearer spot can win once the best covers nothing (no sum is below nothing): not summed. The
      // seats under the bubble are part of the price.
      if (!plain && !(best.covered - 1e-4f > 0) &&
          !(cost < best.cost && cost + seatCost(box, false) < best.cost))
        return;
      const float onBox = plain ? cover(box) : grid.CoveredUpTo(box, best.covered + 1e-4f);
      if (!plain && !(onBox < best.covered + 1e-4f)) return;  // already worse, tail or none
      Spot spot;
      spot.tail = TailFor(box, speaker, scale);
      price(a, left, box, onBox, cover(spot.tail.box), cost, spot);
      if (spot.covered < best.covered - 1e-4f ||
          (spot.covered < best.covered + 1e-4f && spot.cost < best.cost))
        best = spot;
    };
    const Grid g = gridOf(nearOnly);
    for (bool left : {preferLeft, !preferLeft}) {
      consider(home, left);
      for (int j = g.j0; j <= g.j1; ++j)
        for (int i = g.i0; i <= g.i1; ++i) consider(at(i, j), left);
    }
  };

  // Nearest first. Where some spot covers next to nothing (at most kNone), the scan's pick is the
  // cheapest of those (the first of equals in its order): within its 1e-4 tolerance each of them
  // displaces a dearer one and a spot covering more than kSome, and none of those displaces it; only a
  // spot in between (a sliver the tolerance may chain) at most as dear could change that. A spot's
  // price is at least kHomeWeight x its anchor's distance from over the head, plus its side's, plus,
  // for an anchor above the speaker's top, that height (its bubble's bottom edge is at the anchor). So
  // the rows are weighed from the head's outwards, the cheapest first, each from under the head
  // outwards, and each stops where none further out can be as cheap as the cheapest found; only spots
  // not dearer than it are summed, and only as far as kSome. Where none covers next to nothing, or a
  // sliver is as cheap, the scan decides.
  auto nearestFirst = [&](Spot& best) {
    constexpr float kNone = 4e-5f, kSome = 1.6e-4f;
    constexpr float kRounding = 1e-4f;  // more than a price's sums may round away
    const Grid g = gridOf(true);
    float sliverCost = std::numeric_limits<float>::infinity();  // the cheapest spot covering a sliver
    uint64_t bestOrder = ~uint64_t{0};
    uint32_t boxHint = ~0u, tailHint = ~0u;
    auto consider = [&](eng::Vec2 a, bool left, uint64_t order) {
      BoardBox box;
      float cost = 0;
      if (!weigh(a, left, true, box, cost) || cost > best.cost) return;
      const float onBox = grid.CoveredUpTo(box, kSome, &boxHint);
      if (onBox > kSome) return;  // covers: never the pick while a spot covers next to nothing
      if (onBox > kNone) {
        sliverCost = std::min(sliverCost, cost);
        return;
      }
      Spot spot;
      spot.tail = TailFor(box, speaker, scale);
      // Exact up to 2e-4, else more: either way a tail the scan would go without.
      price(a, left, box, onBox, grid.CoveredUpTo(spot.tail.box, 2e-4f, &tailHint), cost, spot);
      if (spot.covered > kNone) {
        sliverCost = std::min(sliverCost, cost);
        return;
      }
      if (spot.cost < best.cost || (spot.cost == best.cost && order < bestOrder)) {
        best = spot;
        bestOrder = order;
      }
    };
    // The distance part of a price, rounded as weigh rounds it; and the height over the speaker's top.
    auto nearness = [&](eng::Vec2 a) {
      return kHomeWeight * eng::Distance(eng::Vec3{a.x, a.y, 0}, eng::Vec3{home.x, home.y, 0});
    };
    auto above = [&](float y) { return std::max(0.f, y - speaker.max.y); };
    const bool spots = g.i0 <= g.i1 && g.j0 <= g.j1;
    const uint64_t width = spots ? uint64_t(g.i1 - g.i0 + 1) : 0;
    // The grid's column and row nearest to over the head.
    const int ic = spots ? std::clamp(int(std::lround((home.x - field.min.x) / kStep)), g.i0, g.i1) : 0;
    const int jc = spots ? std::clamp(int(std::lround((home.y - field.min.y) / kStep)), g.j0, g.j1) : 0;
    for (bool left : {preferLeft, !preferLeft}) {
      const float side = left == preferLeft ? 0.f : kOtherSide;
      const uint64_t sideOrder = left == preferLeft ? 0 : uint64_t{1} << 62;
      if (side > best.cost) break;
      consider(home, left, sideOrder);
      if (!spots) continue;
      // Row j's cheapest spot is at least this dear; the rows up from jc (their height over the head
      // counts) and those down from it (their distance only) grow dearer one after the other.
      auto rowBound = [&](int j, bool up) {
        const float y = at(ic, j).y;
        return kHomeWeight * std::abs(y - home.y) + (up ? above(y) : 0.f) + side - kRounding;
      };
      auto row = [&](int j) {
        const float rise = above(at(ic, j).y) + side - kRounding;
        const uint64_t rowOrder = sideOrder + 1 + uint64_t(j - g.j0) * width;
        for (int i = ic; i <= g.i1; ++i) {
          const eng::Vec2 a = at(i, j);
          if (nearness(a) + rise > best.cost) break;
          consider(a, left, rowOrder + uint64_t(i - g.i0));
        }
        for (int i = ic - 1; i >= g.i0; --i) {
          const eng::Vec2 a = at(i, j);
          if (nearness(a) + rise > best.cost) break;
          consider(a, left, rowOrder + uint64_t(i - g.i0));
        }
      };
      constexpr float kNoRow = std::numeric_limits<float>::infinity();
      for (int up = jc, down = jc - 1; up <= g.j1 || down >= g.j0;) {
        const float upBound = up <= g.j1 ? rowBound(up, true) : kNoRow;
        const float downBound = down >= g.j0 ? rowBound(down, false) : kNoRow;
        if (upBound > best.cost && downBound > best.cost) break;
        row(upBound <= downBound ? up++ : down--);
      }
    }
    return std::isfinite(best.cost) && sliverCost > best.cost;
  };

  Spot best;
  if (!plain && nearestFirst(best)) {
    ++Tally().nearestFirst;
  } else {
    ++Tally().scanned;
    best = Spot{};
    scanAll(true, best);
    // Only when no near spot lies on the field (a speaker at its very edge) is the whole field weighed.
    if (!std::isfinite(best.cost)) scanAll(false, best);
  }
  return best;
}

CharacterMessage::SearchTally& CharacterMessage::Tally() {
  static SearchTally tally;
  return tally;
}

void CharacterMessage::PlaceClear(const std::vector<BoardBox>& keepClear, const BoardBox& field,
                                  eng::Vec3 speakerFeet, bool preferLeft,
                                  const std::vector<BoardBox>& emptySeats) {
  if (backgroundSize_.x <= 0) return;
  if (narrowed_ != kOwnWidth) {
    narrowed_ = kOwnWidth;
    UpdateSpriteRendererSizes();
  }
  // Nearest first: within kNearReach of the speaker, at the bubble's own width, then with its words
  // wrapped to minWidth and last to narrowestWidth (a crowded board: a column between two vehicles);
  // a spot clear of faces and seats ends the search. With none clear of faces, a little farther out
  // (kFarReach); with none there either, the near spot that covers least.
  Spot nearest, best;
  int nearestNarrow = kOwnWidth, bestNarrow = kOwnWidth;
  auto better = [](const Spot& a, const Spot& b) {
    return a.covered < b.covered - 1e-4f || (a.covered < b.covered + 1e-4f && a.cost < b.cost);
  };
  for (float reach : {kNearReach, kFarReach, std::numeric_limits<float>::infinity()}) {
    float lastWidth = -1;
    for (int narrow : {kOwnWidth, kMinWidth, kNarrowest}) {
      if (narrowed_ != narrow) {
        narrowed_ = narrow;
        UpdateSpriteRendererSizes();
      }
      if (backgroundSize_.x > lastWidth - 1e-3f && lastWidth > 0) continue;  // no narrower than before
      lastWidth = backgroundSize_.x;
      if (narrow != kOwnWidth && naturalHeight_ > HeightCap()) continue;  // its words would not fit
      Spot found = Search(keepClear, emptySeats, field, speakerFeet, preferLeft, reach);
      if (narrow == kNarrowest) found.cost += kNarrowestWords;
      if (reach == kNearReach && better(found, nearest)) {
        nearest = found;
        nearestNarrow = narrow;
      }
      if (better(found, best)) {
        best = found;
        bestNarrow = narrow;
      }
      // Clear of faces and seats (but slivers): done; clear of faces only: narrower words may miss the
      // seats.
      if (best.covered <= 1e-4f && best.seats < kEmptySeat) break;
    }
    if (best.covered <= 1e-4f) break;
  }
  if (!(best.covered <= 1e-4f) && std::isfinite(nearest.cost)) {
    best = nearest;
    bestNarrow = nearestNarrow;
  }
  if (narrowed_ != bestNarrow) {
    narrowed_ = bestNarrow;
    UpdateSpriteRendererSizes();
  }
  const float scale = std::abs(transform().lossyScale().y);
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
  // The tail on the edge facing the speaker, pointing at it (anchor units, the anchor at the spot).
  const TailSpot& tail = best.tail;
  const float inv = scale > 0 ? 1.f / scale : 1.f;
  tailBox_ = {{(tail.box.min.x - best.at.x) * inv, (tail.box.min.y - best.at.y) * inv},
              {(tail.box.max.x - best.at.x) * inv, (tail.box.max.y - best.at.y) * inv}};
  const eng::Vec2 middle = (tail.base - best.at) * inv + tail.direction * kTailMiddle;
  const float degrees = std::atan2(tail.direction.y, tail.direction.x) * 57.2957795f + 90.f;
  tailShown_ = tail.shown;
  for (const auto& t : tails)
    if (t) {
      t->SetActive(tailShown_);
      t->transform().SetLocalPosition({middle.x, middle.y, 0});
      t->transform().SetLocalRotation(degrees);
    }
  transform().TellWatcher();  // its side and tail may have changed where its place did not
  LateUpdate();
}

BoardBox CharacterMessage::Reach(const BoardBox& field) const {
  constexpr float kReachMargin = 0.01f;  // more than the field test's tolerance
  const float scale = std::abs(transform().lossyScale().y);
  // The tail may sit on any edge of a spot at the field's border.
  const float tailOut = kTailReach * scale + kReachMargin;
  BoardBox reach = field;
  reach.min = {reach.min.x - tailOut, reach.min.y - tailOut};
  reach.max = {reach.max.x + tailOut, reach.max.y + tailOut};
  return reach;
}

void CharacterMessage::LateUpdate() {
  if (waitingForWords_ && (WordsReady() || WallSeconds() - wordsAskedAt_ >= kMaxWordsWait)) {
    waitingForWords_ = false;
    TweenAnchors(anchors.size() > 0 ? anchors[0].Get() : nullptr,
                 anchors.size() > 1 ? anchors[1].Get() : nullptr, 1.f, 0.f, 0.f);
  }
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
  waitingForWords_ = false;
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
  const float narrowest = std::min(minWidth, narrowestWidth);
  const float widest = narrowed_ == kNarrowest ? narrowest : narrowed_ == kMinWidth ? minWidth : maxWidth;
  const float least = narrowed_ == kNarrowest ? narrowest : minWidth;
  float widestWrap = std::max(widest - 2 * textMargin, 1.f);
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
  if (width < least)
    width = least;
  else if (width > widest)
    width = widest;

  // The height is the text's at the chosen width: a text that fits on one line inside the background's
  // padding stays on that line; a longer one wraps with textMargin clear on both sides.
  // A line kept whole keeps a fifth of an em clear of the background's drawn edge (inside its outline); a
  // line that would need a background wider than the largest wraps instead.
  const float clear = frameEdge + std::max(paddingHorizontal, 0.2f * measured->fontSize);
  const bool keepWhole = w <= width - 2 * paddingHorizontal && w + 2 * clear <= widest;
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

  naturalHeight_ = h + 3.f + 2 * paddingVertical;
  float height = std::min(naturalHeight_, HeightCap());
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
