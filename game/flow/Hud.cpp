/*
 * Builds the in-level HUD, the loading overlay and the notice panel in code, and drives the HUD's
 * widgets during play. BuildHud creates the widgets, gathers references to them in a HudObjects
 * and copies that into the Hud component, which LinkHud then hands to the GameManager. From then
 * on the controller pushes values in through calls such as ShowTime and ShowCoins, which look up
 * their widgets through those references. The low-time warning is shared state: ShowTime, the
 * reset methods and the WarningPulse routine work on the same red flag, saved scale and routine
 * handle. TimerPillFit follows separately, resizing the pill once the text has changed.
 */
#include "game/flow/Hud.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/core/GameObject.hpp"
#include "engine/core/Listeners.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

namespace {
using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Sprites;
using eng::UiFactory;
using eng::Vec2;
using ui::ButtonArt;
using ui::Centre;
using ui::CoinPillArt;
using ui::FullScreen;
using ui::kArtScale;
using ui::Label;
using ui::Picture;
using ui::PillArt;
using ui::Rect;
using ui::Sliced;
using ui::SlicedArt;

// The timer pill, UI units: its centre below the top of the screen (on the bar's lower edge), height,
// narrowest width, and where the clock's centre and the text's left edge sit from the pill's left edge.
constexpr float kTimerCentreY = -188;
constexpr float kTimerHeight = 78;
constexpr float kTimerMinWidth = 250;
constexpr float kTimerIconX = 44;
constexpr float kTimerTextX = 92;
constexpr float kTimerRightPadding = 28;

void SetActive(const eng::Ref<GameObject>& object, bool active) {
  if (GameObject* g = object.Get()) g->SetActive(active);
}

}  // namespace

// ---- presentation

std::string Hud::FormatTime(float t) {
  // 125.9 gives 2 minutes and a remainder of 5.9, cut to 5: "2:05". Anything between 0 and 1 reads
  // "0:00". The time must be finite, as infinity has no int value; ShowTime returns before this
  // call for an untimed level.
  int minutes = static_cast<int>(t / 60.f);
  int seconds = static_cast<int>(std::fmod(t, 60.f));
  std::ostringstream out;
  out << minutes << ':' << std::setw(2) << std::setfill('0') << seconds;
  return out.str();
}

eng::Text* Hud::TimerText() const { return objects.textTime.Get(); }

void Hud::CaptureTimerColour() {
  // Takes whatever colour the text has at this moment, so it has to run while the timer is not in
  // its warning red; later resets go back to this colour.
  if (eng::Text* t = objects.textTime.Get()) _defaultTimeColor = t->color;
}

void Hud::Show(int level) {
  SetActive(objects.hud, true);
  if (eng::Text* t = objects.textLevel.Get())
    t->text = levelName.empty() ? eng::Str("Level ", level) : levelName;
}

void Hud::Hide() { SetActive(objects.hud, false); }

bool Hud::IsShown() const { return objects.hud && objects.hud->activeInHierarchy(); }

void Hud::ShowTime(float t, bool frozen) {
  eng::Text* text = objects.textTime.Get();
  if (!text) {
    eng::Log::Warning("Timer text reference is missing");
    return;
  }
  // The text's parent is the whole timer group, so switching it off hides the pill and the clock
  // together with the time.
  eng::Transform* groupTransform = text->transform().parent();
  GameObject* group = groupTransform ? &groupTransform->gameObject() : nullptr;
  if (std::isinf(t) && t > 0) {
    if (group) group->SetActive(false);
    return;
  }
  if (group) group->SetActive(true);

  if (t <= 0) {
    text->text = "Time's up!";
    text->color = WARNING_RED;
    // The pulse may be stopped during its enlarged phase, and a stopped routine no longer shrinks
    // the text, so the scale is put back here.
    text->transform().SetLocalScale(_defaultTimeScale);
    StopWarningPulse();
    return;
  }

  text->text = FormatTime(t);

  if (t <= WARNING_TIME) {
    SetActive(objects.warningEffect, true);
    // This method runs again and again while time is low, but the switch to red happens once.
    // Without the flag, a later call could save the pulse's enlarged scale as the normal one.
    if (!_timerIsRed) {
      text->color = WARNING_RED;
      _timerIsRed = true;
      // Saved before the pulse starts, because WarningPulse multiplies this value.
      _defaultTimeScale = text->transform().localScale();
      if (!world().routines().IsRunning(_timerAnimHandle)) _timerAnimHandle = StartRoutine(WarningPulse());
    }
  } else {
    SetActive(objects.warningEffect, false);
    // Reached when time was added during the warning, say from 10 to 40 seconds. In ordinary play
    // the flag is clear and this returns at once.
    RestoreTimerLook();
    StopWarningPulse();
  }

  if (!frozen) {
    if (GameObject* hand = objects.timeRotator.Get()) {
      eng::Transform& tr = hand->transform();
      // Scaling by deltaTime keeps the speed even at any frame rate: a 0.02 s frame takes 1.2 off
      // the angle, 60 a second. Each unfrozen call turns the hand by a frame's worth, so extra
      // calls within one frame would speed it up.
      tr.SetLocalRotation(tr.localRotation() - 60.f * world().time().deltaTime);
    }
  }
}

