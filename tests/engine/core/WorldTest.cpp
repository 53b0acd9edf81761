/*
 * Checks the world's frame: which hooks run and in what order, when destroyed objects really go,
 * how one scene replaces another, and what lookups return. Probe components write their name and
 * hook to a log, and Take hands the entries over and empties it, so an expectation covers just
 * what happened since the last Take. Waking and enabling happen at once on an active object, while
 * Start, the updates, destroys and LoadScene wait for Step. A raw pointer to a destroyed object is
 * therefore good only until the next Step, and the tests use Ref to look past that point.
 */
#include "engine/core/World.hpp"

#include "engine/core/Log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.hpp"

using namespace eng;
using probe::HookLog;
using probe::Probe;
using probe::Take;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr float kStep = 1.f / 60;

// ---- hooks

TEST(WorldHooks, FollowTheFrameInCreationOrder) {
  HookLog log;  // declared first: the world's teardown still writes to it
  World w;
  GameObject* a = w.CreateObject("a");
  a->AddComponent<Probe>("a", &log);
  w.CreateObject("b")->AddComponent<Probe>("b", &log);
  // No Step has run yet: each AddComponent sends Awake and OnEnable before it returns, so a is
  // through both before b exists.
  EXPECT_THAT(Take(log), ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"));

  w.Step(kStep);
  // The frame goes hook by hook and not object by object: everyone's Start, then everyone's
  // Update, then everyone's LateUpdate.
  EXPECT_THAT(Take(log),
              ElementsAre("a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"));
  w.Step(kStep);
  EXPECT_THAT(Take(log), ElementsAre("a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"));

  w.Destroy(a);
  EXPECT_THAT(log, IsEmpty());  // deferred to the end of the frame
  w.Step(kStep);
  // An object waiting for its destroy still gets this frame's Update and LateUpdate. That differs
  // from destroying a single component, which gets no more of them.
  EXPECT_THAT(Take(log), ElementsAre("a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnDisable",
                                     "a:OnDestroy"));
  w.Step(kStep);
  EXPECT_THAT(Take(log), ElementsAre("b:Update", "b:LateUpdate"));
}

TEST(WorldHooks, ComponentAddedDuringUpdateStartsNextFrameAndStartSeesEveryoneAwake) {
  HookLog log;
  World w;
  Probe* a = w.CreateObject("a")->AddComponent<Probe>("a", &log);
  // frameCount is 1 during the first Step, so the component is added once and not again in the
  // second frame.
  a->on = [&](Probe& p, const std::string& hook) {
    if (hook == "Update" && p.world().time().frameCount == 1)
      p.gameObject().AddComponent<Probe>("late", &log);
  };
  w.Step(kStep);
  // late wakes inside a's Update, but without its Start it gets no LateUpdate in this frame
  // either.
  EXPECT_THAT(Take(log), ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:Update", "late:Awake",
                                     "late:OnEnable", "a:LateUpdate"));
  w.Step(kStep);
  // The late Start comes before any Update of the new frame, even that of the older a.
  EXPECT_THAT(Take(log),
              ElementsAre("late:Start", "a:Update", "late:Update", "a:LateUpdate", "late:LateUpdate"));
}

// Classes with some of the per-frame hooks, one inheriting them, for the world's hook lists.
struct Logs : Component {
  // The log is borrowed, so it has to outlive the component and therefore the world.
  Logs(std::string n, HookLog* l) : name(std::move(n)), log(l) {}
  void Start() override { log->push_back(name + ":Start"); }
  std::string name;
  HookLog* log;
};
// Has Update but not LateUpdate, so it should appear in just one of the two passes.
struct Updates : Logs {
  using Logs::Logs;
  void Update() override { log->push_back(name + ":Update"); }
};
// Declares no hook of its own. It must still be updated, so a check for Update has to count an
// inherited override.
struct InheritsUpdate : Updates {
  using Updates::Updates;
};
// The counterpart to Updates: it takes part in the late pass and must be absent from the Update
// pass.
struct LateOnly : Logs {
  using Logs::Logs;
  void LateUpdate() override { log->push_back(name + ":LateUpdate"); }
};

