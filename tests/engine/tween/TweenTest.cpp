/*
 * Tweens are checked by building a World, starting tweens on its objects, advancing it with Step
 * and comparing positions, scales, rotations and callback counts with values worked out by hand.
 * Step supplies the time, so results depend on the step lengths given and not on the machine's
 * clock. A tween made between steps advances in the next Step, while one made inside a frame's
 * Update or callback waits for the following frame. The checks go from easing curves and timing
 * through sequences and loops to killing, lifetime, time scale, rotation and callbacks that alter
 * tweens.
 */
#include "engine/tween/Tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.hpp"

using namespace eng;

namespace {

// Tolerance for values reached through float arithmetic partway along a curve. Checks that use
// EXPECT_EQ instead demand that a tween lands on its exact end value.
constexpr float kTol = 1e-4f;

void StepFrames(World& w, int frames, float dt) {
  for (int i = 0; i < frames; ++i) w.Step(dt);
}

// Angle in [0, 360).
float Wrap(float deg) {
  // fmod keeps the sign of its first argument, so a negative angle needs one more turn: -90 stays
  // -90 and becomes 270, while 450 gives 90 directly.
  float r = std::fmod(deg, 360.f);
  return r < 0 ? r + 360.f : r;
}

// ---- easing

struct EaseRow {
  // One curve with its expected outputs at 0, 25, 50 and 100 percent of the duration.
  Ease ease;
  float at0, at25, at50, at100;
};

TEST(TweenEase, ValuesAtGivenTimesThroughTheFrameLoop) {
  // The numbers follow from the formulas: OutQuad at a quarter is 1 - 0.75 * 0.75 = 0.4375, and
  // InOutSine there is (1 - cos(45 degrees)) / 2 = 0.1464466. OutBack is past 1 at half way, so a
  // tween that clamped its output to the range 0 to 1 would fail here.
  const EaseRow rows[] = {
      {Ease::Linear, 0, 0.25f, 0.5f, 1},
      {Ease::OutQuad, 0, 0.4375f, 0.75f, 1},
      {Ease::InOutSine, 0, 0.1464466f, 0.5f, 1},
      {Ease::OutBack, 0, 0.8174097f, 1.0876975f, 1},
  };
  for (const EaseRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.ease));
    EXPECT_NEAR(Evaluate(row.ease, 0), row.at0, kTol);
    EXPECT_NEAR(Evaluate(row.ease, 0.25f), row.at25, kTol);
    EXPECT_NEAR(Evaluate(row.ease, 0.5f), row.at50, kTol);
    EXPECT_NEAR(Evaluate(row.ease, 1), row.at100, kTol);

    // The same curve drives a real tween: x from 0 to 10 over 1 s, stepped by quarters.
    World w;
    GameObject* go = w.CreateObject("mover");
    // Starting from x = 0 and ending at 10 makes the position ten times the eased value, so the
    // same table serves both the function and the tween.
    Tweens::MoveX(go->transform(), 10, 1).SetEase(row.ease);
    const float expected[] = {row.at25, row.at50};
    for (float e : expected) {
      w.Step(0.25f);
      EXPECT_NEAR(go->transform().position().x, 10 * e, 1e-3f);
    }
    // Quarters are exact in binary, so four of them add up to exactly 1 s and the tween is
    // finished here without rounding error.
    StepFrames(w, 2, 0.25f);
    EXPECT_EQ(go->transform().position().x, 10.f);  // exactly the end value
  }
}

