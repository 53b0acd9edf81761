/*
 * Drives the engine's UI through a real World and checks what comes out: clicks, hit tests, screen
 * rectangles, draw items, scrolling and fades. The tests build a small hierarchy with UiFactory
 * and, where frames matter, step the World; input is queued first, so the step that follows
 * consumes it. Results are then read from the widgets, from the static EventSystem, Screen and
 * Input state, or from the render system's last frame. That static state outlives a World, so the
 * fixture resets input and screen size around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Ui.hpp"

using namespace eng;

namespace {

// One frame at 60 per second. Tests that wait for time to pass count these steps: 40 of them make
// about 0.67 s.
constexpr float kStep = 1.f / 60;

// The systems are plain members registered in the World by address, and they are declared after
// world_. Members are destroyed in reverse order, so without the reset in TearDown the World would
// outlive the systems it points to.
class UiTest : public ::testing::Test {
 public:
  void SetUp() override { Rebuild(); }
  void TearDown() override {
    world_.reset();
    Input::Reset();
    Screen::SetSize(540, 960);
  }
  // A fresh world with input, drawing, a canvas and an event system, on the reference-size screen.
  void Rebuild() {
    // The old World goes before its replacement is built, because both register the same input and
    // render members. Pointers to objects of the old World, including canvas and events, are stale
    // from here until they are assigned again below.
    world_.reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);  // one UI unit is one pixel
    world_ = std::make_unique<World>();
    world_->AddSystem(&input);
    world_->AddSystem(&render);
    canvas = UiFactory::MakeCanvas(*world_, "Canvas");
    events = UiFactory::MakeEventSystem(*world_);
  }
  World& world() { return *world_; }

  // An image whose bottom-left corner is at (x, y) UI units of its parent.
  Image* Box(GameObject* parent, const std::string& name, Rect r, Color color = Color::White()) {
    Image* img = UiFactory::MakeImage(parent, name, nullptr, color);
    // Both the anchor and the pivot end up at the parent's bottom-left corner, so r reads as a
    // plain rectangle: {100, 100, 400, 100} covers x 100 to 500 and y 100 to 200.
    img->rectTransform()->Place({0, 0}, {r.x, r.y}, {r.w, r.h});
    return img;
  }
  // Queues a single event and steps one frame, so a press, a move and a release land in three
  // separate frames and their effects can be checked as soon as the call returns.
  void Pointer(PointerEvent::Type type, Vec2 pos, int finger = 0, bool touch = false) {
    Input::Queue(PointerEvent{type, finger, pos, touch});
    world_->Step(kStep);
  }
  void Press(Vec2 p) { Pointer(PointerEvent::Type::Down, p); }
  void MoveTo(Vec2 p) { Pointer(PointerEvent::Type::Move, p); }
  void Release(Vec2 p) { Pointer(PointerEvent::Type::Up, p); }

  std::unique_ptr<World> world_;
  InputSystem input;
  RenderSystem render;
  GameObject* canvas = nullptr;
  EventSystem* events = nullptr;
};

// The tolerance of a hundredth of a pixel absorbs float rounding from scales such as 1600/1920.
// The text in what names the failing case, since the four checks are shared by many callers.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.w, want.w, 0.01f) << what;
  EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

}  // namespace

// ---- clicks

TEST_F(UiTest, ButtonClicksOnlyOnPressAndReleaseOverItWhenInteractionIsAllowed) {
  struct Case {
    const char* what;
    // Runs once the panel and button exist but before the first frame, so it can change either of
    // them. A null function means the plain setup is used.
    std::function<void(UiTest&, GameObject* panel, Button* button)> setup;
    Vec2 press, release;
    int clicks;
  };
  // The button covers x 100 to 500 and y 100 to 300, so the first point is its centre and the
  // second misses it on both axes while still lying on the screen.
  const Vec2 on{300, 200}, off{900, 900};
  const Case cases[] = {
      {"press and release over it", nullptr, on, on, 1},
      {"released elsewhere", nullptr, on, off, 0},
      {"pressed elsewhere, released over it", nullptr, off, on, 0},
      {"released over its own child",
       [](UiTest& t, GameObject*, Button* b) {
         // The icon covers 110 to 160 on both axes, so the release at (120, 120) hits the child
         // while the press hit the button itself. The click must still count, as the child belongs
         // to the button.
         t.Box(&b->gameObject(), "Icon", {10, 10, 50, 50});
       },
       on,
       {120, 120},
       1},
      {"not interactable", [](UiTest&, GameObject*, Button* b) { b->interactable = false; }, on, on, 0},
      {"group not interactable",
       [](UiTest&, GameObject* p, Button*) { p->AddComponent<CanvasGroup>()->interactable = false; }, on, on,
       0},
      {"group does not block raycasts",
       [](UiTest&, GameObject* p, Button*) { p->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, on,
       on, 0},
      {"group ignoring its parents' groups",
       [](UiTest& t, GameObject* p, Button* b) {
         // The canvas group alone would disable the button. The group on the button itself ignores
         // the groups above it, so the click gets through.
         t.canvas->AddComponent<CanvasGroup>()->interactable = false;
         (void)p;
         b->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       on, on, 1},
      {"inactive", [](UiTest&, GameObject*, Button* b) { b->gameObject().SetActive(false); }, on, on, 0},
      {"covered by a later sibling image",
       [](UiTest& t, GameObject* p, Button*) {
         // Made after the button under the same parent, so it is drawn on top, and as an image it
         // takes the press in the button's place.
         t.Box(p, "Cover", {0, 0, 1080, 1920});
       },
       on, on, 0},
      {"covered by a later text (no raycast target)",
       [](UiTest&, GameObject* p, Button*) {
         UiFactory::MakeText(p, "Caption", "hello")->rectTransform()->Stretch();
       },
       on, on, 1},
      {"covered by a canvas drawn above",
       [](UiTest& t, GameObject*, Button*) {
         // The button's canvas is raised to 1 and the cover's canvas is at 2, so the cover wins by
         // sorting order.
         t.canvas->GetComponent<Canvas>()->sortingOrder = 1;
         t.Box(UiFactory::MakeCanvas(t.world(), "Top", 2), "Cover", {0, 0, 1080, 1920});
       },
       on, on, 0},
      {"a canvas made later but sorted below",
       [](UiTest& t, GameObject*, Button*) {
         // Here the order of creation and the sorting order disagree: the cover is newer but sorts
         // at 0, below the button's canvas at 1, so the button still gets the press.
         t.canvas->GetComponent<Canvas>()->sortingOrder = 1;
         t.Box(UiFactory::MakeCanvas(t.world(), "Under", 0), "Cover", {0, 0, 1080, 1920});
       },
       on, on, 1},
      {"covered by an inactive image",
       [](UiTest& t, GameObject* p, Button*) {
         t.Box(p, "Cover", {0, 0, 1080, 1920})->gameObject().SetActive(false);
       },
       on, on, 1},
  };
  for (const Case& c : cases) {
    // Each case starts from a new World, so groups, covers and extra canvases from one case cannot
    // affect the next.
    Rebuild();
    RectTransform* panel = UiFactory::MakeRect(canvas, "Panel");
    // The panel fills the canvas, which makes the button's offsets within it equal to screen
    // pixels at the reference size.
    panel->Stretch();
    Button* button = UiFactory::MakeButton(&panel->gameObject(), "Play", "", nullptr);
    button->gameObject().GetComponent<RectTransform>()->Place({0, 0}, {100, 100}, {400, 200});
    int clicks = 0;
    // The Subscription has to be kept in a variable, since dropping it removes the listener and
    // the count would stay at 0. It ends with the loop body, before the next Rebuild destroys the
    // button.
    Subscription listening = button->onClick.AddListener([&] { ++clicks; }, nullptr);
    if (c.setup) c.setup(*this, &panel->gameObject(), button);
    world().Step(kStep);
    Press(c.press);
    MoveTo(c.release);
    Release(c.release);
    // One more frame after the release, so a click that arrives late is counted too, including in
    // the cases that expect none.
    world().Step(kStep);
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

TEST_F(UiTest, PressedButtonIsDrawnDarkerUntilReleased) {
  Button* button = UiFactory::MakeButton(canvas, "Play", "Play", nullptr);
  int clicks = 0;
  Subscription listening = button->onClick.AddListener([&] { ++clicks; }, nullptr);
  // Takes the colour of the first item that is not text, which skips the button's label. It reads
  // the last rendered frame, so a step must come before it; if nothing was drawn it returns Clear,
  // which fails the comparisons with White.
  auto drawnColor = [&] {
    for (const DrawItem& item : render.lastFrame().items())
      if (item.kind != DrawItem::Kind::Text) return item.color;
    return Color::Clear();
  };
  world().Step(kStep);
  EXPECT_EQ(drawnColor(), Color::White());
  Press({540, 960});
  Color pressed = drawnColor();
  // The bounds pin down a tint without fixing its exact value: red lies between 0.5 and 1, and
  // alpha stays at 1, so the button darkens but does not turn transparent.
  EXPECT_LT(pressed.r, 1.f);
  EXPECT_GT(pressed.r, 0.5f);
  EXPECT_EQ(pressed.a, 1.f);
  EXPECT_TRUE(button->pressed());
  Release({540, 960});
  EXPECT_EQ(drawnColor(), Color::White());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClickCallsListenersInOrderAndRespectsInteractableAndActive) {
  Button* button = UiFactory::MakeButton(canvas, "Claim", "Claim", nullptr);
  std::string calls;
  Subscription a = button->onClick.AddListener([&] { calls += "a"; }, nullptr);
  Subscription b = button->onClick.AddListener(
      [&] {
        calls += "b";
        button->onClick.RemoveAllListeners();  // removing while called is safe
      },
      nullptr);
  // A lookup works by bare name or by a path through the parent. A path whose parent does not
  // match gives null even though a button with that last name exists.
  EXPECT_EQ(FindButton(world(), "Claim"), button);
  EXPECT_EQ(FindButton(world(), "Canvas/Claim"), button);
  EXPECT_EQ(FindButton(world(), "Other/Claim"), nullptr);
  // Click runs the listeners before it returns, so no frame is stepped before the check.
  FindButton(world(), "Claim")->Click();
  EXPECT_EQ(calls, "ab");
  Subscription c = button->onClick.AddListener([&] { calls += "c"; }, nullptr);
  button->interactable = false;
  button->Click();
  button->interactable = true;
  button->gameObject().SetActive(false);
  button->Click();
  EXPECT_EQ(calls, "ab");
  button->gameObject().SetActive(true);
  button->Click();
  // Only "c" is added: a and b were removed during the first click, and the two clicks made while
  // the button was disabled or inactive were dropped, not saved up for later.
  EXPECT_EQ(calls, "abc");
}

TEST_F(UiTest, AClickListenerEndsWithItsSubscriptionOrItsOwner) {
  Button* button = UiFactory::MakeButton(canvas, "Claim", "Claim", nullptr);
  GameObject* screen = world().CreateObject("Screen");
  std::string calls;
  // This listener is tied to the lifetime of the screen object as well as to its Subscription; the
  // next one has no owner and depends on its Subscription alone.
  Subscription owned = button->onClick.AddListener([&] { calls += "o"; }, screen);
  Subscription scoped = button->onClick.AddListener([&] { calls += "s"; }, nullptr);
  button->Click();
  EXPECT_EQ(calls, "os");
  scoped.Reset();
  button->Click();
  EXPECT_EQ(calls, "oso");
  world().Destroy(screen);
  // A frame passes between Destroy and the click, so the check does not depend on the object
  // vanishing at once.
  world().Step(kStep);
  button->Click();
  EXPECT_EQ(calls, "oso") << "the owner is gone, so its listener is silent";
  {
    Subscription inner = button->onClick.AddListener([&] { calls += "i"; }, nullptr);
  }
  button->Click();
  EXPECT_EQ(calls, "oso") << "a dropped Subscription removes its listener";
  // Of the listeners added so far, scoped and inner were removed through their Subscriptions. The
  // one left is owned: its owner is gone and it stays silent, but it is still counted while its
  // Subscription is held.
  EXPECT_EQ(button->onClick.listenerCount(), 1);
  Subscription late = button->onClick.AddListener([&] { calls += "l"; }, nullptr);
  world().Destroy(&button->gameObject());
  world().Step(kStep);
  late.Reset();  // the button is gone: nothing to remove, nothing touched
  owned.Reset();
}

// ---- pointer over UI

TEST_F(UiTest, PointerOverUiFollowsTheDrawnShapeOfRaycastTargets) {
  Image* img = Box(canvas, "Panel", {100, 100, 400, 100});  // centre (300, 150)
  Text* label = UiFactory::MakeText(canvas, "Label", "not a control");
  // The label covers x 600 to 900 and y 600 to 700, so the point (750, 650) tested below is its
  // centre.
  label->rectTransform()->Place({0, 0}, {600, 600}, {300, 100});
  world().Step(kStep);
  EXPECT_TRUE(EventSystem::IsPointerOverUI({300, 150}));
  EXPECT_TRUE(EventSystem::IsPointerOverUI({100.5f, 100.5f}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({99, 150}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({750, 650}));  // text is not a raycast target
  EXPECT_FALSE(EventSystem::IsPointerOverUI({900, 1500}));

  // The box turns from x 100 to 500, y 100 to 200 into x 0 to 100, y 100 to 500. No frame is
  // stepped in between, so the hit test has to use the current transform.
  img->transform().SetLocalRotation(90);  // turned about its pivot, its bottom-left corner
  EXPECT_TRUE(EventSystem::IsPointerOverUI({50, 300}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({300, 150}));
  img->transform().SetLocalRotation(0);
  // Doubled about the same corner, the box reaches from (100, 100) to (900, 300), which takes in
  // (850, 250).
  img->transform().SetLocalScale(2);
  EXPECT_TRUE(EventSystem::IsPointerOverUI({850, 250}));
  // Shrunk to nothing (a button before it grows in): it covers no point, not every point.
  img->transform().SetLocalScale(0);
  EXPECT_FALSE(EventSystem::IsPointerOverUI({300, 150}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({900, 1500}));
  img->transform().SetLocalScale(1);
  img->raycastTarget = false;
  EXPECT_FALSE(EventSystem::IsPointerOverUI({300, 150}));
}

TEST_F(UiTest, EachFingerIsTestedAtItsOwnPosition) {
  Box(canvas, "Button", {0, 0, 200, 200});
  // The two touches stay down together, finger 0 outside the box and finger 1 inside it. A test
  // using one shared pointer position would give both the same answer.
  Pointer(PointerEvent::Type::Down, {800, 800}, 0, true);
  Pointer(PointerEvent::Type::Down, {100, 100}, 1, true);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(0));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(1));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(5));  // not on the screen
  EXPECT_EQ(EventSystem::Current(), events);
}

// ---- layout

TEST_F(UiTest, AnchorsAndPivotGivePixelsAtEveryScreenSize) {
  struct Case {
    const char* what;
    int w, h;
    Rect topRight, stretched, nested;
  };
  // 1200 x 1600 is wider than the reference: 0.8333 pixels per unit, 1440 units across.
  const float k = 1600.f / 1920.f;
  // The expected values are in pixels, with y measured from the bottom. In the wide case the
  // height sets the scale: 1200 / 0.8333 gives 1440 units across, so the stretched rectangle is
  // 1440 - 40 = 1400 units wide.
  const Case cases[] = {
      {"reference", 1080, 1920, {860, 1790, 200, 100}, {20, 10, 1040, 960}, {30, 20, 50, 50}},
      {"half", 540, 960, {430, 895, 100, 50}, {10, 5, 520, 480}, {15, 10, 25, 25}},
      {"wide",
       1200,
       1600,
       {1200 - 220 * k, 1600 - 130 * k, 200 * k, 100 * k},
       {20 * k, 10 * k, 1400 * k, 960 * k},
       {30 * k, 20 * k, 50 * k, 50 * k}},
  };
  RectTransform* topRight = UiFactory::MakeRect(canvas, "TopRight");
  topRight->SetAnchors({1, 1}, {1, 1});
  topRight->pivot = {1, 1};
  // With anchor and pivot both at the top right, the pivot lands at (1080 - 20, 1920 - 30) =
  // (1060, 1890). Taking off the size of 200 x 100 gives the expected corner (860, 1790).
  topRight->anchoredPosition = {-20, -30};
  topRight->sizeDelta = {200, 100};
  RectTransform* stretched = UiFactory::MakeRect(canvas, "Stretched");
  stretched->SetAnchors({0, 0}, {1, 0.5f});
  stretched->anchoredPosition = {0, 10};
  // On a stretched axis the size is added to the span between the anchors, so -40 leaves 20 units
  // free on either side. The height is 0 more than half the canvas, which is 960 units.
  stretched->sizeDelta = {-40, 0};
  RectTransform* nested = UiFactory::MakeRect(&stretched->gameObject(), "Nested");
  // Offsets add up through the parent: the stretched corner at (20, 10) plus (10, 10) gives (30,
  // 20).
  nested->Place({0, 0}, {10, 10}, {50, 50});
  for (const Case& c : cases) {
    // The size changes without a frame being stepped, so the rectangles must be worked out from
    // the current screen when asked for.
    Screen::SetSize(c.w, c.h);
    ExpectRect(topRight->ScreenRect(), c.topRight, std::string(c.what) + " top right");
    ExpectRect(stretched->ScreenRect(), c.stretched, std::string(c.what) + " stretched");
    ExpectRect(nested->ScreenRect(), c.nested, std::string(c.what) + " nested");
    ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), {0, 0, float(c.w), float(c.h)}, c.what);
  }
  // Scale is applied about the pivot; corners come in the order bottom-left, top-left, top-right,
  // bottom-right.
  Screen::SetSize(1080, 1920);
  // The pivot stays at (1060, 1890) while the size halves to 100 x 50, so the bottom-left corner
  // moves to (960, 1840).
  topRight->transform().SetLocalScale(0.5f);
  ExpectRect(topRight->ScreenRect(), {960, 1840, 100, 50}, "scaled");
  Vec2 corners[4];
  topRight->GetScreenCorners(corners);
  EXPECT_EQ(corners[1], Vec2(960, 1890));
  EXPECT_EQ(corners[3], Vec2(1060, 1840));
  topRight->SetScreenPosition({500, 500});
  EXPECT_EQ(topRight->screenPosition(), Vec2(500, 500));
}

// ---- drawing

TEST_F(UiTest, CanvasesDrawBySortingOrderThenHierarchyWithGroupAlphaAndPixelSizes) {
  Screen::SetSize(540, 960);  // half-size screen: 0.5 pixels per unit
  GameObject* top = UiFactory::MakeCanvas(world(), "Top", 5);
  // The red value serves as a label: each box has its own, so the drawn list can be compared with
  // the expected order without looking up objects.
  Box(top, "T", {0, 0, 10, 10}, Color{0.5f, 0, 0, 1});
  Image* p = Box(canvas, "P", {0, 0, 400, 200}, Color{0.1f, 0, 0, 1});
  p->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Box(&p->gameObject(), "C", {0, 0, 10, 10}, Color{0.2f, 0, 0, 1});
  auto* lifted =
      Box(&p->gameObject(), "L", {0, 0, 10, 10}, Color{0.9f, 0, 0, 1})->gameObject().AddComponent<Canvas>();
  // Takes the box out of its parent canvas's order. Although it sits inside P, it is drawn last,
  // above the Top canvas, because 10 is greater than 5.
  lifted->overrideSorting = true;
  lifted->sortingOrder = 10;
  Box(canvas, "S", {0, 0, 10, 10}, Color{0.3f, 0, 0, 1});
  world().Step(kStep);

  std::vector<std::pair<float, int>> drawn;
  for (const DrawItem& item : render.lastFrame().items()) drawn.push_back({item.color.r, item.layer});
  // The expected layer is 1000 plus the sorting order. Within layer 1000 the order is parent,
  // child, then later sibling: P, C, S. The Top canvas comes after them although its box was made
  // first.
  const std::vector<std::pair<float, int>> want = {
      {0.1f, 1000}, {0.2f, 1000}, {0.3f, 1000}, {0.5f, 1005}, {0.9f, 1010}};
  ASSERT_EQ(drawn.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_FLOAT_EQ(drawn[i].first, want[i].first) << i;
    EXPECT_EQ(drawn[i].second, want[i].second) << i;
  }
  const auto& items = render.lastFrame().items();
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(items[4].color.a, 0.5f);  // a lifted canvas still fades with its group
  EXPECT_FLOAT_EQ(items[2].color.a, 1.f);
  EXPECT_EQ(items[0].kind, DrawItem::Kind::Fill);  // no sprite: a plain rectangle
  // P is 400 x 200 units at the bottom-left corner; at 0.5 pixels per unit that is 200 x 100
  // pixels with its centre at (100, 50).
  EXPECT_EQ(items[0].center, Vec2(100, 50));
  EXPECT_EQ(items[0].size, Vec2(200, 100));
}

TEST_F(UiTest, SlicedImagesTextsAndScrollViewsFillTheirItems) {
  Screen::SetSize(540, 960);
  auto asset = std::make_shared<SpriteAsset>();
  asset->size = {2, 1};
  asset->border[0] = asset->border[2] = 0.25f;
  Image* frame = UiFactory::MakePanel(canvas, "Frame", Color::White(), asset);
  Text* text = UiFactory::MakeText(canvas, "Body", "Hello there", 40);
  text->bold = true;
  Text* line = UiFactory::MakeText(canvas, "Line", "One line", 40);
  line->wrap = false;
  world().Step(kStep);
  const auto& items = render.lastFrame().items();
  // The items are indexed below in the order the widgets were made, so the count is asserted first
  // to keep those reads in range.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(frame->type, Image::Type::Sliced);
  EXPECT_TRUE(items[0].sliced);
  EXPECT_FLOAT_EQ(items[0].sliceScale, 50);  // 100 UI units per sprite unit at 0.5 pixels per unit
  EXPECT_EQ(items[0].size, Vec2(540, 960));
  EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);
  EXPECT_EQ(items[1].text, "Hello there");
  // Font size scales with the canvas: 40 units at 0.5 pixels per unit.
  EXPECT_FLOAT_EQ(items[1].fontPx, 20);
  EXPECT_FLOAT_EQ(items[1].wrapWidth, 300);
  EXPECT_TRUE(items[1].bold);
  // Zero stands for no wrapping, whatever the width of the rectangle.
  EXPECT_FLOAT_EQ(items[2].wrapWidth, 0);
}

TEST_F(UiTest, ScrollViewClipsMovesByPositionAndByDragWithoutClicking) {
  ScrollRect* scroll = UiFactory::MakeScrollView(canvas, "List", {400, 300});  // pixels 340..740 x 810..1110
  // With inertia on, the content could keep moving after the release, and the exact position
  // checked at the end would not hold.
  scroll->inertia = false;
  RectTransform* content = scroll->content.Get();
  int clicks[3] = {0, 0, 0};
  std::vector<Subscription> listening;
  for (int i = 0; i < 3; ++i) {
    Button* item =
        UiFactory::MakeButton(&content->gameObject(), "Item" + std::to_string(i), "", nullptr, {400, 300});
    // The index is captured by value because the loop variable changes, while the counters are
    // shared by reference. The vector keeps the Subscriptions alive beyond the loop body.
    listening.push_back(item->onClick.AddListener([&clicks, i] { ++clicks[i]; }, nullptr));
  }
  UiFactory::StackVertically(*content);
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 900);
  world().Step(kStep);
  // Position 1 is the top of the list and 0 the bottom. Of the 900 units of content 300 are
  // visible, so the whole range is 600.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_TRUE(EventSystem::IsPointerOverUI({540, 1000}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({540, 700}));  // Item1 lies there, clipped away
  for (const DrawItem& item : render.lastFrame().items())
    if (item.kind == DrawItem::Kind::Fill && item.color.a > 0) {
      ASSERT_TRUE(item.clip.has_value());
      ExpectRect(*item.clip, {340, 810, 400, 300}, "clip");
    }

  // At the bottom Item2 fills the viewport, so a press in the middle of the screen must reach it
  // and neither of the others.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  Press({540, 960});
  Release({540, 960});
  EXPECT_EQ(clicks[2], 1);

  scroll->SetVerticalNormalizedPosition(1);
  // The drag starts on Item0 and ends on it too: the item follows the pointer from y 810 to 1110
  // up to y 960 to 1260, which still contains 1050. The missing click is therefore due to the
  // drag, not to a release elsewhere.
  Press({540, 900});
  MoveTo({540, 980});
  MoveTo({540, 1050});  // 150 pixels up out of a range of 600
  Release({540, 1050});
  world().Step(kStep);
  // 1 - 150/600 = 0.75, so the full pointer travel counts, including the part made before the drag
  // was recognised.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 0);
}

TEST_F(UiTest, FadesRunThroughTheFrameLoop) {
  Image* img = Box(canvas, "Dim", {0, 0, 100, 100});
  auto* group = canvas->AddComponent<CanvasGroup>();
  Fade(*img, 0.f, 0.5f);
  Fade(*group, 0.25f, 0.5f);
  // 40 frames last about 0.67 s, longer than both 0.5 s fades, so the values must have landed
  // exactly on their targets and stayed there.
  for (int i = 0; i < 40; ++i) world().Step(kStep);
  EXPECT_FLOAT_EQ(img->color.a, 0);
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
}

TEST_F(UiTest, TextPreferredSizeComesFromTheFontAndWrapsAtTheRectWidth) {
  Text* t = UiFactory::MakeText(canvas, "Wish", "I want to sit next to Ana and Bao", 40);
  // Far wider than the sentence, so the first measurements are those of a single line.
  t->rectTransform()->sizeDelta = {5000, 100};
  float oneLineWidth = t->preferredWidth();
  float oneLineHeight = t->preferredHeight();
  ASSERT_GT(oneLineWidth, 200);
  ASSERT_GT(oneLineHeight, 20);
  // At half the width the text needs at least two lines. The factor of 1.5 shows a second line was
  // added without assuming an exact line spacing.
  t->rectTransform()->sizeDelta = {oneLineWidth / 2, 100};
  EXPECT_GT(t->preferredHeight(), oneLineHeight * 1.5f);
  EXPECT_FLOAT_EQ(t->preferredWidth(), oneLineWidth);  // the width ignores the rectangle
  t->wrap = false;
  EXPECT_FLOAT_EQ(t->preferredHeight(), oneLineHeight);
  t->fontSize = 80;
  // Doubling the font size should roughly double the width; 1.8 leaves room for glyph metrics that
  // do not scale exactly.
  EXPECT_GT(t->preferredWidth(), oneLineWidth * 1.8f);
}

namespace {

TEST_F(UiTest, TheMouseWheelScrollsTheScrollViewUnderThePointerWithinItsRange) {
  ScrollRect* scroll = UiFactory::MakeScrollView(canvas, "List", {400, 300});  // pixels 340..740 x 810..1110
  scroll->inertia = false;
  RectTransform* content = scroll->content.Get();
  content->sizeDelta.y = 900;  // 600 UI units to scroll
  world().Step(kStep);
  ASSERT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  Input::QueueWheel({540, 960}, -2);  // towards the user: further down the list
  world().Step(kStep);
  // A positive y means the content has moved up, which brings lower entries into view. The value
  // is kept to show that the next turn, made outside the list, changes nothing.
  float down = content->anchoredPosition.y;
  EXPECT_GT(down, 0);
  EXPECT_LT(scroll->verticalNormalizedPosition(), 1);

  Input::QueueWheel({100, 100}, -2);  // not over the list
  world().Step(kStep);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, down);

  Input::QueueWheel({540, 960}, -100);  // far past the end stops at the bottom
  world().Step(kStep);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  Input::QueueWheel({540, 960}, 1);
  // Together the two turns make 100, enough to go from the bottom past the top, so the position
  // also has to stop at 1.
  Input::QueueWheel({540, 960}, 99);  // turns within a frame add up
  world().Step(kStep);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(Input::wheelDelta(), 100);
  world().Step(kStep);
  EXPECT_FLOAT_EQ(Input::wheelDelta(), 0) << "a turn lasts one frame";
}

}  // namespace
