#pragma once
// The confetti burst of a won level: bright paper pieces fly up and out from the middle of the board,
// tumble and fall, fade, and the burst removes itself after `lifetime` seconds of real time.
#include "engine/core/Component.hpp"
#include "engine/core/World.hpp"

namespace game {

class ConfettiBurst : public eng::Component {
 public:
  float lifetime = 3.5f;  // real seconds from the first frame until the burst destroys itself
  void Start() override;
  void Update() override;

 private:
  float age_ = 0;
};

// A template building an object "Confetti" with its pieces and a ConfettiBurst.
eng::Template MakeConfettiTemplate(int pieces = 56);

}  // namespace game
