/*
 * Checks that placements compose through parents, that changes show up in version numbers and
 * reach watchers, and that children keep their order. Expected values are worked out by hand for
 * angles in degrees turning counter-clockwise. Both change tests read the transforms between
 * steps, because a watched transform tells once and then stays quiet until it is read. Their cases
 * run in sequence on one world, so each starts from the placement the last one left.
 */
#include "engine/core/Transform.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/MoveWatcher.hpp"
#include "engine/core/World.hpp"

using namespace eng;

namespace {

// Compares each axis within 0.0001, as turning by 90 degrees can leave small rounding errors in
// the floats.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldPlacementComposesParentsAndSetParentKeepsWhatWasAsked) {
  World w;
  GameObject* parent = w.CreateObject("parent");
  parent->transform().SetLocalPosition({2, 0, 0});
  parent->transform().SetLocalRotation(90);
  parent->transform().SetLocalScale(2);
  GameObject* child = w.CreateObject("child", parent);
  child->transform().SetLocalPosition({1, 0, 0});
  child->transform().SetLocalRotation(10);

  Transform& t = child->transform();
  // (1, 0, 0) doubled is (2, 0, 0), turned by 90 degrees (0, 2, 0), and moved by the parent's (2,
  // 0, 0) gives (2, 2, 0).
  ExpectNear(t.position(), {2, 2, 0});
  EXPECT_NEAR(t.rotation(), 100, 1e-4f);
  ExpectNear(t.lossyScale(), {2, 2, 2});
  ExpectNear(parent->transform().up(), {-1, 0, 0});
  ExpectNear(parent->transform().right(), {0, 1, 0});
  ExpectNear(t.InverseTransformPoint(t.TransformPoint({0.5f, -3, 1})), {0.5f, -3, 1});

  t.SetPosition({0, 4, 0});
  // Undone in reverse: (0, 4, 0) less (2, 0, 0) is (-2, 4, 0), turned back by 90 degrees (4, 2,
  // 0), halved (2, 1, 0).
  ExpectNear(t.localPosition(), {2, 1, 0});  // through the turned, doubled parent

  t.SetParent(nullptr, true);
  ExpectNear(t.position(), {0, 4, 0});
  EXPECT_NEAR(t.rotation(), 100, 1e-4f);
  // With no parent left, the child's own scale has to take over the parent's factor of 2.
  ExpectNear(t.localScale(), {2, 2, 2});
  EXPECT_EQ(parent->transform().childCount(), 0);

  t.SetParent(&parent->transform(), false);  // keeps the local placement instead
  ExpectNear(t.localPosition(), {0, 4, 0});
  parent->transform().SetParent(&t);  // never under its own subtree
  EXPECT_EQ(parent->transform().parent(), nullptr);
}

// What draws a transform redraws it when its world version moves: a change moves the versions of the
// transform and of everything under it, setting the value it already has moves none.
TEST(Transform, WorldVersionMovesForChangesBelowThemAndNotForTheSameValueAgain) {
  World w;
  GameObject* parent = w.CreateObject("parent");
  GameObject* child = w.CreateObject("child", parent);
  GameObject* other = w.CreateObject("other");
  Transform& p = parent->transform();
  p.SetLocalPosition({1, 2, 0});
  p.SetLocalRotation(30);
  p.SetLocalScale(2);
  // Each entry repeats a value set just above. p has no parent, so its world position is also its
  // local one.
  const std::vector<std::pair<const char*, std::function<void()>>> sameAgain = {
      {"the same position",
       [&] {
         p.SetLocalPosition({1, 2, 0});
       }},
      {"the same rotation", [&] { p.SetLocalRotation(30); }},
      {"the same scale", [&] { p.SetLocalScale(2); }},
      {"the same world position", [&] { p.SetPosition(p.position()); }},
  };
  // Each step must set something new, or no version would move: the scale goes from (2, 2, 2) to
  // (2, 1, 1).
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a position",
       [&] {
         p.SetLocalPosition({1, 3, 0});
       }},
      {"a rotation", [&] { p.SetLocalRotation(45); }},
      {"a scale",
       [&] {
         p.SetLocalScale({2, 1, 1});
       }},
  };
  auto versions = [&] {
    (void)child->transform().position();  // read: clean again
    (void)other->transform().position();
    // make_tuple copies the numbers, so a later change can't alter what the caller kept from
    // before.
    return std::make_tuple(p.worldVersion(), child->transform().worldVersion(),
                           other->transform().worldVersion());
  };
  for (const auto& [name, step] : sameAgain) {
    const auto before = versions();
    step();
    EXPECT_EQ(versions(), before) << name;
  }
  for (const auto& [name, step] : changes) {
    const auto [parentBefore, childBefore, otherBefore] = versions();
    step();
    const auto [parentAfter, childAfter, otherAfter] = versions();
    EXPECT_NE(parentAfter, parentBefore) << name;
    EXPECT_NE(childAfter, childBefore) << name;
    EXPECT_EQ(otherAfter, otherBefore) << name;
  }
}

