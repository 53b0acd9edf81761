/*
 * Runs the hint booster from button press to the marks on the board and back to a clean board. A
 * paid press picks a passenger through WishSolver, then lays down outlines, arrows, a star and the
 * wish bubble in an order that matters, because each arrow or star is placed around the boxes of
 * those before it. Those boxes in placedMarks_ and the arrow list arrowTargets_ share indexes,
 * while markings records what is marked. From then on a routine per arrow moves it, LateUpdate
 * drops marks on whatever has left play, and the player's taps, drags and drops end the hint.
 */
#include "game/hints/VisualHint.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/audio/AudioService.hpp"
#include "game/hints/BoosterStock.hpp"
#include "game/hints/HintStar.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/WishSolver.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {

// The box of a mark of `length` along `d` and `width` across, resting at `centre` and bouncing `bounce`
// away from what it points at.
BoardBox MarkBox(eng::Vec3 centre, eng::Vec3 d, float length, float width, float bounce) {
  // A mark lies along the larger component of `d`; a tie counts as vertical. The result is an
  // axis-aligned box, so `d` is expected to run along one of the axes.
  const bool alongX = std::abs(d.x) > std::abs(d.y);
  const float hx = (alongX ? length : width) * 0.5f, hy = (alongX ? width : length) * 0.5f;
  BoardBox box{{centre.x - hx, centre.y - hy}, {centre.x + hx, centre.y + hy}};
  // The union of the resting box and the box at full bounce reserves the whole path of the mark.
  // With centre (0, 2), d (0, -1), length 0.7, width 0.56 and bounce 0.1, the resting box spans y
  // 1.65 to 2.35 and the union 1.65 to 2.45, with x from -0.28 to 0.28.
  const eng::Vec3 away{centre.x - d.x * bounce, centre.y - d.y * bounce, 0};
  return box.Union({{away.x - hx, away.y - hy}, {away.x + hx, away.y + hy}});
}

void ClickFeedback() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
}

// Compares the squared length of all four channels, so a colour counts as clear only when alpha is
// near zero too: opaque black gives 1 and is kept as a real tint.
bool IsClear(eng::Color c) {
  float d = c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a;
  return d < 1e-10f;
}

}  // namespace

// Asks the host afresh on each call, so no level pointer outlives a level change. The result is
// null without a host, and callers have to test it.
LevelContainer* VisualHint::Level() const {
  HintsHost* h = host.Get();
  return h ? h->CurrentLevel() : nullptr;
}

void VisualHint::OnDestroy() {
  ClearHintIndicators();
  ClearRedHighlights();
}

// ---- the booster

void VisualHint::OnHintBoosterClicked() {
  HintsHost* h = host.Get();
  BoosterPanel* panel = boosters.Get();
  // A won (or lost) level takes no booster, and a second press while the first one's hint is still
  // appearing is the same press.
  if (h && h->IsLevelComplete()) return;
  // Real time, so the guard also runs while game time is slowed or stopped. An ignored press
  // leaves lastPressTime_ alone: after a press at 10.0 s one at 10.5 s is dropped, and one at 10.7
  // s counts because it is measured from 10.0, not 10.5. The starting value -1 lets the first
  // press through.
  const double now = world().time().unscaledTime;
  if (lastPressTime_ >= 0 && now - lastPressTime_ < HINT_BOOSTER_REPEAT_GUARD) return;
  lastPressTime_ = now;
  ClickFeedback();
  UserManager* user = UserManager::Instance.Get();
  // A missing user manager is treated like an empty stock: the offer opens and nothing is spent.
  if (!user || user->BoosterHintCount() <= 0) {
    if (panel) panel->OfferBooster(ResourceType::Hint);
    return;
  }
  SpendBooster(*user, &UserManager::UseHintBooster, HINT_BOOSTER_COUNT_KEY);
  if (panel) panel->UpdateBoosterUI();
  // Game time, unlike the guard above. OnTapOutside measures its protection window from here, so a
  // play-field tap right after the press does not wipe the new hint.
  lastHintBoosterTime = static_cast<float>(world().time().time);
  ShowVisualHint();
  if (eng::Button* button = hintBoosterButton.Get(); panel && button)
    if (auto* r = button->gameObject().GetComponent<eng::RectTransform>())
      panel->CreateResourceEffectAtPosition(ResourceType::Hint, -1, r->screenPosition());
}

