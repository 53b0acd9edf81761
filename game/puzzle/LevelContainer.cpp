#include "game/puzzle/LevelContainer.hpp"

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/tween/Tween.hpp"
#include "game/data/WishRules.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/BoardJournal.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/KeptSpace.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

eng::OwnedEvent<LevelContainer, AreaController*> LevelContainer::OnAreaCompleted;
eng::OwnedEvent<LevelContainer> LevelContainer::OnGameClear;

eng::OwnedEvent<LevelContainer> LevelContainer::OnFirstInteraction;
eng::OwnedEvent<LevelContainer, CharacterController*> LevelContainer::OnTapped;
eng::OwnedEvent<LevelContainer, CharacterController*> LevelContainer::OnPicked;
eng::OwnedEvent<LevelContainer, CharacterController*> LevelContainer::OnSeated;
eng::OwnedEvent<LevelContainer, CharacterController*> LevelContainer::OnDropCancelled;
eng::OwnedEvent<LevelContainer, CharacterController*, bool> LevelContainer::OnDropSettled;
eng::OwnedEvent<LevelContainer> LevelContainer::OnAllWishesHeld;
eng::OwnedEvent<LevelContainer> LevelContainer::OnClearCelebrated;
eng::Ref<LevelContainer> LevelContainer::current_;

LevelContainer* LevelContainer::Current() { return current_.Get(); }

void LevelContainer::SetCurrent(LevelContainer* level) { current_ = level; }

void LevelContainer::Awake() {
  tapSubscription_ = CharacterTapHandler::OnCharacterTapped.Subscribe(
      [this](CharacterController* c) { OnCharacterTapped(c); }, this);
  dragEndSubscription_ = CharacterDragHandler::OnDragEnd.Subscribe(
      [this](CharacterController* c) { OnCharacterDropped(c); }, this);
  dragStartSubscription_ = CharacterDragHandler::OnDragStart.Subscribe(
      [this](CharacterController* c) { OnCharacterDragStart(c); }, this);
}

void LevelContainer::OnDestroy() {
  tapSubscription_.Reset();
  dragEndSubscription_.Reset();
  dragStartSubscription_.Reset();
}

// ---- input reactions

void LevelContainer::FirstInteraction() {
  if (hasFirstInteractionOccurred) return;
  hasFirstInteractionOccurred = true;
  OnFirstInteraction.Raise();
}

const Requirement* LevelContainer::FindRequirement(const CharacterController* character) const {
  if (!character) return nullptr;
  for (const Requirement& r : requirements)
    if (r.character.Get() == character) return &r;
  return nullptr;
}

void LevelContainer::ShowWish(CharacterController* character) {
  const Requirement* requirement = FindRequirement(character);
  if (!requirement) return;
  std::string description = requirement->description;  // the bubble may outlive a list change
  HideAllCharacterMessages(character);
  character->ShowMessage(description);
}

void LevelContainer::OnCharacterTapped(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  FirstInteraction();
  OnTapped.Raise(character);
  if (alive) ShowWish(character);
}

void LevelContainer::OnCharacterDragStart(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  FirstInteraction();
  OnPicked.Raise(character);
  UnhighlightAllCharacters();
  UnhighlightAllSeats();
  if (alive) ShowWish(character);
}

void LevelContainer::OnCharacterDropped(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  eng::Vec3 seatPoint = SeatController::SeatPointOf(*character);
  // The nearest seat in play takes the passenger only within the capture radius: when one is that near,
  // the nearest is among the seats the kept space finds there (the first in list order of equally near
  // ones, as a walk over every seat finds it); when none is, no seat takes it.
  SeatController* nearest = NearestSeat(seatPoint, seatPoint);

  if (nearest && nearest->IsPlacementValid(character)) {
    nearest->PlaceCharacter(character);
    OnSeated.Raise(character);
    CheckAllRequirements();
    if (!alive) return;
    // A passenger that left with its vehicle at this drop says nothing more.
    if (!IsInPlay(character)) {
      OnDropSettled.Raise(character, true);
      return;
    }
    switch (character->CurrentEmotion()) {
      case EmotionState::Angry:
        character->ShowMessage(character->TextUnsatisfied());
        break;
      case EmotionState::Happy:
        character->ShowMessage(character->TextSatisfaction());
        break;
      default:
        ShowWish(character);
        break;
    }
    OnDropSettled.Raise(character, true);
    return;
  }

  OnDropCancelled.Raise(character);
  CheckAllRequirements();
  if (!alive) return;
  ShowWish(character);
  character->ResetPosition();
  character->Idle();
  OnDropSettled.Raise(character, false);
}

