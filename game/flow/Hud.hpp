#pragma once
// The game scene's screen furniture built in code: the in-level HUD (level label, coin counter, timer with
// its clock hand, the low-time and freeze effects, the settings button) and its presentation (the `Hud`
// component: coin pop, timer pulse, warning and freeze effects), the loading overlay, and the plain notice
// panel used for content problems. Object names are the ones scripts and tests look up.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
class World;
}  // namespace eng

namespace game {

class GameManager;
class Hud;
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
  eng::Ref<Hud> view;                          // the presentation, on "HUDCanvas"
};

// How the HUD looks. The level controller decides what to show (the level number, the time left, the
// balance) and tells this component, which owns the widgets and their effects. It sits on the HUD's
// canvas, which stays active while the HUD itself is hidden, so a running pulse is not cut off by a hide.
class Hud : public eng::Component {
 public:
  HudObjects objects;
  // Shown instead of "Level {level}" when set (a level the editor plays in place: its level id).
  std::string levelName;

  // The HUD's warning red.
  static constexpr eng::Color WARNING_RED{0.83f, 0.33f, 0.33f, 1.f};
  static constexpr float WARNING_TIME = 15.f;  // seconds left at which the warning starts
  // "m:ss": whole minutes unpadded, the seconds' remainder truncated, two digits.
  static std::string FormatTime(float t);

  // The timer text's colour now becomes its normal colour (the controller's first run).
  void CaptureTimerColour();
  void Show(int level);  // the HUD and "Level {level}" (or levelName)
  void Hide();
  bool IsShown() const;
  eng::Text* TimerText() const;
  // Redraws the timer for `t` seconds left (infinity hides it) with the low-time warning; the clock hand
  // turns unless `frozen`.
  void ShowTime(float t, bool frozen);
  // The balance on the counter, with its pop; the counter is hidden on level 1.
  void ShowCoins(int level, int coins);
  // The balance on the counter even on level 1 (the first win).
  void ForceShowCoins(int coins);
  void ShowFreezeEffect(bool shown);
  void DisableWarningEffect();
  // No warning effect, the timer back to its normal colour and scale, no pulse.
  void StopWarningEffects();
  // As after a continue: no warning effect, the timer in its normal colour and scale, no pulse.
  void ResetTimerLook();
  void OnDestroy() override { StopWarningPulse(); }

 private:
  eng::Routine WarningPulse();
  void StopWarningPulse();
  void RestoreTimerLook();

  eng::RoutineHandle _timerAnimHandle;
  eng::Color _defaultTimeColor = eng::Color::White();
  eng::Vec3 _defaultTimeScale{1, 1, 1};
  eng::Vec3 _coinScale{1, 1, 1};  // the coin counter's size at rest, taken before its first pop
  bool _coinScaleKnown = false;
  bool _timerIsRed = false;
};

// Widens the timer pill on its object to fit the time text (left part: the clock), after each change.
class TimerPillFit : public eng::Component {
 public:
  eng::Ref<eng::Text> text;
  void LateUpdate() override;

 private:
  std::string fitted_;
};

// The HUD on its own canvas (sorting order 10), with its `Hud` component.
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
