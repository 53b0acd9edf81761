/*
 * Builds, places and animates a short-lived label with an icon and a text.
 * MakeFloatingLabelObjects lays out the objects, the template's owner adds a FloatingLabel,
 * SpawnFloatingLabel places the instance, and Float then runs the move and fade and destroys the
 * object. Placement has to come before Float, which takes its starting height and move distance at
 * the time of the call.
 */
#include "game/popups/FloatingLabel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

void FloatingLabel::Awake() {
  rect_ = gameObject().GetComponent<eng::RectTransform>();
  group_ = gameObject().GetComponent<eng::CanvasGroup>();
  // The icon is the first picture among the children, not one of the backing's layers.
  for (eng::Transform* child : transform().children()) {
    // An icon assigned beforehand is kept. A child without an Image leaves the reference empty, so
    // the search goes on to the next one.
    if (icon) break;
    if (child->gameObject().name != kBackingName) icon = child->gameObject().GetComponent<eng::Image>();
  }
  if (!text) text = gameObject().GetComponentInChildren<eng::Text>(true);
}

void FloatingLabel::Float(const std::string& label) {
  eng::Text* shown = text.Get();
  if (!shown) return;
  shown->text = label;
  eng::CanvasGroup* group = group_.Get();
  if (group) group->alpha = 1;
  gameObject().SetActive(true);

  eng::Ref<eng::GameObject> self = &gameObject();
  eng::Sequence sequence = eng::Tweens::NewSequence(&gameObject()).SetUpdate(realTime);
  if (eng::RectTransform* rect = rect_.Get()) {
    eng::Ref<eng::RectTransform> r = rect;
    // Read now, after the spawner has placed the label: a start of 100 with the default moveAmount
    // ends at 250. Only y is animated, so x can be changed meanwhile.
    const float startY = rect->anchoredPosition.y;
    sequence.Append(eng::Tweens::Value(
                        startY, startY + moveAmount, moveDuration,
                        [r](float y) {
                          if (r) r->anchoredPosition.y = y;
                        },
                        rect)
                        .SetEase(eng::Ease::OutQuad));
  } else {
    // Takes the place of the move, so the label still lives for moveDuration before OnComplete
    // destroys it.
    sequence.AppendInterval(moveDuration);
  }
  // Inserted at a fixed time and not appended, so the fade overlaps the move: with the defaults it
  // starts at 1.5 - 0.5 = 1 s and both end at 1.5 s.
  if (group)
    sequence.Insert(moveDuration - fadeDuration,
                    eng::Fade(*group, 0, fadeDuration).SetEase(eng::Ease::InQuad));
  sequence.OnComplete([self] {
    if (eng::GameObject* g = self.Get()) g->world().Destroy(g);
  });
}

std::string FloatingLabel::Label() const {
  eng::Text* shown = text.Get();
  return shown ? shown->text : "";
}

eng::GameObject* MakeFloatingLabelObjects(eng::GameObject* parent, const FloatingLabelLook& look) {
  if (!parent) return nullptr;
  eng::RectTransform* root = eng::UiFactory::MakeRect(parent, look.name);
  root->sizeDelta = look.size;
  eng::GameObject* go = &root->gameObject();
  go->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
  // Made before the icon and the text so that it is drawn under them; a size with either side at 0
  // gives no backing.
  if (look.backingSize.x > 0 && look.backingSize.y > 0)
    ui::HudPill(go, kBackingName, {0.5f, 0.5f}, look.backingAt, look.backingSize);
  eng::Image* image = eng::UiFactory::MakeImage(go, look.iconName, look.iconSprite);
  image->raycastTarget = false;
  auto* ir = image->gameObject().GetComponent<eng::RectTransform>();
  // Both anchors at the middle make iconAt count from the label's centre.
  ir->anchorMin = ir->anchorMax = {0.5f, 0.5f};
  ir->anchoredPosition = look.iconAt;
  if (look.iconSize.x > 0 && look.iconSize.y > 0) ir->sizeDelta = look.iconSize;
  eng::Text* label =
      eng::UiFactory::MakeText(go, look.textName, "", look.fontSize, look.textColor, eng::TextAlign::Left);
  label->bold = true;
  label->wrap = false;
  auto* tr = label->gameObject().GetComponent<eng::RectTransform>();
  tr->anchoredPosition = look.textAt;
  tr->sizeDelta = look.textSize;
  return go;
}

FloatingLabel* SpawnFloatingLabel(eng::World& world, const eng::Template& labelTemplate,
                                  eng::GameObject& parent, eng::Vec2 screenPosition, EffectPath path) {
  eng::GameObject* made = world.Instantiate(labelTemplate, &parent);
  if (!made) return nullptr;
  auto* label = made->GetComponent<FloatingLabel>();
  if (auto* r = made->GetComponent<eng::RectTransform>()) {
    r->SetScreenPosition(screenPosition);
    // The label starts 90 units under the position and sinks 60 more, ending 150 under it. The
    // negative moveAmount must be set here, before the caller's Float reads it.
    if (path == EffectPath::SinkBelow) {
      r->anchoredPosition.y -= kSinkStart;
      if (label) label->moveAmount = -kSinkAmount;
    }
  }
  return label;
}

}  // namespace game
