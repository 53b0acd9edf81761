/*
 * Sets up the advertising objects for a scene and hands back the link through which the app-open
 * close can be observed, keeping callers apart from AdmobAdsScript.
 */
#include "game/ads/AdServices.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdFlowManager.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/ads/AppOpenAdEvents.hpp"

namespace game {

namespace {
// The level controller's view of the ad service's app-open close; lives with the scene.
class AppOpenAdLink : public AppOpenAdEvents {
 public:
  eng::Subscription SubscribeAppOpenAdClosed(std::function<void()> fn, const eng::Object* owner) override {
    return AdmobAdsScript::OnAppOpenAdClosed.Subscribe(std::move(fn), owner);
  }
};
}  // namespace

AppOpenAdEvents* BuildAdServices(eng::World& world) {
  // These two are created only when no instance exists, so repeated calls reuse them.
  if (!AdmobAdsScript::Instance) world.CreateObject("AdmobAdsScript")->AddComponent<AdmobAdsScript>();
  if (!AdFlowManager::Instance) world.CreateObject("AdFlowManager")->AddComponent<AdFlowManager>();
  // Made on every call, unlike the two above, because it belongs to the scene.
  eng::GameObject* manager = world.CreateObject("AdManager");
  manager->AddComponent<AdManager>();
  return manager->AddComponent<AppOpenAdLink>();
}

}  // namespace game
