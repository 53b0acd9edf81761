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

namespace {

// The parts of GameSceneParts() each step of a load builds, in order: about a fifth of the build each
// (from a few hundred thousand instructions natively), the last one the hand-over and the notices, so the
// frame that takes the old scene down and wakes the new one builds nothing.
constexpr size_t kPartsInStep[] = {8, 6, 3, 3};

// One load's build, shared by its steps. `content` is owned by the scene's registration (or by the
// caller of BuildGameScene) and outlives the load.
struct StepsState {
  StepsState(eng::World& world, const GameSceneConfig& c, LoadedContent& loaded)
      : config(c), content(loaded), build{world, config, content} {}
  GameSceneConfig config;
  LoadedContent& content;
  GameSceneBuild build;
  size_t nextPart = 0;
};

void BuildNoLevelNotice(eng::World& world, const GameSceneConfig& config, LoadedContent& content) {
  eng::Log::Error("No level could be loaded: the game cannot start");
  std::vector<std::string> lines = content.noticeLines;
  for (const LevelShelf::Refusal& r : content.shelf.TakeUnreported()) AddNoticeLines(r.problems, lines);
  TrimNotice(lines);
  lines.push_back("No level could be loaded, so the game cannot start.");
  GameSceneBuild build{world, config, content};
  BuildCameraPart(build);  // so the notice is drawn and its pointer works
  ShowNotice(world, "Levels could not be loaded", lines, false);
}

void FinishGameScene(eng::World& world, GameSceneBuild& build, LoadedContent& content) {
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

// The steps of one build of the scene. `keep` holds whatever `content` lives in while the steps do.
eng::SceneSteps GameSceneSteps(eng::World& world, const GameSceneConfig& config, LoadedContent& content,
                               std::shared_ptr<void> keep) {
  eng::SceneSteps out;
  const bool none = !content.shelf.AnyPlayable();
  NoLevelAtLastBuild() = none;
  if (none) {
    out.steps.push_back([config, &content, keep](eng::World& w) { BuildNoLevelNotice(w, config, content); });
    return out;
  }
  auto state = std::make_shared<StepsState>(world, config, content);
  const std::vector<GameScenePart>& parts = GameSceneParts();
  for (size_t count : kPartsInStep) {
    out.steps.push_back([state, count, &parts, keep](eng::World&) {
      for (size_t i = 0; i < count && state->nextPart < parts.size(); ++i)
        parts[state->nextPart++](state->build);
    });
  }
  out.steps.push_back([state, &parts, keep](eng::World& w) {
    while (state->nextPart < parts.size()) parts[state->nextPart++](state->build);  // any part added since
    FinishGameScene(w, state->build, state->content);
  });
  return out;
}

}  // namespace

void BuildGameScene(eng::World& world, const GameSceneConfig& config, LoadedContent& content) {
  for (eng::SceneBuilder& step : GameSceneSteps(world, config, content, nullptr).steps) step(world);
}

void BuildGameScene(eng::World& world, const GameSceneConfig& config) {
  LoadedContent content = LoadGameContent(config);
  BuildGameScene(world, config, content);
}

void RegisterGameScene(eng::World& world, const GameSceneConfig& config) {
  // Read at the first build of the play order, so a run that opens the editor on a new folder (no
  // order.json yet) neither reads nor complains about it.
  auto content = std::make_shared<std::optional<LoadedContent>>();
  // A reload (the win screen's claim, the fail screen's retry) is built over a few frames while the
  // last frame of the old scene stays on screen; see eng::World::RegisterSceneInSteps.
  world.RegisterSceneInSteps("Game", [config, content](eng::World& w) {
    if (editor::EditorPlayState().active) {
      eng::SceneSteps whole;  // the editor's level, played in place: built at once, as before
      whole.afterTeardown = true;
      whole.steps.push_back([config](eng::World& into) { BuildEditorPlayScene(into, config); });
      return whole;
    }
    if (!*content) *content = LoadGameContent(config);
    return GameSceneSteps(w, config, **content, content);
  });
}

}  // namespace game
