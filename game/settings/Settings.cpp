/*
 * Builds the settings panel and turns its button presses into changes of the player record.
 * BuildSettingsPanel makes the rows, links their parts into a Settings component and returns a
 * SettingsOpener, whose Show() leads to Settings::Show(). A toggle handler reads the present value
 * from UserManager, writes the opposite, saves, then sets the two pictures from the record again.
 * The panel holds no copy of the settings, so the record stays the one source of what is shown.
 */
#include "game/settings/Settings.hpp"

#include "engine/core/Log.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/audio/AudioService.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

namespace {

// The toggle handlers call this before they look up the record, so a press is still answered when
// the change cannot be made. Without an audio service it does nothing.
void ClickAndTick() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
}

}  // namespace

// The callbacks keep a plain pointer to this component, so it must live as long as the buttons can
// be pressed.
void Settings::Awake() {
  OnClick(buttonSound.Get(), [this] { OnClickedSound(); });
  OnClick(buttonMusic.Get(), [this] { OnClickedMusic(); });
  OnClick(buttonVibrate.Get(), [this] { OnClickedVibrate(); });
  OnClick(buttonClose.Get(), [this] { OnClickedClose(); });
}

// Shows exactly one of the two pictures; a missing one is skipped and the other is still set.
void Settings::SetFaces(eng::GameObject* on, eng::GameObject* off, bool value) {
  if (on) on->SetActive(value);
  if (off) off->SetActive(!value);
}

// A missing player record is logged but does not stop the panel: it opens with the three toggles
// shown as on.
void Settings::Show() {
  Open();
  UserManager* user = UserManager::Instance.Get();
  if (!user) eng::Log::Error("UserManager.Instance is null in Settings.Show()");
  SetFaces(iconSoundOn.Get(), iconSoundOff.Get(), user ? user->SoundOn() : true);
  SetFaces(iconMusicOn.Get(), iconMusicOff.Get(), user ? user->BgmOn() : true);
  if (!user) eng::Log::Error("UserManager.Instance is null in Settings.Show(): vibration shown as on");
  SetFaces(iconVibrateOn.Get(), iconVibrateOff.Get(), user ? user->VibrateOn() : true);
}

void Settings::OnClickedSound() {
  ClickAndTick();  // before the change: switching sound off still clicks this once
  UserManager* user = UserManager::Instance.Get();
  if (!user) {
    eng::Log::Error("UserManager.Instance is null in Settings.OnClickedSound()");
    return;
  }
  // The new value comes from the record, not from the picture on screen, so a toggle that showed
  // the wrong state is right again after one press.
  user->SetSound(!user->SoundOn());
  user->SaveUserData();
  SetFaces(iconSoundOn.Get(), iconSoundOff.Get(), user->SoundOn());
}

void Settings::OnClickedMusic() {
  ClickAndTick();
  UserManager* user = UserManager::Instance.Get();
  AudioService* audio = AudioService::Instance.Get();
  if (!user) eng::Log::Error("UserManager.Instance is null in Settings.OnClickedMusic()");
  if (!audio) eng::Log::Error("AudioService.Instance is null in Settings.OnClickedMusic()");
  // Both services are needed before anything changes. Flipping the record without an audio service
  // would save a setting that the music playing now does not follow.
  if (!user || !audio) return;
  user->SetBgm(!user->BgmOn());
  user->SaveUserData();
  SetFaces(iconMusicOn.Get(), iconMusicOff.Get(), user->BgmOn());
  // Passes the setting just written, so this must stay after SetBgm(); earlier it would apply the
  // old one.
  audio->PlayMusic(user->BgmOn());
}

void Settings::OnClickedVibrate() {
  ClickAndTick();  // follows the old setting: switching vibration off gives one last tick
  UserManager* user = UserManager::Instance.Get();
  if (!user) {
    eng::Log::Error("UserManager.Instance is null in Settings.OnClickedVibrate()");
    return;
  }
  user->SetVibrate(!user->VibrateOn());
  user->SaveUserData();
  SetFaces(iconVibrateOn.Get(), iconVibrateOff.Get(), user->VibrateOn());
}

void Settings::OnClickedClose() {
  // Running tweens are stopped before Close() starts its animation; in the other order the kill
  // could cut that animation short.
  if (eng::GameObject* c = container.Get()) eng::Tweens::Kill(c);
  Close();  // "ButtonClick", a haptic tick, the close animation, then the panel is deactivated
}

