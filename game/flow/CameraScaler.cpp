#include "game/flow/CameraScaler.hpp"

#include "engine/core/GameObject.hpp"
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

void CameraScaler::AdjustCameraSize() {
  eng::Camera* camera = cam.Get();
  if (!camera) return;
  camera->orthographicSize =
      SizeFor(static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
}

}  // namespace game