TEST(WorldHooks, UpdateAndLateUpdateReachEveryClassThatHasThemInCreationOrder) {
  HookLog log;
  World w;
  GameObject* go = w.CreateObject("go");
  // quiet has neither per-frame hook, so after its Start it should never show up in the log again.
  go->AddComponent<Logs>("quiet", &log);
  go->AddComponent<LateOnly>("late", &log);
  auto* inherits = go->AddComponent<InheritsUpdate>("inherits", &log);
  go->AddComponent<Probe>("probe", &log);
  auto* updates = w.CreateObject("other")->AddComponent<Updates>("updates", &log);
  w.Step(kStep);
  // Only Probe logs Awake and OnEnable, which is why the others first appear at Start. Within each
  // pass the order follows creation across different classes and objects: inherits, probe,
  // updates.
  EXPECT_THAT(Take(log),
              ElementsAre("probe:Awake", "probe:OnEnable", "quiet:Start", "late:Start", "inherits:Start",
                          "probe:Start", "updates:Start", "inherits:Update", "probe:Update", "updates:Update",
                          "late:LateUpdate", "probe:LateUpdate"));
  inherits->SetEnabled(false);
  // This passes the component and not its object, so updates drops out of the very next Update
  // pass.
  w.Destroy(updates);
  w.Step(kStep);
  EXPECT_THAT(Take(log), ElementsAre("probe:Update", "late:LateUpdate", "probe:LateUpdate"));
  go->SetActive(false);
  w.Step(kStep);
  // OnDisable was logged by SetActive itself, and the Step after it added nothing.
  EXPECT_THAT(Take(log), ElementsAre("probe:OnDisable"));
  go->SetActive(true);
  inherits->SetEnabled(true);
  w.Step(kStep);
  // inherits comes back in its old place ahead of probe, although it was enabled last, and nobody
  // gets a second Start.
  EXPECT_THAT(Take(log), ElementsAre("probe:OnEnable", "inherits:Update", "probe:Update", "late:LateUpdate",
                                     "probe:LateUpdate"));
}

TEST(WorldHooks, ObjectCreatedInactiveWakesWhenFirstActivated) {
  HookLog log;
  World w;
  GameObject* go = w.CreateObject("sleeper");
  // Has to come before AddComponent, which would otherwise wake the probe at once.
  go->SetActive(false);
  go->AddComponent<Probe>("p", &log);
  // The child is itself switched on, yet it stays asleep because its parent is off.
  GameObject* child = w.CreateObject("child", go);
  child->AddComponent<Probe>("c", &log);
  w.Step(kStep);
  EXPECT_THAT(log, IsEmpty());

  go->SetActive(true);
  // Waking happens inside SetActive, parent before child, with each component's Awake followed
  // directly by its OnEnable.
  EXPECT_THAT(Take(log), ElementsAre("p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"));
  w.Step(kStep);
  EXPECT_THAT(Take(log),
              ElementsAre("p:Start", "c:Start", "p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate"));

  go->SetActive(false);
  EXPECT_THAT(Take(log), ElementsAre("p:OnDisable", "c:OnDisable"));
  w.Step(kStep);
  EXPECT_THAT(log, IsEmpty());
  go->SetActive(true);  // wakes only once
  EXPECT_THAT(Take(log), ElementsAre("p:OnEnable", "c:OnEnable"));
}

