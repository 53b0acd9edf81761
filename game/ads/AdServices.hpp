#pragma once
// Puts the advertising side into a scene: the persistent ad service and ad flow policy (made on the
// first load, kept afterwards) and the scene's AdManager, and links the level controller to the ad
// service's app-open close.
#include "game/data/StatePart.hpp"

namespace game {

class AppOpenAdEvents;

// The game scene's part: links the ad service's app-open close into the level controller.
AppOpenAdEvents* BuildAdServices(eng::World& world);

// The runner's state: the full-screen advertisement on screen ("ad"), "bannerShown" and the daily reward
// button ("dailyReward").
void DescribeAdsState(const StateContext& context, nlohmann::json& state);

}  // namespace game