void Hud::ShowCoins(int level, int coins) {
  eng::Text* text = objects.textCoin.Get();
  if (!text) {
    eng::Log::Warning("Coin text reference is missing");
    return;
  }
  SetActive(objects.frameCoin, level > 1);
  // Level 1 ends here before the text is written, so the hidden counter keeps its former number
  // until a later call.
  if (level <= 1) {
    eng::Log::Info("Coin UI hidden for level 1");
    return;
  }
  text->text = std::to_string(coins);
  eng::Log::Info(eng::Str("Updated coin display: ", coins));

  // Each pop grows from the counter's own size, also when the last pop is still under way (coins landing
  // a frame or two apart): growing from where that one had got to ratcheted the count out of its pill.
  GameObject& go = text->gameObject();
  eng::Tweens::Kill(&go);
  // The resting size is read only once, before the first pop has changed it; afterwards the
  // current scale may be that of an unfinished pop.
  if (!_coinScaleKnown) {
    _coinScale = go.transform().localScale();
    _coinScaleKnown = true;
  }
  const eng::Vec3 s = _coinScale;
  // Grows to 1.125 times the resting size in 0.05 s and returns in 0.025 s. The sequence belongs
  // to the text's object, which is how the Kill above finds it on the next update, and it ends on
  // the resting size even if it started from a half-finished pop.
  eng::Tweens::NewSequence(&go)
      .Append(eng::Tweens::Scale(go.transform(), s * 1.125f, 0.05f).SetEase(eng::Ease::OutBack))
      .Append(eng::Tweens::Scale(go.transform(), s, 0.025f).SetEase(eng::Ease::InOutBack));
}

void Hud::ForceShowCoins(int coins) {
  eng::Text* text = objects.textCoin.Get();
  if (!text) {
    eng::Log::Warning("Coin text reference is missing");
    return;
  }
  // Shows the frame whatever the level and plays no pop. A later ShowCoins for level 1 hides it
  // again.
  SetActive(objects.frameCoin, true);
  text->text = std::to_string(coins);
  eng::Log::Info(eng::Str("Forced coin display for level 1 victory: ", coins));
}

void Hud::ShowFreezeEffect(bool shown) { SetActive(objects.freezeTimeEffect, shown); }

// Hides only the screen effect. The red text and the pulse go on, and the next ShowTime in the
// warning range shows the effect again.
void Hud::DisableWarningEffect() { SetActive(objects.warningEffect, false); }

void Hud::StopWarningEffects() {
  SetActive(objects.warningEffect, false);
  RestoreTimerLook();
  StopWarningPulse();
}

void Hud::ResetTimerLook() {
  SetActive(objects.warningEffect, false);
  if (eng::Text* text = objects.textTime.Get()) {
    // Restored without asking _timerIsRed, because the "Time's up!" branch of ShowTime paints the
    // text red without setting that flag.
    text->color = _defaultTimeColor;
    text->transform().SetLocalScale(_defaultTimeScale);
    // Clearing the flag lets the next drop into the warning range turn the text red and start a
    // new pulse.
    _timerIsRed = false;
    StopWarningPulse();
  }
}

void Hud::RestoreTimerLook() {
  if (!_timerIsRed) return;
  if (eng::Text* text = objects.textTime.Get()) {
    text->color = _defaultTimeColor;
    text->transform().SetLocalScale(_defaultTimeScale);
  }
  _timerIsRed = false;
}

