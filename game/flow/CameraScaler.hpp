#pragma once
// Keeps the play field fully visible on any screen shape: at the reference aspect ratio and wider the
// camera keeps referenceOrthographicSize (the height fits); on narrower screens the size grows in
// inverse proportion to the aspect ratio, so the reference width stays visible.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Camera;
}

namespace game {

class CameraScaler : public eng::Component {
 public:
  float referenceOrthographicSize = 5;  // world units, half the view height at the reference aspect
  float referenceWidth = 1920;          // reference resolution, pixels
  float referenceHeight = 1080;
  eng::Ref<eng::Camera> cam;  // the camera on the same object, taken at start

  void Start() override;
  void Update() override;
  // Recomputes the camera size from the current screen size.
  void AdjustCameraSize();
  // The size for a screen of w x h pixels.
  float SizeFor(float screenWidth, float screenHeight) const;
};

}  // namespace game
