#include "game/puzzle/LevelContainer.hpp"

#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/tween/Tween.hpp"
#include "game/data/WishRules.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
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
  SeatController* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : activeSeats) {
    SeatController* seat = ref.Get();
    if (!seat || !IsInPlay(seat)) continue;
    float d = eng::Distance(seatPoint, seat->transform().position());
    if (d < best) {
      best = d;
      nearest = seat;
    }
  }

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

// ---- seats

bool LevelContainer::IsPlacementValid(CharacterController* character, SeatController* seat) const {
  if (!character || !seat) return false;
  return eng::Distance(SeatController::SeatPointOf(*character), seat->transform().position()) <=
         SeatController::kCaptureRadius;
}

SeatController* LevelContainer::FindNearestValidSeat(CharacterController* character) const {
  if (!character) return nullptr;
  eng::Vec3 origin = character->transform().position();
  SeatController* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : activeSeats) {
    SeatController* seat = ref.Get();
    if (!seat || !IsInPlay(seat) || !IsPlacementValid(character, seat)) continue;
    float d = eng::Distance(origin, seat->transform().position());
    if (d < best) {
      best = d;
      nearest = seat;
    }
  }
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

bool LevelContainer::IsRequirementSatisfied(const Requirement& requirement) const {
  SnapshotLease snapshot;
  const wishes::Wish& wish = snapshot->Translate(requirement);
  snapshot->Settle();
  return wishes::IsWishSatisfied(snapshot->board, wish, snapshot->seating);
}

void LevelContainer::CheckAllRequirements() {
  bool wasEvaluating = std::exchange(evaluating_, true);
  bool allSatisfied = true;
  // One snapshot of the board serves every wish of this evaluation; nothing moves while it runs.
  SnapshotLease snapshot;
  for (const Requirement& entry : requirements) snapshot->Translate(entry);
  snapshot->Settle();
  for (std::size_t i = 0; i < requirements.size(); ++i) {
    const Requirement& entry = requirements[i];
    CharacterController* c = entry.character.Get();
    if (c && !IsInPlay(c)) continue;  // left the board; its emotion stays as it was
    if (wishes::IsWishSatisfied(snapshot->board, snapshot->WishAt(i), snapshot->seating)) {
      if (c) c->SetEmotion(EmotionState::Happy);
      continue;
    }
    allSatisfied = false;
    if (c) c->SetEmotion(c->SeatController() ? EmotionState::Angry : EmotionState::Neutral);
  }

  for (const auto& ref : activeAreas) {
    AreaController* area = ref.Get();
    if (!area) continue;
    area->ResetCompletionState();
    if (area->AreAllCharactersSatisfied()) OnAreaCompleted.Raise(area);
  }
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
