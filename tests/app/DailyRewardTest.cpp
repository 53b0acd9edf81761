// The daily reward through the runner: three paid views a local day for 150 coins each, the label
// counting down, the fourth refused until the clock passes midnight, an advertisement closed unpaid and
// one that is not ready.
#include <gtest/gtest.h>

#include "support/RunGame.hpp"

using nlohmann::json;
using testsupport::RunGame;

namespace {

// Level 2 shows the coin counter and the reward button beside it.
const char* kToLevel2 = "wait 2.5\nnav 2\nwait 2.5\n";

std::vector<json> Rewards(const testsupport::GameRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  return run.All("dailyReward");
}

}  // namespace

TEST(DailyReward, ThreeViewsADayThenTheButtonWaitsForMidnight) {
  std::string script = kToLevel2;
  script += "state\n";
  for (int i = 0; i < 3; ++i) script += "click rewardAdButton\nstate\nads watch\nwait 1.5\nstate\n";
  script += "click rewardAdButton\n";           // refused: the button does not take presses
  script += "wait 1.5\nstate\n";                // still today: nothing changes
  script += "clock +86400\nwait 1.5\nstate\n";  // a day later, the game still open
  auto run = RunGame(script, "--data-dir " + testsupport::TempDir("daily"));
  auto states = Rewards(run);
  ASSERT_EQ(states.size(), 9u) << run.errors;

  EXPECT_EQ(states[0]["dailyReward"], json({{"text", "3/3"}, {"interactable", true}}));
  const int coins = states[0]["coins"];
  for (int i = 0; i < 3; ++i) {
    const json& showing = states[1 + 2 * i];
    const json& paid = states[2 + 2 * i];
    SCOPED_TRACE(i);
    EXPECT_EQ(showing["ad"], "rewarded");
    EXPECT_EQ(showing["dailyReward"]["interactable"], false) << "no second press while the ad shows";
    EXPECT_EQ(paid["coins"], coins + 150 * (i + 1));
    EXPECT_EQ(paid["dailyReward"]["text"], std::to_string(2 - i) + "/3");
  }
  EXPECT_EQ(states[6]["dailyReward"], json({{"text", "0/3"}, {"interactable", false}}));
  bool refused = false;
  for (const json& line : run.All("error"))
    if (line["error"].get<std::string>().find("rewardAdButton") != std::string::npos) refused = true;
  EXPECT_TRUE(refused) << "the fourth press is refused";
  EXPECT_EQ(states[7]["dailyReward"], json({{"text", "0/3"}, {"interactable", false}}));
  EXPECT_EQ(states[7]["coins"], coins + 450);
  EXPECT_EQ(states[8]["dailyReward"], json({{"text", "3/3"}, {"interactable", true}})) << "a new day";
}

TEST(DailyReward, TheCountHoldsAcrossARestartOfTheSameDay) {
  const std::string flags = "--data-dir " + testsupport::TempDir("daily-restart");
  auto first =
      RunGame(std::string(kToLevel2) + "click rewardAdButton\nads watch\nwait 1.5\nstate\nquit\n", flags);
  auto a = Rewards(first);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]["dailyReward"]["text"], "2/3");
  auto again = RunGame("wait 2.5\nstate\n", flags);  // the restart lands on level 2 again
  auto b = Rewards(again);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]["dailyReward"]["text"], "2/3");
  EXPECT_EQ(b[0]["coins"], a[0]["coins"]);
}

TEST(DailyReward, AnAdvertisementClosedUnpaidOrNotReadyCountsNothing) {
  auto closed = RunGame(std::string(kToLevel2) + "state\nclick rewardAdButton\nads close\nwait 1.5\nstate\n",
                        "--data-dir " + testsupport::TempDir("daily-unpaid"));
  auto states = Rewards(closed);
  ASSERT_EQ(states.size(), 2u) << closed.errors;
  // Closed before it paid: no coins, no view used, and the button takes presses again.
  EXPECT_EQ(states[1]["coins"], states[0]["coins"]);
  EXPECT_EQ(states[1]["dailyReward"], json({{"text", "3/3"}, {"interactable", true}}));

  // No advertisement to show: the "Ads Not Ready" message, nothing counted.
  auto offline =
      RunGame("ads offline\n" + std::string(kToLevel2) + "state\nclick rewardAdButton\nwait 0.5\nstate\n",
              "--data-dir " + testsupport::TempDir("daily-offline"));
  states = Rewards(offline);
  ASSERT_EQ(states.size(), 2u) << offline.errors;
  EXPECT_EQ(states[1]["coins"], states[0]["coins"]);
  EXPECT_EQ(states[1]["dailyReward"], json({{"text", "3/3"}, {"interactable", true}}));
  EXPECT_EQ(states[1]["ad"], nullptr);
  EXPECT_TRUE(offline.All("error").empty())
      << offline.All("error")[0].dump() << " (the message must be shown)";
}

// The 150 coins are saved when the advertisement pays, but the counter shows them only as their coins
// land: none while the advertisement is up or closing, some part-way, all of them at the end.
TEST(DailyReward, TheCounterCountsUpAsTheCoinsLandAfterTheAdvertisementCloses) {
  std::string script = kToLevel2;
  script += "click rewardAdButton\nads watch\nstate\n";  // paid and closed this frame
  for (int i = 0; i < 30; ++i) script += "wait 0.1\nstate\n";
  auto run = RunGame(script, "--data-dir " + testsupport::TempDir("daily-count"));
  auto states = Rewards(run);
  ASSERT_EQ(states.size(), 31u) << run.errors;
  const int before = std::stoi(states[0]["coinText"].get<std::string>());
  EXPECT_EQ(states[0]["coins"], 150 + before) << "saved at once";
  std::vector<int> shown;
  for (const json& s : states) shown.push_back(std::stoi(s["coinText"].get<std::string>()));
  EXPECT_EQ(shown.front(), before) << "nothing lands before the coins have flown";
  EXPECT_EQ(shown.back(), before + 150);
  bool partWay = false;
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], shown[i - 1]) << "it only counts up";
    if (shown[i] > before && shown[i] < before + 150) partWay = true;
  }
  EXPECT_TRUE(partWay) << "coin by coin, not in one jump";
}
