/*
 * Builds and runs two message popups that share one object tree: an error popup, made from a
 * template for each showing and destroyed once closed, and a coin shortage popup, built once under
 * the canvas and reused. The host owns the error popup's life. It closes the current one,
 * instantiates the next, listens for its OnClosed and only then shows it, so at most one popup is
 * current. Its reference and its subscription are set and dropped together.
 */
#include "game/popups/MessagePopups.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

namespace {
// Null both when the path leads nowhere and when the object there lacks the component, so callers
// test the result before use.
template <class T>
T* ChildComponent(eng::GameObject& root, const std::string& path) {
  eng::GameObject* child = root.FindChild(path);
  return child ? child->GetComponent<T>() : nullptr;
}

// An empty message hides the label as well as clearing it, so no blank text object stays active;
// ErrorPopup::Message relies on that active flag.
void SetMessage(eng::Text* label, const std::string& message) {
  if (!label) return;
  label->text = message;
  label->gameObject().SetActive(!message.empty());
}

// The popup frame: a light panel with its title, a message, a cross in the corner and an OK button.
constexpr float kWidth = 860, kHeight = 620;

// The kit's panel (root, "Image - Frame", "Text - Title") with the message, the cross and the OK button;
// hidden.
eng::GameObject* BuildPopupTree(eng::GameObject* parent, const std::string& name) {
  PopupPanel panel = MakePopupPanel(parent, name, {kWidth, kHeight}, "");
  eng::Text* message = eng::UiFactory::MakeText(panel.frame, "Text - Message", "", 46, ui::kInk);
  message->wrap = true;
  ui::Centre(ui::Rect(message), {0.5f, 0.5f}, {0, 20}, {kWidth - 120, 240});
  eng::Button* close = eng::UiFactory::MakeButton(panel.frame, "Button - Close", "",
                                                  eng::Sprites::Load("art/ui/close_button.svg"), {120, 120});
  ui::Centre(ui::Rect(close), {1, 1}, {-30, -30}, {120, 120});
  // This button hangs from the root, while the message and the cross hang from the frame. The
  // paths used in ErrorPopup::Awake and BuildNotEnoughCoinPopup repeat these names and levels, so
  // a change here must be made there too.
  ui::MakeButton(panel.root, {"Button - OK", "OK", "button.svg", {0.5f, 0}, {0, 110}, {340, 135}, 60});
  return panel.root;
}
}  // namespace

// ---- ErrorPopup

void ErrorPopup::Awake() {
  eng::GameObject& root = gameObject();
  // Parts that are already assigned are kept; only empty references are searched for by path.
  if (!titleText) titleText = ChildComponent<eng::Text>(root, "Image - Frame/Text - Title");
  if (!messageText) messageText = ChildComponent<eng::Text>(root, "Image - Frame/Text - Message");
  if (!closeButton) closeButton = ChildComponent<eng::Button>(root, "Image - Frame/Button - Close");
  if (!okButton) okButton = ChildComponent<eng::Button>(root, "Button - OK");
  for (eng::Button* b : {closeButton.Get(), okButton.Get()}) {
    if (!b) continue;
    // Cleared first, so that one tap leads to one Close whatever listeners the button already had.
    b->onClick.RemoveAllListeners();
    OnClick(b, [this] { Close(); });
  }
}

// The click listeners capture this popup's bare pointer, so they must not outlive it.
void ErrorPopup::OnDestroy() {
  for (eng::Button* b : {closeButton.Get(), okButton.Get()})
    if (b) b->onClick.RemoveAllListeners();
}

void ErrorPopup::Show(const std::string& title, const std::string& message) {
  ShowOverlay();
  // While an animation runs the popup keeps its present texts and is not opened a second time.
  if (isAnimating) return;
  if (eng::Text* t = titleText.Get()) t->text = title;
  SetMessage(messageText.Get(), message);
  Open();
  eng::Log::Info("Error popup shown: " + title);
}

std::string ErrorPopup::Title() const { return titleText ? titleText->text : ""; }

// A hidden label reads as an empty message, matching what SetMessage does with one.
std::string ErrorPopup::Message() const {
  eng::Text* m = messageText.Get();
  return m && m->gameObject().activeSelf() ? m->text : "";
}

// The object goes only when the closing animation is over; the host makes a new one for the next
// error.
void ErrorPopup::OnCloseFinished() {
  world().Destroy(&gameObject());
  eng::Log::Info("Error popup closed");
}

eng::Template MakeErrorPopupTemplate() {
  return [](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    eng::GameObject* root = BuildPopupTree(parent, "ErrorPopup");
    // Active while the component is added, so it finds its parts at once; Show() scales it in.
    root->SetActive(true);
    root->AddComponent<ErrorPopup>();
    return root;
  };
}

