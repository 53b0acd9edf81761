#pragma once
// One level of the puzzle and its referee: it reacts to a character being tapped, picked up and dropped,
// decides where a dropped character goes, evaluates every wish after each drop, reports complete areas
// and clears the level when every wish holds. Created from the level's template by the level controller.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "game/data/LevelData.hpp"
#include "game/data/Requirement.hpp"

namespace game {

class AreaController;
class CharacterController;
class SeatController;
class KeptSpace;
namespace detail {
class KeptBoard;
}

class LevelContainer : public eng::Component {
 public:
  // The seat outlined as the drop target of the dragged character; empty when no drag is going on.
  eng::Ref<SeatController> currentlyHighlightedSeat;
  // Raised for each complete area at every evaluation, in activeAreas order.
  static eng::OwnedEvent<LevelContainer, AreaController*> OnAreaCompleted;
  // Raised once when the level is cleared.
  static eng::OwnedEvent<LevelContainer> OnGameClear;

  // ---- what the referee tells the level controller (it calls nothing above the puzzle)
  // The level's first tap or pick-up: the countdown may start.
  static eng::OwnedEvent<LevelContainer> OnFirstInteraction;
  // A character in play was tapped; raised before its wish shows.
  static eng::OwnedEvent<LevelContainer, CharacterController*> OnTapped;
  // A character was picked up; raised before the outlines are cleared (a showing hint ends, "Pick").
  static eng::OwnedEvent<LevelContainer, CharacterController*> OnPicked;
  // A character was set down on a seat; raised before the wishes are evaluated (a showing hint ends).
  static eng::OwnedEvent<LevelContainer, CharacterController*> OnSeated;
  // A dropped character found no seat and goes back; raised before the wishes are evaluated again.
  static eng::OwnedEvent<LevelContainer, CharacterController*> OnDropCancelled;
  // A drop is over: the character sits (`seated`, "Pop") or stands back where it came from ("Cancel").
  // Raised last, after the evaluation and the character's bubble.
  static eng::OwnedEvent<LevelContainer, CharacterController*, bool> OnDropSettled;
  // The last wish came true while play is open; raised once, before the celebration.
  static eng::OwnedEvent<LevelContainer> OnAllWishesHeld;
  // The celebration is over (kGameClearDelay of real time after OnAllWishesHeld): the win screen's turn.
  static eng::OwnedEvent<LevelContainer> OnClearCelebrated;

  // ---- filled by the level's template; nothing adds to or removes from them during play
  LevelData levelData;
  std::vector<eng::Ref<AreaController>> activeAreas;  // in the order completion is reported
  std::vector<eng::Ref<CharacterController>> activeCharacters;
  std::vector<Requirement> requirements;              // in evaluation order
  std::vector<eng::Ref<SeatController>> activeSeats;  // in search order
  bool hasFirstInteractionOccurred = false;

  // The level being played, as the level controller made it current; null when there is none.
  static LevelContainer* Current();
  // Called by the level controller when it starts a level (null when it drops one).
  static void SetCurrent(LevelContainer* level);
  // Whether play is over (won or lost): the controller closes and reopens play (time out, continue);
  // a level that clears closes it itself. A closed level does not clear again.
  bool IsPlayOver() const { return playOver_; }
  void SetPlayOver(bool over) { playOver_ = over; }

  LevelContainer();
  ~LevelContainer() override;

  // Subscribes the three input reactions; the touch input's events exist by then.
  void Awake() override;
  // Drops the subscriptions.
  void OnDestroy() override;

  // ---- input reactions (subscribed at creation)
  void OnCharacterTapped(CharacterController* character);
  void OnCharacterDragStart(CharacterController* character);
  void OnCharacterDropped(CharacterController* character);

  // Every frame of a drag: outlines the reachable seat nearest to the character.
  void HighlightNearestSeat(CharacterController* character);
  void UnhighlightSeat();
  void UnhighlightAllSeats();
  void UnhighlightAllCharacters();
  // Closes every bubble but ignoreCharacter's (null closes all).
  void HideAllCharacterMessages(CharacterController* ignoreCharacter);
  void OnTapOutside();
  // Takes the level off the board for the next one: outlines and bubbles off, its animations stopped, its
  // object destroyed.
  void Dismiss();

  // The seat nearest to the character's origin among those whose distance from its seat point is within
  // the capture radius; occupancy is not considered. Null when none qualifies.
  SeatController* FindNearestValidSeat(CharacterController* character) const;
  // Distance only: neither checks occupancy nor records anything (unlike the seat's own test).
  bool IsPlacementValid(CharacterController* character, SeatController* seat) const;
  // The seat in play nearest to `origin` among those within the capture radius of `point`; null when
  // none is that near.
  SeatController* NearestSeat(eng::Vec3 point, eng::Vec3 origin) const;

  // Evaluates every wish, sets emotions, reports complete areas, clears the level when all hold. Judges
  // on a board kept from the last evaluation and brought up to date from what changed since (who sits
  // where, noted by the seats and characters; a changed cast, wish list or area list makes it anew).
  void CheckAllRequirements();
  bool IsRequirementSatisfied(const Requirement& requirement) const;
  void AllCharactersCelebrate();

  // ---- scenery that leaves the board (a taxi or a train driving off)
  // Takes these seats and their occupants out of play: nothing can be dropped on the seats any more, the
  // occupants can no longer be tapped or picked up and their wishes no longer count, so the level clears on
  // the characters that remain. Called outside an evaluation, it evaluates again at once.
  void TakeOutOfPlay(const std::vector<SeatController*>& seats);
  bool IsInPlay(const SeatController* seat) const;
  bool IsInPlay(const CharacterController* character) const;

  // Where the passengers, their bubbles and the seats are, kept for the questions a drop and a drag ask
  // (made on the first of them).
  KeptSpace& Space() const;

  int GetRequirementCount() const { return static_cast<int>(requirements.size()); }
  // levelData.timeLimit, or positive infinity when it is exactly -1.
  float GetTimeLimit() const;
  const std::string& GetLevelMusic() const { return levelData.backgroundMusic; }

  // Real-time delays of the clear sequence (seconds, unaffected by the time scale).
  static constexpr float kCleanUpDelay = 1.f;
  static constexpr float kGameClearDelay = 2.f;

 private:
  void FirstInteraction();
  // The first requirement of this character, or null.
  const Requirement* FindRequirement(const CharacterController* character) const;
  void ShowWish(CharacterController* character);

  std::vector<eng::Ref<SeatController>> seatsOutOfPlay_;
  std::vector<eng::Ref<CharacterController>> charactersOutOfPlay_;
  bool evaluating_ = false;
  std::unique_ptr<detail::KeptBoard> kept_;
  mutable std::unique_ptr<KeptSpace> space_;
  mutable std::vector<uint32_t> nearSeats_;
  std::vector<char> inPlay_, touched_;  // per character of the kept board, for one evaluation
  bool playOver_ = false;
  static eng::Ref<LevelContainer> current_;

  eng::Subscription tapSubscription_;
  eng::Subscription dragStartSubscription_;
  eng::Subscription dragEndSubscription_;
};

}  // namespace game
