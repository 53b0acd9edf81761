#include "game/popups/TextWarmup.hpp"

#include <set>
#include <string>
#include <tuple>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"

namespace game {

namespace {
constexpr float kInvisible = 1.f / 255.f;
}

void TextWarmup::Start() {
  left_ = keepFor;
  eng::World& w = world();
  std::vector<eng::Text*> hidden;
  for (eng::Canvas* canvas : w.FindObjectsOfType<eng::Canvas>(true))
    for (eng::Text* text : canvas->gameObject().GetComponentsInChildren<eng::Text>(true))
      if (!text->gameObject().activeInHierarchy() && !text->text.empty()) hidden.push_back(text);
  if (hidden.empty()) return;
  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(w, "TextWarmupCanvas", -1000);
  canvas_ = canvas;
  // One copy per distinct line set: the rasters are kept by line, pixel size and boldness.
  std::set<std::tuple<std::string, float, bool, float>> made;
  for (eng::Text* text : hidden) {
    auto* rect = text->gameObject().GetComponent<eng::RectTransform>();
    const eng::Vec2 size = rect ? rect->rectSize() : eng::Vec2{1000, 100};
    const float width = text->wrap ? size.x : 0.f;
    if (!made.emplace(text->text, text->fontSize, text->bold, width).second) continue;
    eng::Text* copy = eng::UiFactory::MakeText(canvas, "Warm", text->text, text->fontSize,
                                               eng::Color{1, 1, 1, kInvisible}, text->alignment);
    copy->bold = text->bold;
    copy->wrap = text->wrap;
    if (auto* r = copy->gameObject().GetComponent<eng::RectTransform>())
      r->sizeDelta = {text->wrap ? size.x : std::max(size.x, 2000.f), std::max(size.y, text->fontSize * 2)};
    ++copies_;
  }
}

void TextWarmup::Update() {
  if (!canvas_) return;
  left_ -= world().time().unscaledDeltaTime;
  if (left_ > 0) return;
  if (eng::GameObject* c = canvas_.Get()) world().Destroy(c);
  canvas_.Reset();
}

}  // namespace game
