#pragma once
// The settings panel: three toggles (sound effects, music, vibration) and a close button. It shows the
// player's settings as kept by the player record, flips one per press, saves at once and switches the
// music on or off immediately. Opened from the HUD's settings button through the level controller.
//
// Buttons (runner `click NAME`): "buttonSound", "buttonMusic", "buttonVibrate", "buttonClose".
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "game/data/StatePart.hpp"
#include "game/popups/Popup.hpp"
#include "game/settings/SettingsPanel.hpp"

namespace eng {
class Button;
}

namespace game {

class Settings : public Popup {
 public:
  eng::Ref<eng::GameObject> container;  // the panel's content; its tweens stop when the panel closes
  eng::Ref<eng::GameObject> iconSoundOn, iconSoundOff;
  eng::Ref<eng::GameObject> iconMusicOn, iconMusicOff;
  eng::Ref<eng::GameObject> iconVibrateOn, iconVibrateOff;
  eng::Ref<eng::Button> buttonClose;
  eng::Ref<eng::Button> buttonSound, buttonMusic, buttonVibrate;

  // Wires the buttons to the handlers below.
  void Awake() override;

  // Opens the panel and shows every toggle as the player record has it.
  void Show();
  void OnClickedSound();
  void OnClickedMusic();
  void OnClickedVibrate();
  void OnClickedClose();

  bool IsOpen() const { return gameObject().activeSelf(); }

 private:
  static void SetFaces(eng::GameObject* on, eng::GameObject* off, bool value);
};

// The level controller's link to the panel: opens it.
class SettingsOpener : public SettingsPanel {
 public:
  eng::Ref<Settings> settings;
  void Show() override {
    if (Settings* s = settings.Get()) s->Show();
  }
};

// Builds the settings panel (hidden) under the popups' canvas; returns what opens it, null without a canvas.
SettingsPanel* BuildSettingsPanel(eng::GameObject* uiCanvas);

// The runner's state: "settings", the player's settings while the panel is open, else null.
void DescribeSettingsState(const StateContext& context, nlohmann::json& state);

}  // namespace game