void VisualHint::ShowVisualHint() {
  LevelContainer* level = Level();
  if (!level) {
    eng::Log::Error("Current level container is null");
    return;
  }
  // The old hint goes completely before the new one is measured; boxes left in placedMarks_ would
  // push the new arrows away from free places. markings.Clear() is still needed after
  // ClearHintIndicators, which leaves outlinedSeats alone.
  level->UnhighlightAllSeats();
  level->UnhighlightAllCharacters();
  ClearHintIndicators();
  markings.Clear();

  WishSolver solver(level);
  // Passengers without a seat come first, whatever their wish. Seated ones with an unmet wish are
  // considered only when nobody in play is still waiting for a seat.
  std::vector<CharacterController*> candidates = solver.GetUnplacedCharacters();
  if (candidates.empty()) candidates = solver.GetUnsatisfiedCharacters();
  if (candidates.empty()) {
    // Nobody needs help, so the free seats are outlined without arrows. The flag stays off, which
    // means ClearHintBoosterEffects will return early and not remove these outlines.
    HighlightAllEmptySeats();
    isHintBoosterActive = false;
    currentHintCharacter.Reset();
    return;
  }
  // The list cannot be empty here, so there is at least one index to draw.
  int pick = world().random().Range(0, static_cast<int>(candidates.size()));
  ShowVisualHintForCharacter(candidates[static_cast<size_t>(pick)]);
}

void VisualHint::ShowVisualHintForCharacter(CharacterController* character) {
  LevelContainer* level = Level();
  if (!character || !level) return;
  // Watches the passenger while the marks are made: the raw pointer must not be used for the star
  // or the bubble if the passenger has been destroyed meanwhile.
  eng::Ref<CharacterController> alive = character;
  isHintBoosterActive = true;
  currentHintCharacter = character;
  markings.character = character;
  character->SetHighlight(true);

  // A passenger without a wish still gets the white arrow, but with no wish to test, all free
  // seats in play are outlined and neither star nor bubble appears.
  const Requirement* requirement = WishSolver(level).GetCharacterRequirement(character);
  if (!requirement) {
    CreateHintIndicator(&character->gameObject(), WHITE);
    HighlightAllEmptySeats();
    return;
  }
  Requirement wish = *requirement;  // the marks below must not depend on the list staying put
  level->HideAllCharacterMessages(character);
  // The hinted passenger's arrow is placed first and so has first choice of a clear spot; the
  // arrows for seats and wish targets then have to avoid it.
  CreateHintIndicator(&character->gameObject(), WHITE);
  HighlightAllValidSeatsForCharacter(character, wish);
  HighlightRequirementTargets(wish, character);
  if (!alive) return;
  ShowSolverStar(character);
  // The wish opens once the marks are down, where it covers none of them nor the seats they point at.
  if (alive) character->ShowMessage(wish.description);
}

