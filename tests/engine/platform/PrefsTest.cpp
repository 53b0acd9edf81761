/*
 * Checks the key-value store end to end: values are read and changed in memory, and a save, a
 * close or the end of a batch writes the pending changes to one SQLite file. Prefs is static, so
 * the fixture closes it around each test and gives each test its own folder. Children that are
 * killed stand in for crashes, direct SQLite connections for other programs, and private mounts
 * for read-only or full disks. Code that runs in a child reports by exit code, because a failed
 * assertion there would not reach the parent's results.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "support/SmallDisk.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace eng {
// Readable failure messages for stored values.
void PrintTo(const PrefValue& v, std::ostream* os) {
  // GoogleTest finds this function by argument-dependent lookup, so it has to live in the
  // namespace of PrefValue. Strings are cut after 60 bytes, which keeps a failure on the
  // 100000-character value readable.
  if (v.IsInt())
    *os << v.AsInt();
  else
    *os << '"' << v.AsString().substr(0, 60) << (v.AsString().size() > 60 ? "...\"" : "\"");
}
}  // namespace eng

namespace {

// Reads in binary mode so that bytes compare exactly. A file that cannot be opened reads as an
// empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream flushes and closes when it goes out of scope, so the bytes
// are there for whoever opens the file next. The folder must already exist.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file directly, the way another program (or a damaged disk) might leave it.
void RunSql(const fs::path& file, const char* sql) {
  // Opening creates the file when it is absent, but not its folder. A failed ASSERT here leaves
  // only this helper, and the calling test goes on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // SQLite allocates the message, so it is freed with SQLite's own function, which accepts null
  // when there was no error.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Lists the stores that were set aside. SQLite's -wal and -shm side files are left out, so one
// broken store counts once. The order is that of the directory and is not specified.
std::vector<fs::path> BrokenCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

// Forks a child that runs `body` (given the write end of a pipe), waits until the child has written
// one byte, waits `delayMicros` more and kills it with SIGKILL. True when the child died by the kill.
bool RunChildAndKill(const std::function<void(int readyFd)>& body, int delayMicros) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    // The body's locals are destroyed by now, but the child must not return into the test runner,
    // where it would run the remaining tests a second time.
    for (;;) pause();  // wait to be killed
  }
  // With the parent's copy of the write end closed, a child that exits before it is ready makes
  // the read below return 0 instead of blocking for good.
  close(fds[1]);
  char byte = 0;
  const bool ready = read(fds[0], &byte, 1) == 1;
  close(fds[0]);
  if (delayMicros > 0) usleep(static_cast<useconds_t>(delayMicros));
  kill(pid, SIGKILL);
  int status = 0;
  // Collects the child so that it does not stay a zombie, and tells how it ended. A child that
  // gave up through _exit(2) or _exit(3) was not ended by a signal, so the result is false.
  waitpid(pid, &status, 0);
  return ready && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void SignalReady(int fd) {
  const char byte = 1;
  // _exit skips the destructors and exit handlers that the child inherited from the parent.
  if (write(fd, &byte, 1) != 1) _exit(3);
}

// Gives each test a closed store and an empty place for its folder. Tests open the store
// themselves, because some need to prepare the file first.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Close();
    // The process id and the test name keep test processes running side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("seatmates-prefs-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    // Close writes pending changes, so it has to come before the folder is deleted.
    Prefs::Close();
    fs::remove_all(dir_);
  }
  fs::path File() const { return dir_ / "prefs.sqlite"; }
  // Close saves what is pending and empties the memory, so reads after this come from the file.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }

  fs::path dir_;
};

using Record = std::vector<std::pair<std::string, PrefValue>>;

}  // namespace

TEST_F(PrefsTest, ValuesSurviveCloseAndOpenExactly) {
  ASSERT_TRUE(Prefs::Open((dir_ / "nested" / "deeper").string())) << "Open creates missing folders";
  EXPECT_EQ(Prefs::Path(), (dir_ / "nested" / "deeper" / "prefs.sqlite").string());
  EXPECT_TRUE(fs::exists(Prefs::Path()));
  // Closing clears the path as well, so an empty path means that no file is behind the store.
  Prefs::Close();
  EXPECT_EQ(Prefs::Path(), "");

  ASSERT_TRUE(Prefs::Open(dir_.string()));
  const std::string longText(100000, 'x');
  // The records are in key order because the whole list is compared with All(). The entry with
  // quotes and SQL in key and value would break the table if either were pasted into a statement
  // as text.
  const Record expected = {
      {"", PrefValue{7}},  // an empty key is still a key
      {"Boosters", PrefValue{std::string(R"({"keys":["a"],"values":[1]})")}},
      {"Coin", PrefValue{INT_MAX}},
      {"Debt", PrefValue{INT_MIN}},
      {"Empty", PrefValue{std::string()}},
      {"Long", PrefValue{longText}},
      {"Name", PrefValue{std::string("Xin chào, thế giới")}},
      {"Quote'; DROP TABLE prefs; --", PrefValue{std::string("'); DELETE FROM prefs; --")}},
      {"Zero", PrefValue{0}},
  };
  for (const auto& [key, v] : expected) {
    if (v.IsInt())
      Prefs::SetInt(key, v.AsInt());
    else
      Prefs::SetString(key, v.AsString());
  }
  EXPECT_EQ(Prefs::All(), expected) << "reads come from memory before any save";
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::All(), expected);
  EXPECT_EQ(Prefs::GetInt("Coin"), INT_MAX);
  EXPECT_EQ(Prefs::GetString("Long"), longText);
  EXPECT_EQ(Prefs::GetString("Name"), "Xin chào, thế giới");

  // Close saves pending changes on its own.
  Prefs::SetInt("Coin", 75);
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 75);
  // An unchanged count shows that saving Coin again replaced its row instead of adding a second
  // one.
  EXPECT_EQ(Prefs::All().size(), expected.size());
}

TEST_F(PrefsTest, AKeyHoldsTheTypeLastSet) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetInt("missing"), 0);
  EXPECT_EQ(Prefs::GetInt("missing", 3), 3);
  EXPECT_EQ(Prefs::GetString("missing"), "");
  EXPECT_EQ(Prefs::GetString("missing", "none"), "none");
  EXPECT_FALSE(Prefs::HasKey("missing"));

  // A key has one value and one type; setting it with the other type replaces both.
  Prefs::SetInt("k", 5);
  Prefs::SetString("k", "twelve");
  EXPECT_TRUE(Prefs::HasKey("k"));
  EXPECT_EQ(Prefs::GetInt("k", -1), -1) << "a string key reads as the default integer";
  EXPECT_EQ(Prefs::GetString("k"), "twelve");
  // Text that holds a whole number reads as that number.
  Prefs::SetString("n", " -450 ");
  EXPECT_EQ(Prefs::GetInt("n", -1), -450);
  Prefs::SetString("n", "4.5");
  EXPECT_EQ(Prefs::GetInt("n", -1), -1);
  Prefs::SetString("n", "99999999999");
  EXPECT_EQ(Prefs::GetInt("n", -1), -1) << "beyond an int";

  Prefs::SetString("j", "text");
  Prefs::SetInt("j", 9);
  // There is no conversion the other way: an integer key read as a string gives the default, not
  // "9".
  EXPECT_EQ(Prefs::GetString("j", "def"), "def");
  EXPECT_EQ(Prefs::GetInt("j"), 9);

  Reopen();
  EXPECT_EQ(Prefs::GetInt("k", -1), -1);
  EXPECT_EQ(Prefs::GetString("k"), "twelve");
  EXPECT_EQ(Prefs::GetInt("j"), 9);
  EXPECT_EQ(Prefs::GetString("j", "def"), "def");
}

TEST_F(PrefsTest, DeletionsAreSavedLikeAnyOtherChange) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Prefs::SetString("c", "3");
  ASSERT_TRUE(Prefs::Save());

  Prefs::DeleteKey("b");
  // Deleting a key that does not exist has no effect, and the record compared after the reopen
  // shows that it left nothing behind.
  Prefs::DeleteKey("never-there");
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_EQ(Prefs::GetInt("b", -1), -1);
  Reopen();
  EXPECT_EQ(Prefs::All(), (Record{{"a", PrefValue{1}}, {"c", PrefValue{std::string("3")}}}));

  // Set, delete, set again between saves: the last word counts.
  Prefs::SetInt("d", 4);
  Prefs::DeleteKey("d");
  Prefs::SetInt("e", 5);
  Prefs::DeleteKey("e");
  Prefs::SetInt("e", 6);
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("d"));
  EXPECT_EQ(Prefs::GetInt("e"), 6);

  // The later set must survive the deletion of everything, even though both reach the file in the
  // same save.
  Prefs::DeleteAll();
  EXPECT_TRUE(Prefs::All().empty());
  Prefs::SetInt("after", 1);
  Reopen();
  EXPECT_EQ(Prefs::All(), (Record{{"after", PrefValue{1}}}));
}

TEST_F(PrefsTest, AKillBeforeSaveLeavesTheLastSavedRecord) {
  const std::string dir = dir_.string();
  // The parent's store stays closed while the child works, so the Open further down is the first
  // time this process reads the file.
  const bool killed = RunChildAndKill(
      [&](int readyFd) {
        if (!Prefs::Open(dir)) _exit(2);
        Prefs::SetInt("Coin", 10);
        Prefs::SetString("Name", "Lan");
        Prefs::SetInt("CurrentLevel", 4);
        if (!Prefs::Save()) _exit(2);
        // From here on the changes exist only in the child's memory. The signal follows the last
        // of them, so the kill cannot come before they were made.
        Prefs::SetInt("Coin", 99);
        Prefs::SetInt("Fresh", 1);
        Prefs::DeleteKey("Name");
        Prefs::DeleteAll();
        SignalReady(readyFd);
      },
      0);
  ASSERT_TRUE(killed);

  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_FALSE(log.Contains("cannot", LogLevel::Warning));
  EXPECT_EQ(Prefs::All(), (Record{{"Coin", PrefValue{10}},
                                  {"CurrentLevel", PrefValue{4}},
                                  {"Name", PrefValue{std::string("Lan")}}}));
}

TEST_F(PrefsTest, AKillDuringALargeSaveLeavesOneWholeSavedState) {
  // Two rows are written per index, 3000 in each save, which makes a save long enough for a kill
  // to land inside it.
  constexpr int kKeys = 1500;
  const std::string dir = dir_.string();
  // The fixed seed gives the same sequence of delays on each run with the same library. They range
  // up to 60 milliseconds.
  std::mt19937 rng(20240229);
  std::uniform_int_distribution<int> delay(0, 60000);
  int lastGeneration = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Each save stamps its generation on every key, as integers and as strings.
    const bool killed = RunChildAndKill(
        [&](int readyFd) {
          if (!Prefs::Open(dir)) _exit(2);
          // Continues after the generation found in the file; in the first round the key is
          // missing and reads as 0, so counting starts at 1. The loop has no end of its own: the
          // kill stops it.
          for (int gen = Prefs::GetInt("i0") + 1;; ++gen) {
            for (int i = 0; i < kKeys; ++i) {
              Prefs::SetInt("i" + std::to_string(i), gen);
              Prefs::SetString("s" + std::to_string(i), "generation " + std::to_string(gen));
            }
            if (!Prefs::Save()) _exit(2);
            // Setting readyFd to -1 after the first signal makes the child write to the pipe once,
            // however many saves follow.
            if (gen == Prefs::GetInt("i0") && gen > 0 && Prefs::GetInt("i1") == gen && readyFd >= 0) {
              SignalReady(readyFd);  // one save finished; the parent now kills at a random moment
              readyFd = -1;
            }
          }
        },
        delay(rng));
    ASSERT_TRUE(killed);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_FALSE(log.Contains("cannot", LogLevel::Warning)) << "the store must still be readable";
    EXPECT_TRUE(BrokenCopies(dir_).empty());
    const auto all = Prefs::All();
    // A save cut short in the first round could show up here as missing rows, before any value is
    // compared.
    ASSERT_EQ(all.size(), 2u * kKeys);
    const int gen = Prefs::GetInt("i0");
    // The child starts one above the stored generation and signals only after saving it, so each
    // round has to end at least one generation further.
    EXPECT_GT(gen, lastGeneration) << "at least the save the child reported is kept";
    // Every key must carry the generation of i0. A mix of two generations would mean that part of
    // a save reached the file without the rest.
    for (int i = 0; i < kKeys; ++i) {
      ASSERT_EQ(Prefs::GetInt("i" + std::to_string(i)), gen) << "key i" << i;
      ASSERT_EQ(Prefs::GetString("s" + std::to_string(i)), "generation " + std::to_string(gen))
          << "key s" << i;
    }
    lastGeneration = gen;
    Prefs::Close();
  }
}

TEST_F(PrefsTest, AnUnreadableFileIsSetAsideAndPlayStartsFromDefaults) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* reason;  // part of the error line that says what is wrong
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const fs::path& f) {
         WriteBytes(f, std::string("this is not a database at all\n") + std::string(5000, '\x7f'));
       },
       "not a database"},
      {"a prefs table of another shape",
       [](const fs::path& f) {
         // The table has the expected name but columns k and v, so the file is a sound database
         // whose contents still cannot be used as a store.
         RunSql(f, "CREATE TABLE prefs(k TEXT, v TEXT); INSERT INTO prefs VALUES('Coin', '5');");
       },
       "wrong columns"},
      {"damaged pages",
       [](const fs::path& f) {
         // Builds a real store through Prefs, large enough to have many pages, and closes it so
         // that the bytes read next are complete.
         ASSERT_TRUE(Prefs::Open(f.parent_path().string()));
         for (int i = 0; i < 3000; ++i) Prefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
         Prefs::Close();
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 8192u * 4);
         // Leaving the first 4096 bytes alone keeps the database header valid, so this case is not
         // turned away for the same reason as the garbage bytes.
         for (size_t i = 4096; i < bytes.size(); i += 7)
           bytes[i] = static_cast<char>(0xA5);  // past the header page
         WriteBytes(f, bytes);
       },
       "malformed"},  // found by SQLite's integrity check
      {"a folder in its place",
       [](const fs::path& f) {
         fs::create_directories(f / "inside");
         WriteBytes(f / "inside" / "note.txt", "keep me");
       },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case leaves its store open, and it must be closed before its folder is removed.
    Prefs::Close();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(File());
    const bool wasDir = fs::is_directory(File());
    // A folder has no bytes of its own to compare, so that case is judged by the note inside it.
    const std::string before = wasDir ? std::string() : ReadBytes(File());

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir_.string())) << "a broken file is never fatal";
    EXPECT_TRUE(Prefs::All().empty()) << "play starts from defaults";
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 0);

    const auto moved = BrokenCopies(dir_);
    ASSERT_EQ(moved.size(), 1u);
    const std::string name = moved[0].filename().string();
    // prefs.sqlite.broken-yyyyMMdd-HHmmss
    ASSERT_EQ(name.size(), std::string("prefs.sqlite.broken-").size() + 15) << name;
    EXPECT_EQ(name[std::string("prefs.sqlite.broken-").size() + 8], '-');
    if (wasDir)
      EXPECT_EQ(ReadBytes(moved[0] / "inside" / "note.txt"), "keep me");
    else
      EXPECT_EQ(ReadBytes(moved[0]), before) << "the player's file is kept byte for byte";

    bool found = false;
    for (const auto& line : log.Lines()) {
      if (line.level != LogLevel::Error) continue;
      // All three parts must be in the same error line; found is worked out afresh for each line
      // and the loop stops at the first full match.
      found = line.text.find(File().string()) != std::string::npos &&
              line.text.find(c.reason) != std::string::npos &&
              line.text.find(moved[0].string()) != std::string::npos;
      if (found) break;
    }
    EXPECT_TRUE(found) << "one error line names the file, what is wrong and where it went";

    // The fresh store works.
    Prefs::SetInt("Coin", 75);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("Coin"), 75);
    // Still one copy: opening the fresh store again must not set that one aside too.
    EXPECT_EQ(BrokenCopies(dir_).size(), 1u);
  }
}

// A store another build wrote, or a tool edited: every row this build can read is played, each one it
// cannot is skipped with one warning naming its key and stays in the file as it is; nothing is set
// aside and the next save keeps the rows it does not touch.
TEST_F(PrefsTest, RowsTheBuildCannotReadAreSkippedNamedAndKeptInTheFile) {
  struct Case {
    const char* row;   // values for INSERT INTO prefs
    const char* key;   // the key read back
    bool kept;         // read into the store
    PrefValue value;   // what it reads as, when kept
    const char* says;  // part of the warning, when skipped
  };
  // The columns' types matter here: SQLite stores 7.0 in an INTEGER column as the integer 7 and 42
  // in a TEXT column as '42', so both are readable. An integer row may also hold its number as
  // text in the other column, as Gems does. The last row has a blob as its key, so there is no
  // name to look up and key is null.
  const Case cases[] = {
      {"'FutureFloat', 'float', NULL, '1.5'", "FutureFloat", false, {}, "kind \"float\""},
      {"'NoKind', NULL, 3, NULL", "NoKind", false, {}, "kind nothing"},
      {"'Huge', 'int', 9999999999, NULL", "Huge", false, {}, "not a whole number"},
      {"'Tiny', 'int', -9999999999, NULL", "Tiny", false, {}, "not a whole number"},
      {"'Half', 'int', 2.5, NULL", "Half", false, {}, "not a whole number"},
      {"'Word', 'int', 'many', NULL", "Word", false, {}, "\"many\""},
      {"'Empty', 'string', NULL, NULL", "Empty", false, {}, "not text"},
      {"'Coin', 'int', ' 450 ', NULL", "Coin", true, PrefValue{450}, nullptr},
      {"'Gems', 'int', NULL, '12'", "Gems", true, PrefValue{12}, nullptr},
      {"'Whole', 'int', 7.0, NULL", "Whole", true, PrefValue{7}, nullptr},
      {"'Name', 'string', NULL, 'Lan'", "Name", true, PrefValue{std::string("Lan")}, nullptr},
      {"'Digits', 'string', NULL, 42", "Digits", true, PrefValue{std::string("42")}, nullptr},
      {"x'00ff', 'int', 1, NULL", nullptr, false, {}, "key is binary data"},
  };
  fs::create_directories(dir_);
  // Our own schema says NOT NULL and TEXT; a newer build's or a tool's table might not.
  std::string sql =
      "CREATE TABLE prefs (key, kind, int_value INTEGER, string_value TEXT, PRIMARY KEY(key)); "
      "CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('a');";
  for (const Case& c : cases) sql += std::string("INSERT INTO prefs VALUES(") + c.row + ");";
  RunSql(File(), sql.c_str());

  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_TRUE(BrokenCopies(dir_).empty()) << "nothing is set aside";
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.key) {
      EXPECT_EQ(Prefs::HasKey(c.key), c.kept);
    }
    if (c.kept) {
      const auto all = Prefs::All();
      const auto it = std::find_if(all.begin(), all.end(), [&](const auto& kv) { return kv.first == c.key; });
      ASSERT_NE(it, all.end());
      EXPECT_EQ(it->second, c.value);
      continue;
    }
    int lines = 0;
    // Several rows give the same reason, for example "not a whole number", so the quoted key is
    // what ties a warning to its row. The binary key has no name to print, and its reason alone
    // has to match.
    for (const auto& l : log.Lines())
      lines += l.level == LogLevel::Warning && l.text.find(c.says) != std::string::npos &&
               (!c.key || l.text.find(std::string("\"") + c.key + "\"") != std::string::npos) &&
               l.text.find("skipped") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one warning names the key and what it holds";
  }

  // Saving rewrites only what the game set; the rows it could not read stay byte for byte.
  Prefs::SetInt("Coin", 500);
  Prefs::DeleteKey("Name");
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // Joins the columns of each row with bars and writes NULL for a missing value. SQLite takes a
  // plain function pointer, so the callback captures nothing and receives the result list through
  // the void pointer. Returning 0 asks for the next row.
  auto rows = [&](const char* q) {
    std::vector<std::string> out;
    sqlite3_exec(
        db, q,
        [](void* o, int n, char** v, char**) {
          std::string row;
          for (int i = 0; i < n; ++i) row += std::string(i ? "|" : "") + (v[i] ? v[i] : "NULL");
          static_cast<std::vector<std::string>*>(o)->push_back(row);
          return 0;
        },
        &out, nullptr);
    return out;
  };
  // quote() shows how a value is stored: '1.5' in quotes is text and 9999999999 without them is a
  // number. Name is asked for but missing from the expected rows because it was deleted above.
  EXPECT_EQ(rows("SELECT key, kind, quote(int_value), quote(string_value) FROM prefs WHERE key IN "
                 "('FutureFloat', 'Huge', 'Coin', 'Name', 'Word') ORDER BY key"),
            (std::vector<std::string>{"Coin|int|500|NULL", "FutureFloat|float|NULL|'1.5'",
                                      "Huge|int|9999999999|NULL", "Word|int|'many'|NULL"}));
  EXPECT_EQ(rows("SELECT name FROM scores"), (std::vector<std::string>{"a"})) << "other tables untouched";
  sqlite3_close(db);
}

// A file with other tables and none of ours is read as empty; the first save adds our table beside
// theirs.
TEST_F(PrefsTest, AFileWithoutOurTableGetsItAtTheFirstSave) {
  fs::create_directories(dir_);
  RunSql(File(), "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  // A missing table is treated differently from a table with the wrong columns, which gets the
  // file set aside.
  EXPECT_TRUE(BrokenCopies(dir_).empty());
  EXPECT_TRUE(Prefs::All().empty());
  Prefs::SetInt("Coin", 75);
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 75);
  Prefs::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // The statement succeeds only if the other program's table and its column still exist.
  EXPECT_EQ(sqlite3_exec(db, "SELECT points FROM scores", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Play saves again and again; what lies on the disk stays the same size (no log that grows with every
// save, as a write-ahead log does until it is checkpointed), and nothing lies beside the file between
// saves.
TEST_F(PrefsTest, TheFilesDoNotGrowWithPlay) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  // Adds up everything in the folder, so a journal or log beside the store would count too.
  auto bytesOnDisk = [&] {
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir_)) total += fs::file_size(e.path());
    return total;
  };
  uintmax_t afterTen = 0;
  for (int save = 1; save <= 300; ++save) {
    for (const char* key : {"CurrentLevel", "Coin", "LastLevelToLoad", "TotalLevelsCompleted"})
      Prefs::SetInt(key, save);
    // The length runs from 0 to 40 and starts over, so rows keep changing size while the amount of
    // data stays bounded.
    Prefs::SetString("LevelAttempts", std::string(size_t(save % 41), '1'));
    Prefs::SetString("LastSaveTime", "12/25/2026 10:00:" + std::to_string(save % 60));
    ASSERT_TRUE(Prefs::Save());
    // The size is taken after ten saves rather than after the first, when the file has already
    // been rewritten a few times.
    if (save == 10) afterTen = bytesOnDisk();
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.sqlite"})) << "no journal or log between saves";
  EXPECT_LE(bytesOnDisk(), afterTen + 4096) << "at most a page more after 290 more saves";
}

TEST_F(PrefsTest, EachBreakKeepsItsOwnCopy) {
  fs::create_directories(dir_);
  // The two breaks can fall within the same second, so a copy's name cannot depend on the time to
  // the second alone or the later one would replace the earlier.
  WriteBytes(File(), std::string(2048, 'a'));
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Prefs::Close();
  WriteBytes(File(), std::string(2048, 'b'));
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  const auto moved = BrokenCopies(dir_);
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(moved[0]), ReadBytes(moved[1])};
  // Directory order is not specified, so the contents are sorted before they are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{std::string(2048, 'a'), std::string(2048, 'b')}));
}

TEST_F(PrefsTest, WithoutAFileTheStoreWorksInMemoryAndSaysSo) {
  LogCapture log;
  EXPECT_FALSE(Prefs::IsOpen());
  EXPECT_EQ(Prefs::Path(), "");
  Prefs::SetInt("Coin", 3);
  Prefs::SetString("Name", "Minh");
  EXPECT_EQ(Prefs::GetInt("Coin"), 3);
  EXPECT_EQ(Prefs::GetString("Name"), "Minh");
  // With no file behind the store a save returns false and logs a warning, not an error, while the
  // values stay readable.
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(log.Contains("not open", LogLevel::Warning));
  EXPECT_FALSE(log.Contains("", LogLevel::Error));

  // Open replaces the memory-only values with the file's record; Close empties the store again.
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  // The value set before Open is neither kept in memory nor carried over into the file.
  EXPECT_FALSE(Prefs::HasKey("Coin"));
  Prefs::SetInt("Coin", 8);
  Prefs::Close();
  EXPECT_FALSE(Prefs::HasKey("Coin"));
}

TEST_F(PrefsTest, AnUnusableDataFolderFallsBackToMemory) {
  fs::create_directories(dir_);
  // A plain file stands where a parent folder is needed, so the folder below it cannot be created,
  // whatever rights the process has.
  WriteBytes(dir_ / "plain-file", "x");
  LogCapture log;
  EXPECT_FALSE(Prefs::Open((dir_ / "plain-file" / "sub").string()));
  EXPECT_TRUE(log.Contains("cannot create the data folder", LogLevel::Error));
  EXPECT_FALSE(Prefs::IsOpen());
  Prefs::SetInt("Coin", 4);
  EXPECT_EQ(Prefs::GetInt("Coin"), 4);
  // The obstacle itself must be left as it was.
  EXPECT_EQ(ReadBytes(dir_ / "plain-file"), "x");
}

TEST_F(PrefsTest, AFailedSaveReportsAndKeepsTheChangesForTheNextSave) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Prefs::SetInt("Coin", 1);
  ASSERT_TRUE(Prefs::Save());

  // Another connection holds the write lock, so our transaction cannot begin.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // An exclusive transaction keeps every other connection from writing until it ends with the
  // rollback below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Prefs::SetInt("Coin", 2);
  LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(log.Contains("could not save", LogLevel::Error));
  // The failed save does not roll the memory back to the last value on disk.
  EXPECT_EQ(Prefs::GetInt("Coin"), 2);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Nothing is set between the two saves, so the value 2 can reach the file only if the failed
  // save left it pending.
  EXPECT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 2);
}

TEST(PrefsDataDir, FollowsXdgDataHomeThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied because setenv may invalidate the pointers that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(Prefs::DefaultDataDir(), "/data/xdg/seatmates");
  // An empty variable counts the same as one that is not set, and the folder under HOME is used.
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(Prefs::DefaultDataDir(), "/home/player/.local/share/seatmates");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Prefs::DefaultDataDir(), "/home/player/.local/share/seatmates");

  // No other branch is needed: if the variable was not set at the start, the unsetenv above has
  // already restored that.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(PrefsTest, ABatchWritesItsSavesAsOneTransactionAtItsEnd) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Prefs::SetInt("CurrentLevel", 1);
  ASSERT_TRUE(Prefs::Save());
  {
    // While a Batch lives, Save only notes that a save is wanted. Batches nest, and the write
    // happens when the outermost one ends.
    Prefs::Batch outer;
    EXPECT_TRUE(Prefs::InBatch());
    Prefs::SetInt("CurrentLevel", 2);
    EXPECT_TRUE(Prefs::Save()) << "a save inside a batch is only asked for";
    {
      Prefs::Batch inner;
      Prefs::SetInt("LastLevelToLoad", 2);
      Prefs::Save();
    }
    EXPECT_TRUE(Prefs::InBatch()) << "only the outermost batch ends the deferral";
    EXPECT_EQ(Prefs::GetInt("LastLevelToLoad"), 2) << "values read back at once";
    // Another connection sees the file as it was before the batch.
    sqlite3* db = nullptr;
    // A second connection sees only committed data, so it shows what is in the file and not what
    // Prefs holds in memory.
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key='LastLevelToLoad'", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0) << "nothing of the batch is written before it ends";
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  EXPECT_FALSE(Prefs::InBatch());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 2);
  EXPECT_EQ(Prefs::GetInt("LastLevelToLoad"), 2);

  // A batch in which nobody asked for a save writes nothing; Commit ends it early.
  {
    // Coin remains pending in memory after this batch, so the save asked for in the next batch has
    // something to write.
    Prefs::Batch quiet;
    Prefs::SetInt("Coin", 5);
  }
  {
    Prefs::Batch early;
    Prefs::Save();
    // Commit writes at once and reports whether that worked. The batch is over from here, although
    // the object lives until the end of its scope.
    EXPECT_TRUE(early.Commit());
    EXPECT_FALSE(Prefs::InBatch());
  }
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 5) << "written by the committed batch";
}

TEST_F(PrefsTest, AKillInsideABatchLeavesTheRecordFromBeforeIt) {
  const std::string dir = dir_.string();
  const bool killed = RunChildAndKill(
      [&](int readyFd) {
        if (!Prefs::Open(dir)) _exit(2);
        Prefs::SetInt("CurrentLevel", 3);
        Prefs::SetInt("LastLevelToLoad", 3);
        if (!Prefs::Save()) _exit(2);
        // A plain local would be destroyed when the body returns, which is before the child
        // pauses, and its destructor would write the batch. A static one outlives the body.
        static Prefs::Batch batch;  // never ends: the kill comes first
        Prefs::SetInt("CurrentLevel", 4);
        Prefs::Save();
        Prefs::SetInt("LastLevelToLoad", 4);
        Prefs::Save();
        SignalReady(readyFd);
      },
      0);
  ASSERT_TRUE(killed);
  ASSERT_TRUE(Prefs::Open(dir));
  // Both keys have to be back at 3. One at 4 beside the other at 3 would mean that a save inside
  // the batch had reached the file.
  EXPECT_EQ(Prefs::All(), (Record{{"CurrentLevel", PrefValue{3}}, {"LastLevelToLoad", PrefValue{3}}}));
}

namespace {
// Runs `body` in a child that sees `dir` read-only (its own mount namespace); the child's exit code,
// or 77 when this machine gives no right to make such a view.
int InReadOnlyView(const fs::path& dir, const std::function<int()>& body) {
  // The mounts are made in a child because they belong to its own namespace: they disappear when
  // it exits and the parent still sees the folder writable.
  const pid_t pid = fork();
  if (pid == 0) {
    // The order matters. The new namespace comes first, then its mounts are made private so that
    // nothing spreads back to the system. The folder is then bound onto itself to become a mount
    // point, and only a remount can make that bind read-only.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      _exit(77);
    if (std::ofstream(dir / "probe").good()) _exit(77);  // still writable: no read-only view
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // 99 stands for a child that did not exit by itself, for example one that crashed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}
}  // namespace

TEST_F(PrefsTest, AReadOnlyStoreIsReadWholeEvenWithUnmergedSaves) {
  const std::string dir = dir_.string();
  // A clean store, then one whose last saves sit in the write-ahead log of a killed game of an
  // older build (which kept its store in write-ahead-log mode).
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "after a kill" : "closed cleanly");
    fs::remove_all(dir_);
    if (killed) {
      ASSERT_TRUE(RunChildAndKill(
          [&](int readyFd) {
            fs::create_directories(dir_);
            sqlite3* db = nullptr;
            // The connection is deliberately left open. Closing it cleanly would merge the log
            // into the main file and remove it, and the kill has to leave the log behind.
            if (sqlite3_open(File().c_str(), &db) != SQLITE_OK) _exit(2);
            if (sqlite3_exec(db,
                             "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
                             "kind TEXT NOT NULL, int_value INTEGER, string_value TEXT)",
                             nullptr, nullptr, nullptr) != SQLITE_OK)
              _exit(2);
            // Each level is a transaction of its own, so the log holds ten saves and only the last
            // one must be read.
            for (int level = 1; level <= 10; ++level) {
              const std::string save = "BEGIN; INSERT OR REPLACE INTO prefs VALUES('CurrentLevel', 'int', " +
                                       std::to_string(level) +
                                       ", NULL); INSERT OR REPLACE INTO prefs VALUES('Note', 'string', "
                                       "NULL, 'level " +
                                       std::to_string(level) + "'); COMMIT;";
              if (sqlite3_exec(db, save.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
            }
            SignalReady(readyFd);
          },
          0));
      ASSERT_GT(fs::file_size(dir + "/prefs.sqlite-wal"), 0u) << "the saves are still in the log";
    } else {
      ASSERT_TRUE(Prefs::Open(dir));
      Prefs::SetInt("CurrentLevel", 10);
      Prefs::SetString("Note", "level 10");
      ASSERT_TRUE(Prefs::Save());
      Prefs::Close();
    }
    // Each check returns its own number, which becomes the child's exit code and so names the step
    // that failed.
    const int code = InReadOnlyView(dir_, [&] {
      LogCapture log;
      if (!Prefs::Open(dir)) return 10;
      if (!Prefs::IsReadOnly() || Prefs::Path() != dir + "/prefs.sqlite") return 11;
      if (Prefs::GetInt("CurrentLevel") != 10 || Prefs::GetString("Note") != "level 10") return 12;
      if (!log.Contains("cannot be written", LogLevel::Warning)) return 13;
      Prefs::SetInt("CurrentLevel", 11);
      // The save must report failure even though the new value stays readable in memory.
      if (Prefs::Save()) return 14;
      if (!log.Contains("is read-only", LogLevel::Warning)) return 15;
      if (Prefs::GetInt("CurrentLevel") != 11) return 16;  // play goes on in memory
      Prefs::Close();
      return 0;
    });
    if (code == 77) GTEST_SKIP() << "no right to make a read-only mount here";
    EXPECT_EQ(code, 0)
        << "10 open, 11 read-only, 12 values, 13 open warning, 14 save, 15 save warning, 16 memory";
    // Outside the view the same folder is writable. Level 10 shows that the 11 set in the child
    // never reached the file.
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 10) << "the file kept its record";
    EXPECT_TRUE(BrokenCopies(dir_).empty());
    Prefs::Close();
  }
}

namespace {
using testsupport::FillDisk;
using testsupport::OnASmallDisk;

// Counts the matching error lines, since a check for mere presence could not tell one report from
// ten.
int ErrorLines(const LogCapture& log, const char* part) {
  int n = 0;
  for (const auto& l : log.Lines()) n += l.level == LogLevel::Error && l.text.find(part) != std::string::npos;
  return n;
}
}  // namespace

// A disk that fills up while the game plays: every save fails but keeps its changes, the failure is
// logged once, and the first save after room is made writes all of them. A disk already full when
// the game starts is not taken for a read-only one.
TEST_F(PrefsTest, AFullDiskKeepsTheChangesSaysSoOnceAndSavesThemOnceThereIsRoom) {
  const std::string dir = (dir_ / "disk").string();
  const fs::path filler = dir_ / "disk" / "filler";
  const int code = OnASmallDisk(dir_ / "disk", 256, [&] {
    LogCapture log;
    // The store sits in a subfolder and the filler beside it, so the test can take and give back
    // room without touching the store.
    if (!Prefs::Open(dir + "/data") || Prefs::Health() != SaveHealth::Saved) return 10;
    Prefs::SetInt("CurrentLevel", 2);
    Prefs::SetInt("Coin", 75);
    if (!Prefs::Save()) return 11;
    FillDisk(filler);
    // Ten saves fail in a row, each with a longer note. The last round leaves level 12, 75 * 11 =
    // 825 coins and a note of 12 * 300 = 3600 characters, which are the values expected after the
    // reopen.
    for (int level = 3; level <= 12; ++level) {
      Prefs::SetInt("CurrentLevel", level);
      Prefs::SetInt("Coin", 75 * (level - 1));
      Prefs::SetString("Note", std::string(size_t(level) * 300, 'n'));
      if (Prefs::Save()) return 12;
    }
    if (Prefs::Health() != SaveHealth::DiskFull) return 13;
    // Ten failures must give one error line, so the report is tied to the change of health and not
    // to each failed save.
    if (ErrorLines(log, "could not save") != 1 || !log.Contains("disk is full", LogLevel::Error)) return 14;
    if (Prefs::GetInt("CurrentLevel") != 12) return 15;  // play goes on from memory
    fs::remove(filler);
    // Nothing is set before this save, so it can write only what the failed ones left pending.
    if (!Prefs::Save() || Prefs::Health() != SaveHealth::Saved) return 16;
    if (!log.Contains("again", LogLevel::Warning)) return 17;
    Prefs::Close();
    if (!Prefs::Open(dir + "/data")) return 18;
    if (Prefs::GetInt("CurrentLevel") != 12 || Prefs::GetInt("Coin") != 825 ||
        Prefs::GetString("Note").size() != 3600)
      return 19;
    Prefs::Close();

    // Full at start: the store is read, open for saving, and saves once there is room.
    FillDisk(filler);
    // A second capture is used so that the lines logged above do not count for this start.
    LogCapture start;
    if (!Prefs::Open(dir + "/data") || Prefs::IsReadOnly()) return 20;
    if (start.Contains("read-only", LogLevel::Warning) || Prefs::GetInt("CurrentLevel") != 12) return 21;
    Prefs::SetInt("CurrentLevel", 13);
    if (Prefs::Save() || Prefs::Health() != SaveHealth::DiskFull) return 22;
    fs::remove(filler);
    if (!Prefs::Save()) return 23;
    Prefs::Close();
    if (!Prefs::Open(dir + "/data") || Prefs::GetInt("CurrentLevel") != 13) return 24;
    Prefs::Close();

    // Full at the start of a store an older build kept in write-ahead-log mode (which needs room
    // beside the file to be opened): read, not called read-only, saved once there is room.
    const std::string old = dir + "/old";
    fs::create_directories(old);
    sqlite3* db = nullptr;
    if (sqlite3_open((old + "/prefs.sqlite").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(
            db,
            "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT "
            "NOT NULL, int_value INTEGER, string_value TEXT); INSERT INTO prefs VALUES('CurrentLevel', "
            "'int', 30, NULL);",
            nullptr, nullptr, nullptr) != SQLITE_OK)
      return 25;
    // This store is closed cleanly, unlike the one of the killed game, but write-ahead-log mode is
    // recorded in the file itself and stays on for the next open.
    sqlite3_close(db);
    FillDisk(filler);
    LogCapture oldStart;
    if (!Prefs::Open(old) || Prefs::IsReadOnly() || Prefs::GetInt("CurrentLevel") != 30) return 26;
    // For this store the shortage already shows in Health after Open, before any save has been
    // tried.
    if (oldStart.Contains("read-only", LogLevel::Warning) || Prefs::Health() != SaveHealth::DiskFull)
      return 27;
    Prefs::SetInt("CurrentLevel", 31);
    if (Prefs::Save()) return 28;
    fs::remove(filler);
    // The value 31 was set while the disk was full, and this save must bring it to the file
    // without another set.
    if (!Prefs::Save() || Prefs::Health() != SaveHealth::Saved) return 29;
    Prefs::Close();
    if (!Prefs::Open(old) || Prefs::GetInt("CurrentLevel") != 31) return 30;
    Prefs::Close();
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no right to mount a small disk here (needs a mount namespace)";
  EXPECT_EQ(code, 0) << "10 open, 11 first save, 12 a save on the full disk succeeded, 13 health, 14 one "
                        "error line, 15 memory, 16 save after room, 17 'again' line, 18-19 reopened, 20-24 "
                        "full at start, 25-30 an old write-ahead-log store full at start";
}

// The browser build copies the file to lasting storage whenever a transaction reached it: OnWritten is
// raised once per written transaction, never for a save that wrote nothing, and not after its
// Subscription goes.
TEST_F(PrefsTest, OnWrittenIsRaisedOncePerTransactionThatReachedTheFile) {
  int written = 0;
  // The returned Subscription keeps the listener registered, so it has to be held in a variable
  // for as long as calls are wanted.
  Subscription listening = Prefs::OnWritten.Subscribe([&] { ++written; });
  Prefs::SetInt("Coin", 1);
  Prefs::Save();
  EXPECT_EQ(written, 0) << "in memory, before the store is open";
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  struct Case {
    const char* name;
    std::function<void()> act;
    int raised;
  };
  // The cases share one open store and depend on their order: the save with nothing to write
  // follows one that left nothing pending, and the deletion needs the Coin stored by the first
  // case.
  const Case cases[] = {
      {"a save with a change",
       [] {
         Prefs::SetInt("Coin", 2);
         Prefs::Save();
       },
       1},
      {"a save with nothing to write", [] { Prefs::Save(); }, 0},
      {"a deletion",
       [] {
         Prefs::DeleteKey("Coin");
         Prefs::Save();
       },
       1},
      {"three saves in one batch",
       [] {
         // The batch ends with the lambda, so its single write has already been counted when act
         // returns.
         Prefs::Batch batch;
         for (int i = 0; i < 3; ++i) {
           Prefs::SetInt("Coin", 10 + i);
           Prefs::Save();
         }
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count starts again for each case, so a case is judged only by the transactions it caused
    // itself.
    written = 0;
    c.act();
    EXPECT_EQ(written, c.raised);
  }
  written = 0;
  listening.Reset();
  // There is a real change to write here, so the count stays at 0 because of the reset and not
  // because the save was empty.
  Prefs::SetInt("Coin", 99);
  Prefs::Save();
  EXPECT_EQ(written, 0) << "the listener is gone with its Subscription";
}
