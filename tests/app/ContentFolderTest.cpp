// Where the game reads its content: --content DIR, else content/ beside the binary, else the source
// tree's; a folder that is not a content folder is refused with a message naming it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/RunGame.hpp"

namespace fs = std::filesystem;
using testsupport::RunGame;
using testsupport::TempDir;

namespace {

// A content folder whose play order starts with level03; everything else is the authored content.
fs::path ContentStartingAtLevel3(const fs::path& where) {
  fs::path source = fs::path(SEATMATES_SOURCE_DIR) / "content";
  fs::path content = where / "content";
  fs::create_directories(content / "levels");
  for (const auto& e : fs::directory_iterator(source))
    if (e.path().filename() != "levels") fs::create_symlink(e.path(), content / e.path().filename());
  for (const auto& e : fs::directory_iterator(source / "levels"))
    if (e.path().filename() != "order.json")
      fs::create_symlink(e.path(), content / "levels" / e.path().filename());
  std::ofstream(content / "levels" / "order.json") << R"(["level03.json", "level01.json"])";
  return content;
}

const char* kScript = "wait 1.7\nstate\n";

TEST(ContentFolder, IsTakenFromTheFlagOrFromBesideTheBinaryAndAWrongFolderIsRefused) {
  fs::path dir = TempDir("content");
  fs::path content = ContentStartingAtLevel3(dir);

  auto flagged =
      RunGame(kScript, "--data-dir '" + (dir / "data1").string() + "' --content '" + content.string() + "'");
  ASSERT_EQ(flagged.exitCode, 0) << flagged.errors;
  EXPECT_EQ(flagged.First("levelId")["levelId"], "level03");

  auto authored = RunGame(kScript, "--data-dir '" + (dir / "data2").string() + "'");
  EXPECT_EQ(authored.First("levelId")["levelId"], "level01") << "the build's own content";

  // A copy of the game (a hard link: same file) with the content folder beside it.
  fs::create_hard_link(SEATMATES_BIN, dir / "seatmates");
  setenv("SEATMATES_BIN", (dir / "seatmates").c_str(), 1);
  auto beside = RunGame(kScript, "--data-dir '" + (dir / "data3").string() + "'");
  unsetenv("SEATMATES_BIN");
  ASSERT_EQ(beside.exitCode, 0) << beside.errors;
  EXPECT_EQ(beside.First("levelId")["levelId"], "level03");

  auto wrong = RunGame(kScript, "--content '" + (dir / "nothing-here").string() + "'");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.errors.find("nothing-here"), std::string::npos) << wrong.errors;
  auto noPeople = RunGame(kScript, "--content '" + (content / "levels").string() + "'");
  EXPECT_EQ(noPeople.exitCode, 2);
  EXPECT_NE(noPeople.errors.find("people.json"), std::string::npos) << noPeople.errors;
  fs::remove_all(dir);
}

}  // namespace
