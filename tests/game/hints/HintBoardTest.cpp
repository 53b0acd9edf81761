// The hint board's stored end time when it cannot be read, and the panel's row layout.
#include <gtest/gtest.h>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/hints/HintBoardController.hpp"
#include "tests/game/flow/FlowFixture.hpp"

namespace flowtest {
namespace {

using game::HintBoardController;

class HintBoardTest : public FlowFixture {
 protected:
  // Null when the linked hint board is missing or of another type. ButtonText uses the result
  // unchecked, so it needs a launched game with the board in place.
  HintBoardController* board() const {
    return dynamic_cast<HintBoardController*>(gm()->Features().hintBoard.Get());
  }
  std::string ButtonText() const { return board()->hintBoardCooldownText->text; }
};

TEST_F(HintBoardTest, AStoredEndTimeThatCannotBeReadCountsAsNoCooldownWithOneWarning) {
  // Only the warnings are counted here; the level every other test expects comes back at the end.
  struct KeepCaptureLevel {
    // Restoring in a destructor also covers a failed ASSERT, which returns from the test before
    // its last line.
    eng::LogLevel saved = eng::Log::CaptureLevel();
    ~KeepCaptureLevel() { eng::Log::SetCaptureLevel(saved); }
  } keepCaptureLevel;
  const std::string future = eng::Clock::Now().AddSeconds(200).ToRegionalString();
  // Among these are a well-formed time in another notation, a regional time with its last three
  // characters cut off, and one whose 13, 45 and 99 are out of range. Each must be refused whole,
  // not read in part.
  const std::string damaged[] = {"garbage", "", "2031-01-01T09:00:00", future.substr(0, future.size() - 3),
                                 "13/45/2025 99:00:00"};
  for (const std::string& stored : damaged) {
    SCOPED_TRACE(stored);
    eng::Prefs::SetInt("SaveVersion", 1);
    eng::Prefs::SetInt("CurrentLevel", 5);
    eng::Prefs::SetInt(HintBoardController::HINT_BOARD_FIRST_USE_KEY, 1);
    eng::Prefs::SetString(HintBoardController::HINT_BOARD_COOLDOWN_KEY, stored);
    eng::Prefs::Save();
    // Level and captured lines are reset just before the launch, so the count below holds the
    // warnings of this launch and none from the previous string.
    eng::Log::SetCaptureLevel(eng::LogLevel::Warning);
    eng::Log::ClearCaptured();
    LaunchAndStart();
    // More than a second of play gives a repeated report the time to show up, so the count of one
    // below means something.
    Run(1.1f);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->GetHintBoardCooldownRemaining(), 0.f);
    EXPECT_EQ(ButtonText(), "Ready!");
    int warnings = 0;
    for (const auto& line : eng::Log::TakeCaptured())
      if (line.text.find("cooldown end time") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, stored.empty() ? 0 : 1) << "reported once, not at every refresh";

    // The board still opens, and the press writes a fresh end time in the device's format.
    board()->OnHintBoardClicked();
    // The press starts a cooldown of 300 s. The tolerance of 1 further down leaves room for the
    // time that passes between the press and the reading.
    Run(0.5f);
    EXPECT_TRUE(board()->characterHintBoard->IsOpen());
    eng::DateTime end;
    EXPECT_TRUE(eng::DateTime::ParseRegional(
        eng::Prefs::GetString(HintBoardController::HINT_BOARD_COOLDOWN_KEY), end));
    EXPECT_NEAR(board()->GetHintBoardCooldownRemaining(), 300, 1);
  }
  // A readable end time in the future before the free opening is used is ignored.
  eng::Prefs::SetInt(HintBoardController::HINT_BOARD_FIRST_USE_KEY, 0);
  // This end time was taken 200 s ahead at the top of the test, and the launches since then have
  // used up part of it. The check for more than 100 s left allows for that. The remaining time is
  // still reported, while the button says "Ready!" because the free opening is unused.
  eng::Prefs::SetString(HintBoardController::HINT_BOARD_COOLDOWN_KEY, future);
  eng::Prefs::Save();
  LaunchAndStart();
  Run(1.1f);
  EXPECT_EQ(ButtonText(), "Ready!");
  EXPECT_GT(board()->GetHintBoardCooldownRemaining(), 100.f);
}

TEST_F(HintBoardTest, CooldownTextIsWholeMinutesAndSecondsAndRowsStackByTheirPitch) {
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", 5);
  eng::Prefs::SetInt(HintBoardController::HINT_BOARD_FIRST_USE_KEY, 1);
  eng::Prefs::Save();
  LaunchAndStart();
  struct Case {
    double seconds;
    const char* text;
  };
  // With a clock that stands still, the remaining seconds are exactly those of the case. On a
  // running clock 61 could already read as "01:00".
  auto clock = std::make_shared<eng::SettableClock>();
  const eng::DateTime now{2030, 5, 1, 12, 0, 0};
  eng::Clock::SetImplementation(clock);
  // 61 s is one minute and one second, 3599 s is 59 x 60 + 59. Zero and a time already past both
  // give "Ready!", and the advertisement icon is shown just while seconds remain.
  for (Case c :
       {Case{61, "01:01"}, Case{299, "04:59"}, Case{3599, "59:59"}, Case{0, "Ready!"}, Case{-5, "Ready!"}}) {
    clock->Set(now);
    eng::Prefs::SetString(HintBoardController::HINT_BOARD_COOLDOWN_KEY,
                          now.AddSeconds(c.seconds).ToRegionalString());
    // Called directly, so the label follows the value just stored without waiting for a frame.
    board()->UpdateHintBoardUI();
    EXPECT_EQ(ButtonText(), std::string(c.text)) << c.seconds;
    EXPECT_EQ(board()->hintBoardAdsIcon->activeSelf(), c.seconds > 0);
  }
  // The replaced clock is shared by the whole process. Left in place, it would hold the following
  // tests at noon of that day.
  eng::Clock::SetImplementation(nullptr);

  // A level's rows: 320 apart from the top, 288 tall, content 320 n + 88.
  eng::Prefs::SetString(HintBoardController::HINT_BOARD_COOLDOWN_KEY, "");
  board()->OnHintBoardClicked();
  Run(0.5f);
  game::CharacterHintBoard* panel = board()->characterHintBoard.Get();
  ASSERT_TRUE(panel->IsOpen());
  size_t n = panel->instantiatedItems.size();
  ASSERT_GT(n, 2u);
  // With three rows the content is 3 x 320 + 88 = 1048 tall and the rows start at 0, -320 and
  // -640. Each is 288 tall, which leaves a gap of 32 to the next.
  EXPECT_FLOAT_EQ(panel->contentContainer->sizeDelta.y, 320.f * n + 88);
  for (size_t i = 0; i < n; ++i) {
    auto* r = panel->instantiatedItems[i]->gameObject().GetComponent<eng::RectTransform>();
    EXPECT_FLOAT_EQ(r->anchoredPosition.y, -320.f * i);
    EXPECT_FLOAT_EQ(r->sizeDelta.y, 288.f);
  }
  panel->OnCloseButtonClicked();
  EXPECT_TRUE(panel->instantiatedItems.empty()) << "closing removes the rows at once";
  Run(0.5f);
  EXPECT_FALSE(panel->IsOpen());
  // The message takes the place of a level's rows as a single row with an empty name. By the
  // formula above one row would give 320 + 88 = 408, but the content is expected to be 480 here.
  panel->ShowWithMessage("No hint available for this level.");
  ASSERT_EQ(panel->instantiatedItems.size(), 1u);
  EXPECT_EQ(panel->instantiatedItems[0]->RequirementText(), "No hint available for this level.");
  EXPECT_EQ(panel->instantiatedItems[0]->Name(), "");
  EXPECT_FLOAT_EQ(panel->contentContainer->sizeDelta.y, 480.f) << "a scroll view taller than 384";
}

// The dim behind the board covers the whole screen at every frame the board is shown, also while the
// board grows in and shrinks away: scaled with the board, it was a dark box growing from the middle.
TEST_F(HintBoardTest, ItsDimCoversTheWholeScreenWhileTheBoardGrowsInAndShrinksAway) {
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", 5);
  eng::Prefs::Save();
  LaunchAndStart();
  game::CharacterHintBoard* panel = board()->characterHintBoard.Get();
  ASSERT_NE(panel, nullptr);
  auto* dim = panel->hintBoardPanel->GetComponent<eng::Image>();
  auto* rect = panel->hintBoardPanel->GetComponent<eng::RectTransform>();
  ASSERT_NE(dim, nullptr);
  ASSERT_NE(rect, nullptr);
  int shownFrames = 0;
  // Steps one frame at a time, since a single long Run would show just the end state and miss the
  // frames in between. Frames where the board is not open are skipped, and the rest are counted.
  auto everyFrame = [&](float seconds) {
    for (int i = 0; i < int(seconds / kFrame); ++i) {
      Run(kFrame);
      if (!panel->IsOpen()) continue;
      ++shownFrames;
      const eng::Rect r = rect->ScreenRect();
      // Half a pixel of slack on each side absorbs rounding. The rectangle may reach past the
      // screen but must not fall short of it.
      EXPECT_LE(r.x, 0.5f);
      EXPECT_LE(r.y, 0.5f);
      EXPECT_GE(r.x + r.w, float(eng::Screen::width()) - 0.5f) << "frame " << i;
      EXPECT_GE(r.y + r.h, float(eng::Screen::height()) - 0.5f) << "frame " << i;
    }
  };
  board()->OnHintBoardClicked();
  everyFrame(0.6f);
  ASSERT_TRUE(panel->IsOpen());
  panel->OnCloseButtonClicked();
  everyFrame(0.6f);
  EXPECT_FALSE(panel->IsOpen());
  // Guards against passing on nothing: had the board hardly been open, the checks inside the loop
  // would have been skipped.
  EXPECT_GT(shownFrames, 30);
}

TEST_F(HintBoardTest, EveryAuthoredWishFitsItsRow) {
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", 5);
  eng::Prefs::Save();
  LaunchAndStart();
  board()->OnHintBoardClicked();
  Run(0.5f);
  game::CharacterHintBoard* panel = board()->characterHintBoard.Get();
  ASSERT_TRUE(panel->IsOpen());
  ASSERT_FALSE(panel->instantiatedItems.empty());
  // The first row on screen serves as the ruler. Each description is put into this live text, so
  // it is measured with the font, size and width that the panel really uses.
  eng::Text* row = panel->instantiatedItems[0]->requirementText.Get();
  ASSERT_TRUE(row);
  auto* rect = row->gameObject().GetComponent<eng::RectTransform>();
  std::vector<game::LevelProblem> problems;
  // The people come first because the loader of each level file takes their table. Problems from
  // the people and the level order are collected in one list and stop the test before a level is
  // read.
  game::PeopleTable everyone = game::LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  ASSERT_TRUE(problems.empty()) << game::FormatProblems(problems);
  for (const std::string& file : files) {
    game::LevelFile level;
    ASSERT_TRUE(game::LoadLevelFile(file, everyone, level, problems)) << game::FormatProblems(problems);
    for (const game::RequirementDef& r : level.requirements) {
      row->text = r.description;
      // The height the wrapped text asks for is compared with the height of its own rectangle, so
      // a wish that needs one line too many fails with its file and wording.
      EXPECT_LE(row->preferredHeight(), rect->rectSize().y) << file << ": \"" << r.description << "\"";
    }
  }
}

}  // namespace
}  // namespace flowtest
