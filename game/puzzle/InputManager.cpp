/*
 * Polls one pointer each frame and carries it from press to drag to release. A press is announced
 * and hit-tested at once, then becomes a drag if it travels or is held long enough; the release
 * ends either state. isOnTap marks a press in progress and isDragging the drag grown from it,
 * while CharacterTapHandler and CharacterDragHandler do the work on the characters.
 */
#include "game/puzzle/InputManager.hpp"

#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/ui/Button.hpp"  // EventSystem.hpp needs the complete Button
#include "engine/ui/EventSystem.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"

namespace game {

eng::Ref<InputManager> InputManager::Instance;
eng::OwnedEvent<InputManager> InputManager::OnFingerDown;
eng::OwnedEvent<InputManager> InputManager::OnPressedNothing;
eng::OwnedEvent<InputManager> InputManager::OnTouchTick;

void InputManager::Awake() { eng::RegisterInstance(Instance, this, eng::InstanceStyle::Latest); }

void InputManager::ResetInputState() {
  draggingCharacter.Reset();
  isOnTap = false;
  isDragging = false;
  tapStartPosition = {0, 0};
  tapStartTime = 0;
}

bool InputManager::BlockedByControls() const {
  // A drag under way skips the UI test, so passing over a button does not interrupt it.
  if (isDragging || !eng::EventSystem::Current()) return false;
  int count = eng::Input::touchCount();
  for (int i = 0; i < count; ++i)
    if (eng::EventSystem::IsPointerOverUI(eng::Input::GetTouch(i).position)) return true;
  return false;
}

void InputManager::Press(eng::Vec2 position) {
  float now = static_cast<float>(world().time().time);
  isOnTap = true;
  isDragging = false;
  tapStartPosition = position;
  tapStartTime = now;
  // Listeners hear of the finger before the hit test, so OnFingerDown comes ahead of any tap
  // event, and OnPressedNothing comes last.
  OnFingerDown.Raise();
  bool hit = CharacterTapHandler::CheckTap(position);
  OnTouchTick.Raise();
  if (!hit) OnPressedNothing.Raise();
}

void InputManager::Update() {
  if (eng::ads::AdNetwork::BlocksInput()) return;
  if (BlockedByControls()) return;

  eng::Vec2 position = eng::Input::pointerPosition();
  if (eng::Input::GetPointerDown()) Press(position);

  // Tested in the press frame too, where distance and elapsed time are both still zero.
  if (isOnTap && !isDragging) {
    bool moved = eng::Distance(position, tapStartPosition) > dragDistanceThreshold;
    bool held =
        static_cast<float>(world().time().time) - tapStartTime > tapThreshold && eng::Input::GetPointer();
    if (moved || held) {
      OnTouchTick.Raise();
      StartDrag();
    }
  }

  // A drag begun above gets its first Drag call in this same frame.
  if (isDragging && eng::Input::GetPointer()) CharacterDragHandler::Drag(position);

  if (eng::Input::GetPointerUp()) {
    isOnTap = false;
    if (isDragging) {
      CharacterDragHandler::EndDrag(position);
      isDragging = false;
      OnTouchTick.Raise();
    }
  }
}

// isDragging is set even when no character is picked up, so the pickup is tried once per press and
// not again each frame.
void InputManager::StartDrag() {
  isDragging = true;
  draggingCharacter = CharacterDragHandler::TryStartDrag(eng::Input::pointerPosition());
  if (CharacterController* character = draggingCharacter.Get()) character->Drag();
}

}  // namespace game
