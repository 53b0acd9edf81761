// The settings panel in the real game scene: opened from the HUD's settings button, each toggle acts at
// once (its own click and tick follow the old setting), saves at once and holds after a restart.
#include "engine/platform/Haptics.hpp"
#include "engine/ui/Button.hpp"
#include "game/audio/AudioService.hpp"
#include "game/settings/Settings.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

class SettingsPanelTest : public FlowFixture {
 protected:
  void Click(const std::string& name) {
    eng::Button* b = eng::FindButton(*world_, name);
    ASSERT_NE(b, nullptr) << name;
    b->Click();
    world_->Step(kFrame);
  }
  void OpenPanel() {
    Click("SettingsButton");
    Run(0.5f);  // the show animation
    ASSERT_TRUE(Panel() && Panel()->IsOpen());
  }
  game::Settings* Panel() const {
    for (game::Settings* s : world_->FindObjectsOfType<game::Settings>(true)) return s;
    return nullptr;
  }
  // Which face of a toggle shows: true for on. Exactly one of the two is visible.
  bool Face(eng::Ref<eng::GameObject> on, eng::Ref<eng::GameObject> off) const {
    EXPECT_NE(on->activeSelf(), off->activeSelf());
    return on->activeSelf();
  }
  bool MusicPlaying() const {
    auto* audio = game::AudioService::Instance.Get();
    return audio && audio->bgmSource && audio->bgmSource->isPlaying();
  }
  // Clears the sound and haptic records, clicks, and reports what the press played.
  std::pair<int, size_t> Press(const std::string& name) {
    eng::AudioEngine::ClearEvents();
    eng::Haptics::TakePlayed();
    Click(name);
    return {CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), eng::Haptics::TakePlayed().size()};
  }
};

}  // namespace

TEST_F(SettingsPanelTest, EachToggleActsAtOnceAndItsOwnPressFollowsTheOldSetting) {
  LaunchAndStart();
  ASSERT_TRUE(MusicPlaying());
  OpenPanel();
  game::Settings* s = Panel();
  EXPECT_TRUE(Face(s->iconSoundOn, s->iconSoundOff));
  EXPECT_TRUE(Face(s->iconMusicOn, s->iconMusicOff));
  EXPECT_TRUE(Face(s->iconVibrateOn, s->iconVibrateOff));

  // Sound off: this press still clicks, the next one is silent.
  EXPECT_EQ(Press("buttonSound"), std::make_pair(1, size_t(1)));
  EXPECT_FALSE(user()->SoundOn());
  EXPECT_FALSE(Face(s->iconSoundOn, s->iconSoundOff));
  // Vibration off: one last tick; back on: none.
  EXPECT_EQ(Press("buttonVibrate"), std::make_pair(0, size_t(1)));
  EXPECT_FALSE(user()->VibrateOn());
  EXPECT_EQ(Press("buttonVibrate"), std::make_pair(0, size_t(0)));
  EXPECT_TRUE(user()->VibrateOn());
  // Music off pauses the track at once; on again plays it.
  Press("buttonMusic");
  EXPECT_FALSE(user()->BgmOn());
  EXPECT_FALSE(MusicPlaying());
  EXPECT_FALSE(Face(s->iconMusicOn, s->iconMusicOff));
  Press("buttonMusic");
  EXPECT_TRUE(MusicPlaying());
  Press("buttonMusic");

  // Saved at once: the stored record has the new values without waiting for the delayed save.
  EXPECT_EQ(eng::Prefs::GetInt(game::UserManager::KEY_SOUND, 1), 0);

  Click("buttonClose");
  Run(0.5f);
  EXPECT_FALSE(s->IsOpen());
}

TEST_F(SettingsPanelTest, TheSettingsHoldAfterARestart) {
  LaunchAndStart();
  OpenPanel();
  Press("buttonSound");
  Press("buttonMusic");
  Press("buttonVibrate");
  Restart();
  Run(game::GameManager::START_DELAY + 0.1f);
  EXPECT_FALSE(MusicPlaying()) << "the level starts without music";
  eng::AudioEngine::ClearEvents();
  eng::Haptics::TakePlayed();
  OpenPanel();
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), 0) << "no sound at all";
  EXPECT_TRUE(eng::Haptics::TakePlayed().empty()) << "no vibration at all";
  game::Settings* s = Panel();
  EXPECT_FALSE(Face(s->iconSoundOn, s->iconSoundOff));
  EXPECT_FALSE(Face(s->iconMusicOn, s->iconMusicOff));
  EXPECT_FALSE(Face(s->iconVibrateOn, s->iconVibrateOff));
}
