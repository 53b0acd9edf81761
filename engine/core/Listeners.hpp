#pragma once
// Subscriptions made by code that is not a component of its own, such as a scene builder wiring a button
// to a controller: kept on an object, they end with it.
//
//   eng::KeepWith(button->gameObject(), button->onClick.AddListener([ref] { ... }, gm));
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace eng {

class GameObject;

class SubscriptionKeeper : public Component {
 public:
  std::vector<Subscription> kept;
};

// Keeps `subscription` until `holder` is destroyed (adds a SubscriptionKeeper to it the first time).
void KeepWith(GameObject& holder, Subscription subscription);

}  // namespace eng
