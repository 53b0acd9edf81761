/*
 * Shows a speech bubble when a scene object is tapped. ObjectTapHandler tests the pointer against
 * the object's collider on press and on release, and a completed tap calls ShowBubble on the
 * bubble component beside it. ShowBubble rebuilds the bubble on the canvas and, while a reward is
 * still unclaimed, wires the claim button to ClaimReward. CoinManager shares no data with the
 * other two.
 */
#include "game/player/ObjectBubbleMessage.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace game {

eng::Ref<CoinManager> CoinManager::Instance;

void ObjectBubbleMessage::ShowBubble() {
  if (eng::GameObject* old = currentBubbleUI.Get()) world().Destroy(old);
  currentBubbleUI.Reset();
  eng::GameObject* canvas = uiCanvas.Get();
  if (!bubbleTemplate || !canvas) return;
  eng::GameObject* bubble = world().Instantiate(bubbleTemplate, canvas);
  if (!bubble) return;
  currentBubbleUI = bubble;
  if (auto* text = bubble->GetComponentInChildren<eng::Text>(true)) text->text = message;

  if (eng::GameObject* reward = rewardUI.Get()) {
    bool visible = rewardCoin > 0 && !rewardClaimed;
    reward->SetActive(visible);
    if (visible) {
      if (eng::Text* t = coinText.Get()) t->text = std::to_string(rewardCoin);
      if (eng::Button* b = claimButton.Get()) {
        // The button is not part of the new bubble instance, so old listeners are cleared first:
        // one remains however often the bubble is shown.
        b->onClick.RemoveAllListeners();
        claimSubscription_ = b->onClick.AddListener([this] { ClaimReward(); }, this);
      }
    }
  }

  eng::Camera* camera = eng::Camera::main();
  auto* rect = bubble->GetComponent<eng::RectTransform>();
  if (camera && rect) {
    eng::Vec3 screen = camera->WorldToScreenPoint(transform().position() + eng::Vec3{0, 1, 0});
    rect->SetScreenPosition({screen.x, screen.y});
  }
}

void ObjectBubbleMessage::ClaimReward() {
  rewardClaimed = true;
  if (eng::GameObject* reward = rewardUI.Get()) reward->SetActive(false);
}

void ObjectTapHandler::Awake() { bubbleMessage = gameObject().GetComponent<ObjectBubbleMessage>(); }

void ObjectTapHandler::Update() {
  bool down = eng::Input::GetPointerDown();
  bool up = eng::Input::GetPointerUp();
  if (!down && !up) return;
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  eng::Vec2 pointer = eng::Input::pointerPosition();
  eng::Vec3 at = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
  eng::Collider2D* hit = eng::Physics2D::OverlapPoint({at.x, at.y});
  bool overMe = hit && &hit->gameObject() == &gameObject();
  // The press is handled before the release, so both in the same frame still count as a tap. A
  // press elsewhere stores false, so dragging onto the object and releasing there does nothing.
  if (down) pressedOnMe_ = overMe;
  if (up) {
    bool released = pressedOnMe_ && overMe;
    pressedOnMe_ = false;
    if (released)
      if (ObjectBubbleMessage* bubble = bubbleMessage.Get()) bubble->ShowBubble();
  }
}

void CoinManager::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::First)) return;
}

}  // namespace game
