// The render system keeps its draw list between frames and updates it from what changed; after any
// series of changes it must hold exactly what a collection from nothing gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContentFixture.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Ui.hpp"

using namespace eng;

namespace {

std::string Describe(const DrawItem& d) {
  return Str("kind ", int(d.kind), " layer ", d.layer, " order ", d.order, " seq ", d.sequence, " at ",
             d.center.x, ",", d.center.y, " size ", d.size.x, "x", d.size.y, " rot ", d.rotation, " color ",
             d.color.r, ",", d.color.g, ",", d.color.b, ",", d.color.a, " sprite ",
             d.sprite ? d.sprite->path : "-", " flip ", d.flipX, d.flipY, " sliced ", d.sliced, " ",
             d.sliceScale, " outline ", d.outline, " ", d.outlineColor.r, " cutout ",
             d.cutout ? d.cutout->radius : -1.f, " text '", d.text, "' ", d.fontPx, " ", d.bold, " ",
             int(d.align), " ", d.wrapWidth, " source ", d.source, " clip ", d.clip ? d.clip->w : -1.f);
}

// The background comes first, then the items in list order, so an item in the wrong place fails
// just as a wrong item does.
std::vector<std::string> Describe(const DrawList& list) {
  std::vector<std::string> out;
  out.push_back(Str("background ", list.background().r, ",", list.background().g));
  for (const DrawItem& d : list.items()) out.push_back(Describe(d));
  return out;
}

// Items of no particular source (as the advertisement overlay adds), for the world of the test only.
World* gAnonymousWorld = nullptr;
// Read by the collector at every collection, so a step changes what it adds just by setting these.
int gAnonymousCount = 0;
float gAnonymousX = 0;

class KeptDrawList : public eng::testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    Screen::SetSize(540, 960);
    // The pictures have to be written before Sprites::Load below asks for them.
    WriteSquare("art/red.svg", "#ff0000");
    WriteSquare("art/blue.svg", "#0000ff");
    world_ = std::make_unique<World>();
    world_->AddSystem(&render_);
    GameObject* cam = world_->CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    red_ = Sprites::Load("art/red.svg");
    blue_ = Sprites::Load("art/blue.svg");
  }
  void TearDown() override {
    // The world was given the address of render_, which is declared after it and so would be
    // destroyed first; resetting here makes the world go while the system is still alive.
    world_.reset();
    ContentFixture::TearDown();
  }
  // One frame drawn into the kept list, compared with a list collected from nothing.
  void ExpectSameAsFresh(const std::string& step) {
    // The step comes first so that the kept list takes in the change; both lists then describe the
    // same state of the world. The check is an EXPECT, so the steps after a mismatch still run.
    world_->Step(1.f / 60);
    std::vector<std::string> kept = Describe(render_.lastFrame());
    std::vector<std::string> fresh = Describe(RenderSystem::CollectFresh(*world_));
    EXPECT_EQ(kept, fresh) << "after: " << step;
  }

  std::unique_ptr<World> world_;
  RenderSystem render_;
  Camera* camera_ = nullptr;
  Sprite red_, blue_;
};

