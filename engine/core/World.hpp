#pragma once
// The world: every scene object, the frame loop, scenes, templates, time, randomness, routines and tweens.
//
// One frame (Step):
//   1. systems' BeginFrame (input is polled and settled here)
//   2. pending Starts, then Update on active, enabled components in creation order
//   3. routines resume
//   4. tweens advance (scaled ones by the scaled step, real-time ones by the unscaled step)
//   5. LateUpdate; systems' Draw; end-of-frame routines; deferred destroys; a pending scene load
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"

namespace eng {

class TweenManager;

// Engine services that hook into the frame (input, drawing, audio). Owned elsewhere.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void BeginFrame(World&) {}
  virtual void Draw(World&) {}
  // After the components' OnApplicationPause (the app going to or coming back from the background).
  virtual void ApplicationPause(World&, bool /*paused*/) {}
};

// Builds an object tree under `parent` (may be null) and returns its root.
using Template = std::function<GameObject*(World&, GameObject* parent)>;
// Fills a freshly loaded scene.
using SceneBuilder = std::function<void(World&)>;
// A scene built in pieces, one a frame (see World::RegisterSceneInSteps).
struct SceneSteps {
  std::vector<SceneBuilder> steps;  // in order; each builds a piece of the scene
  // Built in one go once the old scene is gone, as a plain scene is (for a build that looks the old
  // scene's objects up, or must find it gone).
  bool afterTeardown = false;
};
using SceneStepsBuilder = std::function<SceneSteps(World&)>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world being run; set by the constructor, cleared by the destructor.
  static World* Current();

  Time& time() { return time_; }
  Random& random() { return random_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }

  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // ---- objects
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Deferred to the end of the frame. Destroying an object destroys its children.
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  // Objects marked persistent survive scene loads (roots only, as a whole tree).
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
  void RegisterTemplate(const std::string& name, Template tmpl);
  bool HasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
  // Null (and an error line) when no template of that name exists.
  GameObject* Instantiate(const std::string& templateName, GameObject* parent = nullptr);

  // By type: answered from a per-type list of live components (built at the first query for that
  // type, kept up to date as components are added and destroyed), so no lookup scans the world.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : TypeList<T>())
      if (Usable(c, includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : TypeList<T>())
      if (Usable(c, includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Calls `f(T*)` for each component FindObjectsOfType would list, without making the list.
  template <class T, class F>
  void ForEachObjectOfType(F&& f, bool includeInactive = false) const {
    for (Component* c : TypeList<T>())
      if (Usable(c, includeInactive)) f(static_cast<T*>(c));
  }
  // Every live component of type T (or derived from it), in creation order, active or not.
  // Valid until the next component is added or destroyed.
  template <class T>
  const std::vector<Component*>& TypeList() const {
    return ListFor(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
  }
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  GameObject* FindWithTag(const std::string& tag) const;
  // The first active object with this name.
  GameObject* Find(const std::string& name) const;
  std::vector<GameObject*> Roots() const;
  size_t ObjectCount() const;

  // ---- scenes
  void RegisterScene(const std::string& name, SceneBuilder builder);
  // A scene whose build is spread over frames: `steps` gives the pieces of one load. A LoadScene of it
  // builds one piece at the end of each frame, from the frame it was asked in, while the old scene plays
  // on: the pieces' objects wait switched off and unwoken (no hook runs, nothing draws or updates them).
  // At the end of the frame of the last piece the old scene is taken down and the new one woken, in the
  // order it was built, as a plain load does. LoadSceneNow builds every piece at once.
  void RegisterSceneInSteps(const std::string& name, SceneStepsBuilder steps);
  bool HasScene(const std::string& name) const {
    return scenes_.count(name) != 0 || steppedScenes_.count(name) != 0;
  }
  // Takes effect at the end of the frame; false (and an error line) for an unknown name.
  bool LoadScene(const std::string& name);
  // Loads at once; used to start the first scene.
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  // A load is building its pieces (the old scene is still the active one until it ends).
  bool SceneLoadUnderWay() const { return staged_ != nullptr || !pendingScene_.empty(); }
  OwnedEvent<World, const std::string&> sceneLoaded;

  // ---- frame
  void Step(float realSeconds);
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  // The last pause or resume sent (false until one is).
  bool applicationPaused() const { return applicationPaused_; }

 private:
  friend class GameObject;
  friend class Component;
  bool Usable(const Component* c, bool includeInactive) const {
    if (!c || c->destroyPending_ || c->gameObject().destroyPending_) return false;
    // A piece of a scene built in steps finds what it would with the old scene gone.
    if (inStagedPiece_ && !c->gameObject().building_ && !InPersistentTree(c->gameObject())) return false;
    return includeInactive || c->gameObject().activeInHierarchy();
  }
  static bool InPersistentTree(const GameObject& go);
  void OnAttached(Component* c);
  void Wake(GameObject& go);
  void WakeComponent(Component& c);
  void ActivationChanged(GameObject& go, bool nowActive);
  void DisableComponent(Component& c);
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void FlushDestroys();
  void ApplySceneLoad();
  void BuildStagedPiece();
  void DropStagedLoad();
  void BeginBuild();
  void EndBuild();
  template <class F>
  void ForEachComponent(F&& f);
  template <class F>
  void ForEachIn(const std::vector<Component*>& list, F&& f);
  using TypeTest = bool (*)(Component*);
  struct ComponentsOfType {
    TypeTest matches = nullptr;
    std::vector<Component*> items;
  };
  const std::vector<Component*>& ListFor(std::type_index type, TypeTest matches) const;
  void DropDestroyedFromLists();

  Time time_;
  Random random_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::vector<WorldSystem*> systems_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; nulls compacted at frame end
  std::vector<Component*> components_;                // creation order; nulls compacted at frame end
  // The components whose class has an Update (a LateUpdate), in creation order; nulls compacted with
  // components_.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<Ref<GameObject>> building_;
  int buildDepth_ = 0;
  std::map<std::string, Template> templates_;
  std::map<std::string, SceneBuilder> scenes_;
  std::map<std::string, SceneStepsBuilder> steppedScenes_;
  // A load of a stepped scene under way: its pieces so far, their roots (each with the active flag its
  // builder gave it; they wait switched off) and every object built, in build order.
  struct StagedLoad {
    std::string name;
    SceneSteps steps;
    size_t next = 0;
    std::vector<std::pair<Ref<GameObject>, bool>> roots;
    std::vector<Ref<GameObject>> built;
  };
  std::unique_ptr<StagedLoad> staged_;
  bool loadingNow_ = false;
  bool inStagedPiece_ = false;  // a step of a stepped scene is running
  std::string activeScene_;
  std::string pendingScene_;
  bool compactNeeded_ = false;
  // A component may be due its Start: something woke, was enabled or switched on since the last pass.
  bool startsPending_ = true;
  bool applicationPaused_ = false;
  mutable std::unordered_map<std::type_index, ComponentsOfType> byType_;
  // For each class of component attached so far, the lists of byType_ it belongs in (a class's answer
  // to every type test is the same for all its objects); forgotten when byType_ gains a list.
  mutable std::unordered_map<std::type_index, std::vector<ComponentsOfType*>> listsOfClass_;
  std::vector<const Component*> dead_;  // freed since the lists were last cleaned
};

}  // namespace eng
