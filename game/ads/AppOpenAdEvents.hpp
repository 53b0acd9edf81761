#pragma once
// What the level controller asks of the advertising side; linked into its FeatureLinks.
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"

namespace game {

// What the level controller needs from the advertising side: the app-open-closed event. The ad service
// outlives the scene; its part builder links it again into every new "Game" scene.
class AppOpenAdEvents : public eng::Component {
 public:
  // `fn` runs on the main thread; it falls silent once `owner` is destroyed.
  [[nodiscard]] virtual eng::Subscription SubscribeAppOpenAdClosed(std::function<void()> fn,
                                                                   const eng::Object* owner) = 0;
};

}  // namespace game
