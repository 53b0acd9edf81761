// The loop of a real game through the runner: the win screen and its two claims, the fail screen with
// continue and retry, the error popups when no advertisement is ready, and the advertisements the game
// shows by itself (app-open after a finished level, interstitial owed after a quiet pause).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunGame.hpp"

using nlohmann::json;
using testsupport::RunGame;

namespace {

// Level 1 by its solution; the win screen opens 2 s after the last drop and its plain claim is fully
// shown 2 s after that.
const char* kWinLevel1 = "wait 2.5\ndrop ana taxi_r0c0\ndrop leo taxi_r0c1\ndrop mei taxi_r1c0\nwait 4.2\n";
// Level 2 (timed, 60 s) jumped to and won: both claims are offered.
const char* kWinLevel2 =
    "wait 2.5\nnav 2\nwait 0.5\ndrop minh bench_r0c0\ndrop lan bench_r1c1\ndrop huy bench_r2c1\n"
    "drop sofia bench_r0c1\nwait 4.2\n";
// Level 2 jumped to, touched (the countdown starts) and lost; the fail screen is fully shown after.
const char* kLoseLevel2 = "wait 2.5\nnav 2\nwait 0.5\ntap minh\nwait 61\nwait 3.2\n";

struct Played {
  testsupport::GameRun run;
  std::vector<json> states;
  std::vector<json> errors;
};

Played Play(const std::string& script) {
  Played r;
  r.run = RunGame(script, "--data-dir " + testsupport::TempDir("loop"));
  EXPECT_EQ(r.run.exitCode, 0) << r.run.errors;
  r.states = r.run.All("frame");
  r.errors = r.run.All("error");
  return r;
}

std::vector<std::string> PopupNames(const json& state) {
  std::vector<std::string> names;
  for (const auto& p : state["popups"]) names.push_back(p["name"]);
  return names;
}

using Names = std::vector<std::string>;

json Popup(const json& state, const std::string& name) {
  for (const auto& p : state["popups"])
    if (p["name"] == name) return p;
  return nullptr;
}

}  // namespace

TEST(WinScreen, Level1OffersOnlyThePlainClaimAndATapTwicePays75Once) {
  Played r = Play(std::string(kWinLevel1) +
                  "state\nclick buttonClaimAds\nclick buttonClaim\nclick buttonClaim\nframes 1\nstate\n"
                  "wait 5\nstate\nads close\nwait 2\nstate\nprefs\n");
  ASSERT_EQ(r.states.size(), 4u);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"GameClear"});
  EXPECT_EQ(Popup(r.states[0], "GameClear")["title"], "Well done!");
  EXPECT_EQ(r.states[0]["level"], 2) << "the win advanced the level at once";
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0]["error"].get<std::string>().find("buttonClaimAds"), std::string::npos);
  EXPECT_EQ(r.states[1]["coins"], 75);
  EXPECT_GT(r.states[1]["coinsFlying"].get<int>(), 0);
  // The next level loads behind the loading overlay, with the app-open advertisement a finished level
  // asks for.
  EXPECT_EQ(r.states[2]["levelId"], "level02");
  EXPECT_EQ(r.states[2]["ad"], "appOpen");
  EXPECT_EQ(r.states[2]["coins"], 75);
  EXPECT_EQ(r.states[3]["ad"], nullptr);
  EXPECT_EQ(r.states[3]["loading"], false);
  EXPECT_EQ(r.states[3]["popups"], json::array());
  EXPECT_EQ(r.run.First("prefs")["prefs"]["Coin"], 75);
}

TEST(WinScreen, AWatchedAdvertisementPays150InsteadOf75) {
  Played r = Play(std::string(kWinLevel2) +
                  "state\nclick buttonClaimAds\nstate\nclick buttonClaimAds\nads watch\nclick buttonClaim\n"
                  "frames 1\nstate\nwait 5\nstate\n");
  ASSERT_EQ(r.states.size(), 4u);
  EXPECT_EQ(r.states[1]["ad"], "rewarded");
  // While the advertisement is up nothing else can be pressed; after the reward the plain claim is
  // ignored.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0]["error"].get<std::string>().find("advertisement covers"), std::string::npos);
  EXPECT_EQ(r.states[2]["coins"], 150);
  EXPECT_EQ(r.states[2]["coinsFlying"], 10);
  EXPECT_EQ(r.states[3]["coins"], 150);
  EXPECT_EQ(r.states[3]["level"], 3);
  EXPECT_EQ(r.states[3]["levelId"], "level03");
}

