#pragma once
// Texts ready before they show. In the window a text line never drawn before is rasterised on the
// background worker and drawn from the paint after it is ready, so a popup that grew in at once would
// show blank labels for a moment. A popup or screen therefore asks for its labels' rasters as it opens
// and starts its open animation once they are ready (a frame or two; never longer than kMaxTextWait);
// texts known earlier (a tutorial's steps) are asked for when they are known. While the labels grow
// in, the painter draws them from the rasters made for their full size. Headless runs and screenshots
// rasterise every line as they paint: there everything is ready at once and nothing waits.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

namespace eng {
class Component;
class GameObject;
class Text;
}  // namespace eng

namespace game {

// At the scene's start, asks for the rasters of every text that is hidden now (a screen that opens
// later, the first level's guide, the HUD's notices), so whatever shows them later finds them ready.
class TextWarmup : public eng::Component {
 public:
  // Every object has woken.
  void Start() override;
  size_t Asked() const { return asked_; }

 private:
  size_t asked_ = 0;
};

inline constexpr float kMaxTextWait = 0.5f;  // real seconds a screen waits for its texts at most

// The size in pixels `label` is drawn at, and the width it wraps at (0: no wrapping), once every part
// above it has grown in (a part still at scale 0 counts as shown, at 1).
struct ShownTextSize {
  float fontPx = 0;
  float wrapWidth = 0;
};
ShownTextSize ShownSizeOf(const eng::Text& label);
// Asks for the rasters of `words` drawn by `label` shown; true when they are ready.
bool PrepareLabel(const eng::Text& label, const std::string& words);
// Every active label under `root` (itself included), with its current words; true when all are ready.
bool PrepareTexts(eng::GameObject& root);
// Runs `show` once every active label under `root` is ready: at once when they are, else at the first
// frame they are (their words read again each frame, so words set after this call count too), or after
// kMaxTextWait seconds whatever the worker does. Nothing runs when `owner` goes first (or the wait, whose
// handle is returned, is stopped; an empty handle when `show` ran at once).
eng::RoutineHandle ShowWhenTextsReady(eng::Component& owner, eng::GameObject& root,
                                      std::function<void()> show);

}  // namespace game