// An In curve is its Out partner turned by half a turn: in(t) = 1 - out(1 - t). For the quadratic
// pair at t = 0.3, in gives 0.09 and out(0.7) gives 0.91. An InOut curve has that symmetry with
// itself, which forces it through 0.5 at the middle.
TEST(TweenEase, EveryCurveStartsAtZeroEndsAtOneAndMirrorsItsPartner) {
  const Ease all[] = {Ease::Linear,   Ease::InQuad,     Ease::OutQuad,  Ease::InOutQuad, Ease::InCubic,
                      Ease::OutCubic, Ease::InOutCubic, Ease::InBack,   Ease::OutBack,   Ease::InOutBack,
                      Ease::InSine,   Ease::OutSine,    Ease::InOutSine};
  for (Ease e : all) {
    SCOPED_TRACE(static_cast<int>(e));
    // Exact comparison is deliberate: the ends must be precisely 0 and 1, or a finished tween
    // could rest slightly off its target.
    EXPECT_EQ(Evaluate(e, 0), 0.f);
    EXPECT_EQ(Evaluate(e, 1), 1.f);
    EXPECT_EQ(Evaluate(e, -1), 0.f);  // clamped
    EXPECT_EQ(Evaluate(e, 2), 1.f);
  }
  struct Pair {
    Ease in, out, inOut;
  };
  const Pair pairs[] = {{Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
                        {Ease::InSine, Ease::OutSine, Ease::InOutSine}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(static_cast<int>(p.in));
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f}) {
      EXPECT_NEAR(Evaluate(p.in, t), 1 - Evaluate(p.out, 1 - t), kTol);
      EXPECT_NEAR(Evaluate(p.inOut, t), 1 - Evaluate(p.inOut, 1 - t), kTol);
    }
    EXPECT_NEAR(Evaluate(p.inOut, 0.5f), 0.5f, kTol);
  }
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);  // back curves overshoot
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
}

// ---- timing

// Makes a 1 s tween in its first Update.
struct TweenMaker : Component {
  Tween made;
  int completed = 0;
  uint64_t madeInFrame = 0;
  void Update() override {
    // The handle is inactive both before the tween exists and after it ends, so the completion
    // count is needed too. Without it, a second tween would be made in the Update after the first
    // one finished.
    if (made.IsActive() || completed) return;
    madeInFrame = world().time().frameCount;
    made = Tweens::MoveX(transform(), 10, 1).SetEase(Ease::Linear).OnComplete([this] { ++completed; });
  }
};

TEST(TweenTiming, MadeInFrameNFinishesAfterSixtyMoreSixtiethSteps) {
  World w;
  auto* maker = w.CreateObject("maker")->AddComponent<TweenMaker>();
  // This step runs the Update that makes the tween, so none of its time counts towards the tween's
  // second.
  w.Step(1.f / 60);
  ASSERT_TRUE(maker->made.IsActive());
  EXPECT_EQ(maker->transform().position().x, 0.f);  // not advanced in the frame it was made
  // Fifty-nine steps leave the tween one sixtieth short. The next step has to finish it, so the
  // sum of sixty float steps must count as the full second.
  StepFrames(w, 59, 1.f / 60);
  EXPECT_TRUE(maker->made.IsActive());
  EXPECT_EQ(maker->completed, 0);
  w.Step(1.f / 60);
  EXPECT_FALSE(maker->made.IsActive());
  EXPECT_EQ(maker->completed, 1);
  EXPECT_EQ(maker->transform().position().x, 10.f);
  // Further frames must not repeat the completion callback.
  StepFrames(w, 5, 1.f / 60);
  EXPECT_EQ(maker->completed, 1);
}

