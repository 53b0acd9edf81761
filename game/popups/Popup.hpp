#pragma once
// The popup kit: the dim overlay behind popups and the base every popup derives from.
//
// A popup is one component derived from Popup plus one part builder line (see "Adding a popup" in
// README.md). The base gives the open and close scale animations (real time, so they run while the
// game's time is stopped), the `isAnimating` guard, the `isProcessingClick` guard, button wiring that is
// ignored while animating, the overlay calls and the OnClosed event. The popup adds only its own data
// and behaviour.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "game/data/StatePart.hpp"

namespace eng {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace game {

// The full-screen dim layer that fades in behind a popup and blocks touches to everything beneath it.
// One per scene: a second one destroys its own object at creation. While fully transparent it is not
// drawn and lets every touch through.
class BlackOverlayManager : public eng::Component {
 public:
  static eng::Ref<BlackOverlayManager> Instance;
  static constexpr float SHOW_DURATION = 0.3f;  // seconds, everywhere in the game
  static constexpr float HIDE_DURATION = 0.2f;

  eng::Ref<eng::CanvasGroup> canvasGroup;  // opacity and touch blocking; this object's own when empty
  eng::Ref<eng::Image> dim;                // the dim picture; this object's own when empty

  void Awake() override;
  void OnDestroy() override;

  // Blocks touches at once, stops a running fade and fades to opaque over `duration` real seconds.
  void Show(float duration);
  // Stops a running fade and fades to transparent; stops blocking when the fade is over.
  void Hide(float duration);
  bool IsShown() const;  // blocking touches (fading in, opaque or fading out)
};

// The overlay on its own canvas: "BlackOverlay" under `parent` (the popups' canvas), transparent.
BlackOverlayManager* BuildBlackOverlay(eng::GameObject* parent);

// The default show curve: smoothstep 3t^2 - 2t^3 on [0, 1], clamped outside.
float SmoothStep(float t);

class Popup : public eng::Component {
 public:
  float animationDuration = 0.3f;                      // seconds of the show and the close animation
  std::function<float(float)> showCurve = SmoothStep;  // animation progress to scale
  bool dimsBackground = true;                          // Open/Close show and hide the overlay
  bool isAnimating = false;                            // the show or close animation runs
  bool isProcessingClick = false;                      // a button's action is under way

  // Raised when the popup has finished closing or is force-closed.
  eng::OwnedEvent<Popup> OnClosed;

  // Overlay (when dimsBackground), then, unless animating: activates the object and plays the show
  // animation.
  void Open();
  // Unless animating: "ButtonClick" and a haptic tick, the close animation, the overlay hidden. When the
  // animation is over: OnClosed, then OnCloseFinished (deactivates; a popup may destroy itself instead).
  // Asked while the popup is still opening, it closes as soon as it has opened.
  void Close();
  // At once: animation stopped, guards cleared, OnClosed, OnCloseFinished. The overlay is not touched.
  void ForceClose();

  void OnDisable() override;

 protected:
  // Scale 0 to 1 along showCurve over animationDuration real seconds, once every label of the popup has
  // its raster (see TextWarmup.hpp); isAnimating meanwhile.
  void PlayShowAnimation(std::function<void()> onShown = {});
  // From the current scale to 0; then isAnimating cleared and `onClosed` run.
  void PlayCloseAnimation(std::function<void()> onClosed = {});
  // Kills the show/close animation and clears isAnimating.
  void StopAnimation();
  // What a finished close does; the default deactivates the popup's object.
  virtual void OnCloseFinished();

  // `handler` runs on every click of `button`, except while the popup animates: a click during the opening
  // animation runs once the popup has opened (the first such click; later ones are dropped), a click
  // during the closing one is dropped. Dropped with the popup.
  void OnClick(eng::Button* button, std::function<void()> handler);
  // The click guard: false while animating or while a click is being processed; else sets
  // isProcessingClick and returns true. EndClick clears it.
  bool BeginClick();
  void EndClick() { isProcessingClick = false; }

  static void ShowOverlay();
  static void HideOverlay();
  static void PlayClick();  // "ButtonClick" and a haptic tick, when the audio service exists

 private:
  void FinishClose();
  void GrowIn(std::function<void()> onShown);
  eng::RoutineHandle textWait_;  // waiting for the labels' rasters before growing in
  // Keeps `action` for the end of the opening animation (when none is kept yet).
  void KeepForOpened(std::function<void()> action);
  std::vector<eng::Subscription> clickListeners_;
  bool opening_ = false;                // the running animation is the opening one
  std::function<void()> afterOpening_;  // a press made while opening, run once opened
};

// The usual popup tree under `parent`: a root `name` of `size` UI units, centred and hidden, holding the
// light frame "Image - Frame" (stretched) with the title "Text - Title" near its top.
struct PopupPanel {
  eng::GameObject* root = nullptr;
  eng::GameObject* frame = nullptr;
  eng::Text* title = nullptr;
};
PopupPanel MakePopupPanel(eng::GameObject* parent, const std::string& name, eng::Vec2 size,
                          const std::string& title);

// The runner's state: "overlay", the dim behind a popup blocks touches.
void DescribeOverlayState(const StateContext& context, nlohmann::json& state);

}  // namespace game
