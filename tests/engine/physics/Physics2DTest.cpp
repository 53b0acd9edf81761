/*
 * Checks which colliders the circle and point queries return, and in what order. Each test builds
 * objects in a World and queries through static functions that take no World, so only one World is
 * alive at a time here. The first test fixes the order as that in which colliders were created;
 * the second runs a table of shapes, each placed by position, rotation and scale, with a query
 * just inside or just outside its outline.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/World.hpp"
#include "engine/physics/Physics2D.hpp"

using namespace eng;

TEST(Physics2D, OverlapCircleAllReportsCollidersInCreationOrder) {
  World w;
  GameObject* a = w.CreateObject("a");
  GameObject* b = w.CreateObject("b");
  GameObject* c = w.CreateObject("c");
  // Colliders are made in a different order from their objects.
  auto* onB = b->AddComponent<BoxCollider2D>();
  auto* onA = a->AddComponent<CircleCollider2D>();
  auto* onC = c->AddComponent<BoxCollider2D>();
  auto* disabled = a->AddComponent<BoxCollider2D>();
  disabled->SetEnabled(false);
  GameObject* hidden = w.CreateObject("hidden");
  hidden->AddComponent<CircleCollider2D>();
  hidden->SetActive(false);
  // At an offset of 10 this collider must stay out of the results, which shows that the query
  // tests distance and does not simply list what exists.
  w.CreateObject("far")->AddComponent<CircleCollider2D>()->offset = {10, 0};

  EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.125f), (std::vector<Collider2D*>{onB, onA, onC}));
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), onB);

  // Moving an object in the hierarchy or re-enabling a collider does not change the order.
  c->transform().SetParent(&a->transform());
  disabled->SetEnabled(true);
  // The query comes after a step, so the test does not depend on whether Destroy takes effect at
  // once or at the end of a frame.
  w.Destroy(b);
  w.Step(1.f / 60);
  // The re-enabled collider was created after onC, so it comes last; had enabling counted as
  // creation or parenting reordered c, the list would differ.
  EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.125f), (std::vector<Collider2D*>{onA, onC, disabled}));
}

TEST(Physics2D, ShapesFollowPositionRotationAndScale) {
  const float e = 1e-3f;
  struct Case {
    const char* what;
    std::function<void(World&)> build;
    Vec2 center;
    float radius;
    bool hit;
  };
  auto box = [](Vec2 size, Vec2 pos, float rot, Vec2 scale = {1, 1}, Vec2 offset = {}) {
    // The returned builder copies its parameters, since they are gone by the time the case loop
    // calls it.
    return [=](World& w) {
      auto* go = w.CreateObject("box");
      go->transform().SetLocalPosition(pos);
      go->transform().SetLocalRotation(rot);
      go->transform().SetLocalScale(Vec3{scale.x, scale.y, 1});
      auto* c = go->AddComponent<BoxCollider2D>();
      c->size = size;
      c->offset = offset;
    };
  };
  auto circle = [](float r, Vec2 pos, Vec2 scale = {1, 1}, Vec2 offset = {}, float parentRot = 0) {
    return [=](World& w) {
      auto* parent = w.CreateObject("parent");
      parent->transform().SetLocalRotation(parentRot);
      auto* go = w.CreateObject("circle", parent);
      go->transform().SetLocalPosition(pos);
      go->transform().SetLocalScale(Vec3{scale.x, scale.y, 1});
      auto* c = go->AddComponent<CircleCollider2D>();
      c->radius = r;
      c->offset = offset;
    };
  };
  // Worked numbers: the scaled box has its centre at 1 * 2 = 2 and a half width of 0.5 * 2 = 1, so
  // its right edge is at 3. A query at (1.5, 1.5) is sqrt(0.5 * 0.5 * 2) = 0.7071 from the corner
  // at (1, 1). The offset (1, 0) turned by 90 degrees lands on (0, 1), and radius 0.25 then
  // reaches up to y = 1.25.
  const Case cases[] = {
      {"box edge, just inside", box({2, 1}, {0, 0}, 0), {1 - e, 0}, 0, true},
      {"box edge, just outside", box({2, 1}, {0, 0}, 0), {1 + e, 0}, 0, false},
      {"box top edge, just outside", box({2, 1}, {0, 0}, 0), {0, 0.5f + e}, 0, false},
      {"moved box", box({2, 1}, {5, 5}, 0), {5.9f, 5.4f}, 0, true},
      {"box turned 90: long side is vertical", box({2, 1}, {0, 0}, 90), {0, 1 - e}, 0, true},
      {"box turned 90: short side is horizontal", box({2, 1}, {0, 0}, 90), {0.5f + e, 0}, 0, false},
      {"box turned 45: corner on the x axis, inside", box({2, 2}, {0, 0}, 45), {1.414f - e, 0}, 0, true},
      {"box turned 45: corner on the x axis, outside", box({2, 2}, {0, 0}, 45), {1.4143f + e, 0}, 0, false},
      {"box turned 45: unturned corner is outside", box({2, 2}, {0, 0}, 45), {1 - e, 1 - e}, 0, false},
      {"scaled box with offset, inside", box({1, 1}, {0, 0}, 0, {2, 2}, {1, 0}), {3 - e, 0}, 0, true},
      {"scaled box with offset, outside", box({1, 1}, {0, 0}, 0, {2, 2}, {1, 0}), {3 + e, 0}, 0, false},
      {"circle near a box side, short", box({2, 2}, {0, 0}, 0), {1.5f, 0}, 0.5f - e, false},
      {"circle near a box side, touching", box({2, 2}, {0, 0}, 0), {1.5f, 0}, 0.5f + e, true},
      {"circle near a box corner, short", box({2, 2}, {0, 0}, 0), {1.5f, 1.5f}, 0.7071f - e, false},
      {"circle near a box corner, reaching", box({2, 2}, {0, 0}, 0), {1.5f, 1.5f}, 0.7071f + e, true},
      {"circle scaled by its larger axis, x", circle(0.5f, {0, 0}, {3, 1}), {1.5f - e, 0}, 0, true},
      {"circle scaled by its larger axis, y", circle(0.5f, {0, 0}, {3, 1}), {0, 1.5f - e}, 0, true},
      {"circle scaled, outside", circle(0.5f, {0, 0}, {3, 1}), {1.5f + e, 0}, 0, false},
      {"two circles touching", circle(1, {0, 0}), {1.5f, 0}, 0.5f + e, true},
      {"two circles apart", circle(1, {0, 0}), {1.5f, 0}, 0.5f - e, false},
      {"offset turned with the parent", circle(0.25f, {0, 0}, {1, 1}, {1, 0}, 90), {0, 1.2f}, 0, true},
      {"offset turned with the parent, old place",
       circle(0.25f, {0, 0}, {1, 1}, {1, 0}, 90),
       {1, 0},
       0,
       false},
  };
  for (const Case& c : cases) {
    // A new World for each case keeps the shapes of earlier cases out of the count.
    World w;
    c.build(w);
    EXPECT_EQ(Physics2D::OverlapCircleAll(c.center, c.radius).size(), c.hit ? 1u : 0u) << c.what;
  }
}