// ---- highlights and bubbles

void LevelContainer::HighlightNearestSeat(CharacterController* character) {
  SeatController* seat = FindNearestValidSeat(character);
  SeatController* current = currentlyHighlightedSeat.Get();
  if (seat != current) {
    if (current) current->SetHighlight(false);
    if (seat) seat->SetHighlight(true);
    currentlyHighlightedSeat = seat;
  }
  if (!seat && currentlyHighlightedSeat) {
    currentlyHighlightedSeat->SetHighlight(false);
    currentlyHighlightedSeat.Reset();
  }
}

void LevelContainer::UnhighlightSeat() {
  if (SeatController* seat = currentlyHighlightedSeat.Get()) seat->SetHighlight(false);
  currentlyHighlightedSeat.Reset();
}

void LevelContainer::UnhighlightAllSeats() {
  for (const auto& seat : activeSeats)
    if (seat) seat->SetHighlight(false);
}

void LevelContainer::UnhighlightAllCharacters() {
  for (const auto& character : activeCharacters)
    if (character) character->SetHighlight(false);
}

void LevelContainer::HideAllCharacterMessages(CharacterController* ignoreCharacter) {
  for (const auto& character : activeCharacters)
    if (character && character.Get() != ignoreCharacter) character->HideMessage();
}

void LevelContainer::OnTapOutside() {
  UnhighlightAllCharacters();
  UnhighlightAllSeats();
  HideAllCharacterMessages(nullptr);
}

void LevelContainer::Dismiss() {
  UnhighlightAllSeats();
  UnhighlightAllCharacters();
  HideAllCharacterMessages(nullptr);
  eng::Tweens::Kill(&gameObject());
  eng::Tweens::Kill(this);
  world().Destroy(&gameObject());
}

// ---- seats

bool LevelContainer::IsPlacementValid(CharacterController* character, SeatController* seat) const {
  if (!character || !seat) return false;
  return eng::Distance(SeatController::SeatPointOf(*character), seat->transform().position()) <=
         SeatController::kCaptureRadius;
}

SeatController* LevelContainer::FindNearestValidSeat(CharacterController* character) const {
  if (!character) return nullptr;
  // IsPlacementValid for every seat near enough, with the character's seat point worked out once.
  return NearestSeat(SeatController::SeatPointOf(*character), character->transform().position());
}

KeptSpace& LevelContainer::Space() const {
  if (!space_) space_ = std::make_unique<KeptSpace>(*this);
  return *space_;
}

SeatController* LevelContainer::NearestSeat(eng::Vec3 point, eng::Vec3 origin) const {
  auto nearestOf = [&](auto&& seats) {
    SeatController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    seats([&](SeatController* seat) {
      if (!seat || !IsInPlay(seat)) return;
      const eng::Vec3 at = seat->transform().position();
      if (!(eng::Distance(point, at) <= SeatController::kCaptureRadius)) return;
      const float d = eng::Distance(origin, at);
      if (d < best) {
        best = d;
        nearest = seat;
      }
    });
    return nearest;
  };
  Space().SeatsNear(point, SeatController::kCaptureRadius, nearSeats_);
  SeatController* nearest = nearestOf([&](auto&& visit) {
    for (uint32_t i : nearSeats_) visit(activeSeats[i].Get());
  });
#ifndef NDEBUG
  // Debug builds walk every seat as well: a seat that moved without the kept space hearing of it shows.
  SeatController* walked = nearestOf([&](auto&& visit) {
    for (const auto& ref : activeSeats) visit(ref.Get());
  });
  if (walked != nearest)
    eng::Log::Error("Level " + levelData.levelId + ": the kept space missed a change (seats)");
#endif
  return nearest;
}

// ---- evaluation

namespace {

// Objects numbered in the order a snapshot first meets them, looked up by their registry slot: a table
// reused from one snapshot to the next (every drop makes one), where an entry counts only when it
// carries the stamp of the snapshot that wrote it. Main thread only.
class SlotIndex {
 public:
  int Find(const eng::Object* o, uint64_t stamp) const {
    const uint32_t slot = o->Id().slot;
    return slot < entries_.size() && entries_[slot].stamp == stamp ? entries_[slot].index : wishes::kNone;
  }
  void Set(const eng::Object* o, uint64_t stamp, int index) {
    const uint32_t slot = o->Id().slot;
    if (slot >= entries_.size()) entries_.resize(std::size_t(slot) * 2 + 64);
    entries_[slot] = {stamp, index};
  }