TEST(WinScreen, WithoutAnAdvertisementTheErrorPopupSaysSoAndBothClaimsStayUsable) {
  Played r =
      Play("ads nofill\n" + std::string(kWinLevel2) +
           "click buttonClaimAds\nstate\nclick Button - OK\nstate\nwait 0.4\nclick Button - OK\nwait 0.4\n"
           "state\nclick buttonClaimAds\nstate\nwait 0.4\nclick Button - Close\nwait 0.4\nclick buttonClaim\n"
           "wait 5\nstate\n");
  ASSERT_EQ(r.states.size(), 5u);
  json popup = Popup(r.states[0], "ErrorPopup");
  ASSERT_FALSE(popup.is_null()) << r.states[0]["popups"];
  EXPECT_EQ(popup["title"], "Ads Not Ready");
  EXPECT_EQ(popup["message"], "Sorry, no ads are available right now. Please try again later.");
  EXPECT_EQ(r.states[0]["overlay"], true);
  EXPECT_EQ(PopupNames(r.states[0]), (Names{"GameClear", "ErrorPopup"})) << "drawn above the screen";
  EXPECT_EQ(PopupNames(r.states[1]), (Names{"GameClear", "ErrorPopup"})) << "a tap while it grows in";
  EXPECT_EQ(PopupNames(r.states[2]), Names{"GameClear"});
  EXPECT_EQ(r.states[2]["overlay"], false);
  EXPECT_EQ(PopupNames(r.states[3]), (Names{"GameClear", "ErrorPopup"})) << "the claim answered again";
  EXPECT_EQ(r.states[4]["coins"], 75);
  EXPECT_EQ(r.states[4]["levelId"], "level03");
}

TEST(WinScreen, AnAdvertisementClosedWithoutItsRewardFreesTheClaims) {
  Played r = Play(std::string(kWinLevel2) +
                  "click buttonClaimAds\nads close\nframes 2\nstate\nclick buttonClaim\n"
                  "frames 1\nstate\n");
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_EQ(r.states[0]["coins"], 0);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"GameClear"});
  EXPECT_EQ(r.states[1]["coins"], 75) << "the plain claim answers at once";
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST(FailScreen, ContinueAfterAWatchedAdvertisementGivesAbout30SecondsAndAWhiteTimer) {
  Played r =
      Play(std::string(kLoseLevel2) + "state\nclick buttonPlayOnAds\nstate\nads watch\nwait 0.7\nstate\n");
  ASSERT_EQ(r.states.size(), 3u);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"GameFailed"});
  EXPECT_EQ(Popup(r.states[0], "GameFailed")["title"], "Time's up!");
  EXPECT_EQ(r.states[0]["isLevelComplete"], true);
  EXPECT_EQ(r.states[1]["ad"], "rewarded");
  const json& after = r.states[2];
  EXPECT_EQ(after["popups"], json::array());
  EXPECT_EQ(after["isLevelComplete"], false);
  EXPECT_NEAR(after["timeLeft"].get<float>(), 29.5f, 0.6f);
  EXPECT_EQ(after["timerText"], "0:29");
  EXPECT_EQ(after["level"], 2);
  EXPECT_EQ(after["hud"], true);
}

TEST(FailScreen, RetryTwiceReplaysTheSameLayoutAtTheSameLevelOnce) {
  Played r = Play(std::string(kLoseLevel2) +
                  "click buttonRetry\nclick buttonRetry\nwait 3\nads close\nwait 2\nstate\n"
                  "prefs\n");
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0]["levelId"], "level02");
  EXPECT_EQ(r.states[0]["level"], 2);
  EXPECT_EQ(r.states[0]["popups"], json::array());
  EXPECT_TRUE(r.errors.empty()) << r.errors.front() << " (the app-open advertisement shows after a retry)";
  // Layout 2 was started twice: once by the jump, once by the retry.
  json attempts = json::parse(r.run.First("prefs")["prefs"]["LevelAttempts"].get<std::string>());
  int tries = 0;
  for (size_t i = 0; i < attempts["keys"].size(); ++i)
    if (attempts["keys"][i] == 2) tries = attempts["values"][i];
  EXPECT_GE(tries, 2) << attempts;
}