TEST(TweenTiming, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
  World w;
  GameObject* go = w.CreateObject("mover");
  Tween t = Tweens::MoveX(go->transform(), 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  // The duration reported leaves the delay out: 1 s, not 1.5 s.
  EXPECT_FLOAT_EQ(t.Duration(), 1.f);
  go->transform().SetPosition({4, 1, 0});  // after making, before starting
  w.Step(0.25f);
  go->transform().SetPosition({6, 1, 0});  // still inside the delay
  w.Step(0.25f);
  EXPECT_FLOAT_EQ(go->transform().position().x, 6.f);
  // Half of the way from 6, the position when the delay ran out, to 10 is 8. A start value read
  // when the tween was made would give 5, and one read at the first move would give 7.
  w.Step(0.5f);
  EXPECT_FLOAT_EQ(go->transform().position().x, 8.f);
  EXPECT_FLOAT_EQ(go->transform().position().y, 1.f);  // MoveX leaves y alone
}

// ---- sequences

TEST(TweenSequence, AppendJoinInsertIntervalAndCallbackAtSeveralTimes) {
  World w;
  GameObject* a = w.CreateObject("a");
  GameObject* b = w.CreateObject("b");
  int calls = 0, mid = 0;
  Sequence s = Tweens::NewSequence(a);
  // Append places an element at the end of the timeline, Join starts one together with the element
  // appended last, and Insert uses a time counted from the start of the sequence. Joined and
  // inserted parts move the end only if they reach beyond it; here they finish at 0.5 and 0.75, so
  // the appended parts alone set the length: 1 + 0.5 + 1 = 2.5 s.
  s.Append(Tweens::MoveX(a->transform(), 10, 1).SetEase(Ease::Linear))                // 0 .. 1
      .Join(Tweens::Scale(a->transform(), 2.f, 0.5f).SetEase(Ease::Linear))           // 0 .. 0.5
      .AppendInterval(0.5f)                                                           // 1 .. 1.5
      .Append(Tweens::MoveY(a->transform(), 4, 1).SetEase(Ease::Linear))              // 1.5 .. 2.5
      .Insert(0.25f, Tweens::Rotate(b->transform(), 90, 0.5f).SetEase(Ease::Linear))  // 0.25 .. 0.75
      .AppendCallback([&] { ++calls; })                                               // 2.5
      .InsertCallback(0.6f, [&] { ++mid; });                                          // 2.5
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  EXPECT_EQ(w.tweens().ActiveCount(), 1u);  // its parts are driven by the sequence only

  struct Row {
    float time, x, y, scale, rot;
    int calls, mid;
  };
  // At 0.25 s the scale is half way from 1 to 2, and the rotation is just starting. At 0.5 s the
  // rotation is half done, at 45. The callback inserted at 0.6 s is first seen in the row for 1.0
  // s.
  const Row rows[] = {
      {0.25f, 2.5f, 0, 1.5f, 0, 0, 0}, {0.5f, 5, 0, 2, 45, 0, 0},  {1.0f, 10, 0, 2, 90, 0, 1},
      {1.5f, 10, 0, 2, 90, 0, 1},      {2.0f, 10, 2, 2, 90, 0, 1}, {2.5f, 10, 4, 2, 90, 1, 1},
  };
  float now = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.time);
    // Rows hold times since the start, so each step covers the difference. The steps are uneven,
    // and callbacks between two rows must still fire once.
    w.Step(r.time - now);
    now = r.time;
    EXPECT_NEAR(a->transform().position().x, r.x, kTol);
    EXPECT_NEAR(a->transform().position().y, r.y, kTol);
    EXPECT_NEAR(a->transform().localScale().x, r.scale, kTol);
    EXPECT_NEAR(b->transform().localRotation(), r.rot, kTol);
    EXPECT_EQ(calls, r.calls);
    EXPECT_EQ(mid, r.mid);
  }
  EXPECT_FALSE(s.IsActive());
  StepFrames(w, 3, 0.25f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mid, 1);
}

// The real-time setting is given to the outer sequence alone, and the inner one has to follow it.
// With a time scale of 0, a part that still used scaled time would stay at its start.
TEST(TweenSequence, NestedRealTimeSequenceRunsUnderTimeScaleZero) {
  World w;
  w.time().timeScale = 0;
  GameObject* a = w.CreateObject("a");
  int updates = 0;
  Sequence inner = Tweens::NewSequence(nullptr)
                       .AppendInterval(0.5f)
                       .Append(Tweens::MoveX(a->transform(), 4, 1).SetEase(Ease::Linear))
                       .OnUpdate([&] { ++updates; });
  Sequence outer = Tweens::NewSequence(nullptr)
                       .Append(Tweens::MoveY(a->transform(), 2, 0.5f))
                       .Append(inner)
                       .SetUpdate(true);
  // The outer move takes 0.5 s and the nested sequence 0.5 + 1 s, its interval included.
  EXPECT_FLOAT_EQ(outer.Duration(), 2.f);
  w.Step(1.f);  // 0.5 s into the inner sequence: the end of its interval
  EXPECT_EQ(a->transform().position().y, 2.f);
  EXPECT_EQ(a->transform().position().x, 0.f);
  w.Step(0.5f);
  EXPECT_NEAR(a->transform().position().x, 2.f, kTol);
  w.Step(0.5f);
  EXPECT_EQ(a->transform().position().x, 4.f);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_FALSE(inner.IsActive());
  // One update for each of the three steps, even the first, in which the nested sequence got
  // through its interval and moved nothing.
  EXPECT_EQ(updates, 3);
}

