// The engine demo: a star to drag, a pulsing button with a synthesised click, a line of Vietnamese,
// a label that a routine changes every second, and a click count that survives restarts.
#include "app/DemoScene.hpp"

#include "engine/core/Listeners.hpp"

#include "engine/audio/Audio.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"

namespace app {
namespace {

// Clicked writes under this key and Show reads it back; a new name would leave the saved count
// behind.
const char* kClicksKey = "DemoClicks";

// Follows the primary pointer while it holds the star.
class DemoDrag : public eng::Component {
 public:
  // Press, hold and release are tested in this order, so a press that hits the star already moves
  // it in the same frame. A press elsewhere leaves dragging_ false, and sliding onto the star
  // later does not pick it up.
  void Update() override {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 p = cam->ScreenToWorldPoint(eng::Vec3(eng::Input::pointerPosition()));
    if (eng::Input::GetPointerDown()) {
      // A small circle instead of a point forgives a near miss. The whole list is searched because
      // other colliders may lie under the pointer as well.
      for (eng::Collider2D* c : eng::Physics2D::OverlapCircleAll(p.xy(), 0.1f))
        if (&c->gameObject() == &gameObject()) {
          dragging_ = true;
          // Keeps the grabbed spot under the pointer instead of snapping the centre to it. With
          // the star at (0, 2), a press at (0.3, 2.2) stores (-0.3, -0.2); moving to (1.3, 3.2)
          // puts the star at (1, 3). The pointer's z is left out, so the star keeps its own.
          offset_ = transform().position() - eng::Vec3(p.x, p.y, 0);
          eng::Tweens::Scale(transform(), 1.15f, 0.1f);
        }
    }
    if (dragging_ && eng::Input::GetPointer()) transform().SetPosition(eng::Vec3(p.x, p.y, 0) + offset_);
    if (dragging_ && eng::Input::GetPointerUp()) {
      dragging_ = false;
      // OutBack swings slightly past the target before it settles at scale 1.
      eng::Tweens::Scale(transform(), 1.f, 0.1f).SetEase(eng::Ease::OutBack);
    }
  }
  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  eng::Vec3 offset_;
};

// Changes its label once a second.
class DemoTicker : public eng::Component {
 public:
  eng::Ref<eng::Text> label;
  void Start() override { StartRoutine(Tick()); }

 private:
  // The loop has no end of its own; each co_await hands control back to the engine for a second.
  // The word cycles while the count goes on: i = 5 picks words[1] and shows "Set  (5 s)".
  eng::Routine Tick() {
    const char* words[] = {"Ready", "Set", "Seat!", "Go!"};
    for (int i = 0;; ++i) {
      if (label) label->text = eng::Str(words[i % 4], "  (", i, " s)");
      co_await eng::WaitSeconds{1.f};
    }
  }
};

// The count has no field here: it lives in the preference store, and the label is rewritten from
// there, so the two cannot drift apart.
class DemoCounter : public eng::Component {
 public:
  eng::Ref<eng::Text> label;
  eng::Ref<eng::AudioSource> audio;
  void Awake() override { Show(); }
  void Clicked() {
    // With 4 stored, this writes 5 and Show then reads 5 back. Saving at each click means the
    // count does not wait for an orderly quit.
    eng::Prefs::SetInt(kClicksKey, eng::Prefs::GetInt(kClicksKey) + 1);
    eng::Prefs::Save();
    // The sound is optional; without an audio source the click is still counted and shown.
    if (audio) audio->PlayOneShot(eng::Synth::LoadSound("DemoClick"));
    Show();
  }

 private:
  void Show() {
    if (label) label->text = eng::Str("Clicks: ", eng::Prefs::GetInt(kClicksKey));
  }
};

}  // namespace

// Builds the world objects first, then the canvas, and the logic object last, because its
// components need the labels and the button made before it.
void BuildDemoScene(eng::World& world) {
  using namespace eng;
  GameObject* camObj = world.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 8;
  cam->backgroundColor = Color::Hex(0x6ec6f0);

  GameObject* bg = world.CreateObject("Background");
  // The sorting orders belong together: background -10, star 5, greeting 6, so the star passes
  // behind the text when dragged over it.
  bg->AddComponent<SpriteRenderer>(Sprites::Load("art/board/background_park.svg"))->sortingOrder = -10;

  GameObject* star = world.CreateObject("Star");
  star->transform().SetLocalPosition({0, 2});
  star->AddComponent<SpriteRenderer>(Sprites::Load("art/demo/star.svg"))->sortingOrder = 5;
  // DemoDrag finds the star through this collider and could not pick it up without one. At scale 1
  // a press within about 0.6 + 0.1 units of the centre counts.
  star->AddComponent<CircleCollider2D>()->radius = 0.6f;
  star->AddComponent<DemoDrag>();

  GameObject* hello = world.CreateObject("Greeting");
  hello->transform().SetLocalPosition({0, 5.5f});
  auto* greeting = hello->AddComponent<TextMesh>("Hello! Drag the star, press the button.");
  greeting->fontSize = 0.36f;
  greeting->bold = true;
  greeting->color = Color::Hex(0x3b2f4a);
  greeting->sortingOrder = 6;

  UiFactory::MakeEventSystem(world);
  GameObject* canvas = UiFactory::MakeCanvas(world, "Canvas", 10);
  Button* button = UiFactory::MakeButton(canvas, "DemoButton", "Tap me",
                                         Sprites::Load("art/demo/demo_button.svg"), {460, 180}, 56);
  button->gameObject().GetComponent<RectTransform>()->Place({0.5f, 0.25f}, {0, 0}, {460, 180});
  // Yoyo runs the scale back down from 1.08 instead of jumping to the start of the next loop.
  Tweens::Scale(button->transform(), 1.08f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

  // Created empty: DemoCounter writes this text, as DemoTicker writes the one below.
  Text* clicks = UiFactory::MakeText(canvas, "Clicks", "", 52, Color::Hex(0x3b2f4a));
  clicks->bold = true;
  clicks->gameObject().GetComponent<RectTransform>()->Place({0.5f, 0.13f}, {0, 0}, {800, 100});
  Text* tick = UiFactory::MakeText(canvas, "Ticker", "", 48, Color::Hex(0x3b2f4a));
  tick->gameObject().GetComponent<RectTransform>()->Place({0.5f, 0.9f}, {0, 0}, {800, 100});

  GameObject* logic = world.CreateObject("Demo");
  auto* counter = logic->AddComponent<DemoCounter>();
  counter->label = clicks;
  counter->audio = logic->AddComponent<AudioSource>();
  logic->AddComponent<DemoTicker>()->label = tick;
  // The listener captures a Ref, not the raw pointer, and tests it before the call, so a click
  // that comes after the counter is gone does nothing.
  Ref<DemoCounter> counterRef = counter;
  eng::KeepWith(*logic, button->onClick.AddListener(
                            [counterRef] {
                              if (counterRef) counterRef->Clicked();
                            },
                            counter));
}

}  // namespace app
