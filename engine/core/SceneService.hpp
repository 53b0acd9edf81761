#pragma once
// One way to be a scene-wide service: a component class keeps `static eng::Ref<Self> Instance` and calls
// RegisterInstance from its Awake with its registration style. Everyone reaches the service through
// `Self::Instance`, which reads as empty once the registered object is destroyed; a folder reaches only
// the services of its own layer or below.
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"

namespace eng {

enum class InstanceStyle {
  Latest,              // every new one takes over the registration (the one of the newest scene)
  First,               // the first stays registered; a later one lives on, unregistered
  FirstDestroysLater,  // the first stays registered; a later one destroys its own object
};

// Registers `self` in `instance` (call it first thing in Awake). Returns whether `self` is the registered
// service; false means a later duplicate, whose Awake should return at once (with FirstDestroysLater its
// object is already on its way out, at the end of the frame).
template <class T>
bool RegisterInstance(Ref<T>& instance, T* self, InstanceStyle style) {
  T* current = instance.Get();
  if (style != InstanceStyle::Latest && current && current != self) {
    if (style == InstanceStyle::FirstDestroysLater) self->world().Destroy(&self->gameObject());
    return false;
  }
  instance = self;
  return true;
}

}  // namespace eng
