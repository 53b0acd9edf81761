/*
 * Gates clicks on a button and keeps its graphic's stateTint matching its state. Click and
 * ApplyTint both ask IsInteractable, so the tint and the click follow one rule. The tint is
 * recomputed on every LateUpdate, so a change in a parent's CanvasGroup shows up without a
 * notification. The finders at the end look buttons up by object name or trailing path.
 */
#include "engine/ui/Button.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UiTree.hpp"

namespace eng {

bool GroupsAllowInteraction(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : CanvasGroupsOf(t->gameObject())) {
      // A disabled group is skipped whole, so its ignoreParentGroups does not stop the walk
      // either.
      if (!g->enabled()) continue;
      if (!g->interactable) return false;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested only after all groups on this object, so one that blocks interaction still counts
    // beside one that ignores parents.
    if (stop) break;
  }
  return true;
}

void Button::Awake() {
  if (!targetGraphic) {
    if (auto* img = gameObject().GetComponent<Image>())
      targetGraphic = img;
    else
      targetGraphic = gameObject().GetComponent<Graphic>();
  }
}

bool Button::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

void Button::Click() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::SetPressed(bool on) {
  pressed_ = on;
  ApplyTint();
}

void Button::LateUpdate() { ApplyTint(); }

void Button::OnDisable() {
  // Without this, a button disabled while held would come back showing pressedTint.
  pressed_ = false;
  if (Graphic* g = targetGraphic.Get()) g->stateTint = Color::White();
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  if (!IsInteractable())
    g->stateTint = disabledTint;
  else if (pressed_)
    g->stateTint = pressedTint;
  else
    g->stateTint = Color::White();
}

namespace {
// "Menu/Play" needs an object "Play" whose direct parent is "Menu"; higher ancestors are not
// checked, and a leading slash does not anchor the path at the root.
bool NameMatches(const GameObject& go, const std::string& path) {
  if (path.find('/') == std::string::npos) return go.name == path;
  // Match the trailing names of the path against the object and its parents.
  std::string rest = path;
  const Transform* t = &go.transform();
  while (!rest.empty()) {
    if (!t) return false;
    size_t cut = rest.rfind('/');
    std::string last = cut == std::string::npos ? rest : rest.substr(cut + 1);
    if (t->gameObject().name != last) return false;
    rest = cut == std::string::npos ? std::string() : rest.substr(0, cut);
    t = t->parent();
  }
  return true;
}
}  // namespace

// The first active, enabled match wins; otherwise the first match of any state, or null if there
// is none.
Button* FindButton(World& world, const std::string& objectName) {
  Button* fallback = nullptr;
  for (Button* b : world.FindObjectsOfType<Button>(true)) {
    if (!NameMatches(b->gameObject(), objectName)) continue;
    if (b->isActiveAndEnabled()) return b;
    if (!fallback) fallback = b;
  }
  return fallback;
}

std::vector<Button*> FindButtons(World& world, const std::string& objectName) {
  std::vector<Button*> out;
  for (Button* b : world.FindObjectsOfType<Button>(true))
    if (NameMatches(b->gameObject(), objectName)) out.push_back(b);
  return out;
}

}  // namespace eng
