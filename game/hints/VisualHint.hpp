#pragma once
// The hint booster: each press spends one hint from the player's stock (or, with none left, opens the
// booster offer) and marks one character that needs help: its outline, its wish in its bubble and a
// white bouncing indicator; every seat where its wish would hold, outlined with a green indicator;
// the characters its wish names, green (red when it wants to avoid them). The hint ends at the
// player's next act: a drag, a successful drop, a tap on another character, a tap on the play field.
// Lives on the level controller's object; main thread only.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"
#include "game/hints/HintFeatures.hpp"
#include "game/puzzle/BoardSpace.hpp"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

namespace game {

class CharacterController;
class HintsHost;
class LevelContainer;
class SeatController;
struct Requirement;

// What the current hint marks, in the order the marks were made: one place to read or extend it.
struct HintMarkings {
  eng::Ref<CharacterController> character;              // the hinted one, with the white indicator
  std::vector<eng::Ref<SeatController>> seats;          // outlined with a green indicator
  std::vector<eng::Ref<SeatController>> outlinedSeats;  // outlined without an indicator
  std::vector<eng::Ref<CharacterController>> greenTargets;
  std::vector<eng::Ref<CharacterController>> redTargets;
  // The star: the seat the level solver's clearing seating gives the hinted one, or else the passenger
  // who must move first.
  eng::Ref<SeatController> starSeat;
  eng::Ref<CharacterController> starCharacter;
  void Clear() { *this = {}; }
};

class VisualHint : public HintBooster {
 public:
  static constexpr float HINT_BOOSTER_PROTECTION_TIME = 0.2f;  // seconds of play-field taps ignored
  // Real seconds after a press in which another press of the hint booster is ignored (its hint, bubble
  // and "-1" are still appearing).
  static constexpr float HINT_BOOSTER_REPEAT_GUARD = 0.6f;
  static constexpr const char* HINT_BOOSTER_COUNT_KEY = "HintBoosterCount";
  static constexpr eng::Color WHITE{1, 1, 1, 1};
  static constexpr eng::Color GREEN{0, 1, 0, 1};
  static constexpr eng::Color RED{1, 0, 0, 1};

  eng::Ref<eng::Button> hintBoosterButton;  // its press calls OnHintBoosterClicked
  eng::Ref<BoosterPanel> boosters;          // the stock's buttons, the booster offer, the "-1" effect
  eng::Ref<HintsHost> host;                 // the level in play
  eng::Template indicatorTemplate;          // a bouncing arrow with a sprite renderer to tint
  eng::Template starTemplate;               // the solver's star, drawn on the seat or passenger it names
  std::vector<eng::Ref<eng::GameObject>> activeHintIndicators;  // owned; in creation order
  bool isHintBoosterActive = false;
  eng::Ref<CharacterController> currentHintCharacter;
  std::vector<eng::Ref<CharacterController>> redHighlightedCharacters;  // bookkeeping only
  float lastHintBoosterTime = 0;  // game seconds of the last press paid from stock
  double lastPressTime_ = -1;     // real seconds of the last press taken, or -1
  HintMarkings markings;

  void OnDestroy() override;
  // A taxi or a train that leaves takes its marks along: every frame, marks, indicators and the star on
  // what has left play go (the whole hint when the hinted passenger left).
  void LateUpdate() override;

  // ---- the booster
  void OnHintBoosterClicked() override;
  void ShowVisualHint() override;
  void ShowVisualHintForCharacter(CharacterController* character);
  void HighlightAllValidSeatsForCharacter(CharacterController* character, const Requirement& requirement);
  void HighlightRequirementTargets(const Requirement& requirement, CharacterController* hintCharacter);
  void HighlightAllEmptySeats();
  void CreateHintIndicator(eng::GameObject* target, eng::Color indicatorColor);
  void SetRedHighlight(CharacterController* character);
  void ClearHintIndicators() override;
  void ClearRedHighlights() override;

  // ---- reactions to play (HintBooster)
  bool IsHintBoosterActive() const override { return isHintBoosterActive; }
  void ClearHintBoosterEffects() override;
  void OnCharacterTapped(CharacterController* character) override;
  void OnCharacterDragCancelled(CharacterController* character) override;
  bool OnTapOutside() override;
  void OnCharacterDragStarted(CharacterController* character);
  void OnCharacterPlacedSuccessfully(CharacterController* character);

  // Indicator motion: an arrow points at its passenger or seat from the nearest side where it covers no
  // face, name tag, bubble or other mark (over a passenger's head, beside it, under it; on a free seat),
  // bouncing kBounceHeight back and forth along its direction at kBounceSpeed rad/s, never nearer
  // than its resting place.
  static constexpr float kBounceHeight = 0.1f;
  static constexpr float kBounceSpeed = 10.5f;
  static constexpr float kArrowLength = 0.7f;  // the arrow picture, world units
  static constexpr float kArrowWidth = 0.56f;
  static constexpr float kGap = 0.05f;         // between an arrow's tip and what it points at
  static constexpr float kStarSize = 0.45f;    // the star's drawn size, world units
  static constexpr float kSeatArrowY = 0.78f;  // an arrow on a free seat: its middle over the seat's spot
  static constexpr eng::Vec3 kStarOffset{0, 0.55f, 0};  // the star's first choice over its seat or passenger

  // The boxes the marks of the current hint take (arrows with their bounce, the star), world units.
  const std::vector<BoardBox>& MarkBoxes() const { return placedMarks_; }

  // Where a mark rests, relative to its target's position, and the way it points (unit, world).
  struct MarkSpot {
    eng::Vec3 offset;
    eng::Vec3 direction{0, -1, 0};
  };

 private:
  eng::Routine AnimateHintIndicator(eng::Ref<eng::GameObject> indicator, eng::Ref<eng::GameObject> target,
                                    MarkSpot spot);
  // The clear spot for an arrow at `target` (a passenger or a seat).
  MarkSpot PlaceArrow(eng::GameObject& target);
  // The arrows' targets and arrows, in the order of placedMarks_ (the star's box comes last).
  std::vector<std::pair<eng::Ref<eng::GameObject>, eng::Ref<eng::GameObject>>> arrowTargets_;
  std::vector<BoardBox> placedMarks_;        // boxes of the marks of the current hint, bounce included
  eng::Ref<eng::GameObject> starIndicator_;  // the star of the current hint, while shown
  // `target` (a seat or a passenger) has left play with a taxi or a train.
  bool LeftPlay(const eng::GameObject& target) const;
  void MarkSeat(SeatController* seat);
  // Puts a BoardMark on `mark` (an arrow or the star): its resting box `box` (world) and, on a seat, the
  // seat's picture, both following `target`; open bubbles keep clear of them.
  static void MarkForBubbles(eng::GameObject& mark, eng::GameObject& target, const BoardBox& box);
  void ShowSolverStar(CharacterController* character);
  LevelContainer* Level() const;
};

// The indicator template: a downward arrow drawn above the board.
eng::Template MakeHintIndicatorTemplate();
// The star template: a gold star drawn over a seat or a passenger.
eng::Template MakeHintStarTemplate();

}  // namespace game