// One beat lasts a second: 0.15 s at 1.2 times the normal scale, then 0.85 s at rest. The loop has
// no end of its own and runs until StopWarningPulse. References are looked up again after each
// wait, since the objects may have gone in the meantime.
eng::Routine Hud::WarningPulse() {
  for (;;) {
    if (AudioService* audio = AudioService::Instance.Get())
      audio->PlaySFXByKey(AudioService::SFXKeys::ClockTick);
    if (eng::Text* text = objects.textTime.Get()) text->transform().SetLocalScale(_defaultTimeScale * 1.2f);
    co_await eng::WaitSeconds{0.15f};
    if (eng::Text* text = objects.textTime.Get()) text->transform().SetLocalScale(_defaultTimeScale);
    co_await eng::WaitSeconds{0.85f};
  }
}

void Hud::StopWarningPulse() {
  if (_timerAnimHandle) StopRoutine(_timerAnimHandle);
  // Clearing the handle makes repeated stops harmless. The text's scale is left alone here, so
  // callers that keep showing the timer restore it themselves.
  _timerAnimHandle = {};
}

// ---- building

void TimerPillFit::LateUpdate() {
  eng::Text* t = text.Get();
  RectTransform* pill = gameObject().GetComponent<RectTransform>();
  // Measuring and resizing happen only when the text differs from the one last fitted.
  if (!t || !pill || t->text == fitted_) return;
  fitted_ = t->text;
  float textWidth = t->preferredWidth();
  if (RectTransform* r = t->gameObject().GetComponent<RectTransform>()) {
    // A text 200 wide is centred at 92 + 100 = 192 and the pill becomes 92 + 200 + 28 = 320. At
    // 100 wide the sum is 220, so the minimum of 250 applies. The text's left edge stays at 92
    // either way.
    r->sizeDelta.x = textWidth;
    r->anchoredPosition.x = kTimerTextX + textWidth / 2;
  }
  pill->sizeDelta.x = std::max(kTimerMinWidth, kTimerTextX + textWidth + kTimerRightPadding);
}

