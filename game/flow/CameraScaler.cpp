#include "game/flow/CameraScaler.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/platform/ads/AdOverlay.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"

namespace game {

void CameraScaler::Start() {
  cam = gameObject().GetComponent<eng::Camera>();
  AdjustCameraSize();
}

void CameraScaler::Update() { AdjustCameraSize(); }

float CameraScaler::SizeFor(float screenWidth, float screenHeight) const {
  if (screenWidth <= 0 || screenHeight <= 0 || referenceHeight <= 0) return referenceOrthographicSize;
  float referenceAspect = referenceWidth / referenceHeight;
  float screenAspect = screenWidth / screenHeight;
  if (referenceAspect <= screenAspect) return referenceOrthographicSize;
  return referenceAspect / screenAspect * referenceOrthographicSize;
}

float CameraScaler::BannerPixels(float screenWidth, float screenHeight) const {
  if (!bannerRoom || screenWidth <= 0 || screenHeight <= 0) return 0;
  eng::Rect strip = eng::ads::OverlayLayout::Banner({screenWidth, screenHeight}, eng::ads::AdSize::Banner(),
                                                    eng::ads::AdPosition::Bottom);
  return std::clamp(strip.y + strip.h, 0.f, screenHeight * 0.25f);
}

void CameraScaler::AdjustCameraSize() {
  eng::Camera* camera = cam.Get();
  if (!camera) return;
  auto w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
  float banner = BannerPixels(w, h);
  // The board fits the screen above the strip; the full view is that much taller, its centre lower.
  float above = SizeFor(w, h - banner);
  float size = h > banner ? above * h / (h - banner) : above;
  camera->orthographicSize = size;
  if (!haveBase_) {
    baseY_ = transform().localPosition().y;
    haveBase_ = true;
  }
  eng::Vec3 p = transform().localPosition();
  p.y = baseY_ - (h > 0 ? size * banner / h : 0);
  transform().SetLocalPosition(p);
  // The view is a little wider than the scenery once the banner's strip is kept free: widen the picture
  // so no bare edge shows at the sides (its height, and so the street the passengers wait on, stay).
  if (eng::GameObject* bg = background.Get(); bg && h > 0 && backgroundWidth > 0) {
    float viewWidth = 2 * size * w / h;
    eng::Vec3 s = bg->transform().localScale();
    s.x = std::max(1.f, viewWidth / backgroundWidth);
    bg->transform().SetLocalScale(s);
  }
}

}  // namespace game
