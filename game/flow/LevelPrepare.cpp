#include "game/flow/LevelPrepare.hpp"

#include "engine/audio/Synth.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/puzzle/LevelBuilder.hpp"

namespace game {

void LevelPrepare::Begin(int layout) {
  layout_ = layout >= 1 && layout <= shelf.Count() ? layout : 0;
  startAt_ = world().time().unscaledTime + kStartAfter;
  piece_ = 0;
}

void LevelPrepare::Update() {
  if (layout_ == 0 || world().time().unscaledTime < startAt_) return;
  const size_t piece = piece_++;
  if (piece == 0) {
    if (!shelf.Layout(layout_)) layout_ = 0;  // refused: StartLevel passes it over
    return;
  }
  const LevelShelf::FirstFrame* first = shelf.FirstFrameOf(layout_);
  if (!first) {
    layout_ = 0;
    return;
  }
  if (piece == 1) {
    if (!first->music.empty()) eng::Synth::LoadSound(first->music);
    return;
  }
  if (piece == 2) {
    eng::Text* timer = hud ? hud->TimerText() : nullptr;
    if (timer && first->timeLimit > 0)
      eng::Fonts::Measure(Hud::FormatTime(first->timeLimit), timer->fontSize, 0, timer->bold);
    return;
  }
  // Two pieces a text: its measurements in world units, then at its drawn size (the first text at a
  // new font size costs the most).
  const size_t text = (piece - 3) / 2;
  const bool drawnSize = (piece - 3) % 2 == 1;
  const eng::Camera* camera = eng::Camera::main();
  if (text >= first->texts.size() || !camera) {
    // The last two pieces: the fonts the level's first bubble measures its words with.
    if (text == first->texts.size() && camera) {
      PrepareBubbleFont(/*nameLine=*/!drawnSize);
      if (!drawnSize) return;
    }
    layout_ = 0;
    return;
  }
  const WorldTextDef& t = first->texts[text];
  eng::TextMesh::Premeasure(t.text, t.fontSize, t.wrapWidth, t.bold,
                            drawnSize ? camera->pixelsPerUnit() * t.scale : 0.f);
}

}  // namespace game