void VisualHint::ShowSolverStar(CharacterController* character) {
  LevelContainer* level = Level();
  if (!level || !starTemplate) return;
  const SolverStar star = FindSolverStar(*level, character);
  eng::GameObject* target = nullptr;
  if (SeatController* seat = star.seat.Get()) target = &seat->gameObject();
  // Tested after the seat so that it wins: when someone must move first, the star goes to that
  // passenger and not to the seat. With neither, there is no star.
  if (CharacterController* mover = star.mustMove.Get()) target = &mover->gameObject();
  if (!target) return;
  eng::GameObject* go = world().Instantiate(starTemplate);
  if (!go) return;
  // On a free seat the star takes the place of the seat's arrow (the seat stays outlined); by a passenger,
  // the one who must move or the one sitting on the starred seat for now, it goes to the first side of
  // them that covers no face, tag, bubble or arrow (over the seat it would sit on that one's face).
  const eng::Vec3 at = target->transform().position();
  const float half = kStarSize * 0.5f;
  std::vector<eng::Vec3> spots = {kStarOffset};
  // Stays null only for a free seat, which keeps the single spot kStarOffset. Otherwise the four
  // sides of the passenger are tried in the order above, right, left, below. If the readable part
  // ends 1.2 over the passenger's position, the upper spot is 1.2 + 0.05 + 0.225 = 1.475.
  CharacterController* beside = star.mustMove.Get();
  if (SeatController* seat = star.seat.Get(); !beside && seat) beside = seat->currentCharacter.Get();
  if (beside) {
    const BoardBox part = board_space::ReadablePart(*beside);
    const float headY = (part.min.y + part.max.y) * 0.5f - at.y;
    spots = {{0, part.max.y - at.y + kGap + half, 0},
             {part.max.x - at.x + kGap + half, headY, 0},
             {part.min.x - at.x - kGap - half, headY, 0},
             {0, part.min.y - at.y - kGap - half, 0}};
  }
  // The target is the starred seat here, so its arrow is removed. The box is blanked rather than
  // erased, because erasing would shift later boxes away from their entries in arrowTargets_. The
  // arrow's own routine ends by itself once its reference is empty.
  if (!star.mustMove) {
    for (size_t i = 0; i < arrowTargets_.size(); ++i) {
      if (arrowTargets_[i].first.Get() != target) continue;
      if (eng::GameObject* arrow = arrowTargets_[i].second.Get()) world().Destroy(arrow);
      if (i < placedMarks_.size()) placedMarks_[i] = {};  // its place is free
    }
  }
  std::vector<BoardBox> keep = board_space::KeepClear(nullptr);
  keep.insert(keep.end(), placedMarks_.begin(), placedMarks_.end());
  eng::Vec3 place = at + spots.front();
  float least = 1e9f;
  for (const eng::Vec3& spot : spots) {
    const eng::Vec3 p = at + spot;
    const float covered = board_space::Covered(MarkBox(p, {0, -1, 0}, kStarSize, kStarSize, 0), keep);
    // A later spot must be better by more than 0.0001, so near ties stay with the earlier,
    // preferred one.
    if (covered < least - 1e-4f) {
      least = covered;
      place = p;
    }
  }
  go->transform().SetPosition(place);
  // The star's box has no partner in arrowTargets_, so it must come after all the arrows' boxes;
  // an arrow added later in the same hint would break the shared indexes.
  placedMarks_.push_back(MarkBox(place, {0, -1, 0}, kStarSize, kStarSize, 0));
  MarkForBubbles(*go, *target, placedMarks_.back());
  go->SetActive(true);
  // Held twice: the list lets ClearHintIndicators destroy the star with the arrows, and
  // starIndicator_ lets LateUpdate remove the star alone.
  activeHintIndicators.emplace_back(go);
  starIndicator_ = go;
  markings.starSeat = star.seat;
  markings.starCharacter = star.mustMove;
}

// Does not test for null; the callers pass seats that have already gone through WishSolver's
// InPlay.
void VisualHint::MarkSeat(SeatController* seat) {
  seat->SetHighlight(true);
  CreateHintIndicator(&seat->gameObject(), GREEN);
  markings.seats.emplace_back(seat);
}

