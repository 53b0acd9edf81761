/*
 * Runs the scenery that reacts to completed areas: vehicles drive off, passengers arrive, a
 * turntable turns, a sign counts down and links switch objects on. Set pieces listen to
 * LevelContainer::OnAreaCompleted from OnEnable until OnDisable, and those that act once keep a
 * flag so that being enabled again does not restart them. The train can also leave on its own
 * timer. A departure follows a fixed order: riders are attached, seats are taken out of play,
 * drawing orders are raised, and only then does a tween move the vehicle. The DescribeState
 * methods report all this as JSON without changing it.
 */
#include "game/setpieces/SetPieces.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "game/audio/AudioService.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {

constexpr float kPopInDuration = 0.35f;  // a prop switched on grows in
// A pulse grows a prop to 1.2 times its full size and back, 0.15 seconds each way.
constexpr float kPulseScale = 1.2f;
constexpr float kPulseDuration = 0.15f;

// The caller has to keep the returned subscription, since resetting it is how the set pieces stop
// listening.
eng::Subscription ListenToCompletedAreas(eng::Component* owner, std::function<void(AreaController*)> fn) {
  return LevelContainer::OnAreaCompleted.Subscribe(std::move(fn), owner);
}

// For log lines: an area without a name of its own goes by its object's name, and null is
// accepted.
std::string AreaLabel(const AreaController* area) {
  if (!area) return "(none)";
  return area->areaName.empty() ? area->gameObject().name : area->areaName;
}

// The level these set pieces belong to: the container on an ancestor.
LevelContainer* ContainerAbove(const eng::Component& c) {
  // The search starts at the piece's own object and climbs to the top; null means there is no
  // container, and callers then skip taking seats out of play.
  for (eng::Transform* t = &c.transform(); t; t = t->parent())
    if (auto* level = t->gameObject().GetComponent<LevelContainer>()) return level;
  return nullptr;
}

nlohmann::json Position(eng::Vec3 p) {
  return {std::round(double(p.x) * 1000) / 1000, std::round(double(p.y) * 1000) / 1000};
}

nlohmann::json AreaIds(const std::vector<eng::Ref<AreaController>>& areas, const LevelIndex& index) {
  nlohmann::json out = nlohmann::json::array();
  // Areas that no longer exist are passed over, so the list can be shorter than the number of
  // areas recorded.
  for (const auto& a : areas)
    if (a) out.push_back(index.IdOf(a.Get()));
  return out;
}

// The ids of the characters riding on `vehicle` (its descendants that are characters of the level).
nlohmann::json PassengerIds(const eng::GameObject& vehicle, const LevelIndex& index) {
  nlohmann::json out = nlohmann::json::array();
  for (CharacterController* c : vehicle.GetComponentsInChildren<CharacterController>(true)) {
    std::string id = index.IdOf(c);
    if (!id.empty()) out.push_back(id);
  }
  return out;
}

// Puts the riders of `seats` aboard `vehicle` (keeping where they are) and lists every seat.
void BoardOccupants(AreaController* area, eng::Transform& vehicle, std::vector<SeatController*>& seats,
                    const std::string& vehicleName) {
  // Seats are added to the list without clearing it, so a caller can gather several areas into
  // one. A null area adds nothing.
  if (!area) return;
  for (const auto& ref : area->seats) {
    SeatController* seat = ref.Get();
    if (!seat) continue;
    seats.push_back(seat);
    // A rider already attached to the vehicle is left alone, so calling this for overlapping areas
    // neither moves nor logs anyone twice.
    if (CharacterController* occupant = seat->currentCharacter.Get();
        occupant && occupant->transform().parent() != &vehicle) {
      occupant->transform().SetParent(&vehicle, true);
      eng::Log::Info("Passenger " + occupant->gameObject().name + " boards " + vehicleName);
    }
  }
}

std::string MinutesSeconds(float seconds) {
  // Rounds up, so the clock reaches 0:00 only when no time is left: 64.2 seconds become 65 and
  // read "1:05". Negative values count as zero.
  int s = static_cast<int>(std::ceil(std::max(0.f, seconds)));
  std::string ss = std::to_string(s % 60);
  return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" + ss : ss);
}

}  // namespace

