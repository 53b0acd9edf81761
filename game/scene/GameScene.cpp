#include "game/scene/GameScene.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelShelf.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/scene/EditorPlay.hpp"
#include "game/scene/GameSceneParts.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"

namespace game {

namespace {
// Set by every build of the scene: true when no level could be loaded.
bool& NoLevelAtLastBuild() {
  static bool none = false;
  return none;
}
}  // namespace

LoadedContent LoadGameContent(const GameSceneConfig& config) {
  LoadedContent out;
  std::string dir = config.levelsDir.empty() ? eng::Content::Path("levels") : config.levelsDir;
  std::string peoplePath = config.peopleFile.empty() ? eng::Content::Path("people.json") : config.peopleFile;

  std::vector<LevelProblem> peopleProblems;
  PeopleTable people = LoadPeople(peoplePath, peopleProblems);
  if (!peopleProblems.empty()) {
    eng::Log::Error("People file has problems:\n" + FormatProblems(peopleProblems));
    AddNoticeLines(peopleProblems, out.noticeLines);
  }

  std::vector<std::string> files;
  std::vector<LevelProblem> orderProblems;
  if (!LoadLevelOrder(dir, files, orderProblems)) {
    eng::Log::Error("Level order cannot be read:\n" + FormatProblems(orderProblems));
    AddNoticeLines(orderProblems, out.noticeLines);
    return out;
  }
  const size_t count = files.size();
  out.shelf = LevelShelf::FromOrder(std::move(files), std::move(people));
  eng::Log::Info(eng::Str("Game scene: ", count, " level(s) in play order, read when first played"));
  return out;
}

bool GameSceneHasNoLevel() { return NoLevelAtLastBuild(); }

void BuildGameScene(eng::World& world, const GameSceneConfig& config, LoadedContent& content) {
  const bool none = !content.shelf.AnyPlayable();
  NoLevelAtLastBuild() = none;
  if (none) {
    eng::Log::Error("No level could be loaded: the game cannot start");
    std::vector<std::string> lines = content.noticeLines;
    for (const LevelShelf::Refusal& r : content.shelf.TakeUnreported()) AddNoticeLines(r.problems, lines);
    TrimNotice(lines);
    lines.push_back("No level could be loaded, so the game cannot start.");
    GameSceneBuild build{world, config, content};
    BuildCameraPart(build);  // so the notice is drawn and its pointer works
    ShowNotice(world, "Levels could not be loaded", lines, false);
    return;
  }

  GameSceneBuild build{world, config, content};
  for (GameScenePart part : GameSceneParts()) part(build);
  if (build.gm) build.gm->Features() = build.features;

  if (!content.noticeLines.empty() && !content.noticeShown) {
    content.noticeShown = true;
    std::vector<std::string> lines = content.noticeLines;
    TrimNotice(lines);
    ShowNotice(world, "Content problems", lines, true);
  }
  // Level files refused now or later (when played, or by the background check) get their own notice.
  world.CreateObject("RefusedLevels")->AddComponent<RefusedLevelsNotice>()->shelf = content.shelf;
}

void BuildGameScene(eng::World& world, const GameSceneConfig& config) {
  LoadedContent content = LoadGameContent(config);
  BuildGameScene(world, config, content);
}

void RegisterGameScene(eng::World& world, const GameSceneConfig& config) {
  // Read at the first build of the play order, so a run that opens the editor on a new folder (no
  // order.json yet) neither reads nor complains about it.
  auto content = std::make_shared<std::optional<LoadedContent>>();
  world.RegisterScene("Game", [config, content](eng::World& w) {
    if (editor::EditorPlayState().active) {
      BuildEditorPlayScene(w, config);  // the editor's level, played in place
      return;
    }
    if (!*content) *content = LoadGameContent(config);
    BuildGameScene(w, config, **content);
  });
}

}  // namespace game
