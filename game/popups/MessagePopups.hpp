#pragma once
// The message boxes of the game, on the popup kit (Popup.hpp):
// - ErrorPopup: a title, an optional message and two dismiss buttons ("Button - Close" in the frame and
//   "Button - OK"), made fresh for each message from its template and destroyed when dismissed;
// - notEnoughCoinPopup: the booster offer's "Not Enough Coin" box, kept in the scene and shown again;
// - ErrorPopupHost: the level controller's one error popup at a time (GameManager's ShowErrorPopup,
//   ShowErrorMessage, CloseErrorPopup and OnErrorPopupClosed forward to it).
// Neither popup pauses the level timer. Main thread only.
#include <functional>
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/popups/ErrorPopups.hpp"
#include "game/popups/Popup.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace game {

class ErrorPopup : public Popup {
 public:
  // Links the editor would set; empty ones are looked up by child name at creation: "Image - Frame" with
  // its "Text - Title", "Text - Message" and "Button - Close", and "Button - OK" under the root.
  eng::Ref<eng::Text> titleText;
  eng::Ref<eng::Text> messageText;
  eng::Ref<eng::Button> closeButton;
  eng::Ref<eng::Button> okButton;

  void Awake() override;
  void OnDestroy() override;

  // The overlay, then (unless animating) the texts, the popup and its show animation. An empty message
  // hides the message label.
  void Show(const std::string& title, const std::string& message);
  // Both buttons: ignored while animating; the click sound, the close animation, the overlay hidden; at
  // the end OnClosed and the popup destroys itself.
  // (Close and ForceClose come from Popup.)
  std::string Title() const;
  std::string Message() const;  // "" when the message label is hidden

 protected:
  void OnCloseFinished() override;
};

class notEnoughCoinPopup : public Popup {
 public:
  eng::Ref<eng::Text> titleText;
  eng::Ref<eng::Text> messageText;
  eng::Ref<eng::Button> closeButton;
  eng::Ref<eng::Button> okButton;

  void Awake() override;
  // Unless animating: both texts, the popup, the click sound and the show animation (no overlay: the
  // booster offer behind it holds the overlay).
  void Show(const std::string& title, const std::string& message);
  // Both buttons: unless animating, the click sound, the close animation and the overlay hidden.
  void OnClickClose();
};

// The level controller's error popup: at most one on screen, a new one replacing the old.
class ErrorPopupHost : public ErrorPopups {
 public:
  eng::Ref<eng::GameObject> uiCanvas;  // where error popups are made
  eng::Template errorPopupTemplate;    // builds one error popup
  eng::Ref<ErrorPopup> currentErrorPopup;

  void ShowErrorPopup(const std::string& title, const std::string& message) override;
  void CloseErrorPopup() override;
  void OnErrorPopupClosed() override;
  void OnDestroy() override;

 private:
  eng::Subscription closedSubscription_;
};

// An error popup tree "ErrorPopup" (hidden) under `parent`.
eng::Template MakeErrorPopupTemplate();
// The not-enough-coin popup "notEnoughCoinPopup" under `parent`, hidden.
notEnoughCoinPopup* BuildNotEnoughCoinPopup(eng::GameObject* parent);

// Builds the error popup host and the not-enough-coin popup under the popups' canvas; returns the host.
ErrorPopups* BuildMessagePopups(eng::World& world, eng::GameObject* uiCanvas);

}  // namespace game