 private:
  struct Entry {
    uint64_t stamp = 0;
    int index = 0;
  };
  std::vector<Entry> entries_;
};

// The board as the wish rules see it: every area, seat and character the wishes can reach, by index.
// The index tables are read only until Settle, so a snapshot made later (while this one's board is
// still in use) does not disturb it. A snapshot is reused from one drop to the next (see Acquire): Begin
// starts it afresh but keeps every buffer it grew, so a drop allocates nothing once the level has
// been judged once.
class BoardSnapshot {
 public:
  // Starts a new snapshot: a new stamp, so the index tables forget what the last one numbered.
  void Begin() {
    stamp_ = ++NextStamp();
    characterList_.clear();
    seatList_.clear();
    areaList_.clear();
    wishCount_ = 0;
  }

  int Character(CharacterController* c) { return Number(c, CharacterTable(), characterList_); }
  int Seat(SeatController* s) { return Number(s, SeatTable(), seatList_); }
  int Area(AreaController* a) { return Number(a, AreaTable(), areaList_); }

  // Numbers one wish into the next of the snapshot's wishes (in the order they are added).
  const wishes::Wish& Translate(const Requirement& r) {
    if (wishCount_ == wishes_.size()) wishes_.emplace_back();
    wishes::Wish& w = wishes_[wishCount_++];
    w.character = Character(r.character.Get());
    w.type = r.wishType;
    w.targetCharacters.clear();
    w.targetSeats.clear();
    w.targetAreas.clear();
    for (const auto& t : r.targetCharacters) w.targetCharacters.push_back(Character(t.Get()));
    for (const auto& t : r.targetSeats) w.targetSeats.push_back(Seat(t.Get()));
    for (const auto& t : r.targetAreas) w.targetAreas.push_back(Area(t.Get()));
    return w;
  }
  const wishes::Wish& WishAt(std::size_t i) const { return wishes_[i]; }
  const std::vector<wishes::Wish>& Wishes() const { return wishes_; }
  const std::vector<CharacterController*>& Characters() const { return characterList_; }
  const std::vector<SeatController*>& Seats() const { return seatList_; }

  // Closes the index over seats of the known characters and areas, reading who sits where on the way
  // (each link is followed once: the index it gets is the one the board and the seating keep).
  void Settle() {
    std::size_t ci = 0, si = 0, ai = 0;
    seating.seatOf.clear();
    board.seats.clear();
    seating.occupantOf.clear();
    if (board.areaSeats.size() < areaList_.size()) board.areaSeats.resize(areaList_.size());
    while (ci < characterList_.size() || si < seatList_.size() || ai < areaList_.size()) {
      for (; ci < characterList_.size(); ++ci) {
        const int seat = Seat(characterList_[ci]->SeatController().Get());
        seating.seatOf.push_back(seat);
      }
      for (; si < seatList_.size(); ++si) {
        const SeatController* s = seatList_[si];
        const int area = Area(s->areaController.Get());
        board.seats.push_back({area, s->seatPosition.row, s->seatPosition.col});
        seating.occupantOf.push_back(Character(s->currentCharacter.Get()));
      }
      if (board.areaSeats.size() < areaList_.size()) board.areaSeats.resize(areaList_.size());
      for (; ai < areaList_.size(); ++ai) {
        std::vector<int>& seats = board.areaSeats[ai];
        seats.clear();
        for (const auto& seat : areaList_[ai]->seats) seats.push_back(Seat(seat.Get()));
      }
    }
    board.areaSeats.resize(areaList_.size());
  }

  wishes::Board board;
  wishes::Seating seating;

