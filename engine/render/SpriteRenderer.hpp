#pragma once
// A picture in the world, centred on its pivot at the object's position, turned and scaled with it.
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace eng {

class SpriteRenderer : public Renderer {
 public:
  enum class DrawMode { Simple, Sliced };

  Sprite sprite;
  Color color = Color::White();  // tint; alpha fades
  bool flipX = false;
  bool flipY = false;
  DrawMode drawMode = DrawMode::Simple;
  // Sliced: the drawn size in world units before the transform's scale (zero = the sprite's size).
  // Simple draws the sprite's natural size times the transform's scale.
  Vec2 size{0, 0};
  // World units added to where the picture is drawn, after its transform: a small look (a bob) that
  // moves the picture alone. Nothing that reads the object's placement sees it, and changing it costs
  // no new placement of the object or of anything under it.
  Vec2 drawOffset{0, 0};

  SpriteRenderer() = default;
  explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}

  // The drawn size in world units (scale included).
  Vec2 DrawnSize() const;
  // World-space rectangle covered by the drawn sprite, ignoring rotation.
  Rect WorldBounds() const;
  void Collect(const Camera& camera, DrawList& out) override;

 private:
  // What the item in a kept list was made from: the same again keeps it as it is.
  struct Drawn {
    uint64_t list = 0;
    const SpriteAsset* sprite = nullptr;
    Color color;
    bool flipX = false, flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vec2 size;
    int sortingOrder = 0;
    uint64_t transform = 0, material = 0;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn_;
  // Of the item in the kept list: its centre without the offset, the pixels per unit it was placed
  // with and the offset it was drawn with (a change of the offset alone moves the item from here).
  Vec2 drawnBase_;
  float drawnPpu_ = 0;
  Vec2 drawnOffset_;
  struct Look {
    bool known = false;
    uint64_t version = 0;
    bool cutout = false;
    Vec4 cutoutPos;
    float cutoutRadius = 0;
    bool outline = false;
    Color outlineColor;
  };
  Look look_;
};

}  // namespace eng
