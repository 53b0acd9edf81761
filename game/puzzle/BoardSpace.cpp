/*
 * Gathers the boxes on the board that must stay readable and measures how much of them a candidate
 * box would cover. The current level supplies the characters, bubbles, marks and free seats; with
 * no current level the lists come back empty. KeepClear collects faces and bubbles,
 * BubbleKeepClear appends the marks, and the variants taking `within` drop whatever shares no area
 * with it. Covered sums the overlaps directly, while CoverGrid buckets one list once and then
 * answers many questions with the same sums. Playfield gives the limits of the board from the
 * camera.
 */
#include "game/puzzle/BoardSpace.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/KeptSpace.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {
// Shares of the screen's height the HUD (its buttons and labels hanging below the bar) and the banner
// take; the board keeps clear of them.
constexpr float kHudShare = 0.15f;
constexpr float kBannerShare = 0.085f;
constexpr float kSideMargin = 0.1f;  // world units kept free at the screen's left and right edges
}  // namespace

// The sides are tested before multiplying because two boxes apart on both axes give two negative
// lengths, whose product would look like a shared area. Boxes spanning 0..2 and 1..3 on both axes
// share 1 * 1 = 1.
float BoardBox::Overlap(const BoardBox& o) const {
  if (Empty() || o.Empty()) return 0;
  float w = std::min(max.x, o.max.x) - std::max(min.x, o.min.x);
  float h = std::min(max.y, o.max.y) - std::max(min.y, o.min.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The tolerance of 1e-4 lets a box that was pushed exactly against an edge still count as inside
// after float rounding.
bool BoardBox::Inside(const BoardBox& outer) const {
  return min.x >= outer.min.x - 1e-4f && min.y >= outer.min.y - 1e-4f && max.x <= outer.max.x + 1e-4f &&
         max.y <= outer.max.y + 1e-4f;
}

// An empty box is left out rather than merged, since its corner would otherwise stretch the result
// towards a place where nothing is.
BoardBox BoardBox::Union(const BoardBox& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y)},
          {std::max(max.x, o.max.x), std::max(max.y, o.max.y)}};
}

void BoardMark::AddBoxes(std::vector<BoardBox>& out) const {
  for (const auto& ref : pictures)
    if (const eng::SpriteRenderer* picture = ref.Get();
        picture && picture->enabled() && picture->gameObject().activeInHierarchy()) {
      const eng::Rect r = picture->WorldBounds();
      const BoardBox box{{r.x, r.y}, {r.x + r.w, r.y + r.h}};
      if (!box.Empty()) out.push_back(box);
    }
  // Screen pictures need a camera to be turned into world boxes; without a main camera they are
  // skipped and the other two kinds are still added.
  if (const eng::Camera* camera = eng::Camera::main())
    for (const auto& ref : screenPictures)
      if (const eng::RectTransform* rect = ref.Get(); rect && rect->gameObject().activeInHierarchy()) {
        eng::Vec2 corners[4];
        rect->GetScreenCorners(corners);
        // Starts inside out, so the first point sets both ends. Each corner is tried moved by -pad
        // and by +pad on both axes, so the box grows by the padding on every side whichever order
        // the corners come in, and also when the picture is turned.
        BoardBox box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        const float pad = screenPadding;
        for (const eng::Vec2& c : corners)
          for (const eng::Vec2 d : {eng::Vec2{-pad, -pad}, eng::Vec2{pad, pad}}) {
            const eng::Vec3 p = camera->ScreenToWorldPoint({c.x + d.x, c.y + d.y, 0});
            box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
            box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
          }
        if (!box.Empty()) out.push_back(box);
      }
  const eng::GameObject* anchor = follows ? follows.Get() : &gameObject();
  if (!anchor || boxes.empty()) return;
  const eng::Vec3 at = anchor->transform().position();
  for (const BoardBox& b : boxes)
    out.push_back({{b.min.x + at.x, b.min.y + at.y}, {b.max.x + at.x, b.max.y + at.y}});
}

