// The browser's copy of the levels (the level editor's folder there) across builds: made once, left
// alone while the build's levels stay the same, brought up to a newer build's files where the designer
// has not changed them, and never overwriting a file the designer saved or made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/LevelCopy.hpp"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

void Write(const fs::path& dir, const Files& files) {
  fs::create_directories(dir);
  for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::trunc) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LevelCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("seatmates-level-copy-" + std::to_string(::getpid()));
    fs::remove_all(root);
    build = root / "build";
    copy = root / "copy";
  }
  void TearDown() override { fs::remove_all(root); }
  // A build whose levels are exactly `files`.
  void Build(const Files& files) {
    fs::remove_all(build);
    Write(build, files);
  }
  fs::path root, build, copy;
};

using Names = std::vector<std::string>;

TEST_F(LevelCopy, FollowsTheBuildWhereTheDesignerLeftTheCopyAlone) {
  struct Step {
    const char* what;
    Files build;     // the build's levels
    Files designer;  // what the designer saves into the copy before the start
    bool unchanged;  // the start finds the build's levels as they were copied
    Names copied, refreshed, kept;
    Files expected;  // files of the copy after the start
  };
  const Step steps[] = {
      {"the first start copies every file",
       {{"order.json", "[1]"}, {"a.json", "A1"}, {"b.json", "B1"}},
       {},
       false,
       {"a.json", "b.json", "order.json"},
       {},
       {},
       {{"order.json", "[1]"}, {"a.json", "A1"}, {"b.json", "B1"}}},
      {"the same build again touches nothing",
       {{"order.json", "[1]"}, {"a.json", "A1"}, {"b.json", "B1"}},
       {},
       true,
       {},
       {},
       {},
       {{"a.json", "A1"}, {"b.json", "B1"}}},
      {"a newer build: the designer's a.json and own level stay, b.json and the new c.json come",
       {{"order.json", "[1]"}, {"a.json", "A2"}, {"b.json", "B2"}, {"c.json", "C2"}},
       {{"a.json", "A mine"}, {"mine.json", "M"}},
       false,
       {"c.json"},
       {"b.json"},
       {"a.json"},
       {{"a.json", "A mine"}, {"b.json", "B2"}, {"c.json", "C2"}, {"mine.json", "M"}, {"order.json", "[1]"}}},
      {"the build after that: a.json is still the designer's",
       {{"order.json", "[2]"}, {"a.json", "A3"}, {"b.json", "B3"}, {"c.json", "C2"}},
       {},
       false,
       {},
       {"b.json", "order.json"},
       {"a.json"},
       {{"a.json", "A mine"}, {"b.json", "B3"}, {"c.json", "C2"}, {"mine.json", "M"}, {"order.json", "[2]"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Build(step.build);
    Write(copy, step.designer);
    const app::LevelCopyReport r = app::RefreshLevelCopy(build, copy);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.unchanged, step.unchanged);
    EXPECT_EQ(r.copied, step.copied);
    EXPECT_EQ(r.refreshed, step.refreshed);
    EXPECT_EQ(r.kept, step.kept);
    for (const auto& [name, text] : step.expected) EXPECT_EQ(Read(copy / name), text) << name;
  }
}

// A folder copied by a build that kept no stamp: which differing file is the designer's cannot be
// told, so every one is kept; the copies equal to the build's are recorded and follow later builds.
TEST_F(LevelCopy, AFolderWithoutAStampKeepsEveryFileThatDiffers) {
  Build({{"a.json", "A2"}, {"b.json", "B1"}});
  Write(copy, {{"a.json", "A1"}, {"b.json", "B1"}});
  app::LevelCopyReport r = app::RefreshLevelCopy(build, copy);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.kept, Names{"a.json"});
  EXPECT_TRUE(r.copied.empty() && r.refreshed.empty());
  EXPECT_EQ(Read(copy / "a.json"), "A1");

  Build({{"a.json", "A3"}, {"b.json", "B2"}});
  r = app::RefreshLevelCopy(build, copy);
  EXPECT_EQ(r.refreshed, Names{"b.json"});
  EXPECT_EQ(r.kept, Names{"a.json"});
  EXPECT_EQ(Read(copy / "b.json"), "B2");
  EXPECT_EQ(Read(copy / "a.json"), "A1");
}

}  // namespace