// ---- leaving vehicles

namespace leaving {

namespace {
// Marks a vehicle whose drawing orders were raised.
class DrawnAbove : public eng::Component {};
}  // namespace

// Has to run after the riders are attached, because it lifts what is under the vehicle at that
// moment. Adding the same amount to every order keeps the vehicle's parts, riders and labels in
// their order among themselves. The marker component prevents a second lift.
void DrawAboveBoard(eng::GameObject& vehicle) {
  if (vehicle.GetComponent<DrawnAbove>()) return;
  vehicle.AddComponent<DrawnAbove>();
  for (eng::SpriteRenderer* sr : vehicle.GetComponentsInChildren<eng::SpriteRenderer>(true))
    sr->sortingOrder += kLift;
  for (eng::TextMesh* text : vehicle.GetComponentsInChildren<eng::TextMesh>(true))
    text->sortingOrder += kLift;
}

// Returns how far the vehicle must travel along its own up direction to be fully out of view: the
// way to the screen edge plus its reach. At the origin, pointing up, with neither picture nor
// camera, the edge is 8 away and the reach is about 2.66 + 1.5, which gives roughly 12.16.
float DistanceOffScreen(const eng::GameObject& vehicle) {
  const eng::Transform& t = vehicle.transform();
  // Half the vehicle's length and width: its picture, or a taxi's size without one.
  eng::Vec2 half{1.5f, 2.2f};
  if (const auto* picture = vehicle.GetComponent<eng::SpriteRenderer>(); picture && picture->sprite) {
    eng::Vec3 scale = t.lossyScale();
    // The absolute value keeps a mirrored vehicle, with a negative scale, from getting a negative
    // size.
    half = {picture->sprite->size.x * std::abs(scale.x) * 0.5f,
            picture->sprite->size.y * std::abs(scale.y) * 0.5f};
  }
  // Passengers' heads and tags may reach a little past the picture.
  const float reach = std::sqrt(half.x * half.x + half.y * half.y) + 1.5f;
  // The view assumed when there is no main camera: 16 high and 9 wide, centred on the origin.
  float top = 8, bottom = -8, right = 4.5f, left = -4.5f;
  if (const eng::Camera* camera = eng::Camera::main()) {
    eng::Vec3 c = camera->transform().position();
    top = c.y + camera->orthographicSize;
    bottom = c.y - camera->orthographicSize;
    // orthographicSize is half the view's height, so half the width is that times the aspect: 8 *
    // 0.5625 = 4.5.
    right = c.x + camera->orthographicSize * camera->aspect();
    left = c.x - camera->orthographicSize * camera->aspect();
  }
  const eng::Vec3 p = t.position();
  const eng::Vec3 d = t.up();
  // Takes the nearest edge the vehicle is heading for. Heading (0.6, 0.8) from the origin in the
  // 16 by 9 view, the top is 8 / 0.8 = 10 away and the right side 4.5 / 0.6 = 7.5, so it leaves
  // after 7.5. A direction component close to zero is skipped, which avoids dividing by it.
  float exit = 1e9f;
  if (d.y > 1e-4f) exit = std::min(exit, (top - p.y) / d.y);
  if (d.y < -1e-4f) exit = std::min(exit, (bottom - p.y) / d.y);
  if (d.x > 1e-4f) exit = std::min(exit, (right - p.x) / d.x);
  if (d.x < -1e-4f) exit = std::min(exit, (left - p.x) / d.x);
  // No edge was found because the direction has no usable x or y part.
  if (exit > 1e8f) exit = 0;
  // A vehicle already past the edge gives a negative way, which counts as zero, so it still moves
  // by its reach.
  return std::max(0.f, exit) + reach;
}

}  // namespace leaving

// ---- LevelProp

void LevelProp::OnEnable() {
  if (!popOnEnable) return;
  eng::Transform& t = transform();
  // Ends a pulse or an earlier growing in first; two tweens would otherwise fight over the same
  // scale.
  eng::Tweens::Kill(&gameObject());
  t.SetLocalScale(eng::Vec3{0, 0, 0});
  eng::Tweens::Scale(t, fullScale, kPopInDuration).SetEase(eng::Ease::OutBack);
}

