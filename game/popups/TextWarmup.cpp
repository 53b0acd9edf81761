/*
 * Requests text rasters ahead of display and holds back a show callback until they are ready or
 * the time is up. The scene-start pass and the per-popup wait both go through PrepareLabel, which
 * works out the size a label will have when fully shown, so that the raster requested is the one
 * drawn later.
 */
#include "game/popups/TextWarmup.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Font.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace game {

void TextWarmup::Start() {
  // Inactive canvases and labels are included here, since the hidden ones are what this pass is
  // after.
  for (eng::Canvas* canvas : world().FindObjectsOfType<eng::Canvas>(true))
    for (eng::Text* text : canvas->gameObject().GetComponentsInChildren<eng::Text>(true))
      if (!text->gameObject().activeInHierarchy() && !text->text.empty()) {
        PrepareLabel(*text, text->text);
        ++asked_;
      }
}

ShownTextSize ShownSizeOf(const eng::Text& label) {
  float scale = eng::Canvas::scaleFactor();
  for (const eng::Transform* t = &label.transform(); t; t = t->parent()) {
    const eng::GameObject& go = t->gameObject();
    // The root canvas ends the walk; its scale factor is what the product started from.
    if (auto* rect = go.GetComponent<eng::RectTransform>(); rect && rect->IsRootCanvas()) break;
    const float s = std::fabs(t->localScale().y);
    // A part at scale 0 is skipped: font size 60 at a canvas factor of 0.5 gives 30 px even while
    // the popup has not grown yet.
    if (s > 1e-4f) scale *= s;
  }
  ShownTextSize out;
  out.fontPx = label.fontSize * scale;
  if (label.wrap)
    if (auto* rect = label.gameObject().GetComponent<eng::RectTransform>())
      out.wrapWidth = std::max(1.f, rect->rectSize().x * scale);
  return out;
}

bool PrepareLabel(const eng::Text& label, const std::string& words) {
  if (words.empty()) return true;
  const ShownTextSize size = ShownSizeOf(label);
  // Both calls need identical arguments, or the answer would concern a different raster.
  eng::Fonts::Prepare(words, size.fontPx, size.wrapWidth, label.bold);
  return eng::Fonts::Prepared(words, size.fontPx, size.wrapWidth, label.bold);
}

bool PrepareTexts(eng::GameObject& root) {
  bool ready = true;
  // No early exit on a label that is not ready, so all of them are requested in the same pass.
  for (eng::Text* text : root.GetComponentsInChildren<eng::Text>(false))
    if (text->enabled() && !PrepareLabel(*text, text->text)) ready = false;
  return ready;
}

namespace {
// The wait is measured on the wall clock: the worker gets the same time whether frames come at the
// window's pace or faster (a headless run painting like the window).
eng::Routine ShowOnceReady(eng::Ref<eng::GameObject> root, std::function<void()> show) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<float>(kMaxTextWait);
  while (root && !PrepareTexts(*root.Get()) && Clock::now() < until) co_await eng::NextFrame{};
  // Reached on success and on timeout alike; only a destroyed root leaves show unrun.
  if (root && show) show();
}
}  // namespace

eng::RoutineHandle ShowWhenTextsReady(eng::Component& owner, eng::GameObject& root,
                                      std::function<void()> show) {
  // Here show runs before the function returns, so the caller must not rely on having the handle
  // by then.
  if (PrepareTexts(root)) {
    if (show) show();
    return {};
  }
  return owner.StartRoutine(ShowOnceReady(eng::Ref<eng::GameObject>(&root), std::move(show)));
}

}  // namespace game
