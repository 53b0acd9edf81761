#include "game/ads/AdServices.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdFlowManager.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/flow/FlowHooks.hpp"

namespace game {

void BuildAdServices(eng::World& world) {
  if (!AdmobAdsScript::Instance) world.CreateObject("AdmobAdsScript")->AddComponent<AdmobAdsScript>();
  if (!AdFlowManager::Instance) world.CreateObject("AdFlowManager")->AddComponent<AdFlowManager>();
  world.CreateObject("AdManager")->AddComponent<AdManager>();
  AdHooks::SubscribeAppOpenAdClosed = [](std::function<void()> fn, const eng::Object* owner) {
    return AdmobAdsScript::OnAppOpenAdClosed.Subscribe(std::move(fn), owner);
  };
}

}  // namespace game
