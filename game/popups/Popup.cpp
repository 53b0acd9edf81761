/*
 * Fades the dim layer and drives each popup through opening and closing. Opening sets the scale to
 * zero, waits for the labels' rasters, then GrowIn tweens the scale up; closing tweens it down and
 * ends in FinishClose. The tweens are registered on the popup itself, and together with textWait_,
 * isAnimating, opening_ and afterOpening_ they form one state that StopAnimation resets as a
 * whole, which is why both animations begin by calling it.
 */
#include "game/popups/Popup.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/audio/AudioService.hpp"
#include "game/popups/TextWarmup.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

// ---- BlackOverlayManager

eng::Ref<BlackOverlayManager> BlackOverlayManager::Instance;

void BlackOverlayManager::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  if (!canvasGroup) canvasGroup = gameObject().GetComponent<eng::CanvasGroup>();
  if (!dim) dim = gameObject().GetComponent<eng::Image>();
}

void BlackOverlayManager::OnDestroy() {
  // A duplicate that is being destroyed must not clear the link to the registered overlay.
  if (Instance.Get() == this) Instance.Reset();
}

void BlackOverlayManager::Show(float duration) {
  eng::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  group->blocksRaycasts = true;
  if (eng::Image* image = dim.Get()) image->SetEnabled(true);
  // A hide fade still running would otherwise finish later and switch blocking and the picture off
  // behind the new popup.
  eng::Tweens::Kill(group);
  eng::Tweens::FloatField(*group, &eng::CanvasGroup::alpha, 1.f, duration)
      .SetEase(eng::Ease::Linear)
      .SetUpdate(true);
}

