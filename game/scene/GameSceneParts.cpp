// The parts of the game scene "Game", in build order. A feature adds its builder here: one line.
#include "game/scene/GameSceneParts.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/ads/AdServices.hpp"
#include "game/ads/DailyRewardAdManager.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/CameraScaler.hpp"
#include "game/flow/Confetti.hpp"
#include "game/flow/EndScreens.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/FirstLevelGuide.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include "game/flow/Loading.hpp"
#include "game/hints/HintsPart.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/popups/Popup.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/scene/FeatureHosts.hpp"
#include "game/scene/SaveNotice.hpp"
#include "game/settings/Settings.hpp"
#include "game/tutorial/Tutorials.hpp"

namespace game {

namespace {

void BuildInputPart(GameSceneBuild& build) {
  build.world.CreateObject("InputManager")->AddComponent<InputManager>();
}

void BuildPlayerPart(GameSceneBuild& build) {
  build.world.CreateObject("UserManager")->AddComponent<UserManager>();
}

void BuildAudioPart(GameSceneBuild& build) {
  eng::GameObject* audioObj = BuildAudioService(build.world);
  build.audio = audioObj ? audioObj->GetComponent<AudioService>() : nullptr;
}

void BuildHudPart(GameSceneBuild& build) { build.hud = BuildHud(build.world); }

void BuildLoadingPart(GameSceneBuild& build) { build.loading = BuildLoadingOverlay(build.world); }

void BuildControllerPart(GameSceneBuild& build) {
  auto* gm = build.world.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->levelContainers = build.content.shelf;
  gm->audioService = build.audio;
  gm->confetti = MakeConfettiTemplate();
  gm->loading = build.loading;
  gm->levelPrepare = gm->gameObject().AddComponent<LevelPrepare>();
  gm->levelPrepare->shelf = build.content.shelf;
  LinkHud(*gm, build.hud);
  gm->levelPrepare->hud = gm->hud;
  build.gm = gm;
}

void BuildCoinEffectsPart(GameSceneBuild& build) { BuildCoinEffects(build.world, build.hud.hud.Get()); }

void BuildNavigationPart(GameSceneBuild& build) {
  build.world.CreateObject("LevelNavigation")->AddComponent<LevelNavigationController>()->maxLevel =
      build.gm->LevelCount();
}

// The popups' canvas above the HUD with the dim overlay as its first child, so popups made under it
// later are drawn over the dim.
void BuildPopupCanvasPart(GameSceneBuild& build) {
  build.uiCanvas = eng::UiFactory::MakeCanvas(build.world, "PopupCanvas", 50);
  BuildBlackOverlay(build.uiCanvas);
  build.gm->uiCanvas = build.uiCanvas;
}

}  // namespace

void BuildCameraPart(GameSceneBuild& build) {
  eng::World& world = build.world;
  eng::GameObject* camObj = world.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().SetLocalPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographicSize = 8;
  cam->backgroundColor = eng::Color::Hex(0x8fd3f4);
  // The board is laid out for 9 x 16 world units: the height fits on wide screens, the width on tall ones.
  auto* scaler = camObj->AddComponent<CameraScaler>();
  scaler->referenceOrthographicSize = 8;
  scaler->referenceWidth = 1080;
  scaler->referenceHeight = 1920;

  eng::GameObject* bg = world.CreateObject("Background");
  bg->AddComponent<eng::SpriteRenderer>(eng::Sprites::Load("art/board/background_city.svg"))->sortingOrder =
      -100;
  scaler->background = bg;
  eng::UiFactory::MakeEventSystem(world);
}

// ---- the features' builders take what they need; the links are filled here
void BuildAdServicesPart(GameSceneBuild& build) { build.features.ads = BuildAdServices(build.world); }
void BuildMessagePopupsPart(GameSceneBuild& build) {
  build.features.errorPopups = BuildMessagePopups(build.world, build.uiCanvas);
}
void BuildSettingsPart(GameSceneBuild& build) {
  build.features.settingUI = BuildSettingsPanel(build.uiCanvas);
}
void BuildDailyRewardPart(GameSceneBuild& build) {
  if (DailyRewardAdManager* reward = BuildDailyRewardButton(build.hud.frameCoin.Get()))
    reward->errorPopups = build.features.errorPopups;
}
void BuildTutorialPart(GameSceneBuild& build) {
  InteractiveTutorialManager* tutorials = BuildTutorials(build.world);
  if (tutorials && build.gm) tutorials->host = AddTutorialHost(*build.gm);
}
void BuildEndScreensPart(GameSceneBuild& build) {
  EndScreens screens = BuildEndScreens(build.world, build.hud.frameCoin.Get());
  build.features.winPopup = screens.win;
  build.features.failurePopup = screens.fail;
}
void BuildFirstLevelGuidePart(GameSceneBuild& build) {
  if (build.gm) build.features.firstLevelHint = BuildFirstLevelGuide(build.world, *build.gm);
}

const std::vector<GameScenePart>& GameSceneParts() {
  static const std::vector<GameScenePart> parts = {
      BuildCameraPart,           // camera, background, the pointer's event system
      BuildAdServicesPart,       // the persistent ad service and ad flow policy, the scene's AdManager
      BuildInputPart,            // touch input
      BuildPlayerPart,           // the player record
      BuildAudioPart,            // build.audio
      BuildHudPart,              // build.hud
      BuildLoadingPart,          // build.loading
      BuildControllerPart,       // the level controller (build.gm)
      BuildHintsPart,            // boosters, the visual hint and the hint board
      BuildCoinEffectsPart,      // coin labels, the "Effect" burst and the coin animation service
      BuildFirstLevelGuidePart,  // the first level's guided hint and its overlay
      BuildNavigationPart,       // level navigation
      BuildPopupCanvasPart,      // build.uiCanvas: popups go under it
      // ---- features: one line each
      BuildMessagePopupsPart,  // the error popup and the not-enough-coin popup (under build.uiCanvas)
      BuildEndScreensPart,     // the win and fail screens
      BuildBoosterOfferPart,   // the booster offer popup (after the not-enough-coin popup)
      BuildSettingsPart,       // the settings panel, opened from the HUD
      BuildDailyRewardPart,    // the daily reward button beside the coin counter
      BuildTutorialPart,       // the tutorials of levels 2 and 3
      BuildSaveNoticePart,     // tells the player when progress cannot be saved, and when it is again
  };
  return parts;
}

}  // namespace game