TEST(FailScreen, ContinueWithoutAnAdvertisementOrClosedUnpaidLeavesTheChoiceOpen) {
  Played r = Play("ads nofill\n" + std::string(kLoseLevel2) + "click buttonPlayOnAds\nstate\n");
  ASSERT_EQ(r.states.size(), 1u);
  json popup = Popup(r.states[0], "ErrorPopup");
  ASSERT_FALSE(popup.is_null());
  EXPECT_EQ(popup["title"], "Ads Not Ready");
  EXPECT_EQ(popup["message"], "Sorry, ads are not available right now. Please try again later.");

  Played closed = Play(std::string(kLoseLevel2) +
                       "click buttonPlayOnAds\nads close\nframes 2\nstate\n"
                       "click buttonPlayOnAds\nstate\n");
  ASSERT_EQ(closed.states.size(), 2u);
  EXPECT_EQ(PopupNames(closed.states[0]), Names{"GameFailed"});
  EXPECT_EQ(closed.states[0]["isLevelComplete"], true);
  EXPECT_EQ(closed.states[1]["ad"], "rewarded") << "continue answers again after the unpaid close";
}

// With the network offline from the start every advertisement button answers with its popup and the
// game goes on: no banner, no app-open wait that hangs, every screen still works.
TEST(Ads, OfflineEveryAdvertisementButtonAnswersAndNothingHangs) {
  Played r =
      Play("ads offline\n" + std::string(kWinLevel2) +
           "click buttonClaimAds\nwait 0.4\nstate\nclick Button - OK\nwait 0.4\nclick buttonClaim\nwait 4\n"
           "wait 6\nstate\nnav 2\nwait 0.5\ntap minh\nwait 61\nwait 3.2\nclick buttonPlayOnAds\nwait "
           "0.4\nstate\n");
  ASSERT_EQ(r.states.size(), 3u);
  EXPECT_EQ(Popup(r.states[0], "ErrorPopup")["title"], "Ads Not Ready");
  EXPECT_EQ(r.states[0]["bannerShown"], false);
  EXPECT_EQ(r.states[1]["levelId"], "level03");
  EXPECT_EQ(r.states[1]["loading"], false) << "the app-open wait gave up and the overlay lifted";
  EXPECT_EQ(r.states[1]["ad"], nullptr);
  EXPECT_EQ(Popup(r.states[2], "ErrorPopup")["title"], "Ads Not Ready");
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST(Ads, AColdStartShowsTheBannerAndNoAppOpenAdvertisement) {
  Played r = Play("wait 1\nstate\nwait 5\nstate\n");
  ASSERT_EQ(r.states.size(), 2u);
  for (const auto& s : r.states) EXPECT_EQ(s["ad"], nullptr);
  EXPECT_EQ(r.states[1]["bannerShown"], true);
  EXPECT_EQ(r.states[1]["loading"], false);
}

TEST(Ads, AnInterstitialOwedAfterAQuietPauseShowsWhenTheFailScreenOpensNotOnResume) {
  Played r = Play("wait 2.5\napp pause\napp resume\nwait 1\nstate\n" + std::string(kLoseLevel2).substr(9) +
                  "state\nads close\nframes 2\nclick buttonRetry\nwait 1\nstate\n");
  ASSERT_EQ(r.states.size(), 3u);
  EXPECT_EQ(r.states[0]["ad"], nullptr) << "nothing on resume";
  EXPECT_EQ(r.states[1]["ad"], "interstitial");
  EXPECT_EQ(PopupNames(r.states[1]), Names{"GameFailed"});
  EXPECT_TRUE(r.errors.empty()) << r.errors.front() << " (the fail screen answers after the interstitial)";
}

// A win whose reward was never claimed (the game ended on the win screen) is paid at the next start,
// once: the reward is stored with the win, and the payment and the end of the debt are one save.
TEST(WinScreen, ARewardNotClaimedBeforeTheGameEndsIsPaidAtTheNextStartOnce) {
  const std::string flags = "--data-dir " + testsupport::TempDir("unclaimed");
  auto won = RunGame(std::string(kWinLevel1) + "state\nprefs\nquit\n", flags);
  ASSERT_EQ(won.exitCode, 0) << won.errors;
  auto onScreen = won.First("frame");
  ASSERT_FALSE(onScreen.is_null()) << won.errors;
  EXPECT_EQ(PopupNames(onScreen), Names{"GameClear"});
  auto stored = won.First("prefs")["prefs"];
  EXPECT_EQ(stored["TotalLevelsCompleted"], 1);
  EXPECT_EQ(stored["UnclaimedReward"], 75) << "owed, saved with the win";
  EXPECT_EQ(stored.value("Coin", 0), 0);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "the next start pays" : "and the one after pays nothing more");
    auto next = RunGame("wait 2\nstate\nprefs\nquit\n", flags);
    ASSERT_EQ(next.exitCode, 0) << next.errors;
    auto s = next.First("frame");
    ASSERT_FALSE(s.is_null()) << next.errors;
    EXPECT_EQ(s["level"], 2);
    EXPECT_EQ(s["coins"], 75);
    EXPECT_TRUE(PopupNames(s).empty());
    auto p = next.First("prefs")["prefs"];
    EXPECT_EQ(p["Coin"], 75);
    EXPECT_FALSE(p.contains("UnclaimedReward"));
  }

  // A claimed reward is not owed: the claim pays it and ends the debt in one save.
  const std::string claimed = "--data-dir " + testsupport::TempDir("claimed");
  auto paid = RunGame(std::string(kWinLevel1) + "click buttonClaim\nwait 4\nprefs\nquit\n", claimed);
  auto p = paid.First("prefs")["prefs"];
  EXPECT_EQ(p["Coin"], 75) << paid.errors;
  EXPECT_FALSE(p.contains("UnclaimedReward"));
  auto again = RunGame("wait 2\nstate\n", claimed).First("frame");
  ASSERT_FALSE(again.is_null());
  EXPECT_EQ(again["coins"], 75);
}