void BlackOverlayManager::Hide(float duration) {
  eng::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  eng::Tweens::Kill(group);
  eng::Ref<eng::CanvasGroup> ref(group);
  eng::Ref<eng::Image> image = dim;
  eng::Tweens::FloatField(*group, &eng::CanvasGroup::alpha, 0.f, duration)
      .SetEase(eng::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([ref, image] {
        // Blocking ends only here, so touches cannot reach the screen beneath while the dim is
        // still visible. The overlay may be gone by then, hence the references.
        if (eng::CanvasGroup* g = ref.Get()) g->blocksRaycasts = false;
        if (eng::Image* i = image.Get()) i->SetEnabled(false);
      });
}

bool BlackOverlayManager::IsShown() const {
  eng::CanvasGroup* group = canvasGroup.Get();
  return group && group->blocksRaycasts;
}

BlackOverlayManager* BuildBlackOverlay(eng::GameObject* parent) {
  eng::Image* image =
      eng::UiFactory::MakePanel(parent, "BlackOverlay", eng::Color{0.05f, 0.03f, 0.12f, 0.7f});
  image->SetEnabled(false);  // not drawn while transparent
  // Starts in the state a finished Hide leaves. The manager is added last, so the image and the
  // group are already on the object when it looks for them.
  auto* group = image->gameObject().AddComponent<eng::CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  return image->gameObject().AddComponent<BlackOverlayManager>();
}

// ---- Popup

float SmoothStep(float t) {
  t = std::clamp(t, 0.f, 1.f);
  // With t = 0.25 this gives 0.0625 * 2.5 = 0.156, a slow start; 0.5 stays 0.5, and an input of
  // 1.2 is clamped to 1.
  return t * t * (3 - 2 * t);
}

void Popup::Open() {
  if (dimsBackground) ShowOverlay();
  if (isAnimating) return;
  // Activation comes first because the text wait looks only at active labels.
  gameObject().SetActive(true);
  PlayShowAnimation();
}

void Popup::Close() {
  if (isAnimating) {
    // A close asked for during the closing animation is dropped, so OnClosed is not raised twice
    // for it.
    if (opening_) KeepForOpened([this] { Close(); });
    return;
  }
  PlayClick();
  PlayCloseAnimation([this] { FinishClose(); });
  // The overlay fades alongside the popup; at the default durations it is gone after 0.2 s, while
  // the popup shrinks for 0.3 s.
  if (dimsBackground) HideOverlay();
}

void Popup::ForceClose() {
  // Stopped first, so that a close animation under way cannot complete later and finish the popup
  // a second time.
  StopAnimation();
  isProcessingClick = false;
  FinishClose();
}

void Popup::FinishClose() {
  // Listeners run before OnCloseFinished, which may deactivate or destroy the popup.
  OnClosed.Raise();
  OnCloseFinished();
}

void Popup::OnCloseFinished() { gameObject().SetActive(false); }

void Popup::OnDisable() {
  // A popup switched off in the middle of an animation must not stay locked.
  StopAnimation();
}

void Popup::PlayShowAnimation(std::function<void()> onShown) {
  StopAnimation();
  // Set after StopAnimation, which clears both flags. They already hold during the text wait, so
  // clicks made before the first growing frame are kept too.
  isAnimating = true;
  opening_ = true;
  transform().SetLocalScale({0, 0, 0});
  // It grows in once its labels have their rasters (the window makes a new text line on its worker).
  eng::Ref<Popup> self(this);
  // When the labels are ready at once, GrowIn runs inside this call and the empty handle returned
  // leaves textWait_ empty.
  textWait_ = ShowWhenTextsReady(*this, gameObject(), [self, onShown = std::move(onShown)]() mutable {
    if (Popup* popup = self.Get()) popup->GrowIn(std::move(onShown));
  });
}

void Popup::GrowIn(std::function<void()> onShown) {
  // The wait is over, and GrowIn may be running inside that very routine, so a later StopAnimation
  // must not find its handle.
  textWait_ = {};
  eng::Ref<Popup> self(this);
  eng::Tweens::Value(
      0.f, 1.f, animationDuration,
      [self](float p) {
        if (Popup* popup = self.Get()) {
          // An empty showCurve means linear growth.
          float s = popup->showCurve ? popup->showCurve(p) : p;
          popup->transform().SetLocalScale({s, s, s});
        }
      },
      this)
      .SetEase(eng::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([self, onShown = std::move(onShown)] {
        Popup* popup = self.Get();
        if (!popup) return;
        // A custom curve need not end at exactly 1, so the final scale is set outright.
        popup->transform().SetLocalScale({1, 1, 1});
        // The flags are cleared before the callbacks, so that onShown or a kept press can close
        // the popup without being refused.
        popup->isAnimating = false;
        popup->opening_ = false;
        if (onShown) onShown();
        // Moved out before it runs: a kept Close reaches StopAnimation, which empties
        // afterOpening_ and would destroy the function while it executes.
        if (std::function<void()> pressed = std::exchange(popup->afterOpening_, nullptr)) pressed();
      });
}

void Popup::PlayCloseAnimation(std::function<void()> onClosed) {
  StopAnimation();
  isAnimating = true;
  // Starting from the current scale avoids a jump when the popup is not at full size.
  eng::Vec3 from = transform().localScale();
  eng::Ref<Popup> self(this);
  eng::Tweens::Value(
      0.f, 1.f, animationDuration,
      [self, from](float p) {
        if (Popup* popup = self.Get()) {
          // The curve is read backwards: at p = 0.25 smoothstep(0.75) = 0.844, so the popup still
          // has 84% of its starting scale.
          float s = popup->showCurve ? popup->showCurve(1 - p) : 1 - p;
          popup->transform().SetLocalScale(from * s);
        }
      },
      this)
      .SetEase(eng::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([self, onClosed = std::move(onClosed)] {
        Popup* popup = self.Get();
        if (!popup) return;
        popup->transform().SetLocalScale({0, 0, 0});
        popup->isAnimating = false;
        // Runs last, since it may deactivate or destroy the popup.
        if (onClosed) onClosed();
      });
}

void Popup::StopAnimation() {
  eng::Tweens::Kill(this);
  // Before GrowIn there is no tween to kill, only this wait, which would otherwise start the
  // animation later.
  if (textWait_) StopRoutine(textWait_);
  textWait_ = {};
  isAnimating = false;
  opening_ = false;
  afterOpening_ = nullptr;
}

void Popup::KeepForOpened(std::function<void()> action) {
  // The first press wins, so several quick taps during opening lead to one action.
  if (!afterOpening_) afterOpening_ = std::move(action);
}

void Popup::OnClick(eng::Button* button, std::function<void()> handler) {
  if (!button) return;
  // The animation state is read at the time of the click, not when the button is wired. Holding
  // the subscription in clickListeners_ ties the listener, which captures this, to the popup's
  // lifetime.
  clickListeners_.push_back(button->onClick.AddListener(
      [this, handler] {
        if (!isAnimating)
          handler();
        else if (opening_)
          KeepForOpened(handler);
      },
      this));
}

bool Popup::BeginClick() {
  if (isAnimating || isProcessingClick) return false;
  // Stays set until EndClick or ForceClose; StopAnimation does not clear it, so a caller that got
  // true must see to EndClick on each way out.
  isProcessingClick = true;
  return true;
}

void Popup::ShowOverlay() {
  if (BlackOverlayManager* overlay = BlackOverlayManager::Instance.Get())
    overlay->Show(BlackOverlayManager::SHOW_DURATION);
}

void Popup::HideOverlay() {
  if (BlackOverlayManager* overlay = BlackOverlayManager::Instance.Get())
    overlay->Hide(BlackOverlayManager::HIDE_DURATION);
}

void Popup::PlayClick() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
}

PopupPanel MakePopupPanel(eng::GameObject* parent, const std::string& name, eng::Vec2 size,
                          const std::string& title) {
  PopupPanel out;
  eng::RectTransform* root = eng::UiFactory::MakeRect(parent, name);
  ui::Centre(root, {0.5f, 0.5f}, {0, 0}, size);
  out.root = &root->gameObject();
  eng::Image* frame = ui::Sliced(out.root, "Image - Frame", ui::PanelArt());
  ui::Rect(frame)->Stretch();
  out.frame = &frame->gameObject();
  out.title = ui::Label(out.frame, "Text - Title", title, 60, ui::kTitle);
  // The title's centre lies 90 units below the top edge, so it covers 45 to 135; a panel 900 wide
  // leaves it 820.
  ui::Centre(ui::Rect(out.title), {0.5f, 1}, {0, -90}, {size.x - 80, 90});
  out.root->SetActive(false);
  return out;
}

}  // namespace game
