/*
 * Owns the scene objects and runs the frame. Step advances the clock, then goes through due
 * Starts, updates, routines, tweens, late updates and drawing, and after those carries out queued
 * destroys and scene loads. Destroy just marks and queues; DestroyNow and DestroyComponentNow take
 * things apart, leaving nulls in the lists so that a pass walking them by index is not disturbed,
 * and FlushDestroys squeezes the nulls out. Objects made between BeginBuild and EndBuild sleep
 * until the outermost EndBuild, which wakes them together.
 */
#include "engine/core/World.hpp"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "engine/core/Log.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {
namespace {
World* gCurrent = nullptr;
}

World::World()
    : routines_(std::make_unique<RoutineScheduler>(*this)), tweens_(std::make_unique<TweenManager>(&time_)) {
  gCurrent = this;
}

World::~World() {
  // Tear down everything with its hooks, children after parents' hooks, so references stay valid meanwhile.
  // Roots waiting for a deferred destroy go too (Roots() leaves them out).
  std::vector<Ref<GameObject>> roots;
  for (auto& g : objects_)
    if (g && !g->transform().parent()) roots.emplace_back(g.get());
  // Held as references because a hook run for one root may bring about the end of another.
  for (auto& r : roots)
    if (GameObject* g = r.Get()) DestroyNow(g);
  // The scheduler has to outlive the loop above, since DestroyNow stops routines through it.
  routines_.reset();
  tweens_.reset();
  objects_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() { return gCurrent; }

void World::AddSystem(WorldSystem* system) { systems_.push_back(system); }
void World::RemoveSystem(WorldSystem* system) { std::erase(systems_, system); }

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  // Components attached while the object is marked as building are not woken by OnAttached;
  // EndBuild finds the object through this list.
  if (buildDepth_ > 0) {
    raw->building_ = true;
    building_.push_back(raw);
  }
  return raw;
}

void World::OnAttached(Component* c) {
  components_.push_back(c);
  if (c->hooks_ & Component::kUpdateHook) updaters_.push_back(c);
  if (c->hooks_ & Component::kLateUpdateHook) lateUpdaters_.push_back(c);
  DropDestroyedFromLists();  // before the new one: it may sit where a destroyed one was
  // The first component of a class is tested against the existing type lists and the matches are
  // remembered, so later ones of that class go straight to their lists. typeid reads the dynamic
  // type, so the component must be fully constructed by now.
  auto [lists, added] = listsOfClass_.try_emplace(std::type_index(typeid(*c)));
  if (added)
    for (auto& [type, list] : byType_)
      if (list.matches(c)) lists->second.push_back(&list);
  for (ComponentsOfType* list : lists->second) list->items.push_back(c);
  GameObject& go = c->gameObject();
  // Outside a build, Awake and OnEnable run inside the attach call itself.
  if (!go.building_ && go.activeInHierarchy()) WakeComponent(*c);
}

// Awake runs at most once per component. Enabled state and activity are tested after it because
// Awake may switch either off, and enableNotified_ pairs each OnEnable with one OnDisable.
void World::WakeComponent(Component& c) {
  startsPending_ = true;
  if (c.destroyPending_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.enabled_ && !c.enableNotified_ && c.gameObject().activeInHierarchy()) {
    c.enableNotified_ = true;
    c.OnEnable();
  }
}

void World::Wake(GameObject& go) {
  // Components may add components while waking; index so the list can grow.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    WakeComponent(c);
    if (!go.activeInHierarchy()) return;  // a hook switched the object off
  }
}

void World::DisableComponent(Component& c) {
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    c.OnDisable();
  }
  // Comes after OnDisable so that a routine started by that hook is stopped as well.
  routines_->StopAll(&c);
}