TEST(WorldHooks, InstantiateWakesTheWholeTreeAfterItIsBuilt) {
  HookLog log;
  World w;
  GameObject* holder = w.CreateObject("holder");
  w.RegisterTemplate("popup", [&](World& world, GameObject* parent) {
    GameObject* root = world.CreateObject("popup", parent);
    root->AddComponent<Probe>("root", &log);
    GameObject* panel = world.CreateObject("panel", root);
    panel->AddComponent<Probe>("panel", &log);
    GameObject* hidden = world.CreateObject("hidden", root);
    hidden->SetActive(false);
    hidden->AddComponent<Probe>("hidden", &log);
    // Marks the end of the builder in the log. Outside a template AddComponent would have woken
    // root and panel before this entry, so its place at the front shows that waking was held back.
    log.push_back("built");
    return root;
  });
  Probe* seen = nullptr;
  GameObject* root = w.Instantiate("popup", holder);
  ASSERT_NE(root, nullptr);
  // hidden is missing because its object was switched off while being built, so it doesn't wake
  // with the rest.
  EXPECT_THAT(Take(log),
              ElementsAre("built", "root:Awake", "root:OnEnable", "panel:Awake", "panel:OnEnable"));
  EXPECT_EQ(&root->transform().parent()->gameObject(), holder);
  seen = root->FindChild("panel")->GetComponent<Probe>();
  EXPECT_EQ(seen->name, "panel");
  // Without the flag, the search leaves out the switched-off hidden and finds root and panel. With
  // true it finds all three.
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 3u);

  LogCapture capture;
  // An unknown name gives null and an Error entry that carries the name.
  EXPECT_EQ(w.Instantiate("no such thing"), nullptr);
  EXPECT_TRUE(capture.Contains("no such thing", LogLevel::Error));
}

// ---- destroy

TEST(WorldDestroy, ObjectLivesUntilFrameEndAndItsRefIsEmptyAfter) {
  HookLog log;
  World w;
  GameObject* victim = w.CreateObject("victim");
  Ref<GameObject> ref(victim);
  // Refs to the object and to its component are both kept, since the two must empty together.
  Ref<Probe> probeRef(victim->AddComponent<Probe>("v", &log));
  Probe* killer = w.CreateObject("killer")->AddComponent<Probe>("k", &log);
  bool aliveInLateUpdate = false;
  killer->on = [&](Probe& p, const std::string& hook) {
    if (hook == "Update") p.world().Destroy(ref.Get());
    // LateUpdate comes after the destroy was asked for in the same frame. The check of ref comes
    // first, so probeRef isn't followed if the object has already gone.
    if (hook == "LateUpdate") aliveInLateUpdate = static_cast<bool>(ref) && probeRef->name == "v";
  };
  w.Step(kStep);
  EXPECT_TRUE(aliveInLateUpdate);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probeRef);
  // Only killer is left of the two objects.
  EXPECT_EQ(w.ObjectCount(), 1u);
  EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), 1u);
}

TEST(WorldDestroy, DestroyingAParentDestroysItsChildren) {
  HookLog log;
  World w;
  GameObject* parent = w.CreateObject("parent");
  parent->AddComponent<Probe>("p", &log);
  GameObject* child = w.CreateObject("child", parent);
  child->AddComponent<Probe>("c", &log);
  GameObject* grandchild = w.CreateObject("grandchild", child);
  grandchild->AddComponent<Probe>("g", &log);
  Ref<GameObject> childRef(child), grandRef(grandchild);
  GameObject* other = w.CreateObject("other");
  w.Step(kStep);
  // Throws away the entries of waking and the first frame, so that the next check starts with the
  // destroy.
  Take(log);

  w.Destroy(parent);
  // A step of zero seconds still runs a whole frame, including the destroys at its end.
  w.Step(0);
  // The three are handled as one tree: every OnDisable first, then every OnDestroy, parents ahead
  // of children in both rounds.
  EXPECT_THAT(Take(log), ElementsAre("p:Update", "c:Update", "g:Update", "p:LateUpdate", "c:LateUpdate",
                                     "g:LateUpdate", "p:OnDisable", "c:OnDisable", "g:OnDisable",
                                     "p:OnDestroy", "c:OnDestroy", "g:OnDestroy"));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  EXPECT_EQ(w.ObjectCount(), 1u);
  // Neither the destroyed parent nor any of its descendants may turn up as a root.
  EXPECT_EQ(w.Roots(), std::vector<GameObject*>{other});
}

