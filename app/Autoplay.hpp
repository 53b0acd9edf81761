#pragma once
// Plays levels the way a player would: finger presses, drags and releases queued frame by frame.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/input/Input.hpp"

namespace game {
class CharacterController;
}

namespace app {

// One frame of a scripted gesture: the pointer event queued before that frame (or none).
struct GestureFrame {
  bool hasEvent = false;
  eng::PointerEvent event;
};

// A press on the character, a hold until it is picked up, a glide, a pause while it settles, a release,
// so that the character's seat point ends on `seatPoint` (world units). A point off the screen is
// clamped to its edge, so every plan is a few dozen frames long.
std::vector<GestureFrame> PlanDrop(const game::CharacterController& character, eng::Vec2 seatPoint);
// A press and a release on the character.
std::vector<GestureFrame> PlanTap(const game::CharacterController& character);
// Where a finger presses to grab the character (its head), in pixels.
eng::Vec2 GrabPoint(const game::CharacterController& character);

// The stored solutions of every level file, by level id; a level without one gets the solver's clearing
// sequence (a level that cannot be cleared is left out with a warning).
std::map<std::string, std::vector<std::pair<std::string, std::string>>> LoadSolutions(
    const std::string& levelsDir);

// Persists across scene loads; drives the level in play by its solution, one drop after another.
class AutoPlayer : public eng::Component {
 public:
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> solutions;
  int levelsCleared = 0;
  std::string lastCleared;
  bool stuck = false;  // the level in play has no solution, stored or found, or it ran out of time

  void Update() override;
  // Notes each level cleared, so that a level that ran out of time is not counted.
  void ListenForClears();

 private:
  void PlanNext();
  void ClaimReward();
  std::deque<GestureFrame> gesture_;
  std::string levelInPlay_;
  size_t nextDrop_ = 0;
  int settleFrames_ = 0;
  int waitedFrames_ = 0;
  static constexpr int kWaitForRelease = 600;  // planning rounds spent waiting for a passenger to appear
  bool counted_ = false;
  bool won_ = false;
  eng::Subscription clears_;
  int retries_ = 0;
  static constexpr int kRetries = 3;  // repeats of a drop that did not take, per level
  int tutorialFrames_ = 0;
  static constexpr int kTutorialReadFrames = 45;  // frames a tutorial step shows before its tap
  static constexpr int kAdFrames = 60;            // frames an advertisement stays before the player closes it
  int adFrames_ = 0;
  static constexpr int kPopupReadFrames = 90;  // frames a message popup is read before its OK is tapped
  int popupFrames_ = 0;
};

// Adds a persistent AutoPlayer to the world (the window build's --autoplay).
AutoPlayer* StartAutoplay(eng::World& world, const std::string& levelsDir);

}  // namespace app