void World::ActivationChanged(GameObject& go, bool nowActive) {
  if (nowActive) startsPending_ = true;
  // An object still being built gets no hooks for the change; EndBuild looks at its activity when
  // it wakes it.
  if (go.building_) return;
  if (nowActive) {
    Wake(go);
    // A child that is itself switched off stays inactive whatever its parent does, so its subtree
    // is skipped. Indexing allows hooks to add children during the walk.
    for (size_t i = 0; i < go.transform().children().size(); ++i) {
      GameObject& child = go.transform().children()[i]->gameObject();
      if (child.activeSelf()) ActivationChanged(child, true);
    }
  } else {
    for (auto& c : go.components_) DisableComponent(*c);
    for (size_t i = 0; i < go.transform().children().size(); ++i) {
      GameObject& child = go.transform().children()[i]->gameObject();
      if (child.activeSelf()) ActivationChanged(child, false);
    }
  }
}

// The object stays whole until FlushDestroys. The flag makes a second call do nothing and hides
// the object from the Find functions and Roots at once.
void World::Destroy(GameObject* go) {
  if (!go || go->destroyPending_) return;
  go->destroyPending_ = true;
  pendingDestroy_.push_back(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyPending_) return;
  c->destroyPending_ = true;
  if (c->owner_) c->owner_->ComponentsChanged();
  pendingComponentDestroy_.push_back(c);
}

// The mark goes on the topmost parent because a scene load decides by roots: keeping one object
// keeps its whole tree.
void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  Transform* t = &go->transform();
  while (t->parent()) t = t->parent();
  t->gameObject().persistent_ = true;
}

void World::DestroyComponentNow(Component* c) {
  DisableComponent(*c);
  if (c->awoken_) c->OnDestroy();
  // Stops again for routines that OnDestroy started after DisableComponent had stopped the earlier
  // ones.
  routines_->StopAll(c);
  GameObject& go = c->gameObject();
  auto it = std::find_if(go.components_.begin(), go.components_.end(), [c](auto& p) { return p.get() == c; });
  std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
  if (c->hooks_ & Component::kUpdateHook)
    std::replace(updaters_.begin(), updaters_.end(), c, static_cast<Component*>(nullptr));
  if (c->hooks_ & Component::kLateUpdateHook)
    std::replace(lateUpdaters_.begin(), lateUpdaters_.end(), c, static_cast<Component*>(nullptr));
  compactNeeded_ = true;
  // Type lists are cleaned later, by address, at the next attach or ListFor. The address must be
  // noted before the erase below frees the component.
  dead_.push_back(c);
  if (it != go.components_.end()) go.components_.erase(it);
  go.ComponentsChanged();
}

// The first request for a type scans all components; from then on OnAttached keeps the list up to
// date. The result refers to the live list, so it changes with later attaches and destroys.
const std::vector<Component*>& World::ListFor(std::type_index type, TypeTest matches) const {
  const_cast<World*>(this)->DropDestroyedFromLists();
  auto [it, added] = byType_.try_emplace(type);
  if (added) {
    listsOfClass_.clear();  // every class is tested against the new list at its next attach
    it->second.matches = matches;
    for (Component* c : components_)
      if (c && matches(c)) it->second.items.push_back(c);
  }
  return it->second.items;
}

void World::DropDestroyedFromLists() {
  if (dead_.empty()) return;
  // Only compares addresses: the components themselves are gone. A sorted list rather than a set: a
  // scene's unload frees hundreds at once.
  std::sort(dead_.begin(), dead_.end());
  for (auto& [type, list] : byType_)
    std::erase_if(list.items,
                  [this](Component* c) { return std::binary_search(dead_.begin(), dead_.end(), c); });
  dead_.clear();
}