// A watched transform tells its watcher (with its tag) when its world placement changes through its
// own values, a parent's or a new parent, once until it is read again; a value set again, a sibling's
// change, an unwatched transform and a destroyed watcher tell nothing; TellWatcher tells at once.
struct Notes : MoveWatcher {
  // Keeps one entry per call, so a test sees how often it was told and not just whether.
  std::vector<uint32_t> tags;
  void Moved(uint32_t tag) override { tags.push_back(tag); }
};

TEST(Transform, AWatchedTransformTellsItsWatcherWhenItMayHaveMoved) {
  World w;
  GameObject* parent = w.CreateObject("parent");
  GameObject* child = w.CreateObject("child", parent);
  GameObject* sibling = w.CreateObject("sibling", parent);
  GameObject* elsewhere = w.CreateObject("elsewhere");
  Transform& t = child->transform();
  Notes notes;
  t.Watch(notes, 7);
  (void)t.position();  // read: the next change tells
  // Runs one step and returns what the watcher heard. The tags are copied before the closing read,
  // which arms the watcher again for the next case.
  auto told = [&](const std::function<void()>& step) {
    notes.tags.clear();
    step();
    std::vector<uint32_t> tags = notes.tags;
    (void)t.position();
    return tags;
  };
  const std::vector<uint32_t> once{7}, none{};
  // The order matters: the second case repeats the first one's position, the moves of elsewhere
  // need the case that makes it the parent, and notes hears nothing more after the unwatched case.
  const std::vector<std::tuple<const char*, std::function<void()>, std::vector<uint32_t>>> cases = {
      {"its position",
       [&] {
         t.SetLocalPosition({1, 2, 0});
       },
       once},
      {"the same position again",
       [&] {
         t.SetLocalPosition({1, 2, 0});
       },
       none},
      {"its rotation and scale, unread between",
       [&] {
         // Two changes with no read between them are told as one.
         t.SetLocalRotation(30);
         t.SetLocalScale(2);
       },
       once},
      {"the parent moved",
       [&] {
         parent->transform().SetLocalPosition({0, 5, 0});
       },
       once},
      {"the parent turned", [&] { parent->transform().SetLocalRotation(90); }, once},
      {"a sibling moved",
       [&] {
         // sibling shares the parent but isn't above t, so its move leaves t where it is.
         sibling->transform().SetLocalPosition({3, 0, 0});
       },
       none},
      {"a new parent", [&] { t.SetParent(&elsewhere->transform()); }, once},
      {"the new parent moved, then read, then moved",
       [&] {
         elsewhere->transform().SetLocalPosition({1, 0, 0});
         (void)t.position();
         // The read before this armed the watcher again, hence the second 7.
         elsewhere->transform().SetLocalPosition({2, 0, 0});
       },
       std::vector<uint32_t>{7, 7}},
      {"told by hand", [&] { t.TellWatcher(); }, once},
      {"unwatched by another watcher",
       [&] {
         // other was never watching t, so removing it must leave notes in place.
         Notes other;
         t.Unwatch(other);
         t.SetLocalPosition({4, 4, 0});
       },
       once},
      {"unwatched",
       [&] {
         t.Unwatch(notes);
         t.SetLocalPosition({5, 5, 0});
       },
       none},
      {"watched by a watcher since destroyed",
       [&] {
         {
           // gone dies at the end of the inner block while still watching t. The move and the call
           // by hand after it must then reach neither gone nor notes.
           Notes gone;
           t.Watch(gone, 1);
           (void)t.position();
         }
         t.SetLocalPosition({6, 6, 0});
         t.TellWatcher();
       },
       none},
  };
  for (const auto& [name, step, expected] : cases) EXPECT_EQ(told(step), expected) << name;
}

// An empty type, there just to be looked up from a descendant.
struct Marker : Component {};

TEST(Transform, ChildrenKeepTheirOrderAndAreFoundByPath) {
  World w;
  GameObject* root = w.CreateObject("Popup");
  GameObject* panel = w.CreateObject("Panel", root);
  GameObject* claim = w.CreateObject("Claim", panel);
  GameObject* close = w.CreateObject("Close", panel);
  root->AddComponent<Marker>();
  // The path starts below root, so Popup itself isn't part of it.
  EXPECT_EQ(root->FindChild("Panel/Close"), close);
  EXPECT_EQ(root->FindChild("Panel/Nope"), nullptr);
  EXPECT_EQ(claim->transform().GetSiblingIndex(), 0);
  claim->transform().SetAsLastSibling();
  // With claim moved from index 0 to the end, close slides down to 0.
  EXPECT_EQ(panel->transform().GetChild(0), &close->transform());
  // The search climbs from Claim past Panel, which has no Marker, to the root.
  EXPECT_EQ(claim->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
  w.Destroy(close);
  EXPECT_EQ(root->FindChild("Panel/Close"), nullptr);  // waiting for its destroy already counts as gone
}

}  // namespace
