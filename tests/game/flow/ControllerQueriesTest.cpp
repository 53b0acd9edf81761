// The level controller's wish queries and feature forwarders on a real board: the queries read the level in
// play and only it, and each named forwarder reaches the feature's own operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/GameManager.hpp"
#include "game/hints/WishSolver.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

// Checks a GameManager that is never started, on the board the base fixture builds. The first test
// gives it a level container, seats two characters and compares its answers with those of a
// WishSolver over the same container. The second links probes in place of the features, calls the
// forwarders one by one and reads which operation each reached from a log the probes share. That
// log is cleared before each call, so an entry belongs to one forwarder only.
class ControllerQueries : public BoardFixture {
 protected:
  // The base set-up comes first because the world and the board come from it. If the build fails,
  // the assertion ends the set-up and the test body is not run, so gm is not used while still
  // null.
  void SetUp() override {
    BoardFixture::SetUp();
    ASSERT_NE(Build(), nullptr);
    eng::GameObject* object = world.CreateObject("GameManager");
    object->SetActive(false);  // asleep: no start-up, no registration
    // Added after the object is made inactive; the other way round the controller could start up
    // before it is put to sleep.
    gm = object->AddComponent<GameManager>();
  }
  // Names make a failed comparison readable. The order is kept, so two lists are equal only when
  // they hold the same characters in the same order.
  static std::vector<std::string> Names(const std::vector<CharacterController*>& characters) {
    std::vector<std::string> names;
    for (const CharacterController* c : characters) names.push_back(c->gameObject().name);
    return names;
  }
  GameManager* gm = nullptr;
};

TEST_F(ControllerQueries, ReadTheLevelInPlayAndNothingWithoutOne) {
  EXPECT_TRUE(gm->GetUnplacedCharacters().empty()) << "no level in play yet";
  EXPECT_TRUE(gm->GetUnsatisfiedCharacters().empty());
  EXPECT_EQ(gm->GetCharacterRequirement(C("a")), nullptr);

  // This assignment alone puts a level in play for the queries: the same calls that came back
  // empty above now read the board.
  gm->CurrentLevelContainer = container;
  S("t11")->PlaceCharacter(C("a"));
  S("p00")->PlaceCharacter(C("l"));
  // The solver reads the same container and serves as the reference, so the controller may neither
  // add a character nor leave one out.
  WishSolver solver(container);
  EXPECT_EQ(Names(gm->GetUnplacedCharacters()), Names(solver.GetUnplacedCharacters()));
  EXPECT_EQ(Names(gm->GetUnsatisfiedCharacters()), Names(solver.GetUnsatisfiedCharacters()));
  // Without this, two empty lists would also have passed the comparison above.
  EXPECT_FALSE(gm->GetUnsatisfiedCharacters().empty()) << "Ana sits in the taxi's back row, away from Leo";
  const Requirement* wish = gm->GetCharacterRequirement(C("a"));
  ASSERT_NE(wish, nullptr);
  // Compares addresses: the controller has to hand out the very wish the solver finds, not an
  // equal copy.
  EXPECT_EQ(wish, solver.GetCharacterRequirement(C("a")));
  EXPECT_FALSE(gm->IsRequirementSatisfiedForCharacter(*wish));
  // Beside Leo on the park's other bench her wish would hold; elsewhere in the back row it would not.
  EXPECT_TRUE(gm->WouldRequirementBeSatisfiedAtSeat(wish, C("a"), S("p01")));
  // Only the seat passed in counts: she stays in t11 throughout, and the answer is for where she
  // would sit.
  EXPECT_FALSE(gm->WouldRequirementBeSatisfiedAtSeat(wish, C("a"), S("t10")));
  EXPECT_TRUE(gm->CheckNextToRequirement(*wish, C("a"), S("p01")));
  // The same wish, character and seat as the line above but the opposite rule, so exactly one of
  // the two may hold.
  EXPECT_FALSE(gm->CheckNotNextToRequirement(*wish, C("a"), S("p01")));
}

