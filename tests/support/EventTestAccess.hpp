#pragma once
// Raises an event from a test, standing in for the class that publishes it.
#include "engine/core/Event.hpp"

namespace eng {
struct EventTestAccess {
  template <class Owner, class... Args, class... Values>
  static void Raise(const OwnedEvent<Owner, Args...>& event, Values&&... values) {
    event.Raise(std::forward<Values>(values)...);
  }
};
}  // namespace eng
