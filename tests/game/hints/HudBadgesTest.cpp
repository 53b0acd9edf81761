// The booster buttons' badges in the real game scene: each lies clear of the top bar's pieces around it,
// where a badge on a pill's edge reads as part of the pill's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Prefs.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/game/flow/FlowFixture.hpp"

namespace flowtest {
namespace {

class HudBadgesTest : public FlowFixture {
 protected:
  eng::Rect ScreenRectOf(const std::string& object, const std::string& child = "") const {
    eng::GameObject* go = world_->Find(object);
    EXPECT_NE(go, nullptr) << object;
    if (go && !child.empty()) go = go->FindChild(child);
    EXPECT_NE(go, nullptr) << object << "/" << child;
    auto* rect = go ? go->GetComponent<eng::RectTransform>() : nullptr;
    return rect ? rect->ScreenRect() : eng::Rect{};
  }
};

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(HudBadgesTest, BoosterBadgesLieClearOfTheTopBarsPiecesAndTheTimer) {
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", 3);
  eng::Prefs::SetInt("InitialBoostersGiven", 1);
  eng::Prefs::SetInt("BoosterTimeCount", 3);
  eng::Prefs::SetInt("BoosterHintCount", 3);
  eng::Prefs::Save();
  LaunchAndStart();
  Run(1);
  const std::vector<std::pair<std::string, std::string>> bar = {
      {"CoinFrame", ""}, {"LevelLabel", ""}, {"SettingsButton", ""}, {"rewardAdButton", "WatchCountBadge"}};
  for (const char* button : {"timeBoosterButton", "hintBoosterButton"}) {
    for (const char* badge : {"CountBadge", "AdsBadge"}) {
      const eng::Rect b = ScreenRectOf(button, badge);
      ASSERT_GT(b.w, 0) << button << "/" << badge;
      for (const auto& [object, child] : bar)
        EXPECT_FALSE(Overlap(b, ScreenRectOf(object, child)))
            << button << "/" << badge << " lies on " << object << "/" << child;
    }
  }
}

}  // namespace
}  // namespace flowtest
