#pragma once
// A scene object: name, tag, active flag, a Transform and an ordered list of components. Owned by its world.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

class World;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }

  bool activeSelf() const { return active_; }
  // Kept up to date as this object or one above it is switched or moved (no walk up the parents).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating wakes components that never woke; deactivating disables them and stops their routines.
  void SetActive(bool active);
  bool persistent() const { return persistent_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Adds a component; it wakes at once when the object is active and not being built.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    raw->hooks_ = Component::HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth first in hierarchy order.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(*this, includeInactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Goes up whenever a component is added to this object or marked for destruction; a number from one
  // counter for every object, so a new object at a freed address never repeats an old one's.
  uint64_t componentsVersion() const { return componentsVersion_; }

  // A slot where a subsystem keeps its own typed view of this object's components (so a walk need not
  // test every component's type each frame), rebuilt by that subsystem when componentsVersion moves.
  struct TypedView {
    virtual ~TypedView() = default;
    uint64_t version = 0;
  };
  TypedView* typedView() const { return typedView_.get(); }
  void SetTypedView(std::unique_ptr<TypedView> view) const { typedView_ = std::move(view); }

  // A descendant by a '/'-separated path of names, e.g. "Panel/Claim".
  GameObject* FindChild(const std::string& path) const;

 private:
  template <class T>
  static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (auto& c : go.components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (Transform* child : go.transform_.children())
      CollectInChildren<T>(child->gameObject(), includeInactive, out);
  }
  void Attach(std::unique_ptr<Component> c);
  // This object was re-parented: its activity and its descendants' follow the new parent.
  void HierarchyChanged();
  void RefreshActivity();
  void ComponentsChanged();

  World& world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  uint64_t componentsVersion_ = 0;
  mutable std::unique_ptr<TypedView> typedView_;
  bool persistent_ = false;
  bool building_ = false;  // created inside Instantiate or a scene build; wakes when the build ends
  bool destroyPending_ = false;
  bool stagedRoot_ = false;       // a root of a scene being built in pieces (World::RegisterSceneInSteps)
  bool inDestroyedTree_ = false;  // set by World::DestroyNow for the tree it is taking apart
  friend class World;
  friend class Component;
  friend class Transform;
};

}  // namespace eng
