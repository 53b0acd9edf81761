#pragma once
// A component that writes every hook it receives into a shared log as "name:Hook", and can run a test's
// action inside any hook.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.hpp"

namespace probe {

using HookLog = std::vector<std::string>;

struct Probe : eng::Component {
  Probe(std::string n, HookLog* l) : name(std::move(n)), log(l) {}
  std::string name;
  HookLog* log;
  std::function<void(Probe&, const std::string& hook)> on;  // runs after the hook is logged

  void Awake() override { Hit("Awake"); }
  void OnEnable() override { Hit("OnEnable"); }
  void Start() override { Hit("Start"); }
  void Update() override { Hit("Update"); }
  void LateUpdate() override { Hit("LateUpdate"); }
  void OnDisable() override { Hit("OnDisable"); }
  void OnDestroy() override { Hit("OnDestroy"); }

  void Hit(const std::string& hook) {
    log->push_back(name + ":" + hook);
    if (on) on(*this, hook);
  }
};

// Returns the log so far and clears it.
inline HookLog Take(HookLog& l) { return std::exchange(l, {}); }

}  // namespace probe