// Takes a whole tree apart at once. Hooks run first, while all its objects still exist; then
// pointers to it are cleared from the world's lists, and memory is freed last.
void World::DestroyNow(GameObject* go) {
  if (!go) return;
  go->destroyPending_ = true;
  // Disable the whole tree first, then tell every component it is going, parents before children.
  if (go->activeInHierarchy()) {
    go->active_ = false;
    go->RefreshActivity();
    // The building mark is lifted for this one call, because ActivationChanged returns early on a
    // marked object and the OnDisable hooks would be lost.
    bool saved = go->building_;
    go->building_ = false;
    ActivationChanged(*go, false);
    go->building_ = saved;
  }
  std::vector<GameObject*> tree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    tree.push_back(g);
    for (Transform* child : g->transform().children()) collect(&child->gameObject());
  };
  // Depth first with the parent ahead of its children, which sets the order of the OnDestroy calls
  // below.
  collect(go);
  for (GameObject* g : tree) {
    g->destroyPending_ = true;
    g->ComponentsChanged();
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->destroyPending_ = true;
      // A component that never had Awake gets no OnDestroy, while one that is merely disabled
      // does.
      if (c->awoken_) c->OnDestroy();
      routines_->StopAll(c);
    }
  }
  // Takes the tree out of a surviving parent's child list, after the hooks so that they can still
  // see where they hung.
  go->transform().SetParent(nullptr, false);
  // The tree's objects are marked rather than looked up: every component and object of the world is
  // visited once for each tree taken apart (a scene's unload takes apart dozens).
  for (GameObject* g : tree) g->inDestroyedTree_ = true;
  for (Component*& c : components_)
    if (c && c->gameObject().inDestroyedTree_) {
      dead_.push_back(c);
      c = nullptr;
    }
  for (std::vector<Component*>* list : {&updaters_, &lateUpdaters_})
    for (Component*& c : *list)
      if (c && c->gameObject().inDestroyedTree_) c = nullptr;
  // Components of the entire tree go before the first object is freed, so a component's destructor
  // still finds the tree's objects in memory.
  for (GameObject* g : tree) {
    g->components_.clear();
    g->transform_.children_.clear();
    g->transform_.parent_ = nullptr;
  }
  for (auto& owned : objects_)
    if (owned && owned->inDestroyedTree_) owned.reset();
  compactNeeded_ = true;
}

void World::FlushDestroys() {
  // Hooks may queue further destroys, hence the loop. Each batch is moved out first so that the
  // list being walked cannot grow, and entries already gone with a parent read as empty.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyComponentNow(c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : objs)
      if (GameObject* g = r.Get()) DestroyNow(g);
  }
  if (compactNeeded_) {
    std::erase(components_, nullptr);
    std::erase(updaters_, nullptr);
    std::erase(lateUpdaters_, nullptr);
    std::erase_if(objects_, [](auto& p) { return p == nullptr; });
    compactNeeded_ = false;
  }
}

// The template's tree is complete before its first Awake runs. Inside an outer build the waking
// waits for that build's end.
GameObject* World::Instantiate(const Template& tmpl, GameObject* parent) {
  if (!tmpl) return nullptr;
  BeginBuild();
  GameObject* root = tmpl(*this, parent);
  EndBuild();
  return root;
}

void World::RegisterTemplate(const std::string& name, Template tmpl) { templates_[name] = std::move(tmpl); }

GameObject* World::Instantiate(const std::string& templateName, GameObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    Log::Error(Str("No template named \"", templateName, "\""));
    return nullptr;
  }
  Template t = it->second;  // the builder may register templates itself
  return Instantiate(t, parent);
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Moved out because the hooks below may start builds of their own, which fill building_ again.
  auto built = std::move(building_);
  building_.clear();
  // All marks are cleared before the first Wake, so when one object's Awake adds a component to
  // another object of the build, that component is woken normally.
  for (auto& r : built)
    if (GameObject* g = r.Get()) g->building_ = false;
  for (auto& r : built)
    if (GameObject* g = r.Get(); g && !g->destroyPending_ && g->activeInHierarchy()) Wake(*g);
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& g : objects_)
    if (g && !g->destroyPending_ && g->tag == tag && g->activeInHierarchy()) out.push_back(g.get());
  return out;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// With duplicate names the earliest created object wins, since objects_ keeps creation order.
