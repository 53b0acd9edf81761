/*
 * Checks what RegisterInstance does when a second component of the same type wakes while a first
 * is registered. The component calls it from Awake with its static Ref and style, so a test has to
 * set both before AddComponent, and clear Instance because statics outlast each world. A frame is
 * then stepped, since a destroy takes effect only at its end.
 */
#include "engine/core/SceneService.hpp"

#include <gtest/gtest.h>

#include "engine/core/World.hpp"

namespace {

using eng::InstanceStyle;

struct Service : eng::Component {
  static eng::Ref<Service> Instance;
  static InstanceStyle style;
  bool registered = false;
  void Awake() override { registered = eng::RegisterInstance(Instance, this, style); }
};
eng::Ref<Service> Service::Instance;
InstanceStyle Service::style = InstanceStyle::Latest;

// Two services woken one after the other in one world, then the end of the frame.
TEST(SceneService, EachStyleDecidesWhoIsRegisteredAndWhoStays) {
  struct Case {
    const char* name;
    InstanceStyle style;
    bool secondRegistered;  // the later one holds Instance
    bool secondSurvives;    // the later one's object is still there after the frame
  };
  const Case cases[] = {
      {"latest takes over", InstanceStyle::Latest, true, true},
      {"first stays, later lives on", InstanceStyle::First, false, true},
      {"first stays, later destroys itself", InstanceStyle::FirstDestroysLater, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World world;
    Service::Instance.Reset();
    Service::style = c.style;
    // Awake runs inside AddComponent, so first has registered before second exists.
    Service* first = world.CreateObject("First")->AddComponent<Service>();
    Service* second = world.CreateObject("Second")->AddComponent<Service>();
    // Taken while second is alive: in the last case the step frees it, and only the Ref, not the
    // raw pointer, can still be asked.
    eng::Ref<Service> secondRef = second;
    world.Step(1.f / 60.f);
    EXPECT_TRUE(first->registered);
    EXPECT_EQ(secondRef.Get() && secondRef->registered, c.secondRegistered);
    EXPECT_EQ(Service::Instance.Get() == first, !c.secondRegistered);
    EXPECT_EQ(static_cast<bool>(secondRef), c.secondSurvives);
    // Registering again while already registered keeps it.
    EXPECT_TRUE(eng::RegisterInstance(Service::Instance, Service::Instance.Get(), c.style));
  }
  Service::Instance.Reset();
}

TEST(SceneService, ADestroyedServiceLeavesTheRegistrationEmptyForTheNextOne) {
  eng::World world;
  Service::Instance.Reset();
  Service::style = InstanceStyle::FirstDestroysLater;
  Service* first = world.CreateObject("First")->AddComponent<Service>();
  world.Step(1.f / 60.f);
  world.Destroy(&first->gameObject());
  world.Step(1.f / 60.f);
  // The Ref empties by itself once its target is gone, so next can register even under
  // FirstDestroysLater.
  EXPECT_FALSE(Service::Instance);
  Service* next = world.CreateObject("Next")->AddComponent<Service>();
  world.Step(1.f / 60.f);
  EXPECT_EQ(Service::Instance.Get(), next);
  Service::Instance.Reset();
}

}  // namespace