// Placing a bubble again collects the marks itself through BubbleKeepClear, so the boxes gathered
// here serve only to find the bubbles that need it. The mark must already be where it will stay
// when this is called.
void BoardMark::MoveBubblesOff() const {
  LevelContainer* level = LevelContainer::Current();
  if (!level) return;
  std::vector<BoardBox> mine;
  AddBoxes(mine);
  if (mine.empty()) return;
  for (const auto& ref : level->activeCharacters) {
    CharacterController* c = ref.Get();
    CharacterMessage* bubble = c ? c->characterMessage.Get() : nullptr;
    if (!bubble || !bubble->isShown || !c->gameObject().activeInHierarchy()) continue;
    const BoardBox box = bubble->WorldBox(), tail = bubble->TailBox();
    if (board_space::Covered(box, mine) > 0 || board_space::Covered(tail, mine) > 0) c->PlaceMessage();
  }
}

namespace board_space {

BoardBox ReadablePart(const CharacterController& character) {
  // All four corners are transformed because a turned character's rectangle is no longer upright;
  // the result is the upright box around it, which is larger than the rectangle while it is
  // turned.
  const eng::Transform& t = character.transform();
  BoardBox box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (eng::Vec3 corner : {eng::Vec3{-0.55f, 0.15f, 0}, eng::Vec3{0.55f, 0.15f, 0},
                           eng::Vec3{-0.55f, 1.3f, 0}, eng::Vec3{0.55f, 1.3f, 0}}) {
    eng::Vec3 p = t.TransformPoint(corner);
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

// For each character the order is bubble, tail, then readable part, and the debug comparison in
// the variant with `within` relies on it. Only the bubble of `skipBubbleOf` is left out: its face
// stays in the list, so a speaker's bubble keeps off its own speaker too.
std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf) {
  std::vector<BoardBox> out;
  LevelContainer* level = LevelContainer::Current();
  if (!level) return out;
  for (const auto& ref : level->activeCharacters) {
    CharacterController* c = ref.Get();
    if (!c || !c->gameObject().activeInHierarchy()) continue;
    if (c->transform().lossyScale().x < 0.05f) continue;  // not grown in yet
    CharacterMessage* bubble = c->characterMessage.Get();
    if (bubble && bubble->isShown && c != skipBubbleOf) {
      out.push_back(bubble->WorldBox());
      if (const BoardBox tail = bubble->TailBox(); !tail.Empty()) out.push_back(tail);
    }
    out.push_back(ReadablePart(*c));
  }
  return out;
}

void AddMarks(std::vector<BoardBox>& out) {
  LevelContainer* level = LevelContainer::Current();
  if (!level) return;
  level->world().ForEachObjectOfType<BoardMark>([&](const BoardMark* mark) {
    if (mark->enabled()) mark->AddBoxes(out);
  });
}

std::vector<BoardBox> BubbleKeepClear(const CharacterController* speaker) {
  std::vector<BoardBox> out = KeepClear(speaker);
  AddMarks(out);
  return out;
}

// Characters come first and marks after them, as in the unfiltered list, so that sums over the two
// lists add their shares in the same order.
std::vector<BoardBox> BubbleKeepClear(const CharacterController* speaker, const BoardBox& within) {
  std::vector<BoardBox> out = KeepClear(speaker, within);
  std::vector<BoardBox> marks;
  AddMarks(marks);
  for (const BoardBox& b : marks)
    if (within.Overlap(b) > 0) out.push_back(b);
  return out;
}

std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf, const BoardBox& within) {
  std::vector<BoardBox> out;
  LevelContainer* level = LevelContainer::Current();
  if (!level) return out;
  level->Space().KeepClear(skipBubbleOf, within, out);
#ifndef NDEBUG
  // The four-iterator std::equal also compares lengths, so a missing box, an extra one or a
  // changed order are all reported.
  std::vector<BoardBox> walked;
  for (const BoardBox& b : KeepClear(skipBubbleOf))
    if (within.Overlap(b) > 0) walked.push_back(b);
  auto same = [](const BoardBox& a, const BoardBox& b) { return a.min == b.min && a.max == b.max; };
  if (!std::equal(walked.begin(), walked.end(), out.begin(), out.end(), same))
    eng::Log::Error("Level " + level->levelData.levelId +
                    ": the kept space missed a change (keep-clear boxes)");
#endif
  return out;
}

std::vector<BoardBox> EmptySeats(const BoardBox& within) {
  std::vector<BoardBox> out;
  LevelContainer* level = LevelContainer::Current();
  if (!level || within.Empty()) return out;
  // A seat's picture stands above the seat's point, less than this far from it.
  constexpr float kPictureReach = 1.5f;
  const eng::Vec2 mid = (within.min + within.max) * 0.5f;
  // Half the diagonal reaches the corners of `within` from its middle. For a 4 by 3 box that is
  // 2.5, and with the picture's reach seats are looked up within 4 units. The circle takes in too
  // much, so the overlap test below decides.
  const float radius = 0.5f * eng::Distance(eng::Vec3{within.min.x, within.min.y, 0},
                                            eng::Vec3{within.max.x, within.max.y, 0});
  std::vector<uint32_t> near;
  level->Space().SeatsNear({mid.x, mid.y, 0}, radius + kPictureReach, near);
  for (uint32_t i : near) {
    if (i >= level->activeSeats.size()) continue;
    SeatController* seat = level->activeSeats[i].Get();
    if (!seat || seat->currentCharacter || !seat->gameObject().activeInHierarchy() || !level->IsInPlay(seat))
      continue;
    const eng::SpriteRenderer* picture = seat->gameObject().GetComponentInChildren<eng::SpriteRenderer>();
    if (!picture || !picture->enabled()) continue;
    const eng::Rect r = picture->WorldBounds();
    const BoardBox box{{r.x, r.y}, {r.x + r.w, r.y + r.h}};
    if (within.Overlap(box) > 0) out.push_back(box);
  }
  return out;
}

// With a camera at y 0 and a half height of 8, the top is 8 - 16 * 0.15 = 5.6 and the bottom -8 +
// 16 * 0.085 = -6.64. Without a camera the same view of 16 units in height is assumed.
BoardBox Playfield() {
  float top = 8, bottom = -8, halfWidth = 4.5f;
  if (const eng::Camera* camera = eng::Camera::main()) {
    eng::Vec3 c = camera->transform().position();
    float half = camera->orthographicSize;
    top = c.y + half;
    bottom = c.y - half;
    halfWidth = half * camera->aspect();
    top -= 2 * half * kHudShare;
    bottom += 2 * half * kBannerShare;
    return {{c.x - halfWidth + kSideMargin, bottom}, {c.x + halfWidth - kSideMargin, top}};
  }
  return {{-halfWidth + kSideMargin, bottom + 16 * kBannerShare},
          {halfWidth - kSideMargin, top - 16 * kHudShare}};
}

// Where boxes of the list overlap each other the common area counts once per box, so the sum can
// exceed the area of `box`. It ranks spots and is no true covered area.
float Covered(const BoardBox& box, const std::vector<BoardBox>& keepClear) {
  float sum = 0;
  for (const BoardBox& k : keepClear) sum += box.Overlap(k);
  return sum;
}

namespace {
bool gPlainCover = false;
}  // namespace

// CoverGrid does not look at this flag; code choosing between the grid and the plain sum has to
// ask PlainCover().
void SetPlainCover(bool plain) { gPlainCover = plain; }
bool PlainCover() { return gPlainCover; }

// Keeps a reference to `boxes`, so the list must outlive the grid and stay unchanged. With an
// empty area or a cell size that is not positive, columns_ stays 0 and the questions fall back to
// the plain sum.
CoverGrid::CoverGrid(const std::vector<BoardBox>& boxes, const BoardBox& area, float cell)
    : boxes_(boxes), origin_(area.min), cell_(cell) {
  if (area.Empty() || !(cell > 0)) return;
  columns_ = std::max(1, Column(area.max.x) + 1);
  rows_ = std::max(1, Row(area.max.y) + 1);
  start_.assign(size_t(columns_) * rows_ + 1, 0);
  // Boxes reaching past the area are clamped into its border cells instead of being dropped.
  // Questions are clamped the same way, so the two still meet in a common cell.
  auto cellsOf = [&](const BoardBox& b, auto&& visit) {
    if (b.Empty()) return;
    const int c0 = std::clamp(Column(b.min.x), 0, columns_ - 1),
              c1 = std::clamp(Column(b.max.x), 0, columns_ - 1);
    const int r0 = std::clamp(Row(b.min.y), 0, rows_ - 1), r1 = std::clamp(Row(b.max.y), 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) visit(size_t(r) * columns_ + c);
  };
  // Counts go one slot ahead, so the running sum turns them into start positions: cells holding 2,
  // 0 and 1 entries give 0, 2, 2, 3. `fill` is a moving copy of those starts, and taking boxes by
  // rising index keeps each cell's entries ascending.
  for (const BoardBox& b : boxes_) cellsOf(b, [&](size_t k) { ++start_[k + 1]; });
  for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  entries_.resize(start_.back());
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (uint32_t i = 0; i < boxes_.size(); ++i) cellsOf(boxes_[i], [&](size_t k) { entries_[fill[k]++] = i; });
  seen_.assign(boxes_.size(), 0);
}

int CoverGrid::Column(float x) const { return int(std::floor((x - origin_.x) / cell_)); }
int CoverGrid::Row(float y) const { return int(std::floor((y - origin_.y) / cell_)); }

template <class F>
void CoverGrid::ForEachNear(const BoardBox& box, F&& visit) const {
  // A box sharing area with `box` shares a point p with it; p's cell lies in both boxes' cell ranges
  // (the cell of a coordinate only grows with it), so every box that adds something is visited.
  const int c0 = std::clamp(Column(box.min.x), 0, columns_ - 1),
            c1 = std::clamp(Column(box.max.x), 0, columns_ - 1);
  const int r0 = std::clamp(Row(box.min.y), 0, rows_ - 1), r1 = std::clamp(Row(box.max.y), 0, rows_ - 1);
  // A box lying in several cells is taken once by stamping it with the question's number, which
  // avoids clearing seen_ each time. When the counter wraps to 0 the stamps are cleared, or old
  // ones could match again. These writes happen in const methods, so one grid cannot serve two
  // threads at once.
  if (++question_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    question_ = 1;
  }
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const size_t k = size_t(r) * columns_ + c;
      for (uint32_t e = start_[k]; e < start_[k + 1]; ++e) {
        const uint32_t i = entries_[e];
        if (seen_[i] == question_) continue;
        seen_[i] = question_;
        if (!visit(i)) return;
      }
    }
}

