#include "game/flow/SceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/TextMesh.hpp"

namespace game {

void SceneController::LoadScene(const std::string& sceneName) {
  eng::Log::Info("Loading scene " + sceneName);
  world().LoadScene(sceneName);
}

void BackButton::GoToGame() { world().LoadScene("Game"); }

void SetTextSorting::Start() {
  if (auto* text = gameObject().GetComponent<eng::TextMesh>()) text->sortingOrder = kOrder;
}

}  // namespace game
