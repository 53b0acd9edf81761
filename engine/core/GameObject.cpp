/*
 * Keeps each object's cached activity in step with its own flag and its parents, stamps component
 * changes and finds descendants by path. SetActive and re-parenting both go through
 * RefreshActivity, which carries the result down the tree. SetActive alone then reports to the
 * world, and only if the outcome changed.
 */
#include "engine/core/GameObject.hpp"

#include "engine/core/World.hpp"

namespace eng {

namespace {
uint64_t gComponentVersions = 0;
}  // namespace

GameObject::GameObject(World& world, std::string n)
    : name(std::move(n)), world_(world), transform_(*this), componentsVersion_(++gComponentVersions) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActivity() {
  const Transform* parent = transform_.parent();
  bool now = active_ && (!parent || parent->gameObject().activeInHierarchy_);
  // Children depend on this object only through this result, so an unchanged one ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) world_.startsPending_ = true;
  for (Transform* child : transform_.children()) child->gameObject().RefreshActivity();
}

void GameObject::HierarchyChanged() { RefreshActivity(); }

void GameObject::ComponentsChanged() { componentsVersion_ = ++gComponentVersions; }

void GameObject::SetActive(bool active) {
  if (active == active_) return;
  bool wasActive = activeInHierarchy();
  active_ = active;
  RefreshActivity();
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) world_.ActivationChanged(*this, nowActive);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ComponentsChanged();
  world_.OnAttached(raw);
}

GameObject* GameObject::FindChild(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  // The `<=` lets an empty last name be searched: "Panel/" looks under Panel for a child named "".
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (Transform* child : cur->transform_.children())
      if (child->gameObject().name == part && !child->gameObject().destroyPending_) {
        next = &child->gameObject();
        break;
      }
    // A missing name leaves null, which ends the loop and is returned.
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

}  // namespace eng
