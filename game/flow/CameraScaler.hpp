#pragma once
// Keeps the play field fully visible on any screen shape: at the reference aspect ratio and wider the
// camera keeps referenceOrthographicSize (the height fits); on narrower screens the size grows in
// inverse proportion to the aspect ratio, so the reference width stays visible. With bannerRoom set, the
// fit is made for the screen above the advertising banner's strip at the bottom, and the camera moves
// down by that strip, so the banner never covers the board.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace game {

class CameraScaler : public eng::Component {
 public:
  float referenceOrthographicSize = 5;  // world units, half the view height at the reference aspect
  float referenceWidth = 1920;          // reference resolution, pixels
  float referenceHeight = 1080;
  bool bannerRoom = true;                // leave the bottom banner's strip free
  eng::Ref<eng::GameObject> background;  // the scenery picture, widened to the view when it is narrower
  float backgroundWidth = 9;             // world units of the scenery picture
  eng::Ref<eng::Camera> cam;             // the camera on the same object, taken at start

  void Start() override;
  void Update() override;
  // Recomputes the camera size from the current screen size.
  void AdjustCameraSize();
  // The size for a screen of w x h pixels.
  float SizeFor(float screenWidth, float screenHeight) const;
  // Pixels at the bottom of a w x h screen kept free for the banner (0 without bannerRoom).
  float BannerPixels(float screenWidth, float screenHeight) const;

 private:
  float baseY_ = 0;  // the camera's height before the banner shift
  bool haveBase_ = false;
};

}  // namespace game
