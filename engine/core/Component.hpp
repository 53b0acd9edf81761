#pragma once
// Base of everything attached to a scene object. Hooks are empty; nobody has to call the base.
#include <cstdint>
#include <type_traits>

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"

namespace eng {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  ~Component() override = default;

  // First time the object is active in the hierarchy; sibling components exist but may not have woken.
  virtual void Awake() {}
  // Each time the component becomes active and enabled, right after Awake the first time.
  virtual void OnEnable() {}
  // Before the first Update; every object of the scene has woken by now.
  virtual void Start() {}
  // Every frame while active and enabled, in creation order.
  virtual void Update() {}
  // After the frame's routines and tweens, before drawing.
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  // When the component or its object is destroyed (only if it had woken).
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // The per-frame hooks a class overrides (itself or through a base between it and Component): the
  // world calls Update and LateUpdate only on components whose class has them, so a component without
  // them costs nothing in a frame.
  enum Hooks : uint8_t { kUpdateHook = 1, kLateUpdateHook = 2 };
  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) hooks |= kLateUpdateHook;
    return hooks;
  }

 private:
  GameObject* owner_ = nullptr;
  uint8_t hooks_ = kUpdateHook | kLateUpdateHook;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable sent without a matching OnDisable
  bool destroyPending_ = false;
  friend class GameObject;
  friend class World;
};

}  // namespace eng