HudObjects BuildHud(eng::World& world) {
  HudObjects out;
  GameObject* canvas = UiFactory::MakeCanvas(world, "HUDCanvas", 10);
  canvas->tag = "Canvas";  // where coin bursts fly
  RectTransform* root = UiFactory::MakeRect(canvas, "HUD");
  root->Stretch();
  GameObject* hud = &root->gameObject();
  out.hud = hud;

  // Effects behind the bar, covering the screen.
  eng::Image* warning = FullScreen(hud, "WarningEffect", "warning.svg");
  warning->gameObject().SetActive(false);
  out.warningEffect = &warning->gameObject();
  eng::Image* freeze = FullScreen(hud, "FreezeEffect", "freeze.svg");
  freeze->gameObject().SetActive(false);
  out.freezeTimeEffect = &freeze->gameObject();

  // The top bar, stretched across the screen.
  eng::Image* bar = Sliced(hud, "HudBar", SlicedArt("hud_bar.svg", 900, 160, 40, 10, 40, 48));
  RectTransform* barRect = Rect(bar);
  barRect->SetAnchors({0, 1}, {1, 1});
  barRect->pivot = {0.5f, 1};
  barRect->anchoredPosition = {0, 0};
  barRect->sizeDelta = {0, 160 * kArtScale};

  // Level label in the middle of the bar.
  eng::Image* levelLabel = Sliced(hud, "LevelLabel", PillArt("level_label.svg"));
  Centre(Rect(levelLabel), {0.5f, 1}, {0, -92}, {320, 84});  // "Level 9999" with room at both ends
  eng::Text* levelText = Label(&levelLabel->gameObject(), "LevelText", "Level 1", 46);
  Rect(levelText)->Stretch();
  out.textLevel = levelText;

  // Coin counter on the left.
  eng::Image* coinFrame = Sliced(hud, "CoinFrame", CoinPillArt());
  // Narrow enough that the daily reward button at its right end stays clear of the level label.
  Centre(Rect(coinFrame), {0, 1}, {30 + 120, -92}, {240, 84});
  out.frameCoin = &coinFrame->gameObject();
  Picture(&coinFrame->gameObject(), "CoinIcon", "coin.svg", {0, 0.5f}, {42, 0}, {64, 64})->gameObject().tag =
      "CoinTargetUI";  // where flying coins land
  eng::Text* coinText =
      Label(&coinFrame->gameObject(), "CoinText", "0", 38, Color::White(), eng::TextAlign::Right);
  // 78 is half the text's width, so its right edge ends 24 units inside the frame.
  Centre(Rect(coinText), {1, 0.5f}, {-24 - 78, 0}, {156, 70});  // six digits beside the coin
  out.textCoin = coinText;

  // Settings on the right.
  eng::Button* settings =
      UiFactory::MakeButton(hud, "SettingsButton", "\u2699", ButtonArt("button_blue.svg"), {124, 104}, 64);
  // 62 is half the button's width, which leaves 40 units to the screen's right edge. The height of
  // -92 is shared with the level label and coin counter to keep them in one row.
  Centre(Rect(settings), {1, 1}, {-40 - 62, -92}, {124, 104});
  out.settingsButton = settings;

  // The timer hangs from the bar's lower edge under the level label, so the board's top row stays clear:
  // an opaque dark pill (the coin counter's frame over a darkened level pill, so nothing shows through)
  // with the clock, its hand and the time. It widens to fit its text ("Time's up!" included).
  RectTransform* timerRect = UiFactory::MakeRect(hud, "TimerGroup");
  Centre(timerRect, {0.5f, 1}, {0, kTimerCentreY}, {kTimerMinWidth, kTimerHeight});
  GameObject* group = &timerRect->gameObject();
  out.timerGroup = group;
  eng::Image* timerBase = Sliced(group, "TimerBase", PillArt("level_label.svg"));
  timerBase->color = Color{0.2f, 0.25f, 0.6f, 1};
  eng::Image* timerFrame = Sliced(group, "TimerFrame", CoinPillArt());
  for (eng::Image* layer : {timerBase, timerFrame}) {
    // The layers take no pointer input, and they stretch with the group, so TimerPillFit only has
    // to change the group's width.
    layer->raycastTarget = false;
    Rect(layer)->Stretch();
  }
  Picture(group, "TimerIcon", "timer.svg", {0, 0.5f}, {kTimerIconX, 2}, {60, 60});
  eng::Image* hand = Picture(group, "TimeHand", "timer_hand.svg", {0, 0.5f}, {kTimerIconX, 2}, {60, 60});
  out.timeRotator = &hand->gameObject();
  // Must stay a direct child of the group, because ShowTime finds what to hide through the text's
  // parent.
  eng::Text* timeText = Label(group, "TimeText", "0:00", 54, Color::White(), eng::TextAlign::Center);
  RectTransform* timeRect = Rect(timeText);
  timeRect->anchorMin = timeRect->anchorMax = {0, 0.5f};
  timeRect->pivot = {0.5f, 0.5f};  // the low-time pulse grows it about its centre
  // 250 - 92 - 28 leaves 130 units, centred at 157: the same layout TimerPillFit works out for a
  // text of that width.
  float textWidth = kTimerMinWidth - kTimerTextX - kTimerRightPadding;
  timeRect->anchoredPosition = {kTimerTextX + textWidth / 2, 0};
  timeRect->sizeDelta = {textWidth, kTimerHeight};
  out.textTime = timeText;
  // Sits on the group itself, since it resizes the rectangle of its own object.
  auto* fit = group->AddComponent<TimerPillFit>();
  fit->text = timeText;

  // What a lost level shows while it waits for its retry when there is no fail screen.
  eng::Image* timeUp = Sliced(hud, "TimeUpNotice", ButtonArt("button_red.svg"));
  timeUp->raycastTarget = false;
  Centre(Rect(timeUp), {0.5f, 0.5f}, {0, 120}, {640, 220});
  eng::Text* timeUpText = Label(&timeUp->gameObject(), "TimeUpText", "Time's up!", 84);
  Rect(timeUpText)->Stretch();
  timeUp->gameObject().SetActive(false);
  out.timeUpNotice = &timeUp->gameObject();

  hud->SetActive(false);
  auto* view = canvas->AddComponent<Hud>();
  out.view = view;
  // Copied after out.view is set, so the component's own set is complete too.
  view->objects = out;
  return out;
}

void LinkHud(GameManager& gm, const HudObjects& h) {
  gm.hud = h.view;
  if (eng::Button* b = h.settingsButton.Get()) {
    // The click handler holds a reference rather than a bare pointer, so a click after the
    // controller is gone does nothing.
    eng::Ref<GameManager> ref(&gm);
    eng::KeepWith(b->gameObject(), b->onClick.AddListener(
                                       [ref] {
                                         if (GameManager* g = ref.Get()) g->OnSettingsClicked();
                                       },
                                       &gm));
  }
}