 private:
  static uint64_t& NextStamp() {
    static uint64_t stamp = 0;
    return stamp;
  }
  static SlotIndex& CharacterTable() {
    static SlotIndex t;
    return t;
  }
  static SlotIndex& SeatTable() {
    static SlotIndex t;
    return t;
  }
  static SlotIndex& AreaTable() {
    static SlotIndex t;
    return t;
  }
  template <class T>
  int Number(T* o, SlotIndex& table, std::vector<T*>& list) {
    if (!o) return wishes::kNone;
    int i = table.Find(o, stamp_);
    if (i != wishes::kNone) return i;
    i = static_cast<int>(list.size());
    table.Set(o, stamp_, i);
    list.push_back(o);
    return i;
  }
  uint64_t stamp_ = 0;
  std::vector<CharacterController*> characterList_;
  std::vector<SeatController*> seatList_;
  std::vector<AreaController*> areaList_;
  std::vector<wishes::Wish> wishes_;
  std::size_t wishCount_ = 0;
};

// Snapshots lent out to evaluations and given back when they end, so that the buffers a level grew
// serve every later drop; an evaluation that starts while another holds one (a reaction to an emotion
// change, say) gets its own. Main thread only, as the index tables are.
class SnapshotLease {
 public:
  SnapshotLease() {
    auto& pool = Pool();
    if (pool.empty()) {
      snapshot_ = std::make_unique<BoardSnapshot>();
    } else {
      snapshot_ = std::move(pool.back());
      pool.pop_back();
    }
    snapshot_->Begin();
  }
  ~SnapshotLease() { Pool().push_back(std::move(snapshot_)); }
  SnapshotLease(const SnapshotLease&) = delete;
  SnapshotLease& operator=(const SnapshotLease&) = delete;
  BoardSnapshot& operator*() const { return *snapshot_; }
  BoardSnapshot* operator->() const { return snapshot_.get(); }

 private:
  static std::vector<std::unique_ptr<BoardSnapshot>>& Pool() {
    static std::vector<std::unique_ptr<BoardSnapshot>> pool;
    return pool;
  }
  std::unique_ptr<BoardSnapshot> snapshot_;
};

}  // namespace

namespace detail {

// The board as the wish rules see it, kept from one evaluation to the next. It is made from the level
// (every wish's targets, every area, character and seat of the level, and what they reach) when the
// level is first judged, and made again when the cast changes (a character wakes, a character, seat or
// area is destroyed, a set piece takes seats out of play) or the wishes or areas are no longer the ones
// it was made from; between those, each evaluation reads again only the seats and characters whose
// seating was touched since the last one (board::Touch), so a drop costs a pass over these arrays and
// what changed, not a walk over every object of the board.
class KeptBoard {
 public:
  // Brings the board up to date; false when it must be made again (Build).
  bool Refresh(const LevelContainer& level) {
    if (!built_ || cast_ != board::CastVersion() || !SameWishesAndAreas(level)) return false;
    const board::Touch* touch = nullptr;
    std::size_t count = 0;
    if (!board::Since(journal_, touch, count)) return false;
    touched_.clear();
    for (std::size_t i = 0; i < count; ++i, ++touch) {
      if (touch->seat) {
        const int si = Find(seatAt_, touch->id);
        if (si == wishes::kNone) continue;  // not a seat of this board
        SeatController* seat = seats_[static_cast<size_t>(si)].Get();
        if (!seat) return false;
        CharacterController* occupant = seat->currentCharacter.Get();
        const int ci = occupant ? Find(characterAt_, occupant->Id()) : wishes::kNone;
        if (occupant && ci == wishes::kNone) return false;  // someone the board does not know
        seating.occupantOf[static_cast<size_t>(si)] = ci;
      } else {
        const int ci = Find(characterAt_, touch->id);
        if (ci == wishes::kNone) continue;
        CharacterController* c = characters_[static_cast<size_t>(ci)].Get();
        if (!c) return false;
        SeatController* seat = c->SeatController().Get();
        const int si = seat ? Find(seatAt_, seat->Id()) : wishes::kNone;
        if (seat && si == wishes::kNone) return false;
        seating.seatOf[static_cast<size_t>(ci)] = si;
        touched_.push_back(ci);
      }
    }
    journal_ = board::End();
    fresh_ = false;
    return true;
  }