void VisualHint::HighlightAllValidSeatsForCharacter(CharacterController* character,
                                                    const Requirement& requirement) {
  LevelContainer* level = Level();
  if (!level) return;
  std::vector<SeatController*> empty, occupied;
  const WishSolver inPlay(level);
  for (const auto& ref : level->activeSeats) {
    SeatController* seat = ref.Get();
    // InPlay also rejects an empty reference, so it has to come before the seat is read below.
    if (!inPlay.InPlay(seat) || !WishSolver::WouldRequirementBeSatisfiedAtSeat(&requirement, character, seat))
      continue;
    if (seat->currentCharacter)
      occupied.push_back(seat);
    else
      empty.push_back(seat);
  }
  for (SeatController* seat : empty) MarkSeat(seat);
  // Occupied seats are a fallback: one free seat that fits is enough to leave them all unmarked.
  if (!empty.empty()) return;

  std::vector<SeatController*> fallback;
  // An occupied seat is worth showing when the wish is tied to certain neighbours, seats or areas,
  // since its passenger could make way. A wish to be alone is tested again per seat. For other
  // wishes, such as NotNextTo with just characters named, no seat is marked.
  if (requirement.wishType == WishType::NextTo || requirement.wishType == WishType::NextToAll ||
      !requirement.targetSeats.empty() || !requirement.targetAreas.empty()) {
    fallback = occupied;
  } else if (requirement.wishType == WishType::Alone) {
    for (SeatController* seat : occupied)
      if (WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(requirement, character, seat))
        fallback.push_back(seat);
  }
  if (fallback.empty()) return;
  std::string name = character && character->CharacterData() ? character->CharacterData()->characterName : "";
  eng::Log::Info(
      eng::Str("No empty seats available for ", name, ", highlighting ", fallback.size(), " occupied seats"));
  for (SeatController* seat : fallback) MarkSeat(seat);
}

void VisualHint::HighlightRequirementTargets(const Requirement& requirement,
                                             CharacterController* hintCharacter) {
  if (!Level() || requirement.targetCharacters.empty()) return;
  bool avoid = requirement.wishType == Requirement::WishType::NotNextTo;
  const WishSolver inPlay(Level());
  for (const auto& ref : requirement.targetCharacters) {
    CharacterController* target = ref.Get();
    if (!target || target == hintCharacter || !inPlay.InPlay(target)) continue;  // gone, or not here yet
    // Both branches switch on the same outline; red or green shows only in the tint of the arrow
    // created below.
    if (avoid) {
      SetRedHighlight(target);
      markings.redTargets.emplace_back(target);
    } else {
      target->SetHighlight(true);
      markings.greenTargets.emplace_back(target);
    }
    CreateHintIndicator(&target->gameObject(), avoid ? RED : GREEN);
  }
}

// These seats go into outlinedSeats, which ClearHintIndicators does not empty, so code that ends a
// hint has to clear that list itself.
void VisualHint::HighlightAllEmptySeats() {
  LevelContainer* level = Level();
  if (!level) return;
  const WishSolver inPlay(level);
  for (const auto& ref : level->activeSeats) {
    SeatController* seat = ref.Get();
    if (!inPlay.InPlay(seat) || seat->currentCharacter) continue;
    seat->SetHighlight(true);
    markings.outlinedSeats.emplace_back(seat);
  }
}

// Both lists grow by one per arrow: PlaceArrow adds the box and arrowTargets_ gets its entry
// further down. All early returns come before PlaceArrow, so a failure leaves the lists in step.
void VisualHint::CreateHintIndicator(eng::GameObject* target, eng::Color indicatorColor) {
  if (!indicatorTemplate || !target) {
    eng::Log::Warning(!indicatorTemplate ? "Hint indicator template is missing"
                                         : "Hint indicator target is missing");
    return;
  }
  eng::GameObject* indicator = world().Instantiate(indicatorTemplate);
  if (!indicator) {
    eng::Log::Warning("Hint indicator template made nothing");
    return;
  }
  const MarkSpot spot = PlaceArrow(*target);
  indicator->transform().SetPosition(target->transform().position() + spot.offset);
  // Converts the direction to degrees from the x axis: (1, 0) gives 0, (0, -1) gives -90 and (-1,
  // 0) gives 180.
  indicator->transform().SetLocalRotation(std::atan2(spot.direction.y, spot.direction.x) * 57.2957795f);
  indicator->SetActive(true);
  if (auto* sr = indicator->GetComponent<eng::SpriteRenderer>())
    sr->color = IsClear(indicatorColor) ? WHITE : indicatorColor;
  activeHintIndicators.emplace_back(indicator);
  arrowTargets_.emplace_back(target, indicator);  // in step with placedMarks_
  MarkForBubbles(*indicator, *target, placedMarks_.back());
  StartRoutine(AnimateHintIndicator(indicator, target, spot));
}