// Inactive objects are not found.
GameObject* World::Find(const std::string& name) const {
  for (auto& g : objects_)
    if (g && !g->destroyPending_ && g->name == name && g->activeInHierarchy()) return g.get();
  return nullptr;
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> out;
  for (auto& g : objects_)
    if (g && !g->transform().parent() && !g->destroyPending_) out.push_back(g.get());
  return out;
}

size_t World::ObjectCount() const {
  size_t n = 0;
  for (auto& g : objects_)
    if (g && !g->destroyPending_) ++n;
  return n;
}

// A name lives in one of the two scene tables at a time; registering it either way replaces the
// other kind.
void World::RegisterScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
  steppedScenes_.erase(name);
}

void World::RegisterSceneInSteps(const std::string& name, SceneStepsBuilder steps) {
  steppedScenes_[name] = std::move(steps);
  scenes_.erase(name);
}

// Notes the request for the end of the step. A second call before then replaces the first, and an
// unknown name leaves an earlier request standing.
bool World::LoadScene(const std::string& name) {
  if (!scenes_.count(name) && !steppedScenes_.count(name)) {
    Log::Error(Str("No scene named \"", name, "\""));
    return false;
  }
  pendingScene_ = name;
  return true;
}

// The old scene's objects that are not persistent are gone when this returns, so a caller living
// in one of them would be freed in the middle of its call.
bool World::LoadSceneNow(const std::string& name) {
  if (!LoadScene(name)) return false;
  loadingNow_ = true;
  ApplySceneLoad();
  loadingNow_ = false;
  return true;
}

bool World::InPersistentTree(const GameObject& go) {
  const Transform* t = &go.transform();
  while (t->parent()) t = t->parent();
  return t->gameObject().persistent_;
}

void World::DropStagedLoad() {
  if (!staged_) return;
  std::unique_ptr<StagedLoad> dropped = std::move(staged_);
  for (auto& [root, active] : dropped->roots)
    if (GameObject* g = root.Get()) DestroyNow(g);  // never woken: no hook of theirs runs
  FlushDestroys();
}

// A plain scene is built in one go after the old one is torn down, and so is a stepped scene when
// loadingNow_ or afterTeardown is set. Otherwise a stepped scene is built one piece per call while
// the old scene keeps running.
void World::ApplySceneLoad() {
  if (!pendingScene_.empty()) {
    // The request is cleared before any hook or builder runs, so a LoadScene made by one of them
    // is kept for the next call.
    std::string name = std::exchange(pendingScene_, {});
    DropStagedLoad();  // a newer load replaces one under way
    if (auto stepped = steppedScenes_.find(name); stepped != steppedScenes_.end()) {
      SceneStepsBuilder make = stepped->second;  // a copy: a step may register scenes
      staged_ = std::make_unique<StagedLoad>();
      staged_->name = name;
      staged_->steps = make(*this);
      if (loadingNow_ || staged_->steps.afterTeardown) {
        std::unique_ptr<StagedLoad> whole = std::move(staged_);
        for (GameObject* root : Roots())
          if (!root->persistent_) DestroyNow(root);
        FlushDestroys();
        activeScene_ = name;
        BeginBuild();
        for (SceneBuilder& step : whole->steps.steps) step(*this);
        EndBuild();
        sceneLoaded.Raise(name);
        return;
      }
    } else {
      for (GameObject* root : Roots())
        if (!root->persistent_) DestroyNow(root);
      FlushDestroys();
      // Set between teardown and build: the old scene's last hooks still read the old name, the
      // builder reads the new one.
      activeScene_ = name;
      SceneBuilder builder = scenes_[name];
      BeginBuild();
      builder(*this);
      EndBuild();
      sceneLoaded.Raise(name);
      return;
    }
  }
  if (staged_) BuildStagedPiece();
}