  // Makes the board from the level as it stands.
  void Build(const LevelContainer& level) {
    BoardSnapshot& s = snapshot_;
    s.Begin();
    for (const Requirement& r : level.requirements) s.Translate(r);
    areaIndex_.clear();
    for (const auto& a : level.activeAreas) areaIndex_.push_back(s.Area(a.Get()));
    for (const auto& c : level.activeCharacters) s.Character(c.Get());
    for (const auto& seat : level.activeSeats) s.Seat(seat.Get());
    s.Settle();
    board = s.board;
    seating = s.seating;
    wishes_.assign(s.Wishes().begin(),
                   s.Wishes().begin() + static_cast<std::ptrdiff_t>(level.requirements.size()));
    Keep(s.Characters(), characters_, characterAt_);
    Keep(s.Seats(), seats_, seatAt_);
    emotionOf_.clear();
    for (CharacterController* c : s.Characters()) emotionOf_.push_back(c->CurrentEmotion());
    wasComplete_.clear();
    for (const auto& a : level.activeAreas) wasComplete_.push_back(a && a->isCompleted);
    RememberWishesAndAreas(level);
    cast_ = board::CastVersion();
    journal_ = board::End();
    touched_.clear();
    built_ = true;
    fresh_ = true;
  }

  // Sets the character's emotion where it changed, or where the character was touched since the last
  // evaluation (its badge may have to change sides); the same as setting every one.
  void SetEmotion(int ci, EmotionState e, bool touched) {
    EmotionState& kept = emotionOf_[static_cast<size_t>(ci)];
    if (kept == e && !touched) return;
    if (CharacterController* c = characters_[static_cast<size_t>(ci)].Get()) c->SetEmotion(e);
    kept = e;
  }
  // Full, and everyone in it happy, by this board.
  bool Complete(int ai) const {
    if (ai == wishes::kNone) return false;
    for (int si : board.areaSeats[static_cast<size_t>(ai)]) {
      const int occupant = si == wishes::kNone ? wishes::kNone : seating.occupantOf[static_cast<size_t>(si)];
      if (occupant == wishes::kNone || emotionOf_[static_cast<size_t>(occupant)] != EmotionState::Happy)
        return false;
    }
    return true;
  }

  // Checks the board against the objects it describes; a description of the first difference, or "".
  std::string Stale(const LevelContainer& level) const {
    for (std::size_t ci = 0; ci < characters_.size(); ++ci) {
      const CharacterController* c = characters_[ci].Get();
      if (!c) return "a character is gone";
      const int si = seating.seatOf[ci];
      if (c->SeatController().Get() !=
          (si == wishes::kNone ? nullptr : seats_[static_cast<size_t>(si)].Get()))
        return c->gameObject().name + "'s seat";
      if (c->CurrentEmotion() != emotionOf_[ci]) return c->gameObject().name + "'s emotion";
    }
    for (std::size_t si = 0; si < seats_.size(); ++si) {
      const SeatController* seat = seats_[si].Get();
      if (!seat) return "a seat is gone";
      const int ci = seating.occupantOf[si];
      if (seat->currentCharacter.Get() !=
          (ci == wishes::kNone ? nullptr : characters_[static_cast<size_t>(ci)].Get()))
        return seat->gameObject().name + "'s occupant";
    }
    for (std::size_t j = 0; j < level.activeAreas.size(); ++j) {
      const AreaController* a = level.activeAreas[j].Get();
      if (a && a->isCompleted != static_cast<bool>(wasComplete_[j]))
        return a->gameObject().name + "'s completion";
    }
    return "";
  }

  const wishes::Wish& WishAt(std::size_t i) const { return wishes_[i]; }
  int CharacterIndex(const CharacterController* c) const {
    return c ? Find(characterAt_, c->Id()) : wishes::kNone;
  }
  CharacterController* CharacterAt(int ci) const { return characters_[static_cast<size_t>(ci)].Get(); }
  std::size_t CharacterCount() const { return characters_.size(); }
  int AreaIndexOf(std::size_t activeArea) const { return areaIndex_[activeArea]; }
  void SetWasComplete(std::size_t activeArea, bool complete) { wasComplete_[activeArea] = complete; }
  bool WasComplete(std::size_t activeArea) const { return wasComplete_[activeArea]; }
  // Made afresh at this evaluation: every character counts as touched.
  bool Fresh() const { return fresh_; }
  // The characters whose seat was touched since the last evaluation, by index.
  const std::vector<int>& Touched() const { return touched_; }

  wishes::Board board;
  wishes::Seating seating;

