/*
 * Finds or adds the holder's one keeper component, then moves the subscription into its list.
 */
#include "engine/core/Listeners.hpp"

#include "engine/core/GameObject.hpp"

namespace eng {

void KeepWith(GameObject& holder, Subscription subscription) {
  auto* keeper = holder.GetComponent<SubscriptionKeeper>();
  if (!keeper) keeper = holder.AddComponent<SubscriptionKeeper>();
  keeper->kept.push_back(std::move(subscription));
}

}  // namespace eng