// Refits a sign only when its text differs from the one fitted last, so a steady sign costs one
// string compare. Props without a label or without a box are left as built.
void LevelProp::LateUpdate() {
  eng::TextMesh* text = label.Get();
  if (!text || labelBox.x <= 0 || text->text == fittedText_) return;
  // The original size is remembered before the first fit changes it. Measuring from the current
  // size instead would make the text smaller with every change.
  if (fullFontSize_ <= 0) fullFontSize_ = text->fontSize;
  fittedText_ = text->text;
  // One line when it fits at no less than kOneLineFont of the size, else wrapped, as large as fits.
  auto fits = [&](float factor, float wrap) {
    text->fontSize = fullFontSize_ * factor;
    text->wrapWidth = wrap;
    // The bounds have to be worked out anew for the size and wrap just set, or the check below
    // would judge the previous attempt.
    text->ForceUpdate();
    eng::Vec2 size = text->Bounds();
    return size.x <= labelBox.x + 1e-4f && size.y <= labelBox.y + 1e-4f;
  };
  // Sizes are tried from large to small in steps of 5 percent, so the first that fits is the
  // largest; a font of 0.3 is tried at 0.3, 0.285, 0.27 and so on. The small tolerance keeps the
  // last step from being lost to float rounding.
  for (float f = 1.f; f >= kOneLineFont - 1e-4f; f -= 0.05f)
    if (fits(f, 0)) return;
  // When even the smallest size does not fit, the text stays at that size, wrapped, and may reach
  // past the box.
  for (float f = 1.f; f >= kSmallestFont - 1e-4f; f -= 0.05f)
    if (fits(f, labelBox.x)) return;
}

// Does nothing for a prop that is already on, so it does not grow in a second time. For one that
// starts hidden, switching it on triggers the growing in through OnEnable.
void LevelProp::Show() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void LevelProp::Hide() {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}

void LevelProp::Pulse() {
  // A hidden prop is skipped, whether it is off itself or under something that is.
  if (!gameObject().activeInHierarchy()) return;
  eng::Transform& t = transform();
  eng::Tweens::Kill(&gameObject());
  // A pulse or growing in that was cut short leaves the scale somewhere in between, so the new
  // pulse starts from the full size.
  t.SetLocalScale(fullScale);
  eng::Tweens::NewSequence(&gameObject())
      .Append(eng::Tweens::Scale(t, fullScale * kPulseScale, kPulseDuration).SetEase(eng::Ease::OutQuad))
      .Append(eng::Tweens::Scale(t, fullScale, kPulseDuration).SetEase(eng::Ease::InQuad));
}

// ---- AreaDependencyManager

void AreaDependencyManager::OnEnable() {
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* a) { CheckDependencies(a); });
}

void AreaDependencyManager::OnDisable() { subscription_.Reset(); }

// Every link triggered by this area reacts, in list order. There is no once-only flag: each
// further completion of the area fires its links again and is counted.
void AreaDependencyManager::CheckDependencies(AreaController* completedArea) {
  if (!completedArea) return;
  // Only adds zeros for links that have no count yet; counts already made are kept.
  firedCounts.resize(areaLinks.size(), 0);
  // An invoked action can lead to this component being destroyed, so the reference is checked
  // after each call before any member is touched.
  eng::Ref<AreaDependencyManager> alive = this;
  // Calls may change the level; the links are read as they were.
  std::vector<AreaLink> links = areaLinks;
  for (size_t i = 0; i < links.size(); ++i) {
    const AreaLink& link = links[i];
    if (link.triggerArea.Get() != completedArea) continue;
    // The target is switched on before the calls run, so an action such as Pulse finds it active.
    if (eng::GameObject* target = link.targetObjectToActivate.Get(); target && !target->activeSelf())
      target->SetActive(true);
    eng::Log::Info("Area " + AreaLabel(completedArea) + " is complete: its linked scenery reacts");
    if (!link.onActivate.empty()) link.onActivate.Invoke(completedArea->world());
    if (!alive) return;
    if (i < firedCounts.size()) ++firedCounts[i];
  }
}

