/*
 * Runs coroutine routines in a world stepped by hand and checks in which frame, and at which place
 * in it, each kind of wait resumes. Components start the routines, and the probe's hook log shows
 * how resumes fall between Update and LateUpdate. A routine's frame must be freed when it
 * finishes, is stopped, or loses its object; a Guard inside the coroutine reports that. Routines
 * write through pointers into the test's locals, so those are declared before the World, whose
 * teardown destroys the routines still waiting.
 */
#include "engine/core/Routine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.hpp"
#include "engine/core/World.hpp"

using namespace eng;
using probe::HookLog;
using probe::Probe;
using probe::Take;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr float kStep = 1.f / 60;

void StepFrames(World& w, int frames, float dt = kStep) {
  for (int i = 0; i < frames; ++i) w.Step(dt);
}

// Sets a flag when the routine's frame is destroyed, finished or not.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

// Parameters are values and pointers because the coroutine keeps its own copies of them across the
// wait, whereas a reference to a caller's temporary would dangle.
template <class Wait>
Routine WaitAndCount(Wait wait, int* resumed, uint64_t* frame, bool* destroyed) {
  // Lives in the coroutine's frame, so its destructor runs both when the body ends and when the
  // frame is destroyed during the wait.
  Guard guard{destroyed};
  co_await wait;
  ++*resumed;
  if (World* w = World::Current()) *frame = w->time().frameCount;
}

struct Row {
  const char* name;
  // Builds a new routine for each run, since the places it writes to exist only inside the loop.
  std::function<Routine(int*, uint64_t*, bool*)> make;
  float timeScale;
  int frames;            // frames stepped after starting in frame 1
  int resumed;           // expected resumes by then
  uint64_t resumeFrame;  // frame it resumed in
};

TEST(Routines, EachKindOfWaitResumesWhenItsConditionHolds) {
  bool flag = false;
  // Half a second is 30 steps of 1/60, so a wait begun in frame 1 resumes in frame 31. A time
  // scale of 0 halts WaitSeconds but not WaitRealSeconds. The end-of-frame row steps no further
  // frames, because it resumes within frame 1 itself.
  const Row rows[] = {
      {"seconds", [](int* r, uint64_t* f, bool* d) { return WaitAndCount(WaitSeconds{0.5f}, r, f, d); }, 1,
       40, 1, 31},
      {"seconds frozen",
       [](int* r, uint64_t* f, bool* d) { return WaitAndCount(WaitSeconds{0.5f}, r, f, d); }, 0, 40, 0, 0},
      {"real seconds",
       [](int* r, uint64_t* f, bool* d) { return WaitAndCount(WaitRealSeconds{0.5f}, r, f, d); }, 0, 40, 1,
       31},
      {"zero seconds: next frame",
       [](int* r, uint64_t* f, bool* d) { return WaitAndCount(WaitSeconds{0}, r, f, d); }, 1, 3, 1, 2},
      {"next frame", [](int* r, uint64_t* f, bool* d) { return WaitAndCount(NextFrame{}, r, f, d); }, 1, 3, 1,
       2},
      {"end of frame", [](int* r, uint64_t* f, bool* d) { return WaitAndCount(EndOfFrame{}, r, f, d); }, 1, 0,
       1, 1},
      {"until",
       [&flag](int* r, uint64_t* f, bool* d) {
         // The flag is set in Update of frame 6 and the resume is expected in that same frame, so
         // the condition has to be tested after Update.
         return WaitAndCount(WaitUntil{[&flag] { return flag; }}, r, f, d);
       },
       1, 10, 1, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Everything a routine writes to outlives the world, whose teardown destroys the routines.
    HookLog log;
    int resumed = 0;
    uint64_t frame = 0;
    bool destroyed = false;
    World w;
    w.time().timeScale = row.timeScale;
    Probe* p = w.CreateObject("host")->AddComponent<Probe>("p", &log);
    // The rows share the flag, and an earlier row that ran past frame 6 has left it true.
    flag = false;
    p->on = [&](Probe& self, const std::string& hook) {
      if (hook == "Start") self.StartRoutine(row.make(&resumed, &frame, &destroyed));
      if (hook == "Update" && self.world().time().frameCount == 6) flag = true;
    };
    w.Step(kStep);  // frame 1: started in Start
    StepFrames(w, row.frames);
    EXPECT_EQ(resumed, row.resumed);
    EXPECT_EQ(frame, row.resumeFrame);
    EXPECT_EQ(destroyed, row.resumed == 1);  // a finished routine frees its frame
    // The frozen row is the one whose routine is still waiting, so it alone leaves a count of 1.
    EXPECT_EQ(w.routines().Count(), row.resumed == 1 ? 0u : 1u);
  }
}

// Logs through the host probe so the place of a resume in the frame shows.
Routine Inner(Probe* p) {
  p->log->push_back("inner start");
  co_await NextFrame{};
  p->log->push_back("inner next frame");
  co_await EndOfFrame{};
  p->log->push_back("inner end of frame");
}

Routine Outer(Probe* p) {
  p->log->push_back("outer start");
  // Starts Inner at once, and the caller goes on in the very pass in which Inner ends. That is why
  // "outer after inner" comes in the end-of-frame pass, right behind Inner's last line.
  co_await Inner(p);
  p->log->push_back("outer after inner");
  co_await EndOfFrame{};
  p->log->push_back("outer end of frame");
}

TEST(Routines, NestedRoutineRunsAsAStepOfItsCallerAtTheRightPlacesInTheFrame) {
  HookLog log;
  World w;
  Probe* p = w.CreateObject("host")->AddComponent<Probe>("p", &log);
  // Gets the probe's first hooks out of the way, so the logs below begin with the routine's own
  // lines.
  w.Step(kStep);
  Take(log);
  p->StartRoutine(Outer(p));  // runs at once up to its first wait
  EXPECT_THAT(Take(log), ElementsAre("outer start", "inner start"));
  w.Step(kStep);
  EXPECT_THAT(Take(log), ElementsAre("p:Update", "inner next frame", "p:LateUpdate", "inner end of frame",
                                     "outer after inner"));
  w.Step(kStep);  // waiting for the end of frame from inside the end-of-frame pass means the next frame's
  EXPECT_THAT(Take(log), ElementsAre("p:Update", "p:LateUpdate", "outer end of frame"));
  EXPECT_EQ(w.routines().Count(), 0u);
}

Routine Forever(int* ticks, bool* destroyed) {
  Guard guard{destroyed};
  for (;;) {
    co_await NextFrame{};
    ++*ticks;
  }
}

TEST(Routines, StopByHandleAndStopAll) {
  HookLog log;
  int a = 0, b = 0, c = 0;
  bool da = false, db = false, dc = false;
  World w;
  Probe* p = w.CreateObject("host")->AddComponent<Probe>("p", &log);
  Probe* q = w.CreateObject("other")->AddComponent<Probe>("q", &log);
  // Runs to its first wait without a tick, so each step afterwards adds exactly one.
  RoutineHandle ha = p->StartRoutine(Forever(&a, &da));
  p->StartRoutine(Forever(&b, &db));
  q->StartRoutine(Forever(&c, &dc));
  StepFrames(w, 2);
  EXPECT_EQ(a, 2);
  EXPECT_TRUE(w.routines().IsRunning(ha));

  p->StopRoutine(ha);
  // Stopping a waiting routine frees its frame at once, with no step in between.
  EXPECT_TRUE(da);
  EXPECT_FALSE(w.routines().IsRunning(ha));
  p->StopRoutine(ha);  // stopping a finished routine does nothing
  StepFrames(w, 1);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);

  p->StopAllRoutines();
  EXPECT_TRUE(db);
  StepFrames(w, 1);
  EXPECT_EQ(b, 3);
  // Two, one and one steps since the start; b missed the last of them and stays at 3.
  EXPECT_EQ(c, 4);  // another component's routine goes on
  EXPECT_FALSE(dc);
  EXPECT_EQ(w.routines().Count(), 1u);
}

