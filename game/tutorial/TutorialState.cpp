// The tutorials' part of the runner's state.
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "game/tutorial/Tutorials.hpp"

namespace game {

// Takes one snapshot of the running step. The manager may not exist, so its pointer is tested
// before every use, and the step pointer is read at once because it points into the manager's own
// list.
void DescribeTutorialState(const StateContext&, nlohmann::json& s) {
  InteractiveTutorialManager* tutorial = InteractiveTutorialManager::Instance.Get();
  const InteractiveTutorialManager::TutorialStep* step = tutorial ? tutorial->CurrentStep() : nullptr;
  // The key is written either way, as null when nothing runs; "target" is null for a step without
  // a button.
  s["tutorial"] = tutorial && tutorial->IsRunning() && step
                      ? nlohmann::json{{"level", tutorial->runningLevel},
                                       {"step", tutorial->currentStepIndex},
                                       {"text", step->instructionText},
                                       {"target", step->targetButton
                                                      ? nlohmann::json(step->targetButton->gameObject().name)
                                                      : nlohmann::json(nullptr)}}
                      : nlohmann::json(nullptr);
}

}  // namespace game