// One world goes through all the steps, each starting from what the earlier ones left, so moving
// or removing a step changes what the later ones test.
TEST_F(KeptDrawList, DrawsWhatAFreshListDrawsAfterEveryKindOfChange) {
  World& w = *world_;
  // Collectors belong to the class, not to one render system. When the test is repeated in one
  // process, this flag keeps a second collector from adding every item twice.
  static bool collectorAdded = false;
  if (!collectorAdded) {
    collectorAdded = true;
    RenderSystem::AddCollector([](World& world, DrawList& list) {
      // The collector outlives this test, so it captures nothing and stays silent for other
      // worlds.
      if (&world != gAnonymousWorld) return;
      for (int i = 0; i < gAnonymousCount; ++i) {
        DrawItem item;
        item.kind = DrawItem::Kind::Fill;
        item.layer = 2000;
        item.order = i;
        item.center = {gAnonymousX + float(i) * 10, 50};
        item.size = {8, 8};
        list.Add(std::move(item));
      }
    });
  }
  gAnonymousWorld = &w;
  std::vector<SpriteRenderer*> sprites;
  std::vector<GameObject*> objects;
  GameObject* board = w.CreateObject("Board");
  // Dots 0 to 3 hang under the board, 4 to 7 stand alone. The orders run 0, 1, 2, 0, 1, 2, 0, 1,
  // so several dots tie and their sequence matters too.
  for (int i = 0; i < 8; ++i) {
    GameObject* go = w.CreateObject("Dot" + std::to_string(i), i < 4 ? board : nullptr);
    go->transform().SetPosition({float(i) - 4, float(i % 3), 0});
    auto* r = go->AddComponent<SpriteRenderer>(i % 2 ? red_ : blue_);
    r->sortingOrder = i % 3;
    sprites.push_back(r);
    objects.push_back(go);
  }
  // Two levels below the board, so it has to follow changes to the board and to dot 1.
  GameObject* label = w.CreateObject("Label", objects[1]);
  auto* text = label->AddComponent<TextMesh>("Ana");
  text->sortingOrder = 5;
  GameObject* canvas = UiFactory::MakeCanvas(w, "Canvas");
  Image* panel = UiFactory::MakeImage(canvas, "Panel", red_, Color::White());
  panel->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, {300, 200});
  Text* caption = UiFactory::MakeText(&panel->gameObject(), "Caption", "Level 1", 40);
  auto* group = panel->gameObject().AddComponent<CanvasGroup>();

  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"the first frame", [] {}},
      {"nothing", [] {}},
      {"a sprite moved",
       [&] {
         objects[2]->transform().SetPosition({1.5f, -2, 0});
       }},
      {"a sprite drawn off its place",
       [&] {
         sprites[4]->drawOffset = {0.25f, 0.5f};
       }},
      {"its offset alone changed",
       [&] {
         // Only y differs from the step before, and the transform is untouched: the offset has to
         // be noticed by itself.
         sprites[4]->drawOffset = {0.25f, 0.75f};
       }},
      {"its object moved under the offset",
       [&] {
         // Place and offset change within one frame; the dot has no parent, so its picture belongs
         // at (2, 2.5) in world units.
         objects[4]->transform().SetPosition({2, 2, 0});
         sprites[4]->drawOffset = {0, 0.5f};
       }},
      {"a parent moved its children",
       [&] {
         // The dots below the board must move although nothing was set on them.
         board->transform().SetLocalPosition({0.25f, 1, 0});
       }},
      {"a parent turned and scaled",
       [&] {
         board->transform().SetLocalRotation(30);
         board->transform().SetLocalScale(1.5f);
       }},
      {"a tint and a fade",
       [&] {
         // This renderer goes with its object in a later step, so sprites[3] must not be used
         // after that.
         sprites[3]->color = Color{0.5f, 1, 1, 0.5f};
       }},
      {"a sprite swapped", [&] { sprites[4]->sprite = red_; }},
      {"a drawing order raised", [&] { sprites[0]->sortingOrder = 9; }},
      {"an outline switched on", [&] { sprites[5]->material().EnableKeyword("_OUTLINE_ON"); }},
      {"a sprite faded out", [&] { sprites[6]->color.a = 0; }},
      {"it came back", [&] { sprites[6]->color.a = 1; }},
      {"a renderer disabled", [&] { sprites[7]->SetEnabled(false); }},
      {"an object switched off", [&] { objects[1]->SetActive(false); }},
      {"the parent switched off", [&] { board->SetActive(false); }},
      {"both back on",
       [&] {
         // Dot 1 was switched off by itself as well, so the board alone would not bring it back.
         board->SetActive(true);
         objects[1]->SetActive(true);
         sprites[7]->SetEnabled(true);
       }},
      {"re-parented", [&] { objects[5]->transform().SetParent(&board->transform()); }},
      {"a new sprite",
       [&] {
         // Created last but with order 1, so it belongs among the earlier dots, not at the end of
         // the list.
         GameObject* go = w.CreateObject("Late");
         go->AddComponent<SpriteRenderer>(blue_)->sortingOrder = 1;
       }},
      {"a sprite destroyed", [&] { w.Destroy(objects[3]); }},
      {"a world text changed", [&] { text->text = "Ana and Bao"; }},
      {"a world text wrapped and bolded",
       [&] {
         text->wrapWidth = 1;
         text->bold = true;
       }},
      {"a sliced sprite",
       [&] {
         sprites[2]->drawMode = SpriteRenderer::DrawMode::Sliced;
         sprites[2]->size = {3, 1};
       }},
      {"a UI text changed", [&] { caption->text = "Level 2"; }},
      {"a UI panel moved",
       [&] {
         // The caption is a child of the panel and has to move with it.
         panel->rectTransform()->anchoredPosition = {40, -30};
       }},
      {"a canvas group faded", [&] { group->alpha = 0.5f; }},
      {"a UI image recoloured", [&] { panel->color = Color::Hex(0x336699); }},
      {"a UI element switched off", [&] { caption->gameObject().SetActive(false); }},
      {"the camera moved",
       [&] {
         camera_->transform().SetPosition({1, 1, -10});
       }},
      {"the camera zoomed", [&] { camera_->orthographicSize = 6; }},
      {"the screen changed size", [&] { Screen::SetSize(600, 1000); }},
      {"an offset changed as the camera zoomed",
       [&] {
         // The drawn offset is the world offset times the camera's pixels per unit, and here both
         // factors change in one frame.
         camera_->orthographicSize = 7;
         sprites[4]->drawOffset = {0, -0.5f};
       }},
      {"an offset back to none",
       [&] {
         sprites[4]->drawOffset = {0, 0};
       }},
      {"the background", [&] { camera_->backgroundColor = Color::Hex(0x101010); }},
      {"items of no source appear", [&] { gAnonymousCount = 3; }},
      {"and move", [&] { gAnonymousX = 100; }},
      {"one goes", [&] { gAnonymousCount = 2; }},
      {"a sprite moves below them",
       [&] {
         objects[0]->transform().SetPosition({-1, -1, 0});
       }},
  };
  for (const auto& [name, change] : steps) {
    change();
    ExpectSameAsFresh(name);
  }
  // Cleared so that a later world that happens to get the same address is not given these items.
  gAnonymousWorld = nullptr;
}