 private:
  static uint64_t Key(eng::ObjectId id) { return (uint64_t(id.slot) << 32) | id.gen; }
  static int Find(const std::unordered_map<uint64_t, int>& at, eng::ObjectId id) {
    auto it = at.find(Key(id));
    return it == at.end() ? wishes::kNone : it->second;
  }
  template <class T>
  static void Keep(const std::vector<T*>& from, std::vector<eng::Ref<T>>& to,
                   std::unordered_map<uint64_t, int>& at) {
    to.clear();
    at.clear();
    for (std::size_t i = 0; i < from.size(); ++i) {
      to.emplace_back(from[i]);
      at[Key(from[i]->Id())] = static_cast<int>(i);
    }
  }

  // The wishes and areas by the ids they name, in order, so a changed list is noticed at the next
  // evaluation without reading any object.
  template <class F>
  static void ForEachId(const LevelContainer& level, F&& f) {
    for (const Requirement& r : level.requirements) {
      f(Key(r.character.Id()));
      f(static_cast<uint64_t>(r.wishType) | (uint64_t(r.targetCharacters.size()) << 8) |
        (uint64_t(r.targetSeats.size()) << 24) | (uint64_t(r.targetAreas.size()) << 40));
      for (const auto& t : r.targetCharacters) f(Key(t.Id()));
      for (const auto& t : r.targetSeats) f(Key(t.Id()));
      for (const auto& t : r.targetAreas) f(Key(t.Id()));
    }
    for (const auto& a : level.activeAreas) f(Key(a.Id()));
    for (const auto& c : level.activeCharacters) f(Key(c.Id()));
    for (const auto& seat : level.activeSeats) f(Key(seat.Id()));
  }
  void RememberWishesAndAreas(const LevelContainer& level) {
    ids_.clear();
    ForEachId(level, [this](uint64_t v) { ids_.push_back(v); });
    wishCount_ = level.requirements.size();
  }
  bool SameWishesAndAreas(const LevelContainer& level) const {
    if (level.requirements.size() != wishCount_) return false;
    std::size_t at = 0;
    bool same = true;
    ForEachId(level, [&](uint64_t v) { same = same && at < ids_.size() && ids_[at++] == v; });
    return same && at == ids_.size();
  }

  BoardSnapshot snapshot_;
  bool built_ = false, fresh_ = false;
  uint64_t cast_ = 0, journal_ = 0;
  std::vector<wishes::Wish> wishes_;
  std::vector<eng::Ref<CharacterController>> characters_;
  std::vector<eng::Ref<SeatController>> seats_;
  std::unordered_map<uint64_t, int> characterAt_, seatAt_;
  std::vector<EmotionState> emotionOf_;  // per character: the emotion it has (this board sets them)
  std::vector<char> wasComplete_;        // per entry of activeAreas: its isCompleted
  std::vector<int> areaIndex_;           // per entry of activeAreas: its index here
  std::vector<int> touched_;
  std::vector<uint64_t> ids_;
  std::size_t wishCount_ = 0;
};

}  // namespace detail

LevelContainer::LevelContainer() = default;
LevelContainer::~LevelContainer() = default;

bool LevelContainer::IsRequirementSatisfied(const Requirement& requirement) const {
  SnapshotLease snapshot;
  const wishes::Wish& wish = snapshot->Translate(requirement);
  snapshot->Settle();
  return wishes::IsWishSatisfied(snapshot->board, wish, snapshot->seating);
}

