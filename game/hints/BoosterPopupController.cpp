/*
 * Offers one more booster use for coins or by another option, and runs the caller's matching
 * action. ShowPopup stores both actions and opens the panel; a choice passes BeginChoice, which
 * lets one click through, and its action runs when the close animation completes.
 * isProcessingClick ties these steps together: while it is set the popup counts as closed and the
 * close button does nothing.
 */
#include "game/hints/BoosterPopupController.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/ResourceUse.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

namespace {

eng::Vec2 ScreenPositionOf(const eng::Button* button) {
  const eng::RectTransform* r = button ? button->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  return r ? r->screenPosition() : eng::Vec2{};
}

// A picture of art/hints/ at a fixed size (UI units), placed like ui::Centre.
eng::Image* HintsArt(eng::GameObject* parent, const std::string& name, const std::string& art,
                     eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size) {
  eng::Image* image = eng::UiFactory::MakeImage(parent, name, eng::Sprites::Load("art/hints/" + art));
  // Art lies over the frame and the buttons, so it must not take the clicks meant for them.
  image->raycastTarget = false;
  ui::Centre(ui::Rect(image), anchor, centre, size);
  return image;
}

}  // namespace

void BoosterPopupController::Awake() {
  dimsBackground = true;
  // OutBack runs a little past full size before settling, which gives the panel its bounce.
  showCurve = [](float t) { return eng::Evaluate(eng::Ease::OutBack, t); };
  // Wired once; the handlers read the stored callbacks at click time, so each ShowPopup can bring
  // new actions without wiring again.
  OnClick(useCoinButton.Get(), [this] { OnClickUseCoin(); });
  OnClick(useOtherOptionButton.Get(), [this] { OnClickOtherOption(); });
  OnClick(Close.Get(), [this] { ClosePopup(); });
}

// False while a choice is being carried out, although the object stays active until the close
// animation ends.
bool BoosterPopupController::IsOpen() const { return gameObject().activeInHierarchy() && !isProcessingClick; }

void BoosterPopupController::SetChoicesInteractable(bool on) {
  if (eng::Button* b = useCoinButton.Get()) b->interactable = on;
  if (eng::Button* b = useOtherOptionButton.Get()) b->interactable = on;
}

void BoosterPopupController::ShowPopup(std::function<void()> onUseCoin, std::function<void()> onUseOther) {
  // The last choice left both buttons disabled, so every opening has to enable them again.
  SetChoicesInteractable(true);
  isProcessingClick = false;
  onUseCoinCallback = std::move(onUseCoin);
  onUseOtherCallback = std::move(onUseOther);
  // Set to zero before the object is activated, so the panel is not seen at full size before it
  // grows.
  transform().SetLocalScale({0, 0, 0});
  ShowOverlay();
  gameObject().SetActive(true);
  animationDuration = SHOW_DURATION;
  PlayShowAnimation();
}

void BoosterPopupController::ClosePopup() {
  if (isProcessingClick) return;
  PlayClick();
  AnimateClosePopup(nullptr);
}

void BoosterPopupController::AnimateClosePopup(std::function<void()> onComplete) {
  animationDuration = CLOSE_DURATION;
  // The animation may outlive the popup, so the callback holds a Ref and gives up when it is
  // empty.
  eng::Ref<BoosterPopupController> self = this;
  PlayCloseAnimation([self, onComplete = std::move(onComplete)] {
    BoosterPopupController* popup = self.Get();
    if (!popup) return;
    HideOverlay();
    // The popup is reset and switched off before the action runs, so an action that opens it again
    // is not undone by this close.
    popup->isProcessingClick = false;
    popup->gameObject().SetActive(false);
    if (onComplete) onComplete();
    popup->ResumeCountdown();
  });
}

bool BoosterPopupController::LevelOver() const {
  // Without a host the level counts as still running, so the offer can be used.
  HintsHost* h = host.Get();
  return h && h->IsLevelComplete();
}

void BoosterPopupController::ResumeCountdown() {
  if (HintsHost* h = host.Get()) h->ResumeTimer();
}

bool BoosterPopupController::BeginChoice() {
  // Once the level is won (or lost) the offer sells nothing: it only closes.
  if (LevelOver()) {
    ClosePopup();
    return false;
  }
  if (!BeginClick()) return false;
  SetChoicesInteractable(false);
  return true;
}

void BoosterPopupController::OnClickUseCoin() {
  if (!BeginChoice()) return;
  UserManager* user = UserManager::Instance.Get();
  // A missing user manager is treated like too few coins. With a coinCost of 300, a balance of 299
  // is refused and 300 is accepted, leaving 0.
  if (!user || user->Coin() < coinCost) {
    // This path skips the close animation, whose callback would clear the flag, so it is cleared
    // by hand. The dim overlay stays up for the message box, which lifts it when closed.
    isProcessingClick = false;
    gameObject().SetActive(false);
    ResumeCountdown();
    ShowNotEnoughCoinPopup();
    return;
  }
  user->AddCoin(-coinCost);
  user->SaveUserData();  // a purchase is kept at once, not after the usual delay
  eng::Vec2 at = ScreenPositionOf(useCoinButton.Get());
  CreateResourceEffect(ResourceType::Coin, coinCost, at);
  if (CoinEffectManager* coins = CoinEffectManager::Instance.Get()) coins->ShowCoinEffect(-coinCost, at);
  // The panel goes at once; its close animation keeps time for the action.
  transform().SetLocalScale({0, 0, 0});
  // The countdown goes on now instead of waiting for the close animation; the call at the end of
  // that animation comes on top of this one.
  ResumeCountdown();
  // A copy, so a ShowPopup that replaces the stored callback during the animation cannot change
  // the action already chosen.
  std::function<void()> action = onUseCoinCallback;
  AnimateClosePopup(action);
}