TEST(TweenValues, ValueAndColorPassThroughTheMiddleAndEndExactly) {
  World w;
  GameObject* owner = w.CreateObject("owner");
  std::vector<float> values;
  Color color{0, 0, 0, 1};
  // The setter runs once a step and not when the tween is made, which is why exactly two values,
  // 15 and 20, are collected.
  Tweens::Value(
      10, 20, 1, [&](float v) { values.push_back(v); }, owner)
      .SetEase(Ease::Linear);
  // The start colour comes from the getter and every result goes through the setter. Both capture
  // the local by reference, so it has to outlive the tween. Alpha runs downwards, from 1 to 0,
  // alongside the rising red and green.
  Tweens::ColorTo([&] { return color; }, [&](Color c) { color = c; }, Color{1, 0.5f, 0, 0}, 1, owner)
      .SetEase(Ease::Linear);
  w.Step(0.5f);
  EXPECT_NEAR(color.r, 0.5f, kTol);
  EXPECT_NEAR(color.g, 0.25f, kTol);
  EXPECT_NEAR(color.a, 0.5f, kTol);
  w.Step(0.5f);
  EXPECT_EQ(values, (std::vector<float>{15, 20}));
  EXPECT_EQ(color, (Color{1, 0.5f, 0, 0}));
  EXPECT_FALSE(Tweens::IsTweening(owner));
}

TEST(TweenSequence, LeftoverTimeOfAStepGoesToTheNextElementWhichReadsItsStartThen) {
  World w;
  GameObject* a = w.CreateObject("a");
  // The returned handle is dropped: the world keeps the sequence running without it.
  Tweens::NewSequence(nullptr)
      .Append(Tweens::MoveX(a->transform(), 10, 1).SetEase(Ease::Linear))
      .Append(Tweens::MoveX(a->transform(), 0, 1).SetEase(Ease::Linear));
  w.Step(0.75f);
  EXPECT_NEAR(a->transform().position().x, 7.5f, kTol);
  w.Step(0.75f);  // 0.25 s to finish the first, 0.5 s into the second, which starts from 10
  EXPECT_NEAR(a->transform().position().x, 5.f, kTol);
}

// ---- loops