TEST(WorldDestroy, DestroyingOneComponentKeepsItsObject) {
  HookLog log;
  World w;
  GameObject* go = w.CreateObject("go");
  Probe* first = go->AddComponent<Probe>("first", &log);
  go->AddComponent<Probe>("second", &log);
  w.Step(kStep);
  Take(log);
  w.Destroy(first);
  // No Step has run, so first still exists here, but the lookup already passes over it to second.
  EXPECT_EQ(go->GetComponent<Probe>()->name, "second");  // a destroyed component is no longer found
  w.Step(kStep);
  // A component waiting for its destroy gets no more frame hooks.
  EXPECT_THAT(Take(log),
              ElementsAre("second:Update", "second:LateUpdate", "first:OnDisable", "first:OnDestroy"));
  // The destroyed component has also left the object's own list, while the object lives on.
  EXPECT_EQ(go->components().size(), 1u);
}

TEST(WorldDestroy, TearingDownTheWorldSendsOnDestroyToEveryAwakeComponentOnce) {
  HookLog log;
  {
    // The inner block ends the world before the log, so that the entries written by its teardown
    // can be read afterwards.
    World w;
    GameObject* pending = w.CreateObject("pending");
    pending->AddComponent<Probe>("pending", &log);
    w.CreateObject("kept")->AddComponent<Probe>("kept", &log);
    GameObject* asleep = w.CreateObject("asleep");
    asleep->SetActive(false);
    asleep->AddComponent<Probe>("asleep", &log);
    w.Step(kStep);
    w.Destroy(pending);  // pending when the world goes
    Take(log);
  }
  // pending had its destroy asked for and then met the teardown, yet each hook reaches it once.
  // asleep never woke, so it gets neither OnDisable nor OnDestroy.
  EXPECT_THAT(log, ElementsAre("pending:OnDisable", "pending:OnDestroy", "kept:OnDisable", "kept:OnDestroy"));
  EXPECT_EQ(World::Current(), nullptr);
}

// ---- scenes

TEST(WorldScenes, LoadDestroysEverythingNotPersistentAtFrameEnd) {
  HookLog log;
  World w;
  std::vector<std::string> loaded;
  w.RegisterScene("Game",
                  [&](World& world) { world.CreateObject("board")->AddComponent<Probe>("board", &log); });
  w.RegisterScene("Menu", [&](World& world) {
    // Logged by the builder itself, so that its place relative to the old scene's OnDestroy can be
    // checked.
    log.push_back("build Menu");
    world.CreateObject("menu")->AddComponent<Probe>("menu", &log);
    EXPECT_EQ(world.Find("board"), nullptr);  // the old scene is gone before the new one is built
  });
  auto sub = w.sceneLoaded.Subscribe([&](const std::string& name) { loaded.push_back(name); });
  // Builds within the call, which is why board can be found a few lines further down without a
  // Step.
  ASSERT_TRUE(w.LoadSceneNow("Game"));
  GameObject* service = w.CreateObject("service");
  service->AddComponent<Probe>("service", &log);
  GameObject* serviceChild = w.CreateObject("child", service);
  w.DontDestroyOnLoad(serviceChild);  // marks the whole tree through its root
  Ref<GameObject> board(w.Find("board"));
  w.Step(kStep);
  Take(log);

  EXPECT_TRUE(w.LoadScene("Menu"));
  // LoadScene has only noted the request, so the old scene stays the active one until the end of
  // the frame.
  EXPECT_EQ(w.ActiveSceneName(), "Game");
  w.Step(kStep);
  // The old scene plays its frame to the end, is destroyed, and only then is Menu built and woken.
  // menu gets no Update in this frame, and service gets no OnDisable because it persists.
  EXPECT_THAT(Take(log),
              ElementsAre("board:Update", "service:Update", "board:LateUpdate", "service:LateUpdate",
                          "board:OnDisable", "board:OnDestroy", "build Menu", "menu:Awake", "menu:OnEnable"));
  EXPECT_FALSE(board);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  EXPECT_EQ(w.Find("service"), service);
  EXPECT_EQ(service->FindChild("child"), serviceChild);
  EXPECT_NE(w.Find("menu"), nullptr);
  // Both ways of loading report the scene's name, once each and in order.
  EXPECT_THAT(loaded, ElementsAre("Game", "Menu"));

  LogCapture capture;
  // An unknown scene is turned down at once, and the Step below shows that no load was left
  // pending.
  EXPECT_FALSE(w.LoadScene("Nowhere"));
  EXPECT_TRUE(capture.Contains("Nowhere", LogLevel::Error));
  w.Step(kStep);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
}

