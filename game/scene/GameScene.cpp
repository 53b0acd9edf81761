#include "game/scene/GameScene.hpp"

#include <memory>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/scene/GameSceneParts.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"

namespace game {

namespace {
// Set by every build of the scene: true when no level could be loaded.
bool& NoLevelAtLastBuild() {
  static bool none = false;
  return none;
}

constexpr size_t kMaxNoticeLines = 10;

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "level03.json: $.areas[0].seats: expected an array" for the notice.
void AddNoticeLines(const std::vector<LevelProblem>& problems, std::vector<std::string>& lines) {
  for (const LevelProblem& p : problems) {
    std::string where = p.jsonPath.empty() || p.jsonPath == "$" ? "" : p.jsonPath + ": ";
    lines.push_back(FileName(p.file) + ": " + where + p.message);
  }
}

void TrimNotice(std::vector<std::string>& lines) {
  if (lines.size() <= kMaxNoticeLines) return;
  size_t more = lines.size() - (kMaxNoticeLines - 1);
  lines.resize(kMaxNoticeLines - 1);
  lines.push_back(eng::Str("... and ", more, " more problem(s); see the log."));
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
  for (const std::string& file : files) {
    LevelFile level;
    std::vector<LevelProblem> problems;
    if (!LoadLevelFile(file, people, level, problems)) {
      ++out.refused;
      eng::Log::Error("Level left out of the play order: " + file + "\n" + FormatProblems(problems));
      AddNoticeLines(problems, out.noticeLines);
      continue;
    }
    out.levels.push_back(MakeLevelWithSetPieces(level, people));
  }
  eng::Log::Info(
      eng::Str("Game scene: ", out.levels.size(), " level(s) in play order, ", out.refused, " refused"));
  return out;
}

bool GameSceneHasNoLevel() { return NoLevelAtLastBuild(); }

void BuildGameScene(eng::World& world, const GameSceneConfig& config, LoadedContent& content) {
  NoLevelAtLastBuild() = content.levels.empty();
  if (content.levels.empty()) {
    eng::Log::Error("No level could be loaded: the game cannot start");
    std::vector<std::string> lines = content.noticeLines;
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
    std::string title =
        content.refused > 0 ? eng::Str(content.refused, " level(s) left out") : "Content problems";
    ShowNotice(world, title, lines, true);
  }
}

void BuildGameScene(eng::World& world, const GameSceneConfig& config) {
  LoadedContent content = LoadGameContent(config);
  BuildGameScene(world, config, content);
}

void RegisterGameScene(eng::World& world, const GameSceneConfig& config) {
  auto content = std::make_shared<LoadedContent>(LoadGameContent(config));
  world.RegisterScene("Game", [config, content](eng::World& w) { BuildGameScene(w, config, *content); });
}

}  // namespace game