// Before the first completion firedCounts is still empty, which is why a link without a count
// reports 0.
void AreaDependencyManager::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  nlohmann::json links = nlohmann::json::array();
  for (size_t i = 0; i < areaLinks.size(); ++i) {
    const AreaLink& link = areaLinks[i];
    eng::GameObject* target = link.targetObjectToActivate.Get();
    links.push_back({{"triggerArea", link.triggerArea ? nlohmann::json(index.IdOf(link.triggerArea.Get()))
                                                      : nlohmann::json(nullptr)},
                     {"target", target ? nlohmann::json(target->name) : nlohmann::json(nullptr)},
                     {"active", target && target->activeSelf()},
                     {"fired", i < firedCounts.size() ? firedCounts[i] : 0}});
  }
  out["links"] = links;
}

// ---- CharacterSpawner

void CharacterSpawner::OnEnable() {
  // A spawner that has fired does not listen again when its object is switched off and on.
  if (fired_) return;
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* a) { OnAreaCompleted(a); });
}

void CharacterSpawner::OnDisable() { subscription_.Reset(); }

void CharacterSpawner::OnAreaCompleted(AreaController* completedArea) {
  if (fired_ || !completedArea || completedArea != triggerArea.Get()) return;
  // Set before anyone is released, so a completion raised while a character wakes up cannot start
  // a second round.
  fired_ = true;
  eng::Log::Info(eng::Str("Area ", AreaLabel(completedArea), " is complete: ", charactersToSpawn.size(),
                          " new passenger(s) arrive"));
  for (size_t i = 0; i < charactersToSpawn.size(); ++i) {
    eng::Ref<eng::GameObject> character = charactersToSpawn[i];
    // The first passenger arrives at once and each later one waits its place in the list times
    // spawnDelay: with 0.5 that is 0, 0.5 and 1 second.
    if (i == 0) {
      if (character) Release(*character);
      continue;
    }
    // The delayed call can outlive the spawner or the character, so it holds references and checks
    // both before using them.
    eng::Ref<CharacterSpawner> self = this;
    eng::Tweens::DelayedCall(
        spawnDelay * float(i),
        [self, character] {
          if (self && character) self->Release(*character);
        },
        this)
        .SetUpdate(true);
  }
  subscription_.Reset();
}

void CharacterSpawner::Release(eng::GameObject& character) {
  // Waking up records where it stands as the spot a rejected drop returns it to.
  character.SetActive(true);
  eng::Transform& t = character.transform();
  t.SetLocalScale(eng::Vec3{0, 0, 0});
  // Grows to a scale of 1, whatever scale the character had before it was released.
  eng::Tweens::Scale(t, 1.f, animationDuration).SetEase(easeType).SetUpdate(true);
}

void CharacterSpawner::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  nlohmann::json released = nlohmann::json::array();
  for (const auto& go : charactersToSpawn) {
    // Released means switched on: there is no separate list, so passengers still waiting for their
    // delay are missing here.
    if (!go || !go->activeSelf()) continue;
    if (auto* c = go->GetComponent<CharacterController>()) released.push_back(index.IdOf(c));
  }
  out["triggerArea"] = triggerArea ? nlohmann::json(index.IdOf(triggerArea.Get())) : nlohmann::json(nullptr);
  out["fired"] = fired_;
  out["released"] = released;
}

// ---- TaxiMoveOut

void TaxiMoveOut::OnEnable() {
  if (left_) return;
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* a) { OnAreaCompleted(a); });
}

void TaxiMoveOut::OnDisable() { subscription_.Reset(); }

