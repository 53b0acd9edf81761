/*
 * Checks that a call list, whose entries pair an object path with an action name, finds each
 * object in a world and calls the action on a component whose type has it registered. The test
 * components append to one shared log, gCalls, so a test can compare both the order of the calls
 * and the count Invoke returns. Actions are registered per type through static calls and would
 * outlast a test, so the fixture adds the common ones before each test and removes them
 * afterwards.
 */
#include "engine/core/Actions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

using namespace eng;
using ::testing::ElementsAre;

namespace {

using CallLog = std::vector<std::string>;
CallLog gCalls;

struct Door : Component {
  std::string label;
  explicit Door(std::string l) : label(std::move(l)) {}
  void Open() { gCalls.push_back(label + ":Open"); }
};
struct SlidingDoor : Door {
  using Door::Door;
  // Logs another word than Open does, so the log shows whether the base's or the derived type's
  // registration was used.
  void OpenSliding() { gCalls.push_back(label + ":Slide"); }
};
struct Lamp : Component {
  void TurnOn() { gCalls.push_back("lamp:On"); }
};

class CallListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    ActionRegistry::Register<Door>("Open", &Door::Open);
    ActionRegistry::Register<Lamp>("TurnOn", &Lamp::TurnOn);
  }
  void TearDown() override {
    // Also covers the actions that single tests register, so Unregister is called here for pairs
    // that were not registered or are already gone.
    ActionRegistry::Unregister<Door>("Open");
    ActionRegistry::Unregister<SlidingDoor>("Open");
    ActionRegistry::Unregister<Lamp>("TurnOn");
    ActionRegistry::Unregister<Lamp>("Destroy");
  }
  World world;
};

TEST_F(CallListTest, ResolvesPathsAndCallsInListOrder) {
  GameObject* level = world.CreateObject("Level");
  GameObject* garage = world.CreateObject("Garage", level);
  garage->AddComponent<Door>("garage");
  world.CreateObject("Front")->AddComponent<Door>("front");
  GameObject* lampObject = world.CreateObject("Lamp", garage);
  lampObject->AddComponent<Door>("not-a-lamp");  // exposes no TurnOn: the lamp after it is chosen
  lampObject->AddComponent<Lamp>();

  // The list runs against the order of creation (garage, front, lamp), so the expected log can
  // only come from following the list.
  CallList list{{"Level/Garage/Lamp", "TurnOn"}, {"Front", "Open"}, {"Level/Garage", "Open"}};
  EXPECT_EQ(list.Invoke(world), 3);
  EXPECT_THAT(gCalls, ElementsAre("lamp:On", "front:Open", "garage:Open"));
}

TEST_F(CallListTest, SkipsUnresolvedEntriesWithAWarning) {
  world.CreateObject("Front")->AddComponent<Door>("front");
  GameObject* hidden = world.CreateObject("Hidden");
  hidden->AddComponent<Door>("hidden");
  hidden->SetActive(false);
  struct Case {
    CallEntry entry;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {{"Back", "Open"}, "no object at \"Back\""},
      {{"Front/Knob", "Open"}, "no object at \"Front/Knob\""},
      {{"Hidden", "Open"}, "no object at \"Hidden\""},  // inactive roots are not found
      {{"", "Open"}, "no object at \"\""},
      {{"Front", "TurnOn"}, "has no component with action \"TurnOn\""},
      {{"Front", "Fly"}, "has no component with action \"Fly\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.path + " " + c.entry.action);
    LogCapture capture;
    CallList list{c.entry, {"Front", "Open"}};
    // SetUp runs once for the whole table, so the log has to be emptied for each case.
    gCalls.clear();
    EXPECT_EQ(list.Invoke(world), 1);
    EXPECT_THAT(gCalls, ElementsAre("front:Open"));  // the rest of the list still runs
    EXPECT_TRUE(capture.Contains(c.warning, LogLevel::Warning));
  }
}

TEST_F(CallListTest, DerivedTypesInheritAndMayOverride) {
  GameObject* go = world.CreateObject("Shed");
  go->AddComponent<SlidingDoor>("shed");
  // The same list is invoked three times while the registry changes in between, which shows the
  // action is looked up at each Invoke: first the one inherited from Door, then SlidingDoor's own
  // in its place, then Door's again.
  CallList list{{"Shed", "Open"}};
  list.Invoke(world);
  ActionRegistry::Register<SlidingDoor>("Open", &SlidingDoor::OpenSliding);
  list.Invoke(world);
  ActionRegistry::Unregister<SlidingDoor>("Open");
  list.Invoke(world);
  EXPECT_THAT(gCalls, ElementsAre("shed:Open", "shed:Slide", "shed:Open"));
}

TEST_F(CallListTest, ActionsMayDestroyTheirObjectAndChangeTheList) {
  GameObject* lampObject = world.CreateObject("Lamp");
  lampObject->AddComponent<Lamp>();
  world.CreateObject("Front")->AddComponent<Door>("front");
  CallList list;
  // Clears the list from inside the call that is walking it. Front, the third entry, must still
  // run, so Invoke cannot depend on the list keeping its entries.
  ActionRegistry::Register<Lamp>("Destroy", [&](Lamp& lamp) {
    gCalls.push_back("lamp:Destroy");
    lamp.world().Destroy(&lamp.gameObject());
    list.Clear();
  });
  list.Add("Lamp", "Destroy");
  list.Add("Lamp", "TurnOn");  // an object waiting to be destroyed is no longer found
  list.Add("Front", "Open");
  LogCapture capture;
  // Counts Destroy and Open; the TurnOn entry finds no object and adds only a warning.
  EXPECT_EQ(list.Invoke(world), 2);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(capture.Contains("no object at \"Lamp\"", LogLevel::Warning));
  EXPECT_THAT(gCalls, ElementsAre("lamp:Destroy", "front:Open"));
  world.Step(1.f / 60);
  EXPECT_EQ(world.Find("Lamp"), nullptr);
}

}  // namespace
