/*
 * Plays poses by trigger: firing one records it first, then, only if a callable pose is set, kills
 * the tweens targeted at this animator and starts the new pose's.
 */
#include "engine/anim/Animator.hpp"

#include "engine/tween/Tween.hpp"

namespace eng {

void Animator::SetTrigger(const std::string& name) {
  lastTrigger_ = name;
  ++triggerCount_;
  ++counts_[name];
  auto it = poses_.find(name);
  // Leaves the previous pose's tweens running.
  if (it == poses_.end() || !it->second) return;
  StopPose();
  // A copy: the pose may replace itself while it runs.
  Pose pose = it->second;
  pose(*this);
}

void Animator::SetPose(const std::string& trigger, Pose pose) { poses_[trigger] = std::move(pose); }

int Animator::TriggerCount(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

void Animator::StopPose() { Tweens::Kill(this); }

void Animator::OnDestroy() { StopPose(); }

}  // namespace eng