void TaxiMoveOut::OnAreaCompleted(AreaController* completedArea) {
  if (left_ || !completedArea || completedArea != triggerArea.Get()) return;
  // Set first, so that nothing below can make the taxi leave twice.
  left_ = true;
  subscription_.Reset();
  eng::Log::Info("Taxi " + gameObject().name + " is full and happy");
  eng::Log::Info("Taxi " + gameObject().name + " drives off");

  // The trigger area's passengers board; whatever the taxi itself carries leaves with it too.
  std::vector<SeatController*> seats;
  const std::string name = "taxi " + gameObject().name;
  BoardOccupants(completedArea, transform(), seats, name);
  // The trigger area need not be the taxi's own. The comparison keeps its seats from being
  // gathered twice when it is.
  if (auto* self = gameObject().GetComponent<AreaController>(); self && self != completedArea)
    BoardOccupants(self, transform(), seats, name);
  // Done before the drive starts, and with empty seats included, so the level stops counting on
  // any seat that is about to leave.
  if (LevelContainer* level = ContainerAbove(*this)) level->TakeOutOfPlay(seats);
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey("Horn");
  // After boarding, so that the passengers are lifted together with the taxi.
  leaving::DrawAboveBoard(gameObject());

  // Forwards (a short pull back, then off the screen).
  eng::Transform& t = transform();
  // Goes at least kDriveDistance, and further when the screen edge needs it. The goal is worked
  // out once, from where the taxi stands now.
  const eng::Vec3 to =
      t.position() + t.up() * std::max(kDriveDistance, leaving::DistanceOffScreen(gameObject()));
  // The passengers are children of the taxi by now, so moving its transform carries them along.
  // InBack gives the short pull back at the start.
  eng::Tweens::NewSequence(&gameObject())
      .AppendInterval(kWaitBeforeLeaving)
      .Append(eng::Tweens::Move(t, to, kDriveDuration).SetEase(eng::Ease::InBack));
}

void TaxiMoveOut::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  out["on"] = gameObject().name;
  out["position"] = Position(transform().position());
  out["left"] = left_;
  // Read from the objects under the taxi, so it also shows passengers attached before it leaves.
  out["passengers"] = PassengerIds(gameObject(), index);
}

// ---- TrainMoveOnlySeated

void TrainMoveOnlySeated::OnEnable() {
  // Without leaveWhenFull the train does not listen at all and leaves only when its time is up.
  if (left_ || !leaveWhenFull) return;
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* area) {
    if (!left_ && area && area == gameObject().GetComponent<AreaController>()) Depart(kWaitWhenFull);
  });
}

void TrainMoveOnlySeated::OnDisable() { subscription_.Reset(); }

// The timer runs in either case, so with leaveWhenFull the delay is the latest moment the train
// leaves.
void TrainMoveOnlySeated::Start() { StartRoutine(MoveTrainAfterDelay()); }

void TrainMoveOnlySeated::Update() {
  // Counts only for the sign and the reported time; the departure itself is timed by
  // MoveTrainAfterDelay.
  if (!left_) waited_ += world().time().deltaTime;
  if (eng::TextMesh* sign = departureSign.Get()) {
    std::string text = SignText();
    // Written only when the text changes, which for the countdown is about once a second.
    if (sign->text != text) sign->text = std::move(text);
  }
}

float TrainMoveOnlySeated::TimeLeft() const { return left_ ? 0.f : std::max(0.f, delayInSeconds - waited_); }

std::string TrainMoveOnlySeated::SignText() const {
  // Checked before left_, because a train that is gone has also left.
  if (gone_) return leftText;
  if (left_) return leavingText;
  static const std::string kToken = "{time}";
  const std::string time = MinutesSeconds(TimeLeft());
  std::string out = waitingText;
  // Replaces every {time} and goes on searching behind the inserted clock. With 9.3 seconds left,
  // "Leaves in {time}" becomes "Leaves in 0:10".
  for (size_t at = out.find(kToken); at != std::string::npos; at = out.find(kToken, at + time.size()))
    out.replace(at, kToken.size(), time);
  return out;
}

eng::Routine TrainMoveOnlySeated::MoveTrainAfterDelay() {
  co_await eng::WaitSeconds{delayInSeconds};
  // A full train may have left while this was waiting; the timer then ends without doing anything.
  if (!left_) Depart(0);
}

