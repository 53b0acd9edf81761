/*
 * Decides what a press on the HUD button does and keeps the button's look in step with the stored
 * cooldown. A press passes the guards in OnHintBoardClicked, then opens the board at once or goes
 * through a rewarded advertisement; both ways end in OpenAndStartCooldown. The time left is kept
 * in no field: it is worked out from the preferences and the clock at each call, so press and
 * redraw read the same source. LoadHintBoardState has to run before either, or the first-use flag
 * stays false and the opening counts as free.
 */
#include "game/hints/HintBoardController.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/audio/AudioService.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/RewardedAd.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

bool HintBoardController::LevelOver() const {
  HintsHost* h = host.Get();
  return h && h->IsLevelComplete();
}

void HintBoardController::OnDestroy() { StopAdsIconAnimation(); }

void HintBoardController::LoadHintBoardState() {
  hasUsedHintBoardFirstTime = eng::Prefs::GetInt(HINT_BOARD_FIRST_USE_KEY, 0) == 1;
}

float HintBoardController::GetHintBoardCooldownRemaining() {
  std::string stored = eng::Prefs::GetString(HINT_BOARD_COOLDOWN_KEY, "");
  if (stored.empty()) return 0;
  eng::DateTime end;
  if (!eng::DateTime::ParseRegional(stored, end)) {
    // Redraws ask for the time again and again, so an unreadable value is logged once and then
    // only when a different one turns up.
    if (stored != warnedValue_) {
      warnedValue_ = stored;
      eng::Log::Warning("Hint board cooldown end time \"" + stored +
                        "\" cannot be read; the board counts as ready");
    }
    return 0;
  }
  // An end 90 s ahead gives 90; one that passed 10 s ago gives -10 and is returned as 0.
  double left = end.SecondsSince(eng::Clock::Now());
  return left > 0 ? static_cast<float>(left) : 0.f;
}

void HintBoardController::StartHintBoardCooldown() {
  eng::DateTime end = eng::Clock::Now().AddSeconds(HINT_BOARD_COOLDOWN_DURATION);
  eng::Prefs::SetString(HINT_BOARD_COOLDOWN_KEY, end.ToRegionalString());
  eng::Prefs::Save();
}

void HintBoardController::ShowLockedFeatureMessage(const std::string& message) {
  eng::Log::Info("Feature locked: " + message);
}

void HintBoardController::OnHintBoardClicked() {
  // A level that is over has no wishes left to read, and nothing is spent on it.
  if (LevelOver()) return;
  // A second press while the board opens (or is open) is the first press again: it neither opens the
  // board twice nor asks for an advertisement for a board already on screen.
  if (CharacterHintBoard* b = characterHintBoard.Get(); b && (b->IsOpen() || b->isAnimating)) return;
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
  if (PlayerLevel() < UNLOCK_LEVEL) {
    ShowLockedFeatureMessage("Hint board unlocks at level 5!");
    return;
  }
  float left = GetHintBoardCooldownRemaining();
  if (!hasUsedHintBoardFirstTime || left <= 0) {
    eng::Prefs::Batch batch;  // the free opening and the cooldown's end time in one save
    if (!hasUsedHintBoardFirstTime) {
      // Set before OpenAndStartCooldown, whose redraw shows the countdown only when this flag is
      // true; set later, the button would read "Ready!" just after the free opening.
      hasUsedHintBoardFirstTime = true;
      eng::Prefs::SetInt(HINT_BOARD_FIRST_USE_KEY, 1);
      eng::Prefs::Save();
    }
    OpenAndStartCooldown();
    return;
  }
  // The reward may arrive after this object is gone, so the callback holds a Ref and tests it. The
  // cooldown restarts only inside the callback; when Watch returns false, control falls through to
  // the popup.
  eng::Ref<HintBoardController> self = this;
  RewardedAd* ad = rewardedAd.Get();
  if (ad && ad->Watch([self] {
        if (self) self->OpenAndStartCooldown();
      }))
    return;
  if (HintsHost* h = host.Get())
    h->ShowErrorPopup("Ads Not Ready", "Sorry, no ads are available right now. Please try again later.");
}

void HintBoardController::OpenAndStartCooldown() {
  ShowHintBoard();
  // Stored before the redraw, which would otherwise still read the old end time.
  StartHintBoardCooldown();
  UpdateHintBoardUI();
}