TEST(TweenLoops, RestartAndYoyoPassOnTheRestOfAStep) {
  struct Row {
    LoopType type;
    float x[5];  // after each 0.6 s step of a 3-loop, 1 s, 0 -> 10 tween
  };
  // The steps end at 0.6, 1.2, 1.8, 2.4 and 3.0 s. At 1.2 s the second loop is 0.2 s old, so
  // Restart shows 2 and Yoyo, on its way back, shows 8. The third loop runs forward in both, so
  // both read 4 and then 10. Dropping the rest of a step at a loop's end would give 0 or 10 at 1.2
  // s.
  const Row rows[] = {{LoopType::Restart, {6, 2, 8, 4, 10}}, {LoopType::Yoyo, {6, 8, 2, 4, 10}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    World w;
    GameObject* go = w.CreateObject("looper");
    int done = 0;
    Tween t = Tweens::MoveX(go->transform(), 10, 1).SetEase(Ease::Linear).SetLoops(3, r.type).OnComplete([&] {
      ++done;
    });
    for (int i = 0; i < 5; ++i) {
      w.Step(0.6f);
      EXPECT_NEAR(go->transform().position().x, r.x[i], 1e-3f) << "step " << i;
    }
    // Completion is reported once for the whole tween, not once a loop.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST(TweenLoops, YoyoSequencePlaysBackwardsAndRestartRewinds) {
  struct Row {
    LoopType type;
    float x[8], y[8];  // every 0.5 s over two loops of a 2 s sequence
  };
  // Yoyo plays the elements in reverse order: at 2.5 s the sequence stands at 1.5 s, with y back
  // at 5 and x still 10. Restart at 2.5 s has x at 5 and y at 0, so rewinding must also reset the
  // element whose turn has not come. At 2.0 s, exactly on the boundary, both show the end of the
  // first loop.
  const Row rows[] = {
      {LoopType::Yoyo, {5, 10, 10, 10, 10, 10, 5, 0}, {0, 0, 5, 10, 5, 0, 0, 0}},
      {LoopType::Restart, {5, 10, 10, 10, 5, 10, 10, 10}, {0, 0, 5, 10, 0, 0, 5, 10}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    World w;
    GameObject* go = w.CreateObject("looper");
    Sequence s = Tweens::NewSequence(go)
                     .Append(Tweens::MoveX(go->transform(), 10, 1).SetEase(Ease::Linear))
                     .Append(Tweens::MoveY(go->transform(), 10, 1).SetEase(Ease::Linear))
                     .SetLoops(2, r.type);
    for (int i = 0; i < 8; ++i) {
      w.Step(0.5f);
      EXPECT_NEAR(go->transform().position().x, r.x[i], 1e-3f) << "step " << i;
      EXPECT_NEAR(go->transform().position().y, r.y[i], 1e-3f) << "step " << i;
    }
    EXPECT_FALSE(s.IsActive());
  }
}

TEST(TweenLoops, EndlessLoopRunsUntilKilledAndCompleteEndsOnAForwardLoop) {
  World w;
  GameObject* go = w.CreateObject("shaker");
  int done = 0;
  Tween t = Tweens::Rotate(go->transform(), 15, 0.15f)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo)
                .OnComplete([&] { ++done; });
  // Ten seconds make more than sixty loops of 0.15 s, so the tween is well into its back and forth
  // when it is checked.
  StepFrames(w, 600, 1.f / 60);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(Tweens::IsTweening(go));
  // An endless tween has no last loop, so Complete needs a rule for where to stop: at the end of a
  // forward loop, 15, and not back at 0. It also fires OnComplete once.
  t.Complete();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(go->transform().localRotation(), 15.f, kTol);
}

// One frame's step may be any length (a runner's time scale of 100 on a long wait): the loop count is
// worked out without overflowing, and a step over billions of loops costs a few, not billions.
TEST(TweenLoops, AStepOverBillionsOfLoopsEndsAtOnceWhereTheLoopsSay) {
  struct Row {
    const char* name;
    int loops;
    LoopType type;
    float duration, step;
    bool active;  // still running after the step
    float x;      // where it is then (-1: anywhere between 0 and 10)
  };
  // A step of 1e20 s over 0.25 s loops is 4e20 loops, more than a 64-bit integer holds. For the
  // finite rows the parity of the count decides the end: an odd number of yoyo loops stops at 10,
  // an even one at 0. A float cannot tell 1999999999 from 2000000000, so the parity has to come
  // from the integer count.
  const Row rows[] = {
      {"endless yoyo, a 1e20 s step", -1, LoopType::Yoyo, 0.25f, 1e20f, true, -1},
      {"endless restart, a 1e20 s step", -1, LoopType::Restart, 0.25f, 1e20f, true, -1},
      {"two billion 1 ms yoyo loops, a 1e9 s step", 1999999999, LoopType::Yoyo, 0.001f, 1e9f, false, 10},
      {"two billion 1 ms yoyo loops, even", 2000000000, LoopType::Yoyo, 0.001f, 1e9f, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    GameObject* go = w.CreateObject("looper");
    int done = 0;
    Tween t = Tweens::MoveX(go->transform(), 10, r.duration)
                  .SetEase(Ease::Linear)
                  .SetLoops(r.loops, r.type)
                  .OnComplete([&] { ++done; });
    w.Step(r.step);
    // The second step shows that a finished tween stays finished with one completion, and that an
    // endless one still copes once its elapsed time is already huge.
    w.Step(r.step);
    EXPECT_EQ(t.IsActive(), r.active);
    EXPECT_EQ(done, r.active ? 0 : 1);
    const float x = go->transform().position().x;
    // For endless tweens the exact phase is lost at such sizes, so the check is that the position
    // is within the path, which a NaN would also fail.
    if (r.x < 0) {
      EXPECT_GE(x, -kTol);
      EXPECT_LE(x, 10 + kTol);
    } else {
      EXPECT_NEAR(x, r.x, 1e-3f);
    }
    if (r.active) {
      t.Complete();
      EXPECT_EQ(done, 1);
      EXPECT_NEAR(go->transform().position().x, 10.f, kTol) << "completes on a forward loop";
    }
  }
  // An endless sequence, stepped by a 1e20 s step, keeps playing its elements.
  World w;
  GameObject* go = w.CreateObject("wobble");
  int calls = 0;
  Sequence s = Tweens::NewSequence(go)
                   .Append(Tweens::MoveX(go->transform(), 10, 0.25f).SetEase(Ease::Linear))
                   .AppendCallback([&] { ++calls; })
                   .Append(Tweens::MoveX(go->transform(), 0, 0.25f).SetEase(Ease::Linear))
                   .SetLoops(-1);
  w.Step(1e20f);
  // The callback sits between the two moves, so its count shows how many loops were really played
  // through: at least one, and few enough to keep the frame short.
  EXPECT_TRUE(s.IsActive());
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, 4) << "a few loops are shown, not billions";
}

// ---- killing

TEST(TweenKill, ByTargetKillsItsTweensAndSequencesOnly) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    World w;
    GameObject* a = w.CreateObject("a");
    GameObject* b = w.CreateObject("b");
    int completedA = 0;
    Tween plain =
        Tweens::MoveX(a->transform(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    // The sequence belongs to a although its part scales b. Killing by target goes by the
    // sequence's own target, so this part stops with a, while the separate move on b carries on.
    Sequence seq = Tweens::NewSequence(a).Append(Tweens::Scale(b->transform(), 3.f, 1).SetEase(Ease::Linear));
    Tween other = Tweens::MoveX(b->transform(), 10, 1).SetEase(Ease::Linear);
    w.Step(0.5f);
    EXPECT_TRUE(Tweens::IsTweening(a));

    // The count is 2, the plain tween and the sequence; the part inside is not counted separately.
    // Without completing, values stay where they were, x = 5 and scale = 2. With it they jump to
    // 10 and 3, and OnComplete runs.
    EXPECT_EQ(Tweens::Kill(a, complete), 2);
    EXPECT_FALSE(plain.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(completedA, complete ? 1 : 0);
    float xAfterKill = a->transform().position().x;
    EXPECT_NEAR(xAfterKill, complete ? 10.f : 5.f, kTol);
    EXPECT_NEAR(b->transform().localScale().x, complete ? 3.f : 2.f, kTol);

    // The killed tween must not write again, while the other one reaches 0.75 of its way, 7.5.
    w.Step(0.25f);
    EXPECT_EQ(a->transform().position().x, xAfterKill);
    EXPECT_NEAR(b->transform().position().x, 7.5f, kTol);
    EXPECT_EQ(Tweens::Kill(a, complete), 0);
  }
}

TEST(TweenKill, ManyKillsInOneFrameAmongNewAndSequencedTweens) {
  World w;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = w.CreateObject("o");
    objects.push_back(go);
    Tweens::MoveX(go->transform(), 10, 1).SetEase(Ease::Linear);
  }
  w.Step(0.5f);
  // One frame: every object's tweens are killed and remade, half of them inside a sequence, and the
  // remade ones of the even objects are killed again.
  std::vector<Sequence> sequences;
  for (size_t i = 0; i < objects.size(); ++i) {
    GameObject* go = objects[i];
    // Killing and making tweens in turn, with no step between, tests that entries already killed
    // are neither counted again nor mixed up with the new ones for the same object.
    EXPECT_EQ(Tweens::Kill(go), 1);
    Tween t = Tweens::MoveX(go->transform(), 20, 1).SetEase(Ease::Linear);
    // Appending hands the running tween over to the sequence, so for odd objects there is one
    // top-level item to count, not two.
    if (i % 2) sequences.push_back(Tweens::NewSequence(go).Append(t));
  }
  for (size_t i = 0; i < objects.size(); i += 2) EXPECT_EQ(Tweens::Kill(objects[i]), 1);
  for (size_t i = 0; i < objects.size(); i += 2) EXPECT_FALSE(Tweens::IsTweening(objects[i]));
  for (size_t i = 1; i < objects.size(); i += 2) EXPECT_TRUE(Tweens::IsTweening(objects[i]));
  // The 25 odd objects have one sequence each; the even objects' tweens are gone from the count at
  // once, before any step.
  EXPECT_EQ(w.tweens().ActiveCount(), objects.size() / 2);

  // The remade tweens start from 5, where the first ones were killed, so half way to 20 is 12.5.
  // The even objects stay at 5.
  w.Step(0.5f);
  for (size_t i = 0; i < objects.size(); ++i)
    EXPECT_NEAR(objects[i]->transform().position().x, i % 2 ? 12.5f : 5.f, kTol) << i;
  for (const Sequence& seq : sequences) EXPECT_TRUE(seq.IsActive());
  EXPECT_EQ(Tweens::Kill(objects[1]), 1);  // the sequence, which takes its tween with it
  EXPECT_FALSE(Tweens::IsTweening(objects[1]));
}

TEST(TweenKill, CallsOnAFinishedTweenOrAfterTheWorldIsGoneDoNothing) {
  Tween t;
  {
    World w;
    GameObject* go = w.CreateObject("a");
    t = Tweens::MoveX(go->transform(), 10, 0.5f);
    StepFrames(w, 2, 0.5f);
    EXPECT_FALSE(t.IsActive());
    // The tween has ended, so its handle ignores settings: five loops must not revive it, and the
    // callback would fail the test if it ran.
    t.SetLoops(5).SetDelay(1).OnComplete([] { FAIL(); });
    t.Kill(true);
    w.Step(0.5f);
    EXPECT_EQ(go->transform().position().x, 10.f);
    // This one is still running when the world is destroyed at the end of the block, so the handle
    // outlives what it refers to.
    t = Tweens::MoveX(go->transform(), 0, 10);
  }
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);
  EXPECT_EQ(t.Duration(), 0.f);
  EXPECT_FALSE(Tweens::IsTweening(nullptr));
  // A sequence without a target worked in the tests above because a world existed; with none alive
  // there is nothing to hold it.
  EXPECT_FALSE(Tweens::NewSequence(nullptr).IsActive());  // no world: an empty handle
}

// A component whose fade writes through a raw pointer: it must never be called after the object is gone.
struct Fader : Component {
  float alpha = 1;
};

TEST(TweenLifetime, DestroyedSubjectStopsTweensSilently) {
  World w;
  GameObject* go = w.CreateObject("victim");
  GameObject* keeper = w.CreateObject("keeper");
  Fader* fader = go->AddComponent<Fader>();
  int completes = 0;
  Tween move = Tweens::MoveX(go->transform(), 10, 1).OnComplete([&] { ++completes; });
  // Passing the component as the owner ties the fade to its life. The lambdas hold a raw pointer,
  // and that link is what stops them from being called once the component is destroyed.
  Tween fade =
      Tweens::Float([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0, 1, fader)
          .OnComplete([&] { ++completes; });
  Tween delayed = Tweens::DelayedCall(
      0.75f, [&] { ++completes; }, go);
  // The sequence belongs to the keeper but one of its parts moves the victim, so losing that
  // object must drop the one part and not the whole sequence.
  Sequence seq = Tweens::NewSequence(keeper)
                     .Append(Tweens::MoveY(go->transform(), 5, 1))
                     .Join(Tweens::MoveY(keeper->transform(), 5, 1).SetEase(Ease::Linear));
  w.Step(0.5f);
  EXPECT_LT(fader->alpha, 1.f);
  w.Destroy(go);
  EXPECT_TRUE(move.IsActive());  // destroy is deferred to the end of the frame
  // A step of zero length lets the deferred destruction happen without moving any tween forward.
  // The second that follows would have been enough for all of them to complete.
  w.Step(0.f);
  StepFrames(w, 4, 0.25f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(delayed.IsActive());
  EXPECT_FALSE(Tweens::IsTweening(go));
  EXPECT_EQ(completes, 0);
  EXPECT_NEAR(keeper->transform().position().y, 5.f, kTol);  // the sequence went on without the dead part
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(w.tweens().ActiveCount(), 0u);
}

// ---- time

TEST(TweenTime, RealTimeTweenRunsUnderTimeScaleZeroScaledOneIsFrozen) {
  World w;
  GameObject* real = w.CreateObject("real");
  GameObject* scaled = w.CreateObject("scaled");
  w.time().timeScale = 0;
  int realCalls = 0, scaledCalls = 0;
  // SetUpdate(true) makes a tween count real time. The pair on the two objects differs in that
  // setting alone, as does the pair of delayed calls.
  Tween r = Tweens::MoveX(real->transform(), 10, 1).SetUpdate(true);
  Tween s = Tweens::MoveX(scaled->transform(), 10, 1);
  Tweens::DelayedCall(
      0.5f, [&] { ++realCalls; }, real)
      .SetUpdate(true);
  Tweens::DelayedCall(
      0.5f, [&] { ++scaledCalls; }, scaled);
  StepFrames(w, 60, 1.f / 60);
  EXPECT_FALSE(r.IsActive());
  EXPECT_EQ(real->transform().position().x, 10.f);
  EXPECT_TRUE(s.IsActive());
  EXPECT_EQ(scaled->transform().position().x, 0.f);
  EXPECT_EQ(realCalls, 1);
  EXPECT_EQ(scaledCalls, 0);

  // Thirty steps of a sixtieth at double speed give 1 s of scaled time. The frozen tween needs all
  // of it, so no time may have been lost or gained while the scale was 0.
  w.time().timeScale = 2;
  StepFrames(w, 30, 1.f / 60);
  EXPECT_EQ(scaled->transform().position().x, 10.f);
  EXPECT_EQ(scaledCalls, 1);
}

// ---- rotation

TEST(TweenRotate, TakesTheShorterWayAndEndsOnTheTarget) {
  struct Row {
    float from, to, quarter, half;  // angles mod 360 a quarter and half way through
  };
  // From 350 to 10 the way is +20, passing 355 and 0. From 0 to 270 it is -90, so a quarter of it
  // is -22.5, or 337.5. From -90 to 720 the difference of 810 reduces to +90, giving 292.5 and
  // then 315.
  const Row rows[] = {{350, 10, 355, 0}, {10, 350, 5, 0}, {0, 270, 337.5f, 315}, {-90, 720, 292.5f, 315}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.from);
    World w;
    GameObject* go = w.CreateObject("dial");
    go->transform().SetLocalRotation(r.from);
    Tweens::Rotate(go->transform(), r.to, 1).SetEase(Ease::Linear);
    w.Step(0.25f);
    // Comparing by the cosine of the difference treats 359.99 and 0 as neighbours, which a plain
    // subtraction would not. A tolerance of 1e-5 on the cosine allows about a quarter of a degree.
    EXPECT_NEAR(std::cos((Wrap(go->transform().localRotation()) - r.quarter) * kDegToRad), 1.f, 1e-5f);
    w.Step(0.25f);
    EXPECT_NEAR(std::cos((Wrap(go->transform().localRotation()) - r.half) * kDegToRad), 1.f, 1e-5f);
    w.Step(0.5f);
    // The end is compared without wrapping: a target of 720 must be stored as 720, not as 0.
    EXPECT_EQ(go->transform().localRotation(), r.to);
  }
}

// ---- callbacks that change the tweens

TEST(TweenCallbacks, MayMakeKillAndCompleteTweensIncludingThemselves) {
  World w;
  GameObject* go = w.CreateObject("a");
  int updates = 0, completes = 0;

  // Kills itself from its own update.
  Tween selfKill;
  // The lambda captures the handle by reference and reads it when it runs, after the assignment; a
  // copy taken here would still be empty.
  selfKill = Tweens::MoveY(go->transform(), 10, 1).OnUpdate([&] {
    ++updates;
    selfKill.Kill();
  });
  // Completes itself from its own update: the end value and one OnComplete.
  Tween selfComplete;
  selfComplete =
      Tweens::Scale(go->transform(), 4.f, 1).OnUpdate([&] { selfComplete.Complete(); }).OnComplete([&] {
        ++completes;
      });
  // Chains a new tween from OnComplete; the chained one starts in the next frame.
  Tween chained;
  Tweens::MoveX(go->transform(), 5, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    chained = Tweens::MoveX(go->transform(), 0, 0.5f).SetEase(Ease::Linear);
    // Killing with a null target from inside a callback must leave the tween just chained alone.
    Tweens::Kill(nullptr);
  });
  StepFrames(w, 2, 0.25f);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(selfKill.IsActive());
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(go->transform().localScale().x, 4.f);
  EXPECT_TRUE(chained.IsActive());
  // The chained tween was made during the second step, so x still rests at 5 and moves to 2.5 in
  // the next one.
  EXPECT_EQ(go->transform().position().x, 5.f);
  w.Step(0.25f);
  EXPECT_NEAR(go->transform().position().x, 2.5f, kTol);

  // A sequence callback that kills its own sequence by target stops the rest of the timeline.
  GameObject* b = w.CreateObject("b");
  // The callback stands at time 0, so it runs in the first step, before the move after it has
  // begun. If the timeline went on after the kill, b would reach 10.
  Tweens::NewSequence(b)
      .AppendCallback([&] { EXPECT_EQ(Tweens::Kill(b), 1); })
      .Append(Tweens::MoveX(b->transform(), 10, 1));
  StepFrames(w, 4, 0.25f);
  EXPECT_EQ(b->transform().position().x, 0.f);
  EXPECT_EQ(w.tweens().ActiveCount(), 0u);
}

}  // namespace
