#include "engine/core/Transform.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/World.hpp"

using namespace eng;

namespace {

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
  ExpectNear(t.position(), {2, 2, 0});
  EXPECT_NEAR(t.rotation(), 100, 1e-4f);
  ExpectNear(t.lossyScale(), {2, 2, 2});
  ExpectNear(parent->transform().up(), {-1, 0, 0});
  ExpectNear(parent->transform().right(), {0, 1, 0});
  ExpectNear(t.InverseTransformPoint(t.TransformPoint({0.5f, -3, 1})), {0.5f, -3, 1});

  t.SetPosition({0, 4, 0});
  ExpectNear(t.localPosition(), {2, 1, 0});  // through the turned, doubled parent

  t.SetParent(nullptr, true);
  ExpectNear(t.position(), {0, 4, 0});
  EXPECT_NEAR(t.rotation(), 100, 1e-4f);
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
  const std::vector<std::pair<const char*, std::function<void()>>> sameAgain = {
      {"the same position",
       [&] {
         p.SetLocalPosition({1, 2, 0});
       }},
      {"the same rotation", [&] { p.SetLocalRotation(30); }},
      {"the same scale", [&] { p.SetLocalScale(2); }},
      {"the same world position", [&] { p.SetPosition(p.position()); }},
  };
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

struct Marker : Component {};

TEST(Transform, ChildrenKeepTheirOrderAndAreFoundByPath) {
  World w;
  GameObject* root = w.CreateObject("Popup");
  GameObject* panel = w.CreateObject("Panel", root);
  GameObject* claim = w.CreateObject("Claim", panel);
  GameObject* close = w.CreateObject("Close", panel);
  root->AddComponent<Marker>();
  EXPECT_EQ(root->FindChild("Panel/Close"), close);
  EXPECT_EQ(root->FindChild("Panel/Nope"), nullptr);
  EXPECT_EQ(claim->transform().GetSiblingIndex(), 0);
  claim->transform().SetAsLastSibling();
  EXPECT_EQ(panel->transform().GetChild(0), &close->transform());
  EXPECT_EQ(claim->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
  w.Destroy(close);
  EXPECT_EQ(root->FindChild("Panel/Close"), nullptr);  // waiting for its destroy already counts as gone
}

}  // namespace
