#pragma once
// The level controller and the ad client as the features see them. A feature declares in its own folder
// what it needs from above it (hints/HintsHost.hpp, hints/RewardedAd.hpp, tutorial/TutorialHost.hpp); the
// links made here sit on the controller's object, forward to GameManager or the ad client, and are handed
// to the feature's components by their part builders.
namespace game {

class GameManager;
class HintsHost;
class RewardedAd;
class TutorialHost;

HintsHost* AddHintsHost(GameManager& gm);
TutorialHost* AddTutorialHost(GameManager& gm);
// The ad client's rewarded advertisement (the ad service outlives the scene; the link does not).
RewardedAd* AddRewardedAd(GameManager& gm);

}  // namespace game
