/*
 * Forwards a component's requests to its owner and world, and turns enabled changes into Awake,
 * OnEnable and OnDisable, with flags keeping each enable paired with one disable.
 */
#include "engine/core/Component.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"

namespace eng {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Set before the early return, so enabling under an inactive or unfinished object also raises
  // it.
  if (on && owner_) owner_->world().startsPending_ = true;
  if (!owner_ || owner_->building_ || !owner_->activeInHierarchy()) return;
  if (on) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    // Checked again because Awake may itself have called SetEnabled.
    if (!enableNotified_ && enabled_) {
      enableNotified_ = true;
      OnEnable();
    }
  } else if (enableNotified_) {
    enableNotified_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return world().routines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { world().routines().Stop(handle); }
void Component::StopAllRoutines() { world().routines().StopAll(this); }

}  // namespace eng