// Callers check left_ before calling. `wait` is the pause before moving: kWaitWhenFull for a full
// train, none when the time is up.
void TrainMoveOnlySeated::Depart(float wait) {
  left_ = true;
  subscription_.Reset();
  eng::Log::Info("Train " + gameObject().name + " leaves with its seated passengers");
  std::vector<SeatController*> seats;
  for (const auto& ref : seatControllers) {
    SeatController* seat = ref.Get();
    if (!seat) continue;
    seats.push_back(seat);
    if (CharacterController* occupant = seat->currentCharacter.Get()) {
      eng::Transform& spot = seat->SeatTransform();
      // Attached to the seat and then set to its origin, so each passenger sits exactly on the
      // seat, while a taxi's riders stay where they are.
      occupant->transform().SetParent(&spot, true);
      occupant->transform().SetLocalPosition({0, 0, 0});
      // Kept for DescribeState, which lists these passengers rather than searching under the
      // train.
      passengers_.emplace_back(occupant);
    }
  }
  // Every seat of the train leaves with it, listed or not.
  if (auto* self = gameObject().GetComponent<AreaController>())
    for (const auto& ref : self->seats)
      if (ref) seats.push_back(ref.Get());
  if (LevelContainer* level = ContainerAbove(*this)) level->TakeOutOfPlay(seats);
  leaving::DrawAboveBoard(gameObject());
  // Update would write the same text on its next run; setting it here changes the sign at the
  // moment of departure.
  if (eng::TextMesh* sign = departureSign.Get()) sign->text = leavingText;

  eng::Transform& t = transform();
  const eng::Vec3 to =
      t.position() + t.up() * std::max(moveDistance, leaving::DistanceOffScreen(gameObject()));
  // Only the end of the move sets gone_, so the sign shows leavingText during the pause and the
  // drive, and leftText afterwards.
  eng::Tweens::NewSequence(&gameObject())
      .AppendInterval(wait)
      .Append(eng::Tweens::Move(t, to, moveDuration).SetEase(eng::Ease::InOutQuad))
      .OnComplete([this] { gone_ = true; });
}

void TrainMoveOnlySeated::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  out["on"] = gameObject().name;
  out["position"] = Position(transform().position());
  out["left"] = left_;
  nlohmann::json passengers = nlohmann::json::array();
  // Empty until the train departs, since passengers are recorded only then.
  for (const auto& c : passengers_)
    if (c) passengers.push_back(index.IdOf(c.Get()));
  out["passengers"] = passengers;
  out["delayInSeconds"] = delayInSeconds;
  out["timeLeft"] = std::round(double(TimeLeft()) * 100) / 100;
  out["sign"] = departureSign ? nlohmann::json(departureSign->text) : nlohmann::json(nullptr);
}

// ---- LevelCompletionAnimator

void LevelCompletionAnimator::OnEnable() {
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* a) { HandleAreaCompletion(a); });
}

void LevelCompletionAnimator::OnDisable() { subscription_.Reset(); }

// Each area turns the object once, however often it is completed. Without an object to turn the
// area is not recorded either.
void LevelCompletionAnimator::HandleAreaCompletion(AreaController* completedArea) {
  eng::GameObject* turning = objectToRotate.Get();
  if (!completedArea || !turning) return;
  for (const auto& a : completedAreas)
    if (a.Get() == completedArea) return;
  completedAreas.emplace_back(completedArea);
  eng::Log::Info("Area " + AreaLabel(completedArea) + " is complete: " + turning->name + " turns");
  // Seated characters are attached to the turning object at their present place, so they turn with
  // it. This has to come before the tween starts.
  for (const auto& ref : completedArea->seats) {
    SeatController* seat = ref.Get();
    if (!seat) continue;
    if (CharacterController* occupant = seat->currentCharacter.Get())
      occupant->transform().SetParent(&turning->transform(), true);
  }
  ++completionStepCounter;
  eng::Tweens::Kill(turning);
  // The goal is counted from zero, not from the current angle, so cutting a running turn short
  // loses nothing: with 90 per step, the third area leads to 270 even if the second turn was
  // unfinished.
  eng::Tweens::Rotate(turning->transform(), rotationAnglePerStep * float(completionStepCounter),
                      rotationDuration)
      .SetEase(rotationEase);
}

