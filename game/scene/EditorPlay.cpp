#include "game/scene/EditorPlay.hpp"

#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/AdOverlay.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/flow/EndScreens.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelShelf.hpp"
#include "game/player/UserManager.hpp"
#include "game/scene/GameScene.hpp"
#include "game/scene/GameSceneParts.hpp"

namespace fs = std::filesystem;

namespace game {

namespace {

// The player's own record while a level plays in place: the folder of its file, or (a store in memory)
// its values.
struct PlayerRecord {
  bool away = false;
  std::string dataDir;
  std::vector<std::pair<std::string, eng::PrefValue>> memory;
};

PlayerRecord& Record() {
  static PlayerRecord record;
  return record;
}

std::string ScratchDir() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  // One per process: two editors (or tests side by side) never share, or remove, each other's record.
  return (dir / ("seatmates-editor-play-" + std::to_string(getpid()))).string();
}

// Puts the player's record aside and plays on a fresh scratch record.
void UseScratchRecord() {
  PlayerRecord& r = Record();
  if (!r.away) {
    r.away = true;
    const std::string file = eng::Prefs::Path();
    r.dataDir = file.empty() ? "" : fs::path(file).parent_path().string();
    r.memory.clear();
    if (file.empty()) r.memory = eng::Prefs::All();
    eng::Prefs::Save();
  }
  const std::string scratch = ScratchDir();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (!eng::Prefs::Open(scratch)) {
    eng::Prefs::Close();
    eng::Prefs::DeleteAll();
  }
  eng::Prefs::SetInt(UserManager::KEY_SAVE_VERSION, UserManager::SAVE_VERSION);
  eng::Prefs::SetInt(UserManager::KEY_CURRENT_LEVEL, kEditorPlayLevelNumber);
  eng::Prefs::SetInt(GameManager::LAST_LEVEL_TO_LOAD_KEY, 1);
  eng::Prefs::Save();
}

void RestorePlayerRecord() {
  PlayerRecord& r = Record();
  if (!r.away) return;
  r.away = false;
  if (!r.dataDir.empty()) {
    eng::Prefs::Open(r.dataDir);
  } else {
    eng::Prefs::Close();
    eng::Prefs::DeleteAll();
    for (const auto& [key, value] : r.memory) {
      if (value.IsInt())
        eng::Prefs::SetInt(key, value.AsInt());
      else
        eng::Prefs::SetString(key, value.AsString());
    }
  }
  std::error_code ec;
  fs::remove_all(ScratchDir(), ec);
}

}  // namespace

void BuildEditorPlayScene(eng::World& world, const GameSceneConfig& config) {
  editor::EditorPlay& play = editor::EditorPlayState();
  if (play.fresh) {
    play.fresh = false;
    UseScratchRecord();
  }
  static LoadedContent content;
  content = LoadedContent{};
  content.noticeShown = true;
  if (play.level && play.people) content.shelf = LevelShelf::FromLevels({*play.level}, *play.people);
  BuildGameScene(world, config, content);

  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "EditorPlayUI", 900);
  eng::Button* back = eng::UiFactory::MakeButton(canvas, "EditorBack", "Back to editor", {}, {300, 80}, 30);
  // Just above the banner strip at the bottom (a tap on the banner opens its advertisement).
  const eng::Vec2 screen = eng::Screen::size();
  const float banner =
      eng::ads::OverlayLayout::Banner(screen, eng::ads::AdSize::Banner(), eng::ads::AdPosition::Bottom).h /
      eng::Canvas::scaleFactor();
  back->gameObject().GetComponent<eng::RectTransform>()->Place({0.5f, 0}, {0, banner + 12}, {300, 80});
  back->gameObject().GetComponent<eng::Image>()->color = eng::Color::Hex(0x4a6fa5);
  eng::World* w = &world;
  static eng::Subscription click;
  click = back->onClick.AddListener([w] { LeaveEditorPlay(*w); }, back);

  // A win goes back to the editor: the win screen's one claim says so and leads there (a retry on the
  // fail screen plays the editor's level again; "Back to editor" stays at the bottom throughout).
  // The top bar and the win screen name the level by its id, not by the scratch record's number.
  const std::string name = play.level ? play.level->levelId : std::string();
  if (Hud* hud = world.FindObjectOfType<Hud>(true)) hud->levelName = name;
  if (GameClear* win = world.FindObjectOfType<GameClear>(true)) {
    win->levelName = name;
    win->afterClaim = [w] { LeaveEditorPlay(*w); };
    if (eng::GameObject* claim = win->buttonClaim.Get())
      if (eng::GameObject* label = claim->FindChild("Label"))
        if (auto* text = label->GetComponent<eng::Text>()) {
          text->text = "Back to editor";
          text->fontSize = std::min(text->fontSize, 46.f);
        }
  }
}

void LeaveEditorPlay(eng::World& world) {
  editor::EditorPlay& play = editor::EditorPlayState();
  if (!play.active) return;
  play.active = false;
  // The game's banner does not follow into the editor, whose bottom bars sit where it shows.
  if (AdmobAdsScript* ads = AdmobAdsScript::Instance.Get()) ads->HideBannerAd();
  RestorePlayerRecord();
  world.time().timeScale = 1;
  eng::Log::Info("Editor: back from playing in place");
  world.LoadScene("Editor");
}

}  // namespace game