// Stands in for every feature the controller forwards to: records each operation reached.
struct Calls {
  // Shared by all the probes, so it also shows the order of operations that reach different
  // features.
  std::vector<std::string> log;
};
class PanelProbe : public BoosterPanel {
 public:
  // Set by the test after the component is added and used without a check, so a probe must be
  // linked before anything calls it.
  Calls* calls = nullptr;
  void UpdateBoosterUI() override { calls->log.push_back("UpdateBoosterUI"); }
  void OnTimeBoosterClicked() override { calls->log.push_back("OnTimeBoosterClicked"); }
  void OnUseCoin1() override { calls->log.push_back("OnUseCoin1"); }
  void OnUseCoin2() override { calls->log.push_back("OnUseCoin2"); }
  void OnUseAlternative1() override { calls->log.push_back("OnUseAlternative1"); }
  void OnUseAlternative2() override { calls->log.push_back("OnUseAlternative2"); }
  // The argument goes into the entry, so the test also sees that the forwarder passed it on.
  void ShowAdFailedPopup(const std::string& b) override { calls->log.push_back("ShowAdFailedPopup " + b); }
  // Only the count is recorded; the resource type and the position are not checked.
  void CreateResourceEffectAtPosition(ResourceType, int count, eng::Vec2) override {
    calls->log.push_back("CreateResourceEffectAtPosition " + std::to_string(count));
  }
};
// The overrides do not call the base class, so no real hint runs and the log is their only effect.
class HintProbe : public HintBooster {
 public:
  Calls* calls = nullptr;
  void OnHintBoosterClicked() override { calls->log.push_back("OnHintBoosterClicked"); }
  void ShowVisualHint() override { calls->log.push_back("ShowVisualHint"); }
  void ClearHintIndicators() override { calls->log.push_back("ClearHintIndicators"); }
  void ClearRedHighlights() override { calls->log.push_back("ClearRedHighlights"); }
  void ClearHintBoosterEffects() override { calls->log.push_back("ClearHintBoosterEffects"); }
  // The character is never looked at, which lets the test pass null.
  void OnCharacterTapped(CharacterController*) override { calls->log.push_back("OnCharacterTapped"); }
  void OnCharacterDragCancelled(CharacterController*) override {
    calls->log.push_back("OnCharacterDragCancelled");
  }
  // The result is fixed and the test ignores it; only the entry in the log matters.
  bool OnTapOutside() override {
    calls->log.push_back("OnTapOutside");
    return true;
  }
};
class BoardProbe : public HintBoard {
 public:
  Calls* calls = nullptr;
  void UpdateHintBoardUI() override { calls->log.push_back("UpdateHintBoardUI"); }
  void LoadHintBoardState() override { calls->log.push_back("LoadHintBoardState"); }
  void OnHintBoardClicked() override { calls->log.push_back("OnHintBoardClicked"); }
  void StartHintBoardCooldown() override { calls->log.push_back("StartHintBoardCooldown"); }
  void ShowHintBoard() override { calls->log.push_back("ShowHintBoard"); }
  // Reached in three ways: by the forwarder of the same name, by HideHint and by ResetHintState.
  void HideCharacterHintBoard() override { calls->log.push_back("HideCharacterHintBoard"); }
  void StopAdsIconAnimation() override { calls->log.push_back("StopAdsIconAnimation"); }
};
class GuideProbe : public FirstLevelHint {
 public:
  Calls* calls = nullptr;
  void InitializeFirstLevelTutorial() override { calls->log.push_back("InitializeFirstLevelTutorial"); }
  void HandleFirstLevelTutorial() override { calls->log.push_back("HandleFirstLevelTutorial"); }
  void CancelTutorialSequence() override { calls->log.push_back("CancelTutorialSequence"); }
  void CleanupTutorialEvents() override { calls->log.push_back("CleanupTutorialEvents"); }
  void HideTutorial() override { calls->log.push_back("HideTutorial"); }
  void OnUserTouch() override { calls->log.push_back("OnUserTouch"); }
};
class PopupsProbe : public ErrorPopups {
 public:
  Calls* calls = nullptr;
  // Records the title but not the message, so a lost message would go unnoticed here.
  void ShowErrorPopup(const std::string& title, const std::string&) override {
    calls->log.push_back("ShowErrorPopup " + title);
  }
  void CloseErrorPopup() override { calls->log.push_back("CloseErrorPopup"); }
  void OnErrorPopupClosed() override { calls->log.push_back("OnErrorPopupClosed"); }
};
// The entries carry a prefix because the settings probe has a Show too, and without it the two
// could not be told apart.
class WinProbe : public WinScreen {
 public:
  Calls* calls = nullptr;
  void Show() override { calls->log.push_back("Win Show"); }
  // The callback is dropped without being called. No case expects this entry, so it would show up
  // only if a forwarder reached the wrong operation.
  void Hide(std::function<void()>) override { calls->log.push_back("Win Hide"); }
};
class SettingsProbe : public SettingsPanel {
 public:
  Calls* calls = nullptr;
  void Show() override { calls->log.push_back("Settings Show"); }
};

