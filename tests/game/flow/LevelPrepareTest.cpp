// The level's first frame made ahead during the loading wait: the layout, its music and its texts are
// made before the level starts, the level still starts when it did, and the texts measured ahead are the
// ones the built level shows.
#include <cmath>
#include <set>
#include <sstream>

#include "engine/render/TextMesh.hpp"
#include "game/flow/LevelPrepare.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

class LevelPrepareTest : public FlowFixture {
 protected:
  // Runs the loading wait up to shortly before StartLevel and checks that `layout` is made ahead and
  // not yet in play; then runs past StartLevel and checks that it is in play.
  void ExpectPreparedThenStarted(int layout, const std::string& levelId) {
    Run(game::GameManager::START_DELAY - 0.2f);
    ASSERT_NE(gm(), nullptr);
    ASSERT_NE(gm()->levelPrepare.Get(), nullptr);
    EXPECT_TRUE(gm()->levelPrepare->Done()) << "everything made well before the wait ends";
    EXPECT_NE(gm()->levelContainers.FirstFrameOf(layout), nullptr) << "layout " << layout << " made ahead";
    EXPECT_EQ(gm()->CurrentLevelContainer.Get(), nullptr) << "the level does not start any sooner";
    Run(0.3f);
    EXPECT_EQ(PlayingLevelId(), levelId);
  }
};

TEST_F(LevelPrepareTest, TheLevelIsMadeAheadAtTheFirstStartAndAfterAWinAndStartsWhenItDid) {
  const std::vector<std::string> ids = AuthoredLevelIds();
  ASSERT_GE(ids.size(), 2u);
  Launch();
  ExpectPreparedThenStarted(1, ids[0]);

  // The win screen's claim loads the scene again: the next level is made ahead behind its cover too.
  gm()->GameClear();
  Run(kFrame);
  ASSERT_NE(game::GameClear::Instance.Get(), nullptr);
  game::GameClear::Instance->OnClickedClaim();
  const eng::ObjectId before = gm()->Id();
  for (int i = 0; i < 600 && gm() && gm()->Id() == before; ++i) Run(kFrame);
  ASSERT_NE(gm(), nullptr);
  ASSERT_NE(gm()->Id(), before) << "the scene was loaded again";
  ExpectPreparedThenStarted(2, ids[1]);
}

// Every authored level: the texts made ahead are exactly the texts its built level shows from the
// start (text, size, wrapping, weight and the scale it is drawn at), so none is measured in the level's
// first frame for want of a match.
TEST(LevelTexts, AreTheTextsOfEveryBuiltAuthoredLevel) {
  std::vector<std::string> files;
  std::vector<game::LevelProblem> problems;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  const game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  ASSERT_FALSE(files.empty());
  auto describe = [](const std::string& text, float size, float wrap, bool bold, float scale) {
    std::ostringstream s;
    s << text << " | " << size << " | " << wrap << " | " << bold << " | " << scale;
    return s.str();
  };
  int withSigns = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    game::LevelFile level;
    ASSERT_TRUE(game::LoadLevelFile(file, people, level, problems));
    std::multiset<std::string> expected, built;
    for (const game::WorldTextDef& t : game::LevelTexts(level, people))
      expected.insert(describe(t.text, t.fontSize, t.wrapWidth, t.bold, t.scale));
    eng::World world;
    eng::GameObject* root = world.Instantiate(game::MakeLevelWithSetPieces(level, people));
    ASSERT_NE(root, nullptr);
    for (eng::TextMesh* t : root->GetComponentsInChildren<eng::TextMesh>(/*includeInactive=*/true))
      if (!t->text.empty())
        built.insert(
            describe(t->text, t->fontSize, t->wrapWidth, t->bold, std::fabs(t->transform().lossyScale().y)));
    EXPECT_EQ(expected, built);
    for (const game::PropDef& p : level.props) withSigns += p.hasText ? 1 : 0;
  }
  EXPECT_GT(withSigns, 0) << "some level has a sign, so its label is checked too";
}

}  // namespace
