// "Make it unique" off the frame: the search runs in steps on the background work (here the queue the
// browser build runs between frames), its proposal arrives on a later frame and is the one the search
// in one piece finds, and a search whose level changed meanwhile is dropped, never shown.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Content.hpp"
#include "game/editor/EditorPanel.hpp"
#include "game/editor/EditorSession.hpp"

namespace fs = std::filesystem;
using game::editor::EditorSession;
using nlohmann::json;

namespace {

game::PeopleTable People() {
  std::vector<game::LevelProblem> problems;
  return game::LoadPeople(eng::Content::Path("people.json"), problems);
}

// Two taxis and four passengers who each keep the next one away: clearable in many ways.
class EditorSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("seatmates-editor-search-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    session = std::make_unique<EditorSession>(People(), eng::Content::Path("levels"));
    Do({{"op", "new"}, {"levelId", "loose"}, {"path", (dir / "loose.json").string()}});
    Do({{"op", "addArea"}, {"look", "taxi"}, {"position", {-2, 3.3}}});
    Do({{"op", "addArea"}, {"look", "taxi"}, {"position", {2, 3.3}}});
    for (const char* person : {"ana", "leo", "minh", "lan"})
      Do({{"op", "addPassenger"}, {"person", person}, {"position", {0, -6.2}}});
    for (int i = 0; i < 4; ++i)
      Do({{"op", "addWish"},
          {"character", "p" + std::to_string(i + 1)},
          {"wishType", "NotNextTo"},
          {"targetCharacters", {"p" + std::to_string((i + 1) % 4 + 1)}}});
    session->Finish();  // the panel current, the authored levels rated: nothing queued
    eng::BackgroundWork::SetThreadless(true);
  }
  void TearDown() override {
    eng::BackgroundWork::WaitIdle();
    eng::BackgroundWork::SetThreadless(false);
    session.reset();
    fs::remove_all(dir);
  }
  json Do(const json& op) {
    json answer;
    std::string error;
    EXPECT_TRUE(session->Apply(op, answer, error)) << op.dump() << ": " << error;
    return answer;
  }
  // Runs queued steps one at a time, as frames would, polling the search after each; how many ran.
  int RunSteps(EditorSession::SearchEnd& end) {
    int steps = 0;
    end = EditorSession::SearchEnd::None;
    while (eng::BackgroundWork::Queued() > 0) {
      eng::BackgroundWork::RunFor(0);  // one step
      ++steps;
      if (const auto e = session->PollSearch(); e != EditorSession::SearchEnd::None) end = e;
    }
    return steps;
  }

  fs::path dir;
  std::unique_ptr<EditorSession> session;
};

TEST_F(EditorSearch, RunsInStepsAndShowsTheProposalTheSearchInOnePieceFinds) {
  const std::string text = session->Editor().Text();
  const json expected =
      game::editor::ProposeWish(text, session->Editor().Path(), session->Editor().People(), "", 0);
  ASSERT_FALSE(expected.is_null());

  const json answer = Do({{"op", "makeUnique"}});
  EXPECT_EQ(answer, json({{"searching", true}})) << "the click does not wait for the search";
  EXPECT_TRUE(session->Searching());
  EXPECT_TRUE(session->Editor().proposal.is_null());
  EXPECT_EQ(session->PollSearch(), EditorSession::SearchEnd::None);
  json error;
  std::string why;
  EXPECT_FALSE(session->Apply({{"op", "accept"}}, error, why)) << "nothing to accept while it runs";
  EXPECT_EQ(why, "the proposal is still being worked out");

  EditorSession::SearchEnd end;
  EXPECT_GT(RunSteps(end), 3) << "the search is cut into steps";
  EXPECT_EQ(end, EditorSession::SearchEnd::Proposed);
  EXPECT_FALSE(session->Searching());
  EXPECT_EQ(session->Editor().proposal, expected);
  EXPECT_EQ(session->PollSearch(), EditorSession::SearchEnd::None) << "reported once";
  EXPECT_TRUE(session->Describe()["proposal"] == expected);

  // Everyone has a wish: the proposal takes the place of its passenger's one, in one edit.
  ASSERT_TRUE(expected.contains("replaces")) << expected.dump();
  const json before = session->Editor().Level()["requirements"];
  const size_t index = expected["replaces"][0];
  EXPECT_EQ(expected["replacing"], before[index]["description"]);
  Do({{"op", "accept"}});
  const json after = session->Editor().Level()["requirements"];
  ASSERT_EQ(after.size(), 4u) << after.dump();
  EXPECT_EQ(after[index]["character"], expected["character"]);
  EXPECT_EQ(after[index]["description"], expected["description"]);
  Do({{"op", "undo"}});
  EXPECT_EQ(json(session->Editor().Level()["requirements"]), before) << "undo brings their wish back";
}