// With a limit of 0.5, shares of 0.2 and 0.7 may return 0.7 without finishing the sum, while
// shares of 0.3 and 0.4 are both below it and give the full 0.7. A caller may therefore compare a
// result above the limit with the limit, but not with other results.
float CoverGrid::CoveredUpTo(const BoardBox& box, float limit, uint32_t* hint) const {
  if (hint && *hint < boxes_.size()) {
    const float a = box.Overlap(boxes_[*hint]);
    if (a > limit) return a;
  }
  if (columns_ == 0 || box.Empty()) return board_space::Covered(box, boxes_);
  // A sum of areas is at least each of them: one above `limit` settles it. Nothing shared sums to
  // exactly nothing in any order; only small shares need the sum in the list's order.
  float over = 0;
  bool shares = false;
  ForEachNear(box, [&](uint32_t i) {
    const float a = box.Overlap(boxes_[i]);
    if (a > limit) {
      over = a;
      if (hint) *hint = i;
    }
    shares = shares || a > 0;
    return !(over > 0);
  });
  if (over > 0) return over;
  return shares ? Covered(box) : 0.f;
}

float CoverGrid::Covered(const BoardBox& box) const {
  if (columns_ == 0 || box.Empty()) return board_space::Covered(box, boxes_);
  // Clearing keeps the allocated room, so repeated questions reuse it.
  picked_.clear();
  ForEachNear(box, [&](uint32_t i) {
    picked_.push_back(i);
    return true;
  });
  std::sort(picked_.begin(), picked_.end());  // the list's order, so the sum rounds as the plain one
  float sum = 0;
  for (uint32_t i : picked_) sum += box.Overlap(boxes_[i]);
  return sum;
}

}  // namespace board_space

}  // namespace game
