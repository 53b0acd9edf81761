#pragma once
// A pressable control. The EventSystem presses it when the primary pointer goes down over it (or over
// one of its children) and clicks it when the pointer is released over the same button.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

class World;

class Button;

// The click listeners of a button, called in the order they were added. Only the button raises it.
class ButtonClickedEvent {
 public:
  // The listener runs on every click until the Subscription is reset or destroyed; it falls silent
  // once `owner` (the object whose code it runs) is destroyed. Keep the Subscription in the owner.
  [[nodiscard]] Subscription AddListener(std::function<void()> fn, const Object* owner) {
    return event_.Subscribe(std::move(fn), owner);
  }
  void RemoveAllListeners() { event_.Clear(); }
  int listenerCount() const { return static_cast<int>(event_.SubscriberCount()); }

 private:
  friend class Button;
  // Listeners may add or remove listeners (or destroy the button) while being called.
  void Invoke() const { event_.Raise(); }
  Event<> event_;
};

class Button : public Component {
 public:
  ButtonClickedEvent onClick;
  bool interactable = true;
  // Tinted while pressed / not interactable; defaults to the Image (or Graphic) on this object.
  Ref<Graphic> targetGraphic;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  // Calls the listeners as a click would; nothing when not interactable or not active.
  void Click();
  // Interactable itself and under CanvasGroups that allow interaction.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  // Called by the EventSystem.
  void SetPressed(bool on);

 private:
  void ApplyTint();
  bool pressed_ = false;
};

// An active button whose object has this name (or ends with this '/'-separated path), for scripted
// clicks; falls back to an inactive one; null when none.
Button* FindButton(World& world, const std::string& objectName);
// Every button of that name (or path), active or not, in creation order.
std::vector<Button*> FindButtons(World& world, const std::string& objectName);

// Interaction allowed by every CanvasGroup above (and on) this object.
bool GroupsAllowInteraction(const GameObject& go);

}  // namespace eng