void VisualHint::MarkForBubbles(eng::GameObject& mark, eng::GameObject& target, const BoardBox& box) {
  auto* keep = mark.AddComponent<BoardMark>();
  keep->follows = &target;
  const eng::Vec3 at = target.transform().position();
  // Stored relative to the target so that the box can follow it: with the target at x = 3, a box
  // from 2.72 to 3.28 becomes -0.28 to 0.28.
  keep->boxes.push_back({{box.min.x - at.x, box.min.y - at.y}, {box.max.x - at.x, box.max.y - at.y}});
  if (target.GetComponent<SeatController>())
    if (auto* picture = target.GetComponentInChildren<eng::SpriteRenderer>())
      keep->pictures.emplace_back(picture);
}

// Scores the candidate spots by how much they cover and takes the lowest, with ties going to the
// earlier one, so the order of the lists is an order of preference. As a side effect the chosen
// box is added to placedMarks_; the caller must register the arrow to match.
VisualHint::MarkSpot VisualHint::PlaceArrow(eng::GameObject& target) {
  const eng::Vec3 at = target.transform().position();
  // Distance from the target's edge to the arrow's middle: 0.05 + 0.35 = 0.4. An arrow 0.4 above a
  // passenger's readable part therefore rests with its tip 0.05 clear of it.
  const float reach = kGap + kArrowLength * 0.5f;
  std::vector<MarkSpot> candidates;
  if (target.GetComponent<SeatController>()) {
    // On the free seat itself, then from its sides.
    candidates = {{{0, kSeatArrowY, 0}, {0, -1, 0}},
                  {{0.55f + reach, 0.5f, 0}, {-1, 0, 0}},
                  {{-0.55f - reach, 0.5f, 0}, {1, 0, 0}}};
  } else if (auto* c = target.GetComponent<CharacterController>()) {
    const BoardBox part = board_space::ReadablePart(*c);
    const float headY = (part.min.y + part.max.y) * 0.5f - at.y;
    candidates = {{{0, part.max.y - at.y + reach, 0}, {0, -1, 0}},
                  {{part.max.x - at.x + reach, headY, 0}, {-1, 0, 0}},
                  {{part.min.x - at.x - reach, headY, 0}, {1, 0, 0}},
                  {{0, part.min.y - at.y - reach, 0}, {0, 1, 0}}};
  } else {
    // Neither seat nor passenger: a single fixed spot, which is taken whatever it covers.
    candidates = {{{0, 1.5f, 0}, {0, -1, 0}}};
  }
  std::vector<BoardBox> keep = board_space::KeepClear(nullptr);
  keep.insert(keep.end(), placedMarks_.begin(), placedMarks_.end());
  const BoardBox field = board_space::Playfield();
  // Points into `candidates`, so that vector must not change before the spot is copied out by the
  // return.
  const MarkSpot* best = nullptr;
  BoardBox bestBox;
  float bestCovered = 1e9f;
  for (const MarkSpot& spot : candidates) {
    BoardBox box = MarkBox(at + spot.offset, spot.direction, kArrowLength, kArrowWidth, kBounceHeight);
    // Leaving the playfield is a last resort rather than forbidden. A spot covering nothing but
    // sticking out scores 100 and loses to one inside that covers 0.3; if all stick out, the least
    // covered still wins.
    float covered = board_space::Covered(box, keep) + (box.Inside(field) ? 0.f : 100.f);
    if (covered < bestCovered - 1e-4f) {
      bestCovered = covered;
      best = &spot;
      bestBox = box;
    }
  }
  placedMarks_.push_back(bestBox);
  return *best;
}