void LevelContainer::CheckAllRequirements() {
  bool wasEvaluating = std::exchange(evaluating_, true);
  // An evaluation that starts inside another (a reaction to what that one raised) judges on a board of
  // its own, made afresh.
  std::unique_ptr<detail::KeptBoard> own;
  detail::KeptBoard* judged = nullptr;
  if (wasEvaluating) {
    own = std::make_unique<detail::KeptBoard>();
    own->Build(*this);
    judged = own.get();
  } else {
    if (!kept_) kept_ = std::make_unique<detail::KeptBoard>();
    if (!kept_->Refresh(*this)) {
      kept_->Build(*this);
    } else {
#ifndef NDEBUG
      // Debug builds check the kept board against the objects at every evaluation: a seating written
      // past the calls that note it would show here first.
      if (std::string why = kept_->Stale(*this); !why.empty()) {
        eng::Log::Error("Level " + levelData.levelId + ": the kept board missed a change (" + why + ")");
        kept_->Build(*this);
      }
#endif
    }
    judged = kept_.get();
  }
  detail::KeptBoard& b = *judged;
  std::vector<char> ownInPlay, ownTouched;
  std::vector<char>& inPlay = wasEvaluating ? ownInPlay : inPlay_;
  std::vector<char>& touched = wasEvaluating ? ownTouched : touched_;
  inPlay.assign(b.CharacterCount(), 1);
  for (const auto& ref : charactersOutOfPlay_)
    if (int ci = b.CharacterIndex(ref.Get()); ci != wishes::kNone) inPlay[static_cast<size_t>(ci)] = 0;
  touched.assign(b.CharacterCount(), b.Fresh() ? 1 : 0);
  for (int ci : b.Touched()) touched[static_cast<size_t>(ci)] = 1;

  bool allSatisfied = true;
  for (std::size_t i = 0; i < requirements.size(); ++i) {
    const wishes::Wish& wish = b.WishAt(i);
    const int ci = wish.character;
    const size_t at = static_cast<size_t>(ci);
    if (ci != wishes::kNone && !inPlay[at]) continue;  // left the board; its emotion stays as it was
    if (wishes::IsWishSatisfied(b.board, wish, b.seating)) {
      if (ci != wishes::kNone) b.SetEmotion(ci, EmotionState::Happy, touched[at]);
      continue;
    }
    allSatisfied = false;
    if (ci != wishes::kNone)
      b.SetEmotion(ci, b.seating.seatOf[at] != wishes::kNone ? EmotionState::Angry : EmotionState::Neutral,
                   touched[at]);
  }

  // Only an area that is complete now, or was at the last evaluation, is looked at: the others stay
  // as they were (not complete).
  for (std::size_t j = 0; j < activeAreas.size(); ++j) {
    const bool complete = b.Complete(b.AreaIndexOf(j));
    if (!complete && !b.WasComplete(j)) continue;
    AreaController* area = activeAreas[j].Get();
    if (!area) continue;
    area->ResetCompletionState();
    b.SetWasComplete(j, false);
    if (complete && area->AreAllCharactersSatisfied()) {
      b.SetWasComplete(j, true);
      OnAreaCompleted.Raise(area);
    }
  }
  // The emotions a nested evaluation set are not on the kept board: it is made anew next time.
  if (wasEvaluating) board::CastChanged();
  evaluating_ = wasEvaluating;

  if (!allSatisfied || playOver_) return;

  eng::Log::Info(eng::Str("Level ", levelData.levelId, " cleared"));
  playOver_ = true;
  OnAllWishesHeld.Raise();
  AllCharactersCelebrate();
  eng::Tweens::DelayedCall(
      kCleanUpDelay,
      [this] {
        HideAllCharacterMessages(nullptr);
        UnhighlightAllCharacters();
        UnhighlightAllSeats();
      },
      this)
      .SetUpdate(true);
  OnGameClear.Raise();
  eng::Tweens::DelayedCall(
      kGameClearDelay, [] { OnClearCelebrated.Raise(); }, this)
      .SetUpdate(true);
}

// ---- scenery that leaves

void LevelContainer::TakeOutOfPlay(const std::vector<SeatController*>& seats) {
  for (SeatController* seat : seats) {
    if (!seat || !IsInPlay(seat)) continue;
    seatsOutOfPlay_.emplace_back(seat);
    seat->SetHighlight(false);
    CharacterController* occupant = seat->currentCharacter.Get();
    if (!occupant || !IsInPlay(occupant)) continue;
    charactersOutOfPlay_.emplace_back(occupant);
    occupant->SetHighlight(false);
    occupant->HideMessage();
    // Out of reach of the finger: the touch input only finds characters through their colliders.
    for (eng::Collider2D* collider : occupant->gameObject().GetComponents<eng::Collider2D>())
      collider->SetEnabled(false);
  }
  board::CastChanged();  // the kept boards are made anew without these passengers' wishes
  if (!evaluating_) CheckAllRequirements();
}

bool LevelContainer::IsInPlay(const SeatController* seat) const {
  for (const auto& s : seatsOutOfPlay_)
    if (s.Get() == seat) return false;
  return true;
}

bool LevelContainer::IsInPlay(const CharacterController* character) const {
  for (const auto& c : charactersOutOfPlay_)
    if (c.Get() == character) return false;
  return true;
}

void LevelContainer::AllCharactersCelebrate() {
  for (const auto& character : activeCharacters)
    if (character) character->Celebrate();
}

float LevelContainer::GetTimeLimit() const {
  if (levelData.timeLimit == -1.f) return std::numeric_limits<float>::infinity();
  return levelData.timeLimit;
}

}  // namespace game