void HintBoardController::ShowHintBoard() {
  HintsHost* h = host.Get();
  CharacterHintBoard* board = characterHintBoard.Get();
  LevelContainer* level = h ? h->CurrentLevel() : nullptr;
  if (!board || !level) {
    eng::Log::Error("Character hint board or level container is null");
    return;
  }
  board->PopulateHintBoard(&level->levelData);
  board->Show();
}

// Picks one of three looks: locked, counting down or ready. Each sets tint, text, both icons and
// the shake, so any look can follow any other. The countdown text is a snapshot that moves on only
// when this is called again.
void HintBoardController::UpdateHintBoardUI() {
  eng::Button* button = hintBoardButton.Get();
  if (!button) return;
  eng::Text* text = hintBoardCooldownText.Get();
  eng::Image* image = button->gameObject().GetComponent<eng::Image>();
  if (PlayerLevel() < UNLOCK_LEVEL) {
    button->interactable = false;
    if (image) image->color = LOCKED_TINT;
    if (text) {
      text->text = "Lvl. 05";
      text->gameObject().SetActive(true);
    }
    if (eng::GameObject* ads = hintBoardAdsIcon.Get()) ads->SetActive(false);
    StopAdsIconAnimation();
    if (eng::GameObject* lock = hintBoardLockedIcon.Get()) lock->SetActive(true);
    return;
  }
  button->interactable = !LevelOver();
  if (image) image->color = eng::Color::White();
  if (eng::GameObject* lock = hintBoardLockedIcon.Get()) lock->SetActive(false);
  float left = GetHintBoardCooldownRemaining();
  // The exact opposite of the test for opening without an advertisement in OnHintBoardClicked;
  // change both together, or "Ready!" could lead to an advertisement.
  if (left > 0 && hasUsedHintBoardFirstTime) {
    if (text) {
      char buffer[32];
      // Fractions are cut off, not rounded: 125.7 s gives 2 and 5, shown as "02:05", and the last
      // part second shows "00:00".
      std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(left / 60),
                    static_cast<int>(std::fmod(left, 60.f)));
      text->text = buffer;
      text->gameObject().SetActive(true);
    }
    if (eng::GameObject* ads = hintBoardAdsIcon.Get()) ads->SetActive(true);
    StartAdsIconAnimation();
  } else {
    if (text) {
      text->text = "Ready!";
      text->gameObject().SetActive(true);
    }
    if (eng::GameObject* ads = hintBoardAdsIcon.Get()) ads->SetActive(false);
    StopAdsIconAnimation();
  }
}

void HintBoardController::StartAdsIconAnimation() {
  eng::GameObject* icon = hintBoardAdsIcon.Get();
  // Redraws during the cooldown call this repeatedly; without the check a second shake would start
  // and the handle to the first would be lost.
  if (!icon || adsIconShakeTween.IsActive()) return;
  adsIconShakeTween = eng::Tweens::Rotate(icon->transform(), 15, 0.15f)
                          .SetEase(eng::Ease::InOutSine)
                          .SetLoops(-1, eng::LoopType::Yoyo)
                          .SetTarget(icon);
}

void HintBoardController::StopAdsIconAnimation() {
  if (!adsIconShakeTween.IsActive()) return;
  adsIconShakeTween.Kill();
  adsIconShakeTween = {};
  // Killing the shake can leave the icon tilted in mid-swing, so it is turned upright here.
  if (eng::GameObject* icon = hintBoardAdsIcon.Get()) icon->transform().SetLocalRotation(0);
}

void HintBoardController::HideCharacterHintBoard() {
  if (CharacterHintBoard* board = characterHintBoard.Get()) board->Hide();
}

// With true, the advertisement icon comes on whatever the cooldown, until UpdateHintBoardUI sets
// it. With false, a later UpdateHintBoardUI switches the text on again, so hiding has to come
// last.
void HintBoardController::SetButtonShown(bool shown) {
  if (eng::Button* b = hintBoardButton.Get()) b->gameObject().SetActive(shown);
  if (eng::Text* t = hintBoardCooldownText.Get()) t->gameObject().SetActive(shown);
  if (eng::GameObject* ads = hintBoardAdsIcon.Get()) ads->SetActive(shown);
}

}  // namespace game