TEST(WorldScenes, ASceneBuiltInStepsWaitsUnseenWhileTheOldPlaysOnThenSwitchesInOneFrame) {
  HookLog log;
  World w;
  w.RegisterScene("Menu",
                  [&](World& world) { world.CreateObject("menu")->AddComponent<Probe>("menu", &log); });
  // Counts how often the list of steps is asked for, not how many steps are run.
  int loads = 0;
  w.RegisterSceneInSteps("Game", [&](World&) {
    ++loads;
    SceneSteps steps;
    // The steps run after this builder has returned, some of them frames later. They may capture
    // log, which outlives them, but not the local steps.
    steps.steps.push_back([&](World& world) {
      log.push_back("step 1");
      GameObject* board = world.CreateObject("board");
      board->AddComponent<Probe>("board", &log);
      // A child, so that the switch has a tree to wake as well as single objects.
      world.CreateObject("seat", board)->AddComponent<Probe>("seat", &log);
      GameObject* off = world.CreateObject("off");  // its builder leaves it switched off
      off->SetActive(false);
      off->AddComponent<Probe>("off", &log);
    });
    steps.steps.push_back([&](World& world) {
      log.push_back("step 2");
      // A piece finds what it would with the old scene gone: the pieces before it, not the old menu.
      EXPECT_EQ(world.FindObjectOfType<Probe>(true)->name, "board");
      // Built in the last step, so it shows that objects from different steps wake together.
      world.CreateObject("hud")->AddComponent<Probe>("hud", &log);
    });
    return steps;
  });
  ASSERT_TRUE(w.LoadSceneNow("Menu"));
  w.Step(kStep);
  Take(log);

  ASSERT_TRUE(w.LoadScene("Game"));
  w.Step(kStep);  // the first piece at the end of the frame it was asked in
  // There is no board:Awake after step 1: the piece exists but is kept asleep.
  EXPECT_THAT(Take(log), ElementsAre("menu:Update", "menu:LateUpdate", "step 1"));
  EXPECT_TRUE(w.SceneLoadUnderWay());
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  // The built piece is neither found nor updated; the old scene plays on.
  EXPECT_EQ(w.Find("board"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Probe>()->name, "menu");

  w.Step(kStep);  // the last piece, then the switch in the same frame
  // The old scene goes only after the last step, and then all the pieces wake in creation order.
  // off isn't among them.
  EXPECT_THAT(Take(log), ElementsAre("menu:Update", "menu:LateUpdate", "step 2", "menu:OnDisable",
                                     "menu:OnDestroy", "board:Awake", "board:OnEnable", "seat:Awake",
                                     "seat:OnEnable", "hud:Awake", "hud:OnEnable"));
  EXPECT_FALSE(w.SceneLoadUnderWay());
  EXPECT_EQ(w.ActiveSceneName(), "Game");
  ASSERT_NE(w.Find("board"), nullptr);
  EXPECT_NE(w.Find("board")->FindChild("seat"), nullptr);
  EXPECT_NE(w.Find("hud"), nullptr);
  ASSERT_EQ(w.Find("off"), nullptr);  // still switched off, as its builder left it
  w.Step(kStep);
  // The new scene's first frame is an ordinary one. The objects built a frame earlier have no head
  // start over hud.
  EXPECT_THAT(Take(log), ElementsAre("board:Start", "seat:Start", "hud:Start", "board:Update", "seat:Update",
                                     "hud:Update", "board:LateUpdate", "seat:LateUpdate", "hud:LateUpdate"));

  // Asked again while a load is under way, the newer load replaces it: its pieces go unwoken.
  ASSERT_TRUE(w.LoadScene("Game"));
  // Runs only the first of Game's two steps, so the load is half done when Menu is asked for.
  w.Step(kStep);
  Take(log);
  ASSERT_TRUE(w.LoadScene("Menu"));
  w.Step(kStep);
  // board, seat and hud here belong to the Game that was playing. The half-built copies never
  // woke, so they leave the world without a single entry.
  EXPECT_THAT(Take(log),
              ElementsAre("board:Update", "seat:Update", "hud:Update", "board:LateUpdate", "seat:LateUpdate",
                          "hud:LateUpdate", "board:OnDisable", "seat:OnDisable", "board:OnDestroy",
                          "seat:OnDestroy", "hud:OnDisable", "hud:OnDestroy", "menu:Awake", "menu:OnEnable"));
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  EXPECT_EQ(w.Find("board"), nullptr);
  // One for each of the two LoadScene calls for Game. The LoadSceneNow further down hasn't run
  // yet.
  EXPECT_EQ(loads, 2);

  // LoadSceneNow builds every piece at once, after the old scene is gone.
  ASSERT_TRUE(w.LoadSceneNow("Game"));
  // The order is the reverse of the stepped load: here menu is destroyed before step 1, there it
  // stayed until step 2 was done.
  EXPECT_THAT(Take(log),
              ElementsAre("menu:OnDisable", "menu:OnDestroy", "step 1", "step 2", "board:Awake",
                          "board:OnEnable", "seat:Awake", "seat:OnEnable", "hud:Awake", "hud:OnEnable"));
  EXPECT_FALSE(w.SceneLoadUnderWay());
}

// ---- lookups

struct Other : Component {};

TEST(WorldLookup, FindObjectOfTypeAndTagsSkipInactiveAndDestroyedObjects) {
  HookLog log;
  World w;
  GameObject* hidden = w.CreateObject("hidden");
  hidden->SetActive(false);
  Probe* hiddenProbe = hidden->AddComponent<Probe>("hidden", &log);
  hidden->tag = "Seat";
  GameObject* first = w.CreateObject("first");
  Probe* firstProbe = first->AddComponent<Probe>("first", &log);
  first->tag = "Seat";
  GameObject* second = w.CreateObject("second");
  Probe* secondProbe = second->AddComponent<Probe>("second", &log);
  second->tag = "Seat";
  w.CreateObject("untagged");

  EXPECT_EQ(w.FindObjectOfType<Probe>(), firstProbe);
  // hidden was created first, so it wins as soon as switched-off objects count.
  EXPECT_EQ(w.FindObjectOfType<Probe>(true), hiddenProbe);
  EXPECT_EQ(w.FindObjectOfType<Other>(), nullptr);
  EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{firstProbe, secondProbe}));
  EXPECT_EQ(w.FindGameObjectsWithTag("Seat"), (std::vector<GameObject*>{first, second}));
  // The first match in creation order that is switched on, so hidden is passed over despite its
  // tag.
  EXPECT_EQ(w.FindWithTag("Seat"), first);
  EXPECT_TRUE(second->CompareTag("Seat"));
  EXPECT_EQ(w.FindWithTag("Nothing"), nullptr);
  EXPECT_EQ(w.Find("hidden"), nullptr);

  // An object waiting for its destroy at frame end is no longer found.
  w.Destroy(first);
  // No Step has run since the destroy, so first still exists and is merely skipped.
  EXPECT_EQ(w.FindObjectOfType<Probe>(), secondProbe);
  EXPECT_EQ(w.FindWithTag("Seat"), second);
  EXPECT_EQ(w.Find("first"), nullptr);
  w.Step(kStep);
  // After the Step first is gone for good: even the search that takes in switched-off objects no
  // longer lists it.
  EXPECT_EQ(w.FindObjectsOfType<Probe>(true), (std::vector<Probe*>{hiddenProbe, secondProbe}));
}

}  // namespace

