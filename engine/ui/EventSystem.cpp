/*
 * Turns pointer input into button presses, clicks and scrolling. Update handles the wheel, then a
 * release, a new press and held movement, in that order; Raycast finds the topmost graphic and
 * InParents climbs from it to the control. One gesture at a time is carried between frames in
 * pressed_, scroll_, pressActive_ and scrolling_.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/UiTree.hpp"

namespace eng {
namespace {

std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> all;
  return all;
}

template <class T>
T* InParents(GameObject& go) {
  for (Transform* t = &go.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<T>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace

void EventSystem::OnEnable() {
  auto& all = Systems();
  // Removing this system before adding it avoids duplicates and moves a re-enabled one to the end,
  // where Current looks first.
  std::erase_if(all, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
  all.push_back(this);
}

void EventSystem::OnDisable() {
  std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
  // A disabled system will not handle the release, so the button is let go here.
  if (Button* b = pressed_.Get()) b->SetPressed(false);
  pressed_.Reset();
  scroll_.Reset();
  pressActive_ = scrolling_ = false;
}

Button* EventSystem::pressedButton() const { return pressed_.Get(); }

EventSystem* EventSystem::Current() {
  World* w = World::Current();
  auto& all = Systems();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (EventSystem* es = it->Get(); es && &es->world() == w && es->isActiveAndEnabled()) return es;
  return nullptr;
}

Graphic* EventSystem::Raycast(Vec2 screenPos) {
  World* w = World::Current();
  if (!w) return nullptr;
  std::vector<UiElement> elements = CollectUi(*w);
  // The list is in draw order, so reading it backwards meets the topmost element first. The first
  // hit wins even without a button on it, so a plain panel shields what is behind it. Alpha is not
  // tested: a fully transparent graphic still catches the pointer.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
    if (it->ctx.clip && !it->ctx.clip->Contains(screenPos)) continue;
    if (it->ctx.frame.Contains(screenPos)) return it->graphic;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI(Vec2 screenPos) { return Raycast(screenPos) != nullptr; }

bool EventSystem::IsPointerOverGameObject(int fingerIndex) {
  if (fingerIndex < 0) return IsPointerOverUI(Input::pointerPosition());
  Vec2 pos;
  if (!Input::FingerPosition(fingerIndex, pos)) return false;
  return IsPointerOverUI(pos);
}

void EventSystem::Update() {
  if (float notches = Input::wheelDelta(); notches != 0)
    if (Graphic* hit = Raycast(Input::wheelPosition()))
      if (ScrollRect* sr = InParents<ScrollRect>(hit->gameObject())) sr->Wheel(notches);
  Vec2 pos = Input::pointerPosition();
  // A release first: another finger may have become the primary pointer in the same frame.
  if (pressActive_ && Input::GetPointerUp()) {
    pressActive_ = false;
    if (ScrollRect* sr = scroll_.Get(); sr && scrolling_) sr->EndDrag();
    scrolling_ = false;
    scroll_.Reset();
    Button* b = pressed_.Get();
    // Cleared before Click runs the listeners, so they already see no pressed button.
    pressed_.Reset();
    if (b) {
      b->SetPressed(false);
      Graphic* hit = Raycast(pos);
      // Comparing buttons rather than graphics lets a press on the label and a release on the
      // background still click.
      if (hit && InParents<Button>(hit->gameObject()) == b) b->Click();
    }
  }
  if (Input::GetPointerDown()) {
    if (Button* old = pressed_.Get()) old->SetPressed(false);
    pressed_.Reset();
    scroll_.Reset();
    scrolling_ = false;
    pressActive_ = true;
    pressStart_ = lastPos_ = pos;
    if (Graphic* hit = Raycast(pos)) {
      Button* b = InParents<Button>(hit->gameObject());
      if (b && b->IsInteractable()) {
        pressed_ = b;
        b->SetPressed(true);
      }
      // Recorded alongside the button: until the pointer moves far enough, the gesture may become
      // either a click or a scroll.
      scroll_ = InParents<ScrollRect>(hit->gameObject());
    }
  }
  if (pressActive_ && Input::GetPointer()) {
    ScrollRect* sr = scroll_.Get();
    // With a threshold of 10, a move of 6 pixels keeps the press, while 12 starts the drag. The
    // first Drag passes the whole 12 pixels from the press point, later ones only the change since
    // the last frame.
    if (sr && !scrolling_ && Distance(pos, pressStart_) > dragThreshold) {
      scrolling_ = true;
      sr->BeginDrag();
      if (Button* b = pressed_.Get()) b->SetPressed(false);  // a drag is not a click
      pressed_.Reset();
      sr->Drag(pos - pressStart_);
    } else if (sr && scrolling_) {
      sr->Drag(pos - lastPos_);
    }
    lastPos_ = pos;
  }
}

}  // namespace eng
