/*
 * Builds the playable scene in code: camera, input, services, HUD and a GameManager that receives
 * the loaded levels. Level and people files are read first, and their problems are gathered both
 * as short lines for an on-screen notice and as full text for the log. If no level loads, the
 * build stops after showing a notice, so no GameManager exists in that scene. Otherwise the
 * objects are created and then linked to the GameManager, which must hold its levels before their
 * count is read. Two function-local statics outlive the scene: whether the last build found no
 * level, and which problems were already shown.
 */
#include "game/flow/GameScene.hpp"

#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/ads/AdServices.hpp"
#include "game/audio/AudioService.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/CameraScaler.hpp"
#include "game/flow/Confetti.hpp"
#include "game/flow/FirstLevelGuide.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include "game/flow/Loading.hpp"
#include "game/hints/HintsPart.hpp"
#include "game/player/CoinEffect.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/LevelBuilder.hpp"

namespace game {

namespace {
// Set by every build of the scene: true when no level could be loaded.
bool& NoLevelAtLastBuild() {
  // Returned by reference so that a build can assign to it through the call; the value stays until
  // the next build overwrites it.
  static bool none = false;
  return none;
}

constexpr size_t kMaxNoticeLines = 10;

std::string FileName(const std::string& path) {
  // Only the forward slash counts as a separator: "levels/level03.json" gives "level03.json", and
  // a path without a slash comes back whole.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "level03.json: $.areas[0].seats: expected an array" for the notice.
void AddNoticeLines(const std::vector<LevelProblem>& problems, std::vector<std::string>& lines) {
  for (const LevelProblem& p : problems) {
    // The path "$" is the root of the document and tells the player nothing, so it is dropped just
    // like an empty one, leaving "level03.json: " and the message.
    std::string where = p.jsonPath.empty() || p.jsonPath == "$" ? "" : p.jsonPath + ": ";
    lines.push_back(FileName(p.file) + ": " + where + p.message);
  }
}

struct LoadedLevels {
  std::vector<eng::Template> templates;
  std::vector<std::string> noticeLines;
  std::string problemsText;  // every problem in full, to show the same notice only once per run
  // Counts files, not problems: a level with three problems adds 1 here and three notice lines.
  int refused = 0;
};

// The problems the player has already been shown in this run; the scene is loaded for every level.
std::string& NoticedProblems() {
  static std::string text;
  return text;
}

LoadedLevels LoadLevels(const GameSceneConfig& config) {
  LoadedLevels out;
  std::string dir = config.levelsDir.empty() ? eng::Content::Path("levels") : config.levelsDir;
  std::string peoplePath = config.peopleFile.empty() ? eng::Content::Path("people.json") : config.peopleFile;

  std::vector<LevelProblem> peopleProblems;
  // Problems in the people file do not end the load; the levels are still read against the table
  // as it was returned.
  PeopleTable people = LoadPeople(peoplePath, peopleProblems);
  if (!peopleProblems.empty()) {
    eng::Log::Error("People file has problems:\n" + FormatProblems(peopleProblems));
    AddNoticeLines(peopleProblems, out.noticeLines);
    out.problemsText += FormatProblems(peopleProblems);
  }

  std::vector<std::string> files;
  std::vector<LevelProblem> orderProblems;
  if (!LoadLevelOrder(dir, files, orderProblems)) {
    eng::Log::Error("Level order cannot be read:\n" + FormatProblems(orderProblems));
    AddNoticeLines(orderProblems, out.noticeLines);
    out.problemsText += FormatProblems(orderProblems);
    // Without an order there are no files to go through, so the result has no templates and
    // BuildGameScene takes its no-level path, with these lines in the notice.
    return out;
  }
  for (const std::string& file : files) {
    LevelFile level;
    // Fresh for each file, so that one level's problems are not reported again under the next.
    std::vector<LevelProblem> problems;
    if (!LoadLevelFile(file, people, level, problems)) {
      ++out.refused;
      eng::Log::Error("Level left out of the play order: " + file + "\n" + FormatProblems(problems));
      AddNoticeLines(problems, out.noticeLines);
      out.problemsText += FormatProblems(problems);
      // A refused level costs only itself; the remaining files are still loaded.
      continue;
    }
    out.templates.push_back(MakeLevelTemplate(level, people));
  }
  eng::Log::Info(
      eng::Str("Game scene: ", out.templates.size(), " level(s) in play order, ", out.refused, " refused"));
  return out;
}

void TrimNotice(std::vector<std::string>& lines) {
  if (lines.size() <= kMaxNoticeLines) return;
  // One line is kept back for the summary. With 14 lines, more is 14 - 9 = 5, nine lines stay and
  // the summary makes ten. Exactly ten lines are left untouched by the check above.
  size_t more = lines.size() - (kMaxNoticeLines - 1);
  lines.resize(kMaxNoticeLines - 1);
  lines.push_back(eng::Str("... and ", more, " more problem(s); see the log."));
}

void BuildCameraAndBackground(eng::World& world) {
  eng::GameObject* camObj = world.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().SetLocalPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographicSize = 8;
  cam->backgroundColor = eng::Color::Hex(0x8fd3f4);
  // The board is laid out for 9 x 16 world units: the height fits on wide screens, the width on tall ones.
  auto* scaler = camObj->AddComponent<CameraScaler>();
  // An orthographic size is half the visible height, so 8 gives 16 units, and 16 * 1080 / 1920
  // gives the width of 9.
  scaler->referenceOrthographicSize = 8;
  scaler->referenceWidth = 1080;
  scaler->referenceHeight = 1920;

  eng::GameObject* bg = world.CreateObject("Background");
  bg->AddComponent<eng::SpriteRenderer>(eng::Sprites::Load("art/board/background_city.svg"))->sortingOrder =
      -100;
}
}  // namespace

bool GameSceneHasNoLevel() { return NoLevelAtLastBuild(); }

void BuildGameScene(eng::World& world, const GameSceneConfig& config) {
  // The camera and event system come before the levels are loaded, so they exist for the notice
  // even when the build stops early.
  BuildCameraAndBackground(world);
  eng::UiFactory::MakeEventSystem(world);

  LoadedLevels levels = LoadLevels(config);
  // Assigned on every build, so a later build that does find levels clears an earlier true.
  NoLevelAtLastBuild() = levels.templates.empty();
  if (levels.templates.empty()) {
    eng::Log::Error("No level could be loaded: the game cannot start");
    std::vector<std::string> lines = levels.noticeLines;
    TrimNotice(lines);
    // Added after trimming so that it cannot be cut off; this notice may therefore have eleven
    // lines.
    lines.push_back("No level could be loaded, so the game cannot start.");
    ShowNotice(world, "Levels could not be loaded", lines, false);
    return;
  }

  BuildAdServices(world);

  eng::GameObject* inputObj = world.CreateObject("InputManager");
  inputObj->AddComponent<InputManager>();

  eng::GameObject* userObj = world.CreateObject("UserManager");
  userObj->AddComponent<UserManager>();

  eng::GameObject* audioObj = BuildAudioService(world);

  HudObjects hud = BuildHud(world);
  Loading* loading = BuildLoadingOverlay(world);

  eng::GameObject* gmObj = world.CreateObject("GameManager");
  auto* gm = gmObj->AddComponent<GameManager>();
  // The templates are moved out, so from here on the level count has to come from the GameManager.
  // The notice lines and the refused count in levels remain usable.
  gm->levelContainers = std::move(levels.templates);
  // The link may be null; StartLevel tests it before asking for level music.
  gm->audioService = audioObj ? audioObj->GetComponent<AudioService>() : nullptr;
  gm->confetti = MakeConfettiTemplate();
  gm->loading = loading;
  LinkHud(*gm, hud);
  BuildHintsPart(world, *gm, hud.hud.Get());
  BuildCoinEffects(world, hud.hud.Get());

  // The first level's guided hint and its overlay.
  eng::GameObject* tutorialOverlay = BuildTutorialOverlay(world);
  auto* guide = gmObj->AddComponent<FirstLevelGuide>();
  gm->firstLevelHint = guide;
  gm->tutorial = tutorialOverlay;
  // The overlay's pointer needs the guide, which is created after the overlay, so this link can
  // only be made here.
  if (auto* pointer = tutorialOverlay->GetComponent<TutorialOverlayPointer>()) pointer->guide = guide;

  eng::GameObject* navObj = world.CreateObject("LevelNavigation");
  // The count is copied once, which is why this comes after levelContainers has been filled.
  navObj->AddComponent<LevelNavigationController>()->maxLevel = gm->LevelCount();

  // The full text is compared, not the trimmed lines, so a change in a problem beyond the visible
  // ten still brings the notice back. Reloading the scene with the same problems shows nothing.
  if (!levels.noticeLines.empty() && levels.problemsText != NoticedProblems()) {
    NoticedProblems() = levels.problemsText;
    std::vector<std::string> lines = levels.noticeLines;
    TrimNotice(lines);
    // Two refused files with five problems between them give "2 level(s) left out"; problems in
    // the people file alone give "Content problems".
    std::string title =
        levels.refused > 0 ? eng::Str(levels.refused, " level(s) left out") : "Content problems";
    ShowNotice(world, title, lines, true);
  }
}

void RegisterGameScene(eng::World& world, const GameSceneConfig& config) {
  // The configuration is captured by value because the builder runs later, when the caller's
  // object may be gone.
  world.RegisterScene("Game", [config](eng::World& w) { BuildGameScene(w, config); });
}

}  // namespace game
