/*
 * Passes scene requests on to the world, sets a text's sorting order, and walks the object tree to
 * re-enable behaviours. The public EnableBehaviours starts at the world's roots and the private
 * overload recurses from each.
 */
#include "game/flow/SceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Graphic.hpp"

namespace game {

void SceneController::LoadScene(const std::string& sceneName) {
  eng::Log::Info("Loading scene " + sceneName);
  world().LoadScene(sceneName);
}

void BackButton::GoToGame() { world().LoadScene("Game"); }

void SetTextSorting::Start() {
  if (auto* text = gameObject().GetComponent<eng::TextMesh>()) text->sortingOrder = kOrder;
}

namespace {
void EnableBehaviours(eng::GameObject& go) {
  // An inactive object ends the walk here, so its whole subtree keeps its switches, even children
  // that are themselves active.
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    // The casts match derived classes too, so any kind of renderer, camera, collider or graphic is
    // passed over.
    if (dynamic_cast<eng::Renderer*>(c.get()) || dynamic_cast<eng::Camera*>(c.get()) ||
        dynamic_cast<eng::Collider2D*>(c.get()) || dynamic_cast<eng::Graphic*>(c.get()))
      continue;
    c->SetEnabled(true);
  }
  for (eng::Transform* child : go.transform().children()) EnableBehaviours(child->gameObject());
}
}  // namespace

void EnableBehaviours(eng::World& world) {
  for (eng::GameObject* root : world.Roots()) EnableBehaviours(*root);
}

}  // namespace game