Loading* BuildLoadingOverlay(eng::World& world) {
  GameObject* canvas = UiFactory::MakeCanvas(world, "LoadingCanvas", 100);
  eng::Image* cover =
      UiFactory::MakePanel(canvas, "Loading", Color::White(), Sprites::Load("art/ui/loading_bg.svg"));
  GameObject* overlay = &cover->gameObject();  // keeps the pointer off the board while it is up
  eng::Image* logo = Picture(overlay, "LoadingImage", "loading_logo.svg", {0.5f, 0.5f}, {0, 180}, {400, 320});
  eng::Image* spinner = Picture(overlay, "Spinner", "spinner.svg", {0.5f, 0.5f}, {0, -200}, {80, 80});
  spinner->gameObject().AddComponent<LoadingSpinner>();
  eng::Text* label = Label(overlay, "LoadingText", "Loading...", 48);
  Centre(Rect(label), {0.5f, 0.5f}, {0, -320}, {600, 80});
  auto* loading = overlay->AddComponent<Loading>();
  loading->imageLoading = &logo->gameObject();
  // Switched off last, with the logo, spinner and label as its children, so all of them appear and
  // vanish with this one object.
  overlay->SetActive(false);
  return loading;
}

// Every call builds a new canvas and returns it. When the notice is not closable there is no OK
// button, so the returned object is the caller's means of removing it.
GameObject* ShowNotice(eng::World& world, const std::string& title, const std::vector<std::string>& lines,
                       bool closable) {
  GameObject* canvas = UiFactory::MakeCanvas(world, "NoticeCanvas", 200);
  eng::Image* dim = UiFactory::MakePanel(canvas, "NoticeDim", Color{0.05f, 0.03f, 0.12f, 0.6f});
  (void)dim;
  eng::Image* panel = Sliced(canvas, "Notice", ui::PanelArt());
  GameObject* p = &panel->gameObject();

  // Size the panel to its lines.
  const float lineSize = 34, lineGap = 10, width = 920;
  float textHeight = 0;
  std::vector<eng::Text*> texts;
  for (const std::string& line : lines) {
    eng::Text* t =
        UiFactory::MakeText(p, "NoticeLine", line, lineSize, Color::Hex(0x3b2f4a), eng::TextAlign::Left);
    t->wrap = true;
    // The width has to be set before preferredHeight is read, since wrapping depends on it. The
    // height of 100 is provisional and replaced below.
    Rect(t)->sizeDelta = {width - 80, 100};
    // At least 34 * 1.3 = 44.2 units, so an empty line still takes up a row.
    float h = std::max(lineSize * 1.3f, t->preferredHeight());
    Rect(t)->sizeDelta = {width - 80, h};
    textHeight += h + lineGap;
    texts.push_back(t);
  }
  float buttonBlock = closable ? 170.f : 40.f;
  // Two single-row lines with a button give 150 + 2 * 54.2 + 170 = 428.4. The 150 holds the title.
  float height = 150 + textHeight + buttonBlock;
  Centre(Rect(panel), {0.5f, 0.5f}, {0, 0}, {width, height});

  eng::Text* heading = Label(p, "NoticeTitle", title, 52, Color::Hex(0xe0524f));
  Centre(Rect(heading), {0.5f, 1}, {0, -75}, {width - 60, 80});
  float y = -150;
  for (eng::Text* t : texts) {
    RectTransform* r = Rect(t);
    r->anchorMin = r->anchorMax = {0.5f, 1};
    r->pivot = {0.5f, 1};
    r->anchoredPosition = {0, y};
    // Moves down by the same height and gap that were summed into textHeight, so the last line
    // ends above the button block.
    y -= r->sizeDelta.y + lineGap;
  }
  if (closable) {
    eng::Button* ok = UiFactory::MakeButton(p, "NoticeOk", "OK", ButtonArt("button.svg"), {300, 125}, 56);
    Centre(Rect(ok), {0.5f, 0}, {0, 100}, {300, 125});
    eng::Ref<GameObject> root(canvas);
    eng::KeepWith(*canvas, ok->onClick.AddListener(
                               [root] {
                                 if (GameObject* g = root.Get()) g->world().Destroy(g);
                               },
                               canvas));
  }
  return canvas;
}

}  // namespace game
