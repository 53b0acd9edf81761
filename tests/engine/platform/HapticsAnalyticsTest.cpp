/*
 * Checks that haptic plays and analytics events are both logged and kept in a list that the test
 * can take. Both lists are static and outlive a test, so each test empties its list before adding
 * to it. The dependency check is expected to call back on the calling thread before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"

using namespace eng;

TEST(Haptics, PlaysAreLoggedAndKeptInOrder) {
  Haptics::TakePlayed();
  LogCapture log;
  Haptics::Play(HapticPreset::Selection);
  Haptics::Play(HapticPreset::Success);
  Haptics::Play(HapticPreset::Selection);
  EXPECT_EQ(Haptics::PlayedCount(), 3u);

  EXPECT_EQ(Haptics::TakePlayed(), (std::vector<HapticPreset>{HapticPreset::Selection, HapticPreset::Success,
                                                              HapticPreset::Selection}));
  EXPECT_TRUE(Haptics::TakePlayed().empty()) << "taking clears the list";

  std::vector<std::string> lines;
  // Keeps just the Info lines that start with the haptic prefix, so other log output cannot
  // disturb the comparison.
  for (const auto& l : log.Lines())
    if (l.level == LogLevel::Info && l.text.rfind("Haptic: ", 0) == 0) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Haptic: Selection", "Haptic: Success", "Haptic: Selection"}));
}

TEST(Analytics, DependencyCheckAnswersAtOnceOnTheCallingThread) {
  LogCapture log;
  bool called = false;
  bool okSeen = false;
  std::string statusSeen;
  std::thread::id threadSeen;
  // The lambda captures locals by reference, which works because the callback runs before this
  // test's frame ends.
  Analytics::CheckDependencies([&](bool ok, std::string status) {
    called = true;
    okSeen = ok;
    statusSeen = std::move(status);
    threadSeen = std::this_thread::get_id();
  });
  ASSERT_TRUE(called) << "the callback runs before CheckDependencies returns";
  EXPECT_TRUE(okSeen);
  EXPECT_EQ(statusSeen, "Available");
  EXPECT_EQ(threadSeen, std::this_thread::get_id());
  EXPECT_TRUE(log.Contains("Available"));

  Analytics::CheckDependencies(nullptr);  // no callback is fine

  Analytics::TakeEvents();
  Analytics::LogEvent("game_start");
  EXPECT_EQ(Analytics::TakeEvents(), std::vector<std::string>{"game_start"});
  EXPECT_TRUE(log.Contains("Analytics event: game_start"));
}