void World::BuildStagedPiece() {
  StagedLoad& load = *staged_;
  if (load.next < load.steps.steps.size()) {
    SceneBuilder step = load.steps.steps[load.next++];
    // Raising the depth by hand collects the new objects in building_. EndBuild would wake them
    // while the old scene is still running.
    ++buildDepth_;  // what it makes waits unwoken; no EndBuild here
    inStagedPiece_ = true;
    step(*this);
    inStagedPiece_ = false;
    --buildDepth_;
    for (Ref<GameObject>& r : building_) {
      GameObject* g = r.Get();
      if (!g) continue;
      load.built.push_back(g);
      if (!g->transform().parent()) {
        // The root's own active flag is remembered and the root switched off, which hides the
        // unfinished scene from searches by name or tag until the swap.
        load.roots.emplace_back(g, g->activeSelf());
        g->SetActive(false);  // still building: no hook runs
      }
    }
    building_.clear();
  }
  // With three steps, the first two calls return here and the third builds its piece and goes on
  // to the swap in the same call.
  if (load.next < load.steps.steps.size()) return;

  // The last piece is built: the old scene goes, the new one wakes.
  std::unique_ptr<StagedLoad> done = std::move(staged_);
  // Roots() lists the staged roots along with the old ones, so they are marked to survive the
  // teardown.
  for (auto& [root, active] : done->roots)
    if (GameObject* g = root.Get()) g->stagedRoot_ = true;
  for (GameObject* root : Roots())
    if (!root->persistent_ && !root->stagedRoot_) DestroyNow(root);
  for (auto& [root, active] : done->roots)
    if (GameObject* g = root.Get()) g->stagedRoot_ = false;
  FlushDestroys();
  activeScene_ = done->name;
  // Active flags return while the objects still count as building, so no hook runs yet; the
  // EndBuild below wakes the scene as a whole.
  for (auto& [root, active] : done->roots)
    if (GameObject* g = root.Get(); g && g->transform().parent() == nullptr) g->SetActive(active);
  BeginBuild();
  building_ = std::move(done->built);
  EndBuild();
  sceneLoaded.Raise(done->name);
}

// Asks for awoken_ rather than started_, since the Start pass uses it to reach components that
// have not started. Nulls left by destroys are skipped.
template <class F>
void World::ForEachComponent(F&& f) {
  size_t n = components_.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || c->destroyPending_ || !c->enabled_ || !c->awoken_) continue;
    if (c->gameObject().building_ || !c->gameObject().activeInHierarchy()) continue;
    f(*c);
  }
}

// Requires started_, so a component created during an Update has no LateUpdate in that frame; its
// Start and first Update both come in the next step.
template <class F>
void World::ForEachIn(const std::vector<Component*>& list, F&& f) {
  size_t n = list.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || c->destroyPending_ || !c->enabled_ || !c->started_) continue;
    if (c->gameObject().building_ || !c->gameObject().activeInHierarchy()) continue;
    f(*c);
  }
}

void World::Step(float realSeconds) {
  time_.Advance(realSeconds);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame(*this);
  // Only after something woke, was enabled or switched on since the last pass can a Start be due.
  if (startsPending_) {
    startsPending_ = false;  // a Start that wakes or enables another sets it again
    ForEachComponent([](Component& c) {
      if (!c.started_) {
        // Set before the call, so a pass begun from inside Start does not start the component
        // twice.
        c.started_ = true;
        c.Start();
      }
    });
  }
  ForEachIn(updaters_, [](Component& c) { c.Update(); });
  routines_->Tick(false);
  tweens_->Advance(time_.deltaTime, time_.unscaledDeltaTime);
  ForEachIn(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Draw(*this);
  routines_->Tick(true);
  // Runs after the last hooks of the frame, so an object destroyed in Update is still there for
  // late updates of others and for drawing.
  FlushDestroys();
  ApplySceneLoad();
}

void World::SendApplicationPause(bool paused) {
  // Stored before the hooks run, so they already read the new state. Disabled and inactive
  // components are not told.
  applicationPaused_ = paused;
  ForEachComponent([paused](Component& c) { c.OnApplicationPause(paused); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->ApplicationPause(*this, paused);
}

void World::SendApplicationFocus(bool focused) {
  ForEachComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

}  // namespace eng
