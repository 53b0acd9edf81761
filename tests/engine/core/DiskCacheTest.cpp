// The cache folder between runs: where it lives, that it can be switched off, and that a damaged
// entry reads as missing (and goes) instead of handing back bad data.
#include "engine/core/DiskCache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class Env {
 public:
  // A null value removes the variable. The old value is copied into a string because setenv may
  // overwrite the memory getenv points to.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // had_ keeps a variable that was unset apart from one that was empty. Two Envs for the same name
  // must end in reverse order, as locals do: in the first test the relative path gives way to
  // unset, and then the outer one restores the value from before the test.
  ~Env() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(DiskCache, FolderFollowsXdgThenHomeAndCanBeSwitchedOff) {
  {
    Env xdg("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(DiskCache::Dir(), "/somewhere/cache/seatmates");
    // The switch wins over a valid cache folder: Dir turns empty and Write reports failure. The
    // braces end both settings before the HOME cases begin.
    Env off("SEATMATES_NO_CACHE", "1");
    EXPECT_EQ(DiskCache::Dir(), "");
    EXPECT_FALSE(DiskCache::Write("sounds", "k", {1, 2, 3}));
  }
  Env xdg("XDG_CACHE_HOME", nullptr);
  Env home("HOME", "/home/player");
  EXPECT_EQ(DiskCache::Dir(), "/home/player/.cache/seatmates");
  Env relative("XDG_CACHE_HOME", "relative/path");  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(DiskCache::Dir(), "/home/player/.cache/seatmates");
}

TEST(DiskCache, EntriesRoundTripAndDamagedOnesReadAsMissing) {
  // The process id keeps test runs at the same time apart, and the removal clears what an earlier
  // process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("seat-cache-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Env xdg("XDG_CACHE_HOME", dir.c_str());
  const std::vector<uint8_t> bytes = {0, 1, 2, 3, 250, 251, 252, 253, 254, 255, 7};
  std::vector<uint8_t> out;
  EXPECT_FALSE(DiskCache::Read("sounds", "abc", out));
  ASSERT_TRUE(DiskCache::Write("sounds", "abc", bytes));
  ASSERT_TRUE(DiskCache::Read("sounds", "abc", out));
  EXPECT_EQ(out, bytes);
  EXPECT_FALSE(DiskCache::Write("../escape", "abc", bytes)) << "a kind or key never leaves the folder";
  EXPECT_FALSE(DiskCache::Write("sounds", "a/b", bytes));

  const std::string path = DiskCache::PathOf("sounds", "abc");
  ASSERT_EQ(path, (dir / "seatmates" / "sounds" / "abc.bin").string());
  struct Damage {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Damage cases[] = {
      {"a flipped byte",
       [](const std::string& p) {
         // Opening for both in and out keeps the contents, so one byte, the third from the end, is
         // overwritten and the length stays the same. Only a check of the contents can notice
         // that.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-3, std::ios::end);
         f.put(char(0x55));
       }},
      {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 4); }},
      {"an extra byte",
       [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary).put('x'); }},
      {"empty", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
      {"someone else's file",
       [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "hello there"; }},
  };
  for (const Damage& d : cases) {
    // Each case needs a fresh entry, since the read of the damaged one before it deleted the file.
    ASSERT_TRUE(DiskCache::Write("sounds", "abc", bytes)) << d.what;
    d.apply(path);
    EXPECT_FALSE(DiskCache::Read("sounds", "abc", out)) << d.what;
    // In the first case out still holds the eleven bytes of the good read above, so this shows
    // that a failed read empties it.
    EXPECT_TRUE(out.empty()) << d.what;
    EXPECT_FALSE(fs::exists(path)) << d.what << ": a damaged entry is removed so it is rebuilt";
  }
  // Nothing is left behind but entries.
  ASSERT_TRUE(DiskCache::Write("sounds", "abc", bytes));
  // Counts each regular file whatever its name, so a temporary file left by one of the writes
  // would make this more than 1.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir / "seatmates" / "sounds")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  fs::remove_all(dir);
}

// An entry written in parts is the entry of their bytes in one piece, whatever the cuts (eight-byte
// words of the checksum straddling them), and reads back whole or straight into the caller's memory
// after its head; a refusal or a damaged entry reads as missing.
TEST(DiskCache, PartsWriteTheSameEntryAndReadIntoPlacesItAfterItsHead) {
  const fs::path dir = fs::temp_directory_path() / ("seat-cache-parts-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Env xdg("XDG_CACHE_HOME", dir.c_str());
  std::vector<uint8_t> bytes(1000);
  // Neighbouring bytes differ (11, 48, 85, ...) and the pattern repeats only after 256, so parts
  // that are swapped or shifted by a few bytes do not compare equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  ASSERT_TRUE(DiskCache::Write("pictures", "whole", bytes));
  std::ifstream wholeFile(DiskCache::PathOf("pictures", "whole"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(wholeFile)), {});
  // Cuts of 0 and 1000 make the first or the second part empty; 7, 8 and 13 fall just before, on
  // and between the edges of eight-byte words. The third part is empty each time, so a part
  // without bytes must not change the file.
  for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(13), size_t(999), size_t(1000)}) {
    ASSERT_TRUE(
        DiskCache::Write("pictures", "parts",
                         {{bytes.data(), cut}, {bytes.data() + cut, bytes.size() - cut}, {bytes.data(), 0}}));
    std::ifstream partsFile(DiskCache::PathOf("pictures", "parts"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(partsFile)), {}), whole) << "cut at " << cut;
    std::vector<uint8_t> out;
    ASSERT_TRUE(DiskCache::Read("pictures", "parts", out));
    EXPECT_EQ(out, bytes);
  }
  uint8_t head[8];
  std::vector<uint8_t> rest;
  // The callback is told how many bytes follow the head, here 1000 - 8 = 992, and returns where
  // they go. It must resize before taking data(), because resizing can move the storage.
  ASSERT_TRUE(DiskCache::ReadInto("pictures", "whole", sizeof head, head, [&](size_t size) {
    rest.resize(size);
    return rest.data();
  }));
  EXPECT_TRUE(std::equal(head, head + 8, bytes.begin()));
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + 8));
  EXPECT_EQ(rest.size(), bytes.size() - 8);
  // Returning null is how a caller refuses the size it is offered.
  EXPECT_FALSE(DiskCache::ReadInto("pictures", "whole", sizeof head, head, [](size_t) { return nullptr; }))
      << "refused";
  // Written again so that the damage below starts from a good entry, whatever the refused read did
  // to the file.
  ASSERT_TRUE(DiskCache::Write("pictures", "whole", bytes));
  {
    std::fstream f(DiskCache::PathOf("pictures", "whole"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put(char(0x55));
  }
  EXPECT_FALSE(DiskCache::ReadInto("pictures", "whole", sizeof head, head, [&](size_t size) {
    rest.resize(size);
    return rest.data();
  })) << "damaged";
  fs::remove_all(dir);
}

}  // namespace