// The parameters are taken by value because the routine outlives the call that starts it. As
// references that empty on destruction, they let it stop when either the arrow or its target is
// gone.
eng::Routine VisualHint::AnimateHintIndicator(eng::Ref<eng::GameObject> indicator,
                                              eng::Ref<eng::GameObject> target, MarkSpot spot) {
  float t = 0;
  for (;;) {
    eng::GameObject* i = indicator.Get();
    eng::GameObject* g = target.Get();
    if (!i || !g) co_return;
    if (LeftPlay(*g)) {  // gone with a taxi or a train: its mark goes too
      world().Destroy(i);
      co_return;
    }
    // Runs from 0 at t = 0 up to kBounceHeight and back, never below 0, which matches the path
    // reserved by MarkBox. At 10.5 rad/s the peak comes after about 0.3 s and a full bounce takes
    // about 0.6 s.
    const float away = kBounceHeight * 0.5f * (1.f - std::cos(kBounceSpeed * t));
    // The target's position is read again each frame, so the arrow travels with a moving passenger
    // or seat.
    i->transform().SetPosition(g->transform().position() + spot.offset - spot.direction * away);
    co_await eng::NextFrame{};
    t += world().time().deltaTime;
  }
}

// Without a level nothing counts as having left, so marks are kept. The same goes for a target
// that is neither seat nor passenger.
bool VisualHint::LeftPlay(const eng::GameObject& target) const {
  LevelContainer* level = Level();
  if (!level) return false;
  if (const auto* seat = target.GetComponent<SeatController>()) return !level->IsInPlay(seat);
  if (const auto* character = target.GetComponent<CharacterController>()) return !level->IsInPlay(character);
  return false;
}

void VisualHint::LateUpdate() {
  LevelContainer* level = Level();
  if (!level || (!markings.character && markings.seats.empty() && markings.outlinedSeats.empty() &&
                 markings.greenTargets.empty() && markings.redTargets.empty() && !markings.starSeat &&
                 !markings.starCharacter))
    return;
  // An empty reference is not counted as gone; it simply stays in its list until the hint is
  // cleared.
  auto seatGone = [&](const eng::Ref<SeatController>& s) { return s && !level->IsInPlay(s.Get()); };
  auto characterGone = [&](const eng::Ref<CharacterController>& c) { return c && !level->IsInPlay(c.Get()); };
  // ClearHintBoosterEffects does nothing while the flag is off, so the arrows and outlinedSeats
  // are cleared here as well. After a full clear the repeat finds empty lists.
  if (characterGone(markings.character)) {
    ClearHintBoosterEffects();
    ClearHintIndicators();
    markings.outlinedSeats.clear();
    return;
  }
  // Only the records are dropped here; the arrows on these seats and passengers are destroyed by
  // their own routines through LeftPlay. The star has no routine, so it is destroyed below.
  std::erase_if(markings.seats, seatGone);
  std::erase_if(markings.outlinedSeats, seatGone);
  std::erase_if(markings.greenTargets, characterGone);
  std::erase_if(markings.redTargets, characterGone);
  if (seatGone(markings.starSeat) || characterGone(markings.starCharacter)) {
    if (eng::GameObject* star = starIndicator_.Get()) world().Destroy(star);
    starIndicator_.Reset();
    markings.starSeat.Reset();
    markings.starCharacter.Reset();
  }
}

void VisualHint::SetRedHighlight(CharacterController* character) {
  if (!character) return;
  character->SetHighlight(true);
  redHighlightedCharacters.emplace_back(character);
}