TEST_F(KeptDrawList, ADrawOffsetMovesThePictureAloneByItsWorldUnits) {
  World& w = *world_;
  GameObject* still = w.CreateObject("Still");
  GameObject* bobbing = w.CreateObject("Bobbing");
  GameObject* child = w.CreateObject("Child", bobbing);
  for (GameObject* go : {still, bobbing}) go->transform().SetPosition({1, 2, 0});
  child->transform().SetLocalPosition({0, 1, 0});
  still->AddComponent<SpriteRenderer>(red_);
  auto* moved = bobbing->AddComponent<SpriteRenderer>(blue_);
  // Order 1 puts the child after the other two, which fixes the indices used below.
  child->AddComponent<SpriteRenderer>(blue_)->sortingOrder = 1;
  const float ppu = camera_->pixelsPerUnit();
  // Draws a frame before reading, so an offset must be set before the call to show in its result.
  auto centers = [&] {
    world_->Step(1.f / 60);
    std::vector<Vec2> out;
    for (const DrawItem& d : render_.lastFrame().items()) out.push_back(d.center);
    return out;  // still, bobbing, child (creation order at equal drawing orders)
  };
  const std::vector<Vec2> before = centers();
  ASSERT_EQ(before.size(), 3u);
  const uint64_t version = bobbing->transform().worldVersion();
  // Both offsets are measured from the same start, so they must replace each other: the second
  // gives 0.25 units in y, not 0.3.
  for (Vec2 offset : {Vec2{0, 0.05f}, Vec2{-0.5f, 0.25f}}) {
    moved->drawOffset = offset;
    const std::vector<Vec2> after = centers();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_FLOAT_EQ(after[1].x, before[1].x + offset.x * ppu);
    EXPECT_FLOAT_EQ(after[1].y, before[1].y + offset.y * ppu);
    EXPECT_EQ(after[2], before[2]) << "the offset moves the renderer's own picture, not what is under it";
  }
  // An unchanged version shows that the offset never went through the transform.
  EXPECT_EQ(bobbing->transform().worldVersion(), version);
  EXPECT_EQ(bobbing->transform().position(), (Vec3{1, 2, 0}));
}

}  // namespace