TEST_F(ControllerQueries, EachNamedForwarderReachesItsFeaturesOwnOperationOnce) {
  Calls calls;
  eng::GameObject* features = world.CreateObject("Features");
  // Returns the probe with its own type, so that each result can be assigned to the matching link
  // below.
  auto link = [&](auto* probe) {
    probe->calls = &calls;
    return probe;
  };
  // A reference, so the assignments change the controller's own links and not a copy.
  FeatureLinks& f = gm->Features();
  f.boosterPanel = link(features->AddComponent<PanelProbe>());
  f.hintBooster = link(features->AddComponent<HintProbe>());
  f.hintBoard = link(features->AddComponent<BoardProbe>());
  f.firstLevelHint = link(features->AddComponent<GuideProbe>());
  f.errorPopups = link(features->AddComponent<PopupsProbe>());
  f.winPopup = link(features->AddComponent<WinProbe>());
  f.settingUI = link(features->AddComponent<SettingsProbe>());

  // The lambdas in the table capture nothing and so convert to this plain function pointer; they
  // work only on the controller they are given.
  struct Case {
    const char* reached;
    void (*call)(GameManager&);
  };
  // Each row pairs a log entry with the call that has to cause it. Two entries occur twice because
  // two forwarders lead to the same operation: HideHint ends in HideCharacterHintBoard, and
  // ShowErrorMessage in ShowErrorPopup.
  const std::vector<Case> cases = {
      {"UpdateBoosterUI", [](GameManager& g) { g.UpdateBoosterUI(); }},
      {"OnTimeBoosterClicked", [](GameManager& g) { g.OnTimeBoosterClicked(); }},
      {"OnUseCoin1", [](GameManager& g) { g.OnUseCoin1(); }},
      {"OnUseCoin2", [](GameManager& g) { g.OnUseCoin2(); }},
      {"OnUseAlternative1", [](GameManager& g) { g.OnUseAlternative1(); }},
      {"OnUseAlternative2", [](GameManager& g) { g.OnUseAlternative2(); }},
      {"ShowAdFailedPopup Time Booster", [](GameManager& g) { g.ShowAdFailedPopup("Time Booster"); }},
      {"CreateResourceEffectAtPosition -1",
       [](GameManager& g) { g.CreateResourceEffectAtPosition(ResourceType::Hint, -1, {}); }},
      {"OnHintBoosterClicked", [](GameManager& g) { g.OnHintBoosterClicked(); }},
      {"ShowVisualHint", [](GameManager& g) { g.ShowVisualHint(); }},
      {"ClearHintIndicators", [](GameManager& g) { g.ClearHintIndicators(); }},
      {"ClearRedHighlights", [](GameManager& g) { g.ClearRedHighlights(); }},
      {"ClearHintBoosterEffects", [](GameManager& g) { g.ClearHintBoosterEffects(); }},
      {"OnCharacterTapped", [](GameManager& g) { g.OnCharacterTapped(nullptr); }},
      {"OnCharacterDragCancelled", [](GameManager& g) { g.OnCharacterDragCancelled(nullptr); }},
      {"OnTapOutside", [](GameManager& g) { g.OnTapOutside(); }},
      {"UpdateHintBoardUI", [](GameManager& g) { g.UpdateHintBoardUI(); }},
      {"LoadHintBoardState", [](GameManager& g) { g.LoadHintBoardState(); }},
      {"OnHintBoardClicked", [](GameManager& g) { g.OnHintBoardClicked(); }},
      {"StartHintBoardCooldown", [](GameManager& g) { g.StartHintBoardCooldown(); }},
      {"ShowHintBoard", [](GameManager& g) { g.ShowHintBoard(); }},
      {"HideCharacterHintBoard", [](GameManager& g) { g.HideCharacterHintBoard(); }},
      {"HideCharacterHintBoard", [](GameManager& g) { g.HideHint(); }},
      {"StopAdsIconAnimation", [](GameManager& g) { g.StopAdsIconAnimation(); }},
      {"InitializeFirstLevelTutorial", [](GameManager& g) { g.InitializeFirstLevelTutorial(); }},
      {"HandleFirstLevelTutorial", [](GameManager& g) { g.HandleFirstLevelTutorial(); }},
      {"CancelTutorialSequence", [](GameManager& g) { g.CancelTutorialSequence(); }},
      {"CleanupTutorialEvents", [](GameManager& g) { g.CleanupTutorialEvents(); }},
      {"HideTutorial", [](GameManager& g) { g.HideTutorial(); }},
      {"OnUserTouch", [](GameManager& g) { g.OnUserTouch(); }},
      {"ShowErrorPopup Oops", [](GameManager& g) { g.ShowErrorPopup("Oops", "m"); }},
      {"ShowErrorPopup Oops", [](GameManager& g) { g.ShowErrorMessage("Oops", "m"); }},
      {"CloseErrorPopup", [](GameManager& g) { g.CloseErrorPopup(); }},
      {"OnErrorPopupClosed", [](GameManager& g) { g.OnErrorPopupClosed(); }},
      {"Win Show", [](GameManager& g) { g.ShowWinPopup(); }},
      {"Settings Show", [](GameManager& g) { g.OnSettingsClicked(); }},
  };
  for (const Case& c : cases) {
    calls.log.clear();
    c.call(*gm);
    // Compared with a list of exactly one entry, so a forwarder that reaches nothing, calls twice
    // or touches another feature as well fails.
    EXPECT_EQ(calls.log, std::vector<std::string>{c.reached}) << "expected to reach " << c.reached;
  }
  calls.log.clear();
  gm->ResetHintState();
  // Kept out of the table because one call reaches two features: first the hint booster, then the
  // hint board, in that order.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ClearHintIndicators", "HideCharacterHintBoard"}));

  // With no feature linked every forwarder is a quiet no-op.
  gm->Features() = FeatureLinks{};
  // Still holds the two entries from the reset above, which would otherwise fail the last check.
  calls.log.clear();
  // The probes still exist and still write to the log, so a link left in place would show up as an
  // entry.
  for (const Case& c : cases) c.call(*gm);
  EXPECT_TRUE(calls.log.empty()) << "nothing reaches an unlinked feature";
}

}  // namespace
}  // namespace game::testing