namespace {

// The pair gives lookups a base and a derived class. Other, used with them below, is visible
// because unnamed namespaces in one source file are the same namespace.
struct Base : Component {};
struct Derived : Base {};

// Each class of component remembers which type lists it belongs in: a list first asked for after objects
// of a class were attached still receives that class's later objects, and a base's list its derived ones.
TEST(WorldLookup, AListAskedForLateStillGetsLaterObjectsOfClassesSeenBefore) {
  World w;
  // Asking now makes the list for Base before any component exists, while those for Derived and
  // Other are first asked for later.
  EXPECT_TRUE(w.FindObjectsOfType<Base>().empty());
  Derived* d1 = w.CreateObject("d1")->AddComponent<Derived>();
  Other* o1 = w.CreateObject("o1")->AddComponent<Other>();
  EXPECT_EQ(w.FindObjectsOfType<Derived>(), (std::vector<Derived*>{d1}));  // a new list, after d1
  // d1 was attached when no list for Derived existed, so whatever was remembered for the class
  // then has to be brought up to date for d2 to arrive.
  Derived* d2 = w.CreateObject("d2")->AddComponent<Derived>();
  EXPECT_EQ(w.FindObjectsOfType<Derived>(), (std::vector<Derived*>{d1, d2}));
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{d1, d2}));
  EXPECT_EQ(w.FindObjectsOfType<Other>(), (std::vector<Other*>{o1}));
  Other* o2 = w.CreateObject("o2")->AddComponent<Other>();
  Base* b1 = w.CreateObject("b1")->AddComponent<Base>();
  EXPECT_EQ(w.FindObjectsOfType<Other>(), (std::vector<Other*>{o1, o2}));
  // b1 was created after both derived objects and comes last: order is by creation, not by class.
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{d1, d2, b1}));
  // b1 must not leak the other way, into the list of the class derived from its own.
  EXPECT_EQ(w.FindObjectsOfType<Derived>(), (std::vector<Derived*>{d1, d2}));
}

