#pragma once
// An animation controller driven by named triggers. Each trigger may have a pose: a function that starts
// the tweens of that pose. Firing a trigger stops the tweens of the previous pose (every pose tween is
// targeted at the animator) and starts the new one at once.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.hpp"

namespace eng {

class Animator : public Component {
 public:
  // Starts the tweens of one pose; they must be targeted at the animator (SetTarget(&animator)).
  using Pose = std::function<void(Animator&)>;

  // Remembers the trigger and plays its pose, if one is set. A trigger without a pose is only recorded.
  void SetTrigger(const std::string& name);
  void SetPose(const std::string& trigger, Pose pose);
  bool HasPose(const std::string& trigger) const { return poses_.count(trigger) != 0; }

  // The latest trigger fired ("" before the first).
  const std::string& lastTrigger() const { return lastTrigger_; }
  // How many triggers have been fired in all, and how many of one name.
  int triggerCount() const { return triggerCount_; }
  int TriggerCount(const std::string& name) const;

  // Stops the running pose's tweens, leaving the animated objects where they are.
  void StopPose();

  void OnDestroy() override;

 private:
  std::map<std::string, Pose> poses_;
  std::map<std::string, int> counts_;
  std::string lastTrigger_;
  int triggerCount_ = 0;
};

}  // namespace eng