// Removes arrows, star and records but no outline or bubble, and leaves isHintBoosterActive and
// outlinedSeats as they are. References to marks already destroyed come back null and are skipped.
// placedMarks_ and arrowTargets_ must be emptied together to keep their indexes matched.
void VisualHint::ClearHintIndicators() {
  for (const auto& ref : activeHintIndicators)
    if (eng::GameObject* g = ref.Get()) g->world().Destroy(g);
  activeHintIndicators.clear();
  placedMarks_.clear();
  arrowTargets_.clear();
  markings.seats.clear();
  markings.greenTargets.clear();
  markings.redTargets.clear();
  markings.character.Reset();
  markings.starSeat.Reset();
  markings.starCharacter.Reset();
}

// Forgets the list only; the outlines themselves go when the level unhighlights its characters.
void VisualHint::ClearRedHighlights() { redHighlightedCharacters.clear(); }

// ---- reactions to play

void VisualHint::ClearHintBoosterEffects() {
  // Without an active hint the outlines and open bubbles on the board are not the hint's to
  // remove, so they are left alone.
  if (!isHintBoosterActive) return;
  isHintBoosterActive = false;
  currentHintCharacter.Reset();
  if (LevelContainer* level = Level()) {
    level->UnhighlightAllSeats();
    level->UnhighlightAllCharacters();
    level->HideAllCharacterMessages(nullptr);
  }
  markings.outlinedSeats.clear();
  ClearHintIndicators();
  ClearRedHighlights();
}

// Returns false when the tap is to be ignored and true once the marks are gone. A paid press at
// game time 5.0 makes a tap at 5.1 return false and one at 5.3 clear the hint.
bool VisualHint::OnTapOutside() {
  if (static_cast<float>(world().time().time) - lastHintBoosterTime < HINT_BOOSTER_PROTECTION_TIME)
    return false;
  ClearHintIndicators();
  ClearRedHighlights();
  markings.outlinedSeats.clear();  // the level container removes every outline next
  return true;
}

// Tapping the hinted passenger keeps the hint, so the player can pick up the very one it is about.
void VisualHint::OnCharacterTapped(CharacterController* character) {
  if (isHintBoosterActive && character != currentHintCharacter.Get()) ClearHintBoosterEffects();
}

// Any drag ends the hint, that of the hinted passenger included, since the marked seats describe
// the board before the move.
void VisualHint::OnCharacterDragStarted(CharacterController*) {
  if (isHintBoosterActive) ClearHintBoosterEffects();
}

void VisualHint::OnCharacterPlacedSuccessfully(CharacterController*) {
  if (isHintBoosterActive) ClearHintBoosterEffects();
}

void VisualHint::OnCharacterDragCancelled(CharacterController* character) {
  if (character && character == currentHintCharacter.Get() && !isHintBoosterActive)
    ShowVisualHintForCharacter(character);
}

// ---- the indicator's look

eng::Template MakeHintIndicatorTemplate() {
  // Loaded once when the template is made; the lambda keeps its own copy of the sprite handle for
  // all later arrows.
  eng::Sprite arrow = eng::Sprites::Load("art/hints/hint_indicator.svg");
  return [arrow](eng::World& world, eng::GameObject* parent) {
    eng::GameObject* go = world.CreateObject("HintIndicator", parent);
    auto* sr = go->AddComponent<eng::SpriteRenderer>(arrow);
    sr->sortingOrder = 95;  // above the board and its bubbles, below a dragged character
    return go;
  };
}

// The scale uses the same kStarSize that ShowSolverStar measures its box with, so the drawn star
// and the space reserved for it stay equal.
eng::Template MakeHintStarTemplate() {
  eng::Sprite star = eng::Sprites::Load("art/hints/hint_star.svg");
  return [star](eng::World& world, eng::GameObject* parent) {
    eng::GameObject* go = world.CreateObject("HintStar", parent);
    auto* sr = go->AddComponent<eng::SpriteRenderer>(star);
    sr->sortingOrder = 96;                                 // above the arrows
    go->transform().SetLocalScale(VisualHint::kStarSize);  // the picture is one unit across
    return go;
  };
}

}  // namespace game