TEST_F(EditorSearch, ALevelChangedWhileTheSearchRunsDropsIt) {
  struct Case {
    const char* what;
    json edit;  // applied after the search's first steps
  };
  const Case cases[] = {
      {"an edit", {{"op", "setPassenger"}, {"id", "p1"}, {"position", {1, -6.2}}}},
      {"an undo", {{"op", "undo"}}},
      {"another search", {{"op", "makeUnique"}, {"character", "p2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Do({{"op", "reject"}});
    Do({{"op", "makeUnique"}, {"character", "p1"}});
    eng::BackgroundWork::RunFor(0);
    eng::BackgroundWork::RunFor(0);
    Do(c.edit);
    EditorSession::SearchEnd end;
    RunSteps(end);
    const bool anew = c.edit["op"] == "makeUnique";
    EXPECT_EQ(end, anew ? EditorSession::SearchEnd::Proposed : EditorSession::SearchEnd::Dropped);
    if (anew) {
      EXPECT_EQ(session->Editor().proposal["character"], "p2") << "only the newest search is shown";
    } else {
      EXPECT_TRUE(session->Editor().proposal.is_null()) << session->Editor().proposal.dump();
    }
    EXPECT_FALSE(session->Searching());
  }
}

// A rejected proposal is not proposed again while the level stays as it is; once it changes it may be.
TEST_F(EditorSearch, ARejectedProposalIsNotProposedAgainUntilTheLevelChanges) {
  auto propose = [this] {
    Do({{"op", "makeUnique"}});
    EditorSession::SearchEnd end;
    RunSteps(end);
    EXPECT_EQ(end, EditorSession::SearchEnd::Proposed);
    json wish = session->Editor().proposal;
    for (const char* key : {"character", "wishType", "targetCharacters", "targetSeats", "targetAreas"})
      EXPECT_TRUE(wish.contains(key)) << wish.dump();
    return json{{"character", wish["character"]},
                {"wishType", wish["wishType"]},
                {"targets", {wish["targetCharacters"], wish["targetSeats"], wish["targetAreas"]}}};
  };
  const json first = propose();
  Do({{"op", "reject"}});
  const json second = propose();
  EXPECT_NE(second, first) << "the rejected one came back";
  Do({{"op", "reject"}});
  const json third = propose();
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  Do({{"op", "reject"}});
  Do({{"op", "setPassenger"}, {"id", "p1"}, {"position", {1, -6.2}}});
  EXPECT_EQ(propose(), first) << "the level changed: the best one is proposed again";
}

// For a chosen passenger: a first wish when they have none (compared among themselves, though every
// one raises the count), one in place of theirs when they have one; never a second.
TEST_F(EditorSearch, AChosenPassengerGetsAFirstWishOrOneInPlaceOfTheirs) {
  Do({{"op", "addPassenger"}, {"person", "ana"}, {"position", {2, -6.2}}});  // p5, no wish
  struct Case {
    const char* who;
    bool replaces;
  };
  const Case cases[] = {{"p5", false}, {"p2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    Do({{"op", "reject"}});
    Do({{"op", "makeUnique"}, {"character", c.who}});
    EditorSession::SearchEnd end;
    RunSteps(end);
    ASSERT_EQ(end, EditorSession::SearchEnd::Proposed);
    const json p = session->Editor().proposal;
    EXPECT_EQ(p["character"], c.who);
    EXPECT_EQ(p.contains("replaces"), c.replaces) << p.dump();
    if (c.replaces) {
      EXPECT_LT(p["bindingSeatings"], p["bindingBefore"]) << p.dump();
    }
  }
}

// Saved into the folder it is placed among, the level is not placed among its own saved copy.
TEST_F(EditorSearch, TheLevelIsPlacedAmongTheFoldersOtherLevelsOnly) {
  game::editor::AuthoredLevels folder;
  folder.difficulties = {{"easy", 1}, {"loose", 1000}, {"hard", 100000}};
  const game::editor::PanelFigures f = game::editor::ComputePanel(
      session->Editor().Text(), session->Editor().Path(), session->Editor().People(), folder);
  ASSERT_TRUE(f.clearable);
  EXPECT_EQ(f.authoredCount, 2);
  EXPECT_EQ(f.placeAmongAuthored, "between easy (1) and hard (100000)");
}

// The panel after an edit is worked out in steps too; an edit while it is under way makes the older
// work stop, and the figures shown are those of the level as it stands.
TEST_F(EditorSearch, ThePanelComesInStepsAndAlwaysOfTheNewestLevel) {
  Do({{"op", "setPassenger"}, {"id", "p1"}, {"position", {1, -6.2}}});
  eng::BackgroundWork::RunFor(0);
  eng::BackgroundWork::RunFor(0);  // under way
  EXPECT_FALSE(session->PanelCurrent());
  Do({{"op", "addWish"}, {"character", "p1"}, {"wishType", "NextTo"}, {"targetCharacters", {"p3"}}});
  int steps = 0;
  while (eng::BackgroundWork::Queued() > 0) {
    eng::BackgroundWork::RunFor(0);
    ++steps;
    session->Poll();
  }
  EXPECT_GT(steps, 1);
  EXPECT_TRUE(session->PanelCurrent());
  const game::editor::PanelFigures whole = game::editor::ComputePanel(
      session->Editor().Text(), session->Editor().Path(), session->Editor().People(), {});
  EXPECT_EQ(session->Panel().bindingSeatings, whole.bindingSeatings);
  EXPECT_EQ(session->Panel().seatings, whole.seatings);
  EXPECT_EQ(session->Panel().difficulty, whole.difficulty);
  EXPECT_EQ(session->Panel().shortest, whole.shortest);
}

}  // namespace