// ---- notEnoughCoinPopup

void notEnoughCoinPopup::Awake() {
  dimsBackground = false;
  // Unlike ErrorPopup, this popup does not search for its parts: it wires only the buttons
  // assigned to it before Awake runs.
  for (eng::Button* b : {closeButton.Get(), okButton.Get()}) {
    if (!b) continue;
    b->onClick.RemoveAllListeners();
    OnClick(b, [this] { OnClickClose(); });
  }
}

void notEnoughCoinPopup::Show(const std::string& title, const std::string& message) {
  if (isAnimating) return;
  if (eng::Text* t = titleText.Get()) t->text = title;
  // Written directly and not through SetMessage, so an empty message leaves the label active.
  if (eng::Text* m = messageText.Get()) m->text = message;
  PlayClick();
  Open();
}

void notEnoughCoinPopup::OnClickClose() {
  // A tap during the opening or closing animation is ignored, so neither Close nor HideOverlay is
  // repeated.
  if (isAnimating) return;
  Close();
  HideOverlay();
}

notEnoughCoinPopup* BuildNotEnoughCoinPopup(eng::GameObject* parent) {
  eng::GameObject* go = BuildPopupTree(parent, "notEnoughCoinPopup");
  // The tree is still hidden at this point, and the four parts below must be set before it is
  // first activated, since Awake wires the buttons it finds assigned.
  auto* popup = go->AddComponent<notEnoughCoinPopup>();
  popup->titleText = ChildComponent<eng::Text>(*go, "Image - Frame/Text - Title");
  popup->messageText = ChildComponent<eng::Text>(*go, "Image - Frame/Text - Message");
  popup->closeButton = ChildComponent<eng::Button>(*go, "Image - Frame/Button - Close");
  popup->okButton = ChildComponent<eng::Button>(*go, "Button - OK");
  return popup;
}

// ---- ErrorPopupHost

void ErrorPopupHost::ShowErrorPopup(const std::string& title, const std::string& message) {
  if (!errorPopupTemplate || !uiCanvas) {
    eng::Log::Warning("Error popup template or UI canvas is missing: \"" + title + "\" is not shown");
    return;
  }
  // Clears the slot before the new popup is made: afterwards the host holds neither a reference
  // nor a subscription to the old one, even if that one is still animating out.
  CloseErrorPopup();
  eng::GameObject* go = world().Instantiate(errorPopupTemplate, uiCanvas.Get());
  ErrorPopup* popup = go ? go->GetComponent<ErrorPopup>() : nullptr;
  if (!popup) {
    eng::Log::Error("The error popup template has no ErrorPopup component");
    // The instance is of no use without its component, so it is removed and not left on the
    // canvas.
    if (go) world().Destroy(go);
    currentErrorPopup.Reset();
    return;
  }
  currentErrorPopup = popup;
  // Only the current popup's close is heard: an older one still closing cannot forget the new one.
  closedSubscription_ = popup->OnClosed.Subscribe([this] { OnErrorPopupClosed(); }, this);
  popup->Show(title, message);
}

void ErrorPopupHost::CloseErrorPopup() {
  ErrorPopup* popup = currentErrorPopup.Get();
  if (!popup) return;
  // Dropped before either way of closing, so the old popup's OnClosed cannot call back into the
  // host while it is being replaced.
  closedSubscription_.Reset();
  currentErrorPopup.Reset();
  // One still growing in cannot animate out (its buttons are ignored meanwhile): it goes at once.
  if (popup->isAnimating)
    popup->ForceClose();
  else
    popup->Close();
}

// Reached when the current popup closes by itself, for example through its OK button;
// CloseErrorPopup has already unsubscribed and does not come here.
void ErrorPopupHost::OnErrorPopupClosed() {
  closedSubscription_.Reset();
  currentErrorPopup.Reset();
}

void ErrorPopupHost::OnDestroy() {
  closedSubscription_.Reset();
  // Closed without animation, because the host that would hear the end of one is going away. The
  // subscription is dropped first for the same reason as in CloseErrorPopup.
  if (ErrorPopup* popup = currentErrorPopup.Get()) popup->ForceClose();
  currentErrorPopup.Reset();
}

ErrorPopups* BuildMessagePopups(eng::World& world, eng::GameObject* uiCanvas) {
  eng::GameObject* hostObj = world.CreateObject("ErrorPopups");
  auto* host = hostObj->AddComponent<ErrorPopupHost>();
  host->uiCanvas = uiCanvas;
  host->errorPopupTemplate = MakeErrorPopupTemplate();
  // Without a canvas the coin popup is not built, yet the host is still returned; its
  // ShowErrorPopup then logs a warning and shows nothing.
  if (uiCanvas) BuildNotEnoughCoinPopup(uiCanvas);
  return host;
}

}  // namespace game