// ---- the panel

namespace {

constexpr eng::Vec2 kPanelSize{860, 880};
// With the pitch below, the three rows are centred 260, 490 and 720 under the top. The last
// 180-high toggle ends at 810 of the panel's 880.
constexpr float kRowTop = 260;    // first row's centre below the panel's top
constexpr float kRowPitch = 230;  // between rows
constexpr eng::Vec2 kToggleSize{180, 180};
constexpr eng::Vec2 kFaceSize{150, 150};

struct ToggleRow {
  eng::Button* button;
  eng::GameObject* on;
  eng::GameObject* off;
};

ToggleRow MakeToggleRow(eng::GameObject* frame, int index, const std::string& label, const std::string& name,
                        const std::string& art) {
  // Negative because the rows hang from the top edge and y grows upwards: index 2 gives -(260 + 2
  // * 230) = -720.
  const float y = -(kRowTop + kRowPitch * float(index));
  eng::Text* text = ui::Label(frame, "Text - " + label, label, 64, ui::kInk, eng::TextAlign::Left);
  ui::Centre(ui::Rect(text), {0, 1}, {90 + 260, y}, {520, 100});

  eng::Button* button = eng::UiFactory::MakeButton(
      frame, name, "", eng::Sprites::Load("art/ui/settings_slot.svg"), kToggleSize);
  // Measured from the right edge: the centre lies 90 + 180 / 2 = 180 inwards, which leaves a
  // margin of 90 beside the slot.
  ui::Centre(ui::Rect(button), {1, 1}, {-90 - kToggleSize.x / 2, y}, kToggleSize);
  eng::GameObject* go = &button->gameObject();
  eng::Image* on =
      ui::Picture(go, "Icon - On", "settings_" + art + "_on.svg", {0.5f, 0.5f}, {0, 0}, {125, 125});
  eng::Image* off =
      ui::Picture(go, "Icon - Off", "settings_" + art + "_off.svg", {0.5f, 0.5f}, {0, 0}, {125, 125});
  // Both faces share the slot's centre and one size, so switching between them does not shift the
  // picture.
  ui::Centre(ui::Rect(on), {0.5f, 0.5f}, {0, 0}, kFaceSize);
  ui::Centre(ui::Rect(off), {0.5f, 0.5f}, {0, 0}, kFaceSize);
  // Until SetFaces() first runs, the row shows "on" alone instead of both faces on top of each
  // other.
  off->gameObject().SetActive(false);
  return {button, &on->gameObject(), &off->gameObject()};
}

}  // namespace

SettingsPanel* BuildSettingsPanel(eng::GameObject* uiCanvas) {
  if (!uiCanvas) return nullptr;
  PopupPanel panel = MakePopupPanel(uiCanvas, "Settings", kPanelSize, "Settings");
  ToggleRow sound = MakeToggleRow(panel.frame, 0, "Sound", "buttonSound", "sound");
  ToggleRow music = MakeToggleRow(panel.frame, 1, "Music", "buttonMusic", "music");
  ToggleRow vibrate = MakeToggleRow(panel.frame, 2, "Vibration", "buttonVibrate", "vibrate");
  eng::Button* close = eng::UiFactory::MakeButton(
      panel.frame, "buttonClose", "", eng::Sprites::Load("art/ui/settings_close.svg"), {130, 130});
  // The centre is 30 inside the corner and half the button is 65, so it sticks out 35 beyond the
  // top and right edges.
  ui::Centre(ui::Rect(close), {1, 1}, {-30, -30}, {130, 130});

  auto* settings = panel.root->AddComponent<Settings>();
  // Awake() hands these buttons to OnClick(), so the links have to be in place before it runs.
  settings->container = panel.frame;
  settings->buttonSound = sound.button;
  settings->buttonMusic = music.button;
  settings->buttonVibrate = vibrate.button;
  settings->buttonClose = close;
  settings->iconSoundOn = sound.on;
  settings->iconSoundOff = sound.off;
  settings->iconMusicOn = music.on;
  settings->iconMusicOff = music.off;
  settings->iconVibrateOn = vibrate.on;
  settings->iconVibrateOff = vibrate.off;

  auto* opener = panel.root->AddComponent<SettingsOpener>();
  opener->settings = settings;
  return opener;
}

}  // namespace game
