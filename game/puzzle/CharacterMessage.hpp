#pragma once
// A character's speech bubble: a name line and a message over a background sized to the text, in two
// mirrored variants (anchors[0] opens to the left, anchors[1] to the right), popping open and shut with
// a short scale-and-swing animation targeted at the bubble.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"

namespace game {

class CharacterMessage : public eng::Component {
 public:
  static constexpr float kAnimationDuration = 0.125f;  // seconds, open and close

  std::vector<eng::Ref<eng::TextMesh>> texts;      // the message of both variants; [0] is measured
  std::vector<eng::Ref<eng::TextMesh>> textsName;  // the name line of both variants
  std::vector<eng::Ref<eng::GameObject>> anchors;  // [0] left-opening, [1] right-opening pivots
  std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderers;  // backgrounds, all given the same size
  float paddingHorizontal = 0.125f;                            // units, added twice to the width
  float paddingVertical = 0.125f;                              // units, added twice to the height
  float minWidth = 10.f;
  float maxWidth = 17.f;
  float maxHeight = 6.66f;
  bool isShown = false;  // open or opening

  // Layout of the texts inside the background (bubble units). When a variant has a frame, the frame is
  // the background's centre and is placed so the background's bottom edge rests on its anchor, reaching
  // `frameInset` past the anchor towards the character; the texts are stacked from the frame's top.
  std::vector<eng::Ref<eng::GameObject>> frames;  // [i] belongs to anchors[i]; may be empty
  float frameInset = 1.6f;
  float nameLineFromTop = 1.2f;     // from the background's top edge to the name line's centre
  float messageTopFromTop = 2.05f;  // from the background's top edge to the message's top
  float textMargin = 0.6f;          // kept clear on both sides of the message when it wraps

  // Opens with `message` titled `name`; left-opening when isLeft. The same text already open does nothing.
  void ShowMessage(const std::string& message, const std::string& name, bool isLeft);
  void HideMessage();
  // Resizes the backgrounds to texts[0] (and lays the texts out in their frames).
  void UpdateSpriteRendererSizes();

  // The size the backgrounds were last given (bubble units).
  eng::Vec2 backgroundSize() const { return backgroundSize_; }

 private:
  void LayOut(float height, float messageHeight);
  eng::Vec2 backgroundSize_{0, 0};
};

}  // namespace game