void LevelCompletionAnimator::ResetState() {
  completionStepCounter = 0;
  completedAreas.clear();
  if (eng::GameObject* turning = objectToRotate.Get()) {
    // A turn still running would otherwise carry on and overwrite the angle set below.
    eng::Tweens::Kill(turning);
    turning->transform().SetLocalRotation(0.f);
  }
}

void LevelCompletionAnimator::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  eng::GameObject* turning = objectToRotate.Get();
  out["objectToRotate"] = turning ? nlohmann::json(turning->name) : nlohmann::json(nullptr);
  out["angle"] = turning ? std::round(double(turning->transform().localRotation()) * 100) / 100 : 0.0;
  out["steps"] = completionStepCounter;
  out["completedAreas"] = AreaIds(completedAreas, index);
}

// ---- AreaCompletionTracker3D

void AreaCompletionTracker3D::OnEnable() {
  subscription_ = ListenToCompletedAreas(this, [this](AreaController* a) { HandleAreaCompletion(a); });
}

void AreaCompletionTracker3D::OnDisable() { subscription_.Reset(); }

// Puts the full count on the sign before any area is completed.
void AreaCompletionTracker3D::Start() { ResetTracker(); }

void AreaCompletionTracker3D::ResetTracker() {
  completedAreas.clear();
  UpdateText();
}

void AreaCompletionTracker3D::HandleAreaCompletion(AreaController* completedArea) {
  if (!completedArea) return;
  // An area completed again must not lower the count a second time.
  for (const auto& a : completedAreas)
    if (a.Get() == completedArea) return;
  completedAreas.emplace_back(completedArea);
  UpdateText();
}

std::string AreaCompletionTracker3D::FormattedText() const {
  static const std::string kToken = "{remaining}";
  // The size is cast to int so that the subtraction is done with signed numbers.
  const std::string count = std::to_string(totalAreasInLevel - static_cast<int>(completedAreas.size()));
  std::string out;
  size_t from = 0;
  // Searches textFormat and builds the result separately, so inserted digits are not scanned
  // again. With 4 areas and 1 completed, "{remaining} to go" becomes "3 to go"; a format without
  // the token comes back unchanged.
  for (size_t at = textFormat.find(kToken); at != std::string::npos; at = textFormat.find(kToken, from)) {
    out += textFormat.substr(from, at - from) + count;
    from = at + kToken.size();
  }
  return out + textFormat.substr(from);
}

void AreaCompletionTracker3D::UpdateText() {
  // Without a sign nothing is shown, but the areas are still counted.
  if (eng::TextMesh* text = displayText.Get()) text->text = FormattedText();
}

void AreaCompletionTracker3D::DescribeState(nlohmann::json& out, const LevelIndex& index) const {
  out["text"] = displayText ? nlohmann::json(displayText->text) : nlohmann::json(nullptr);
  out["counted"] = AreaIds(completedAreas, index);
}

// ---- named actions

void RegisterSetPieceActions() {
  // Every level that is built calls this, so the flag keeps each action from being registered more
  // than once in a process.
  static bool done = false;
  if (done) return;
  done = true;
  // Level files refer to actions by these strings, so renaming one here breaks the links that use
  // it.
  eng::ActionRegistry::Register<LevelProp>("Show", &LevelProp::Show);
  eng::ActionRegistry::Register<LevelProp>("Hide", &LevelProp::Hide);
  eng::ActionRegistry::Register<LevelProp>("Pulse", &LevelProp::Pulse);
  eng::ActionRegistry::Register<LevelCompletionAnimator>("ResetState", &LevelCompletionAnimator::ResetState);
  eng::ActionRegistry::Register<AreaCompletionTracker3D>("ResetTracker",
                                                         &AreaCompletionTracker3D::ResetTracker);
  eng::ActionRegistry::Register<AreaCompletionTracker3D>("UpdateText", &AreaCompletionTracker3D::UpdateText);
}

}  // namespace game