// Same course as the coin choice but nothing is charged here; whatever the other option asks of
// the player is up to the callback.
void BoosterPopupController::OnClickOtherOption() {
  if (!BeginChoice()) return;
  transform().SetLocalScale({0, 0, 0});
  ResumeCountdown();
  std::function<void()> action = onUseOtherCallback;
  AnimateClosePopup(action);
}

void BoosterPopupController::CreateResourceEffect(ResourceType type, int count, eng::Vec2 position) {
  eng::GameObject* parent = canvasParent.Get();
  // The effect is only for show: when a part is missing the error is logged and the purchase,
  // already saved, still goes through.
  if (!resourceUseTemplate || !parent) {
    eng::Log::Error("Booster offer: resource-use template or canvas parent is missing");
    return;
  }
  ShowResourceUse(world(), resourceUseTemplate, *parent, type, count, position);
}

void BoosterPopupController::SetBoosterIcon(ResourceType booster) {
  // Every type other than Time gets the hint icon.
  if (eng::Image* image = boosterIcon.Get())
    image->sprite = booster == ResourceType::Time ? timeIcon : hintIcon;
}

void BoosterPopupController::ShowNotEnoughCoinPopup() {
  if (game::notEnoughCoinPopup* popup = notEnoughCoinPopup.Get()) {
    popup->Show("Not Enough Coin", "You don't have enough coin");  // it hides the overlay when closed
    return;
  }
  // Without the message box nothing would ever lift the dim overlay from the board.
  eng::Log::Warning("Not Enough Coin: the message box is missing");
  HideOverlay();
}

// Builds the panel's widgets first, then adds the controller and links them to it. Returns nullptr
// without a parent. The caller still has to set host, since without it no countdown is resumed.
BoosterPopupController* BuildBoosterPopup(eng::World& world, eng::GameObject* parent,
                                          eng::Ref<eng::GameObject> hud) {
  if (!parent) return nullptr;
  PopupPanel panel = MakePopupPanel(parent, "BoosterPopupController", {900, 900}, "Need a boost?");
  eng::GameObject* frame = panel.frame;
  HintsArt(frame, "Image - Booster", "booster_button.svg", {0.5f, 1}, {0, -300}, {160, 160});
  eng::Image* icon = HintsArt(frame, "Image - Icon", "hint_icon.svg", {0.5f, 1}, {0, -295}, {96, 96});
  eng::Text* message = eng::UiFactory::MakeText(frame, "Text - Message",
                                                "Out of boosters! Get one more use now.", 46, ui::kInk);
  ui::Centre(ui::Rect(message), {0.5f, 0.5f}, {0, 0}, {760, 150});
  eng::Button* coin =
      ui::MakeButton(frame, {"useCoinButton", "", "button_orange.svg", {0.5f, 0}, {-190, 150}, {330, 140}});
  ui::Picture(&coin->gameObject(), "Image - Coin", "coin.svg", {0.5f, 0.5f}, {-80, 0}, {64, 64});
  eng::Text* price = ui::Label(&coin->gameObject(), "Text - Price", "300", 56);
  ui::Centre(ui::Rect(price), {0.5f, 0.5f}, {40, 0}, {180, 100});
  // The two buttons sit 380 apart and are 330 wide, which leaves a gap of 50 between them.
  eng::Button* ad =
      ui::MakeButton(frame, {"useOtherOptionButton", "", "button.svg", {0.5f, 0}, {190, 150}, {330, 140}});
  HintsArt(&ad->gameObject(), "Image - Ad", "ad_badge.svg", {0.5f, 0.5f}, {-80, 0}, {84, 60});
  eng::Text* free = ui::Label(&ad->gameObject(), "Text - Free", "Free", 56);
  ui::Centre(ui::Rect(free), {0.5f, 0.5f}, {40, 0}, {180, 100});
  eng::Button* close =
      eng::UiFactory::MakeButton(frame, "Close", "", eng::Sprites::Load("art/hints/close.svg"), {120, 120});
  ui::Centre(ui::Rect(close), {1, 1}, {-30, -30}, {120, 120});

  auto* popup = panel.root->AddComponent<BoosterPopupController>();
  popup->useCoinButton = coin;
  popup->useOtherOptionButton = ad;
  popup->Close = close;
  popup->messageText = message;
  // Looked up once, at build time, so the message box should already be in the world; otherwise
  // the link stays empty and a short balance only logs a warning.
  popup->notEnoughCoinPopup = world.FindObjectOfType<game::notEnoughCoinPopup>(true);
  popup->boosterIcon = icon;
  popup->timeIcon = eng::Sprites::Load("art/hints/time_icon.svg");
  popup->hintIcon = eng::Sprites::Load("art/hints/hint_icon.svg");
  popup->resourceUseTemplate = MakeResourceUseTemplate();
  popup->canvasParent = hud;
  // Replaces the label's first text with the amount really charged, so the price shown follows
  // coinCost.
  price->text = std::to_string(popup->coinCost);
  return popup;
}

}  // namespace game