// The reward owed from an unclaimed win is saved at the next start at once, but the counter shows it as
// its coins land, as every other coin reward: nothing before they have flown, some part-way, all at the end.
TEST(WinScreen, CoinsOwedFromAnUnclaimedWinFlyAndCountUpAtTheNextStart) {
  const std::string flags = "--data-dir " + testsupport::TempDir("unclaimed-flight");
  ASSERT_EQ(RunGame(std::string(kWinLevel1) + "quit\n", flags).exitCode, 0);
  std::string script = "wait 1.6\n";  // the level is in play
  for (int i = 0; i < 30; ++i) script += "wait 0.1\nstate\n";
  auto next = RunGame(script, flags);
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  std::vector<json> states = next.All("frame");
  ASSERT_EQ(states.size(), 30u) << next.errors;
  std::vector<int> shown;
  for (const json& s : states) {
    ASSERT_TRUE(s["coinText"].is_string()) << "the counter is on screen at the start: " << s.dump();
    shown.push_back(std::stoi(s["coinText"].get<std::string>()));
  }
  EXPECT_EQ(states.back()["coins"], 75);
  EXPECT_EQ(shown.front(), 0) << "nothing shown before the coins have flown";
  EXPECT_EQ(shown.back(), 75);
  bool partWay = false, paid = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(shown[i], shown[i - 1]) << "it only counts up";
    }
    if (shown[i] > 0 && shown[i] < 75) partWay = true;
    if (states[i]["coins"] == 75 && shown[i] == 0) paid = true;
  }
  EXPECT_TRUE(paid) << "saved first, shown as the coins land";
  EXPECT_TRUE(partWay) << "coin by coin, not in one jump";
}