// Takes a pointer to the handle because the handle is assigned only after StartRoutine returns, by
// which time the body has already run to its first wait. That wait must therefore come before the
// handle is read.
Routine StopsItself(Probe* p, RoutineHandle* self, bool* after, bool* destroyed) {
  Guard guard{destroyed};
  co_await NextFrame{};
  p->StopRoutine(*self);
  // The stop comes from inside the running body, which carries on to this wait and is not resumed
  // from it.
  co_await NextFrame{};
  *after = true;
}

TEST(Routines, ARoutineMayStopItself) {
  HookLog log;
  RoutineHandle h;
  bool after = false, destroyed = false;
  World w;
  Probe* p = w.CreateObject("host")->AddComponent<Probe>("p", &log);
  h = p->StartRoutine(StopsItself(p, &h, &after, &destroyed));
  // The first step resumes the routine and stops it; the other two would give a survivor time to
  // set after.
  StepFrames(w, 3);
  EXPECT_FALSE(after);
  EXPECT_TRUE(destroyed);
}

TEST(Routines, EndWhenTheirObjectIsDestroyedOrDeactivatedWhileWaiting) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    HookLog log;
    int resumed = 0;
    uint64_t frame = 0;
    bool destroyed = false;
    World w;
    GameObject* go = w.CreateObject("host");
    Probe* p = go->AddComponent<Probe>("p", &log);
    // The wait needs about 6 steps and only one passes before the object goes, so the routine is
    // still waiting then. The 20 steps that follow would be ample to resume it.
    p->StartRoutine(WaitAndCount(WaitSeconds{0.1f}, &resumed, &frame, &destroyed));
    w.Step(kStep);
    if (destroy)
      w.Destroy(go);
    else
      go->SetActive(false);
    StepFrames(w, 20);
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(w.routines().Count(), 0u);
    if (!destroy) {
      go->SetActive(true);  // a stopped routine does not come back
      StepFrames(w, 20);
      EXPECT_EQ(resumed, 0);
    }
  }
}

}  // namespace
