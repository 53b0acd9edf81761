#pragma once
// One seat of an area: its grid cell, its occupant, its highlight and the spot where a seated
// character's origin goes.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "game/data/SeatPosition.hpp"

namespace game {

class AreaController;
class CharacterController;
class SpriteOutlineToggle;

class SeatController : public eng::Component {
 public:
  // A character's seat point is its position plus this much along its up direction.
  static constexpr float kSeatPointLift = 0.25f;
  // A seat accepts a character whose seat point is at most this far away (world units, in 3D).
  static constexpr float kCaptureRadius = 0.75f;

  // When empty, filled with the outlines of the seat and its active descendants on first use.
  std::vector<eng::Ref<SpriteOutlineToggle>> outlineToggles;
  std::string seatType;  // no game rule reads it
  bool isHighlighted = false;
  // Where a seated character goes; the seat's own object when not set (remembered on first use).
  eng::Ref<eng::GameObject> seatTransform;
  SeatPosition seatPosition;
  eng::Ref<AreaController> areaController;  // the area whose seats list holds this seat
  // Written through PlaceCharacter, RemoveCharacter and IsPlacementValid, which note the change for the
  // level's kept board; a write of its own must call board::NoteSeat(seat).
  eng::Ref<CharacterController> currentCharacter;

  const std::string& SeatType() const { return seatType; }
  void SetSeatType(const std::string& type) { seatType = type; }
  eng::Transform& SeatTransform();

  // A seat made or destroyed changes the cast of every kept board (BoardJournal.hpp).
  void Awake() override;
  void OnDestroy() override;

  // Switches the outline; does nothing when it is already in that state.
  void SetHighlight(bool enabled);
  // True when the seat is free and the character's seat point is within the capture radius; then the
  // character is already recorded as the occupant.
  bool IsPlacementValid(eng::Ref<CharacterController> character);
  // Moves the character onto the spot (no animation, not re-parented), links both ways, seats it.
  void PlaceCharacter(eng::Ref<CharacterController> character);
  // Clears currentCharacter only; the caller clears the character's own link.
  void RemoveCharacter();
  // Same area and one step apart along a row or a column.
  bool IsAdjacentTo(eng::Ref<SeatController> otherSeatController) const;

  // The seat point of a character: position plus kSeatPointLift along its up direction.
  static eng::Vec3 SeatPointOf(const CharacterController& character);
};

}  // namespace game
