#pragma once
// The game scene's screen furniture built in code: the in-level HUD (level label, coin counter, timer with
// its clock hand, the low-time and freeze effects, the settings button), the loading overlay, and the
// plain notice panel used for content problems. Object names are the ones scripts and tests look up.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
class World;
}  // namespace eng

namespace game {

class GameManager;
class Loading;

struct HudObjects {
  eng::Ref<eng::GameObject> hud;               // "HUD", starts hidden
  eng::Ref<eng::Text> textLevel;               // "LevelText"
  eng::Ref<eng::GameObject> frameCoin;         // "CoinFrame"
  eng::Ref<eng::Text> textCoin;                // "CoinText"
  eng::Ref<eng::GameObject> timerGroup;        // "TimerGroup"
  eng::Ref<eng::Text> textTime;                // "TimeText", a child of the timer group
  eng::Ref<eng::GameObject> timeRotator;       // "TimeHand"
  eng::Ref<eng::GameObject> warningEffect;     // "WarningEffect", starts hidden
  eng::Ref<eng::GameObject> freezeTimeEffect;  // "FreezeEffect", starts hidden
  eng::Ref<eng::GameObject> timeUpNotice;      // "TimeUpNotice", starts hidden
  eng::Ref<eng::Button> settingsButton;        // "SettingsButton"
};

// Widens the timer pill on its object to fit the time text (left part: the clock), after each change.
class TimerPillFit : public eng::Component {
 public:
  eng::Ref<eng::Text> text;
  void LateUpdate() override;

 private:
  std::string fitted_;
};

// The HUD on its own canvas (sorting order 10).
HudObjects BuildHud(eng::World& world);
// Links the HUD into the controller and binds the settings button to OnSettingsClicked.
void LinkHud(GameManager& gm, const HudObjects& hud);

// The full-screen loading overlay "Loading" on a canvas above everything else (sorting order 100),
// hidden until shown.
Loading* BuildLoadingOverlay(eng::World& world);

// A centred panel "Notice" with a title, one text line per entry of `lines` and, when `closable`, an "OK"
// button "NoticeOk" that closes it. On its own canvas above the loading overlay.
eng::GameObject* ShowNotice(eng::World& world, const std::string& title,
                            const std::vector<std::string>& lines, bool closable);

}  // namespace game
