// The hints and boosters wired into the game scene (declared in game/hints/HintsPart.hpp).
#include "game/hints/HintsPart.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Listeners.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/flow/GameManager.hpp"
#include "game/hints/BoosterPopupController.hpp"
#include "game/hints/Boosters.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/hints/HintBoardController.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/ResourceUse.hpp"
#include "game/hints/RewardedAd.hpp"
#include "game/hints/VisualHint.hpp"
#include "game/popups/UiKit.hpp"
#include "game/scene/FeatureHosts.hpp"
#include "game/scene/GameSceneParts.hpp"

namespace game {

namespace {

using eng::Vec2;

eng::Image* Picture(eng::GameObject* parent, const std::string& name, const std::string& art, Vec2 anchor,
                    Vec2 position, Vec2 size) {
  eng::Image* image = eng::UiFactory::MakeImage(parent, name, eng::Sprites::Load(art));
  image->raycastTarget = false;
  ui::Centre(ui::Rect(image), anchor, position, size);
  return image;
}

struct BoosterButton {
  eng::Button* button;
  eng::GameObject* countBadge;
  eng::Text* count;
  eng::GameObject* adsBadge;
};

// Where a booster button's badges sit on it: an anchor on the button and the badges' centre from it.
struct BadgePlace {
  Vec2 anchor{1, 1};
  Vec2 offset{-14, -14};
};

// A round booster button with its icon, a red stock badge and a green advertisement badge (top right
// unless told otherwise).
BoosterButton MakeBoosterButton(eng::GameObject* hud, const std::string& name, const std::string& icon,
                                Vec2 position, BadgePlace badges = {}) {
  BoosterButton out{};
  out.button = eng::UiFactory::MakeButton(hud, name, "", eng::Sprites::Load("art/hints/booster_button.svg"),
                                          {140, 140});
  ui::Centre(ui::Rect(out.button), {0.5f, 1}, position, {140, 140});
  eng::GameObject* go = &out.button->gameObject();
  Picture(go, "Icon", icon, {0.5f, 0.5f}, {0, 6}, {88, 88});
  eng::Image* badge =
      Picture(go, "CountBadge", "art/hints/count_badge.svg", badges.anchor, badges.offset, {62, 62});
  out.countBadge = &badge->gameObject();
  out.count = ui::Label(out.countBadge, "Count", "", 38);
  ui::Rect(out.count)->Stretch();
  eng::Image* ads = Picture(go, "AdsBadge", "art/hints/ad_badge.svg", badges.anchor, badges.offset, {78, 56});
  out.adsBadge = &ads->gameObject();
  return out;
}

}  // namespace

void BuildHintsPart(GameSceneBuild& build) {
  eng::World& world = build.world;
  GameManager& gm = *build.gm;
  eng::GameObject* hud = build.hud.hud.Get();
  eng::GameObject& owner = gm.gameObject();
  HintsHost* host = AddHintsHost(gm);
  RewardedAd* rewardedAd = AddRewardedAd(gm);

  // The hint booster and its indicators.
  auto* hint = owner.AddComponent<VisualHint>();
  hint->indicatorTemplate = MakeHintIndicatorTemplate();
  hint->starTemplate = MakeHintStarTemplate();
  hint->host = host;
  build.features.hintBooster = hint;

  auto* boosters = owner.AddComponent<Boosters>();
  boosters->resourceUseTemplate = MakeResourceUseTemplate();
  boosters->uiCanvas = hud;
  boosters->host = host;
  boosters->rewardedAd = rewardedAd;
  boosters->hintBooster = hint;
  hint->boosters = boosters;
  build.features.boosterPanel = boosters;

  auto* board = owner.AddComponent<HintBoardController>();
  board->characterHintBoard = BuildCharacterHintBoard(world);
  board->host = host;
  board->rewardedAd = rewardedAd;
  boosters->hintBoard = board;
  build.features.hintBoard = board;

  if (!hud) return;
  eng::Ref<GameManager> ref(&gm);

  // Either side of the timer, under the top bar.
  // Far enough left that its count badge clears the daily reward's badge under the coin counter. Each
  // button's badges sit on its side towards the timer: in its top corner they lay on the coin counter's
  // edge (time) and on the settings button's corner (hint).
  BoosterButton time = MakeBoosterButton(hud, "timeBoosterButton", "art/hints/time_icon.svg", {-380, -196},
                                         {{1, 0.5f}, {-14, 14}});
  BoosterButton hintButton = MakeBoosterButton(hud, "hintBoosterButton", "art/hints/hint_icon.svg",
                                               {310, -196}, {{0, 0.5f}, {14, 14}});
  boosters->timeBoosterButton = time.button;
  boosters->timeBoosterCount = time.countBadge;
  boosters->timeBoosterCountText = time.count;
  boosters->timeBoosterAds = time.adsBadge;
  boosters->hintBoosterButton = hintButton.button;
  boosters->hintBoosterCount = hintButton.countBadge;
  boosters->hintBoosterCountText = hintButton.count;
  boosters->hintBoosterAds = hintButton.adsBadge;
  hint->hintBoosterButton = hintButton.button;
  eng::KeepWith(time.button->gameObject(), time.button->onClick.AddListener(
                                               [ref] {
                                                 if (ref) ref->OnTimeBoosterClicked();
                                               },
                                               &gm));
  eng::KeepWith(hintButton.button->gameObject(), hintButton.button->onClick.AddListener(
                                                     [ref] {
                                                       if (ref) ref->OnHintBoosterClicked();
                                                     },
                                                     &gm));

  // The hint board button at the right edge, beside the hint booster.
  eng::Button* boardButton = eng::UiFactory::MakeButton(
      hud, "hintBoardButton", "", eng::Sprites::Load("art/hints/booster_button.svg"), {150, 150});
  ui::Centre(ui::Rect(boardButton), {1, 1}, {-90, -186}, {120, 120});  // its cooldown pill clear of the edge
  eng::GameObject* bb = &boardButton->gameObject();
  Picture(bb, "Icon", "art/hints/hint_board_icon.svg", {0.5f, 0.5f}, {0, 12}, {76, 76});
  // The label ("Lvl. 05", "Ready!", the cooldown) on the HUD's dark pill.
  ui::HudPill(bb, "CooldownPill", {0.5f, 0}, {0, -10}, {150, 50});
  eng::Text* cooldown = ui::Label(bb, "hintBoardCooldownText", "", 30);
  ui::Centre(ui::Rect(cooldown), {0.5f, 0}, {0, -10}, {126, 46});  // 12 clear of the pill's ends
  // The advertisement badge on the button's right edge, under the settings button and clear of the hint
  // booster's stock badge on its left.
  eng::Image* ads = Picture(bb, "hintBoardAdsIcon", "art/hints/ad_badge.svg", {1, 1}, {-10, -46}, {62, 44});
  eng::Image* lock = Picture(bb, "hintBoardLockedIcon", "art/hints/lock.svg", {1, 1}, {-16, -18}, {58, 68});
  board->hintBoardButton = boardButton;
  board->hintBoardCooldownText = cooldown;
  board->hintBoardAdsIcon = &ads->gameObject();
  board->hintBoardLockedIcon = &lock->gameObject();
  eng::KeepWith(*bb, boardButton->onClick.AddListener(
                         [ref] {
                           if (ref) ref->OnHintBoardClicked();
                         },
                         &gm));
}

void BuildBoosterOfferPart(GameSceneBuild& build) {
  auto* boosters = dynamic_cast<Boosters*>(build.features.boosterPanel.Get());
  BoosterPopupController* popup = BuildBoosterPopup(build.world, build.uiCanvas, build.hud.hud);
  if (popup && boosters) popup->host = boosters->host;
  if (boosters) boosters->popupController = popup;
}

}  // namespace game
