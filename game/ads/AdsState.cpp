// The advertising side's part of the runner's state.
#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "game/ads/AdServices.hpp"
#include "game/ads/DailyRewardAdManager.hpp"

namespace game {

void DescribeAdsState(const StateContext& context, nlohmann::json& s) {
  auto showing = eng::ads::AdNetwork::Showing();
  // A showing banner gives null here, because "ad" stands for full-screen formats only;
  // "bannerShown" reports the banner on its own.
  s["ad"] = showing && showing->format != eng::ads::AdFormat::Banner
                ? nlohmann::json(eng::ads::AdFormatName(showing->format))
                : nlohmann::json(nullptr);
  s["bannerShown"] = eng::ads::AdNetwork::BannerVisible();
  DailyRewardAdManager* daily = context.world.FindObjectOfType<DailyRewardAdManager>();
  // Null means the world has no daily reward manager, which differs from a button that is there
  // but reads "interactable": false.
  s["dailyReward"] =
      daily ? nlohmann::json{{"text", daily->LabelText()}, {"interactable", daily->Interactable()}}
            : nlohmann::json(nullptr);
}

}  // namespace game