// The lookups by type answer from lists kept up to date as components come and go; the list for a
// type must see components added after its first query, drop destroyed ones (even when a new
// component takes the freed memory) and keep creation order.
TEST(WorldLookup, TypeListsFollowAddsDestroysAndDerivedTypes) {
  World w;
  EXPECT_TRUE(w.FindObjectsOfType<Base>().empty());  // the list exists from here on
  GameObject* a = w.CreateObject("a");
  Base* base = a->AddComponent<Base>();
  GameObject* b = w.CreateObject("b");
  Derived* derived = b->AddComponent<Derived>();
  Other* other = b->AddComponent<Other>();
  // derived appears in the lists of both its own class and its base, while other, on the same
  // object, belongs to neither.
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{base, derived}));
  EXPECT_EQ(w.FindObjectsOfType<Derived>(), (std::vector<Derived*>{derived}));
  EXPECT_EQ(w.FindObjectOfType<Other>(), other);

  w.Destroy(a);
  w.Step(kStep);
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{derived}));
  // Twenty rounds give the allocator many chances to reuse an address. A stale entry would show up
  // as an extra or missing Other.
  for (int round = 0; round < 20; ++round) {
    // Freed and remade at once: the new component may land at the address of the old one.
    GameObject* c = w.CreateObject("c");
    Other* o = c->AddComponent<Other>();
    EXPECT_EQ(w.FindObjectsOfType<Other>(), (std::vector<Other*>{other, o}));
    EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{derived}));
    // Destroys the component alone first, so the list must drop it while its object c still lives.
    // c itself follows a frame later.
    w.Destroy(o);
    w.Step(kStep);
    EXPECT_EQ(w.FindObjectsOfType<Other>(), (std::vector<Other*>{other}));
    w.Destroy(c);
    w.Step(kStep);
  }
  // After all those removals the list must still take new components, and put them at the end.
  Derived* late = w.CreateObject("late")->AddComponent<Derived>();
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{derived, late}));
  b->SetActive(false);
  // derived is left out only while its object is off. It keeps its place in the list, as the
  // search with true shows.
  EXPECT_EQ(w.FindObjectsOfType<Base>(), (std::vector<Base*>{late}));
  EXPECT_EQ(w.FindObjectsOfType<Base>(true), (std::vector<Base*>{derived, late}));
}

}  // namespace
