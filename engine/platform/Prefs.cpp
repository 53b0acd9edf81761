#include "engine/platform/Prefs.hpp"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.hpp"
#include "engine/platform/Clock.hpp"

namespace eng {

OwnedEvent<detail::PrefsWrites> Prefs::OnWritten;

namespace detail {
struct PrefsWrites {
  static void Written() { Prefs::OnWritten.Raise(); }
};
}  // namespace detail

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
constexpr const char* kKindInt = "int";
constexpr const char* kKindString = "string";
// Files SQLite keeps next to the store; they travel with it when it is set aside.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// One prepared statement, finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  int PrepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  std::string ColumnText(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

struct Store {
  std::mutex mutex;
  std::map<std::string, PrefValue> values;
  std::set<std::string> dirty;            // keys set or deleted since the last save
  std::map<std::string, long long> wide;  // whole numbers read beyond an int, left out of values
  bool clearPending = false;              // DeleteAll since the last save
  sqlite3* db = nullptr;
  std::string path;
  bool warnedMemoryOnly = false;
  std::string readOnlyPath;    // the file the values were read from when it cannot be written
  int batchDepth = 0;          // open Prefs::Batch scopes
  bool saveRequested = false;  // a Save() was deferred by an open batch
  SaveHealth health = SaveHealth::NotOpen;
  std::string retryPath;       // a file read while the disk was too full to open it for writing
  bool failureLogged = false;  // the current stretch of failed saves has had its error line
  int failedSaves = 0;         // saves failed since the last one that reached the file

  ~Store() {
    if (db) sqlite3_close_v2(db);
  }
};

Store& S() {
  static Store store;
  return store;
}

// What went wrong while reading a file, and whether it means the file is not a usable store
// (set it aside) or only that it cannot be reached right now (leave it alone).
struct ReadProblem {
  bool broken = false;
  std::string what;
};

bool IsBrokenFileCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
         primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH;
}

ReadProblem FromSqlite(sqlite3* db, int rc, const std::string& context) {
  return {IsBrokenFileCode(rc), Str(context, sqlite3_errmsg(db))};
}

bool Exec(sqlite3* db, const char* sql, int* rcOut = nullptr) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rcOut) *rcOut = rc;
  return rc == SQLITE_OK;
}

// A whole number in the int's range, with blanks around it allowed; false for anything else.
bool ParseWholeNumber(const std::string& text, int& out) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  const size_t end = text.find_last_not_of(" \t\r\n");
  size_t i = begin;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i > end) return false;
  long long value = 0;
  for (; i <= end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

// The value in `column` as an int: an integer in range, a real with no fraction in range, or text
// that holds a whole number.
bool ColumnInt(const Statement& st, int column, int& out) {
  sqlite3_stmt* r = st.get();
  switch (sqlite3_column_type(r, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(r, column);
      if (v < INT_MIN || v > INT_MAX) return false;
      out = static_cast<int>(v);
      return true;
    }
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(r, column);
      if (!(v >= INT_MIN && v <= INT_MAX) || std::floor(v) != v) return false;
      out = static_cast<int>(v);
      return true;
    }
    case SQLITE_TEXT:
      return ParseWholeNumber(st.ColumnText(column), out);
    default:
      return false;
  }
}

// The whole number in `column` when it is one but lies beyond an int: a stored integer, or text
// that holds one.
bool ColumnWideInt(const Statement& st, int column, long long& out) {
  sqlite3_stmt* r = st.get();
  if (sqlite3_column_type(r, column) == SQLITE_INTEGER) {
    out = sqlite3_column_int64(r, column);
    return true;
  }
  if (sqlite3_column_type(r, column) != SQLITE_TEXT) return false;
  const std::string text = st.ColumnText(column);
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  const auto [stop, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && stop == end;
}

// The rows a read leaves out: a line each for the log, and the whole numbers among them that were
// too wide for an int (the player's record may clamp those).
struct Unread {
  std::vector<std::string> lines;
  std::map<std::string, long long> wide;
};

// What `column` holds, for a warning.
std::string Described(const Statement& st, int column) {
  sqlite3_stmt* r = st.get();
  switch (sqlite3_column_type(r, column)) {
    case SQLITE_NULL:
      return "nothing";
    case SQLITE_BLOB:
      return "binary data";
    case SQLITE_TEXT: {
      const std::string text = st.ColumnText(column);
      return Str("\"", text.substr(0, 40), text.size() > 40 ? "...\"" : "\"");
    }
    default:
      return st.ColumnText(column);
  }
}

// Reads our table into `out`; a file without it holds no values (the first save makes the table).
// A row the build cannot read is left out of `out` (and left in the file), with one line naming its
// key in `skipped`. Returns an empty `what` on success.
ReadProblem ReadStore(sqlite3* db, std::map<std::string, PrefValue>& out, Unread& skipped) {
  skipped = {};
  std::vector<std::string> tables;
  {
    Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!q.Ok()) return FromSqlite(db, q.PrepareCode(), "");
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) tables.push_back(q.ColumnText(0));
    if (rc != SQLITE_DONE) return FromSqlite(db, rc, "");
  }
  {
    Statement check(db, "PRAGMA quick_check");
    if (!check.Ok()) return FromSqlite(db, check.PrepareCode(), "");
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return FromSqlite(db, rc, "integrity check failed: ");
    const std::string verdict = check.ColumnText(0);
    if (verdict != "ok") {
      // The check lists every damaged page; the first one is enough for the log.
      std::string first = verdict;
      const std::string header = "*** in database main ***\n";
      if (first.rfind(header, 0) == 0) first.erase(0, header.size());
      first = first.substr(0, std::min(first.find('\n'), size_t{200}));
      return {true, Str("the database disk image is malformed (", first, ")")};
    }
  }
  if (std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
    out.clear();  // other tables (another program's, a newer build's) are left as they are
    return {};
  }

  Statement rows(db, "SELECT key, kind, int_value, string_value FROM prefs");
  if (!rows.Ok()) return {true, Str("the prefs table has the wrong columns (", sqlite3_errmsg(db), ")")};
  std::map<std::string, PrefValue> read;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* r = rows.get();
    if (sqlite3_column_type(r, 0) != SQLITE_TEXT) {
      skipped.lines.push_back(Str("a row whose key is ", Described(rows, 0), ", not text,"));
      continue;
    }
    const std::string key = rows.ColumnText(0);
    const std::string kind = sqlite3_column_type(r, 1) == SQLITE_TEXT ? rows.ColumnText(1) : std::string();
    if (kind == kKindInt) {
      // The number, or a number written as text in either column.
      int v = 0;
      if (ColumnInt(rows, 2, v) || (sqlite3_column_type(r, 2) == SQLITE_NULL && ColumnInt(rows, 3, v)))
        read[key] = PrefValue{v};
      else {
        const int valueColumn = sqlite3_column_type(r, 2) == SQLITE_NULL ? 3 : 2;
        if (long long wide = 0; ColumnWideInt(rows, valueColumn, wide)) skipped.wide[key] = wide;
        skipped.lines.push_back(Str("key \"", key, "\" holds ", Described(rows, valueColumn),
                                    ", not a whole number from ", INT_MIN, " to ", INT_MAX, ","));
      }
    } else if (kind == kKindString) {
      const int type = sqlite3_column_type(r, 3);
      if (type == SQLITE_TEXT || type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        read[key] = PrefValue{rows.ColumnText(3)};
      else
        skipped.lines.push_back(Str("key \"", key, "\" holds ", Described(rows, 3), ", not text,"));
    } else {
      skipped.lines.push_back(Str("key \"", key, "\" has the kind ", Described(rows, 1),
                                  ", which this version of the game does not know,"));
    }
  }
  if (rc != SQLITE_DONE) return FromSqlite(db, rc, "");
  out = std::move(read);
  return {};
}

// True when the folder's disk has (next to) no room left, or the last failed call said so.
bool DiskIsFull(const std::string& dir, sqlite3* db = nullptr) {
  if (db) {
    const int err = sqlite3_system_errno(db);
    if (err == ENOSPC || err == EDQUOT) return true;
  }
  struct statvfs st {};
  if (statvfs(dir.c_str(), &st) != 0) return false;
  // Less than a few pages: not enough for a save's journal.
  return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < 16 * 1024;
}

bool IsFullCode(int rc) { return (rc & 0xff) == SQLITE_FULL; }

// Opens `path` and reads it; on success `db` stays open, with a rollback journal: nothing lies
// beside the file between saves (a store kept in write-ahead-log mode by an older build is merged
// and switched over).
ReadProblem OpenAndRead(const std::string& path, sqlite3*& db, std::map<std::string, PrefValue>& out,
                        Unread& skipped) {
  db = nullptr;
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return {true, "it is not a regular file"};
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
    // SQLite falls back to reading when the file or its folder cannot be written.
    sqlite3_close_v2(db);
    db = nullptr;
    return {false, "the file or its folder is read-only"};
  }
  if (rc != SQLITE_OK) {
    ReadProblem p{false, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    sqlite3_close_v2(db);
    db = nullptr;
    return p;
  }
  sqlite3_busy_timeout(db, 2000);
  ReadProblem p = ReadStore(db, out, skipped);
  if (p.what.empty()) {
    // FULL syncs the journal before the file is touched, so a kill mid-save rolls back whole.
    int jrc = SQLITE_OK;
    Statement mode(db, "PRAGMA journal_mode = DELETE");
    if (!mode.Ok() || (jrc = sqlite3_step(mode.get())) != SQLITE_ROW)
      p = FromSqlite(db, mode.Ok() ? jrc : mode.PrepareCode(), "cannot set the journal mode: ");
    else if (mode.ColumnText(0) != "delete")
      Log::Warning(Str("Preference store ", path, " stays in journal mode ", mode.ColumnText(0), " (",
                       sqlite3_errmsg(db), "); its log is emptied after every save"));
    if (p.what.empty() && !Exec(db, "PRAGMA synchronous = FULL", &jrc))
      p = FromSqlite(db, jrc, "cannot set the sync mode: ");
  }
  if (!p.what.empty()) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
  return p;
}

// "file:" URI of a path, with the characters URIs give a meaning escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#')
      uri += Str("%", "0123456789ABCDEF"[(c >> 4) & 0xf], "0123456789ABCDEF"[c & 0xf]);
    else
      uri += c;
  }
  return uri;
}

// Reads a store that cannot be written (a read-only folder, disk or file, or a full disk) and
// closes it again. A store in WAL mode needs its side files; when they cannot be made and neither a
// log of unmerged saves nor the journal of an unfinished one lies next to the file, the file alone
// is the whole record and is read as unchanging.
ReadProblem ReadOnlyRead(const std::string& path, std::map<std::string, PrefValue>& out, Unread& skipped) {
  auto attempt = [&](const std::string& name, int flags) {
    sqlite3* db = nullptr;
    ReadProblem p;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK)
      p = {false, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    else
      p = ReadStore(db, out, skipped);
    sqlite3_close_v2(db);
    return p;
  };
  ReadProblem p = attempt(path, SQLITE_OPEN_READONLY);
  if (p.what.empty() || p.broken) return p;
  std::error_code ec;
  const auto walSize = fs::file_size(path + "-wal", ec);
  if (!ec && walSize > 0) return {false, Str(p.what, " (and its write-ahead log cannot be merged)")};
  const auto journalSize = fs::file_size(path + "-journal", ec);
  if (!ec && journalSize > 0)
    return {false, Str(p.what, " (and the journal of an unfinished save cannot be rolled back)")};
  return attempt(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// Renames the store (and SQLite's side files) to a free "<path>.broken-<stamp>" name.
bool MoveAside(const std::string& path, std::string& target, std::string& error) {
  const std::string base = path + ".broken-" + SystemClock().Now().ToString("yyyyMMdd-HHmmss");
  std::error_code ec;
  target = base;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = Str(base, "-", n);
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* side : kSideFiles) {
    if (fs::exists(path + side, ec)) fs::rename(path + side, target + side, ec);
  }
  return true;
}

void ResetMemory(Store& s) {
  s.values.clear();
  s.wide.clear();
  s.dirty.clear();
  s.clearPending = false;
  s.warnedMemoryOnly = false;
}

// Writes the changes in one transaction (making our table first in a file that has none). False
// with `failure` and the SQLite result `code` when it did not commit; the transaction is then
// rolled back.
bool WriteLocked(Store& s, std::string& failure, int& code) {
  failure.clear();
  code = SQLITE_OK;
  auto fail = [&] {
    failure = sqlite3_errmsg(s.db);
    code = sqlite3_extended_errcode(s.db);
  };
  if (!Exec(s.db, "BEGIN IMMEDIATE")) {
    fail();
    return false;
  }
  if (!Exec(s.db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
            "int_value INTEGER, string_value TEXT)"))
    fail();
  {
    Statement upsert(
        s.db, "INSERT OR REPLACE INTO prefs (key, kind, int_value, string_value) VALUES (?1, ?2, ?3, ?4)");
    Statement remove(s.db, "DELETE FROM prefs WHERE key = ?1");
    Statement removeAll(s.db, "DELETE FROM prefs");
    if (failure.empty() && (!upsert.Ok() || !remove.Ok() || !removeAll.Ok())) fail();
    if (failure.empty() && s.clearPending && sqlite3_step(removeAll.get()) != SQLITE_DONE) fail();
    for (auto it = s.dirty.begin(); failure.empty() && it != s.dirty.end(); ++it) {
      const auto found = s.values.find(*it);
      Statement& st = found == s.values.end() ? remove : upsert;
      st.Reset();
      st.BindText(1, *it);
      if (found != s.values.end()) {
        const PrefValue& v = found->second;
        st.BindText(2, v.IsInt() ? kKindInt : kKindString);
        if (v.IsInt()) {
          sqlite3_bind_int(st.get(), 3, v.AsInt());
          sqlite3_bind_null(st.get(), 4);
        } else {
          sqlite3_bind_null(st.get(), 3);
          st.BindText(4, std::get<std::string>(v.value));
        }
      }
      if (sqlite3_step(st.get()) != SQLITE_DONE) fail();
    }
  }
  if (failure.empty() && !Exec(s.db, "COMMIT")) fail();
  if (failure.empty()) return true;
  if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
  return false;
}

// What the store holds on a full disk that it can give back: the journal of the failed save (gone
// with its rollback), a write-ahead log an older build left, and SQLite's page cache.
void FreeSpaceLocked(Store& s) {
  if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
  Exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_db_release_memory(s.db);
}

// A store read while the disk was full is opened for writing once there is room.
bool ReopenLocked(Store& s) {
  sqlite3* db = nullptr;
  std::map<std::string, PrefValue> stored;
  Unread skipped;
  if (!OpenAndRead(s.retryPath, db, stored, skipped).what.empty()) return false;
  s.db = db;
  s.path = s.retryPath;
  s.retryPath.clear();
  return true;
}

bool SaveLocked(Store& s) {
  if (!s.db && !s.retryPath.empty() && s.dirty.empty() && !s.clearPending) return true;
  if (!s.db && !s.retryPath.empty() && !ReopenLocked(s)) {
    ++s.failedSaves;
    if (!s.failureLogged)
      Log::Error(Str("Preference store: could not save to ", s.retryPath,
                     ": the disk is full; the changes are kept in memory and saved at the next save"));
    s.failureLogged = true;
    s.health = SaveHealth::DiskFull;
    return false;
  }
  if (!s.db) {
    if (!s.warnedMemoryOnly && !s.readOnlyPath.empty())
      Log::Warning(Str("Preference store ", s.readOnlyPath,
                       " is read-only: progress and settings of this session cannot be saved"));
    else if (!s.warnedMemoryOnly)
      Log::Warning(
          "Preference store is not open: saved values stay in memory and are lost when the game ends");
    s.warnedMemoryOnly = true;
    return false;
  }
  if (s.dirty.empty() && !s.clearPending) return true;

  std::string failure;
  int code = SQLITE_OK;
  bool saved = WriteLocked(s, failure, code);
  const std::string dir = fs::path(s.path).parent_path().string();
  if (!saved && (IsFullCode(code) || DiskIsFull(dir, s.db))) {
    FreeSpaceLocked(s);
    saved = WriteLocked(s, failure, code);
  }
  if (!saved) {
    const bool full = IsFullCode(code) || DiskIsFull(dir, s.db);
    ++s.failedSaves;
    // One line per stretch of failures: a full disk fails every save until room is made.
    if (!s.failureLogged)
      Log::Error(Str("Preference store: could not save to ", s.path, ": ", failure,
                     full && !IsFullCode(code) ? " (the disk is full)" : "",
                     "; the changes are kept in memory and saved at the next save"));
    s.failureLogged = true;
    s.health = full ? SaveHealth::DiskFull : SaveHealth::Failing;
    return false;
  }
  if (s.failureLogged)
    Log::Warning(Str("Preference store: saved to ", s.path, " again, with the changes of ", s.failedSaves,
                     " failed save(s)"));
  s.failureLogged = false;
  s.failedSaves = 0;
  s.health = SaveHealth::Saved;
  s.dirty.clear();
  s.clearPending = false;
  // A store that stayed in write-ahead-log mode is merged back, so its log never grows with play.
  Exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)");
  detail::PrefsWrites::Written();
  return true;
}

void CloseLocked(Store& s) {
  if (s.db || !s.retryPath.empty()) SaveLocked(s);
  if (s.db) {
    sqlite3_close_v2(s.db);
    s.db = nullptr;
  }
  s.path.clear();
  s.readOnlyPath.clear();
  s.retryPath.clear();
  s.health = SaveHealth::NotOpen;
  s.failureLogged = false;
  s.failedSaves = 0;
  ResetMemory(s);
}

void LogSkipped(const std::string& path, const Unread& skipped) {
  for (const std::string& line : skipped.lines)
    Log::Warning(
        Str("Preference store ", path, ": ", line, " and is skipped (the row stays in the file as it is)"));
}

}  // namespace

bool Prefs::Open(const std::string& dataDir) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  CloseLocked(s);

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::Error(Str("Preference store: cannot create the data folder ", dataDir, ": ", ec.message(),
                   "; settings and progress stay in memory only"));
    return false;
  }
  const std::string path = (fs::path(dataDir) / kFileName).string();
  std::map<std::string, PrefValue> values;
  Unread skipped;
  sqlite3* db = nullptr;
  ReadProblem problem = OpenAndRead(path, db, values, skipped);
  if (!problem.what.empty() && problem.broken) {
    std::string target, error;
    if (!MoveAside(path, target, error)) {
      Log::Error(Str("Preference store ", path, " cannot be read: ", problem.what,
                     "; could not move it aside (", error,
                     "), so it is left untouched and settings and progress stay in memory only"));
      return false;
    }
    Log::Error(Str("Preference store ", path, " cannot be read: ", problem.what, ". Moved it to ", target,
                   "; starting from defaults"));
    values.clear();
    problem = OpenAndRead(path, db, values, skipped);
  }
  if (!problem.what.empty() && DiskIsFull(dataDir)) {
    // Not read-only: the disk has no room for what opening needs. Play from what the file holds
    // and open it for writing at a save once there is room.
    std::string note;
    if (fs::exists(path, ec)) {
      const ReadProblem read = ReadOnlyRead(path, values, skipped);
      if (!read.what.empty())
        note = Str(" (reading it failed too: ", read.what, ", so play starts from defaults)");
    }
    if (!note.empty()) values.clear();
    s.retryPath = path;
    s.health = SaveHealth::DiskFull;
    s.values = std::move(values);
    s.wide = skipped.wide;
    LogSkipped(path, skipped);
    Log::Warning(Str("Preference store ", path, " cannot be opened for writing: the disk is full (",
                     problem.what, ")", note, "; playing from the saved progress (", s.values.size(),
                     " keys), saved as soon as there is room"));
    return true;
  }
  if (!problem.what.empty() && fs::exists(path, ec)) {
    // The file is there but cannot be written: play from what it holds, so no progress is hidden.
    const ReadProblem readOnly = ReadOnlyRead(path, values, skipped);
    if (readOnly.what.empty()) {
      s.readOnlyPath = path;
      s.health = SaveHealth::ReadOnly;
      s.values = std::move(values);
      s.wide = skipped.wide;
      LogSkipped(path, skipped);
      Log::Warning(Str("Preference store ", path, " cannot be written (", problem.what,
                       "): playing from the saved progress (", s.values.size(),
                       " keys), but nothing of this session can be saved"));
      return true;
    }
    problem.what += Str("; reading it alone failed too: ", readOnly.what);
  }
  if (!problem.what.empty()) {
    Log::Error(Str("Preference store ", path, " cannot be opened: ", problem.what,
                   "; settings and progress stay in memory only"));
    return false;
  }
  s.db = db;
  s.path = path;
  s.health = SaveHealth::Saved;
  s.values = std::move(values);
  s.wide = skipped.wide;
  LogSkipped(path, skipped);
  Log::Info(Str("Preference store opened: ", path, " (", s.values.size(), " keys)"));
  return true;
}

void Prefs::Close() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  CloseLocked(s);
}

bool Prefs::IsReadOnly() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return !s.readOnlyPath.empty();
}

bool Prefs::IsOpen() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.db != nullptr;
}

int Prefs::GetInt(const std::string& key, int def) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  const auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (it->second.IsInt()) return it->second.AsInt();
  int number = 0;
  return ParseWholeNumber(std::get<std::string>(it->second.value), number) ? number : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  const auto it = s.values.find(key);
  return it != s.values.end() && it->second.IsString() ? it->second.AsString() : def;
}

void Prefs::SetInt(const std::string& key, int value) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.values[key] = PrefValue{value};
  s.wide.erase(key);
  s.dirty.insert(key);
}

std::optional<long long> Prefs::StoredWideInt(const std::string& key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  const auto it = s.wide.find(key);
  if (it == s.wide.end() || s.values.count(key) != 0) return std::nullopt;
  return it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.values[key] = PrefValue{value};
  s.dirty.insert(key);
}

bool Prefs::HasKey(const std::string& key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.wide.erase(key);
  if (s.values.erase(key) != 0) s.dirty.insert(key);
}

void Prefs::DeleteAll() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.values.clear();
  s.wide.clear();
  s.dirty.clear();
  s.clearPending = true;
}

bool Prefs::Save() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (s.batchDepth > 0) {
    s.saveRequested = true;
    return true;
  }
  return SaveLocked(s);
}

Prefs::Batch::Batch() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  ++s.batchDepth;
}

Prefs::Batch::~Batch() { Commit(); }

bool Prefs::Batch::Commit() {
  if (!active_) return true;
  active_ = false;
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (--s.batchDepth > 0 || !s.saveRequested) return true;
  s.saveRequested = false;
  return SaveLocked(s);
}

bool Prefs::InBatch() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.batchDepth > 0;
}

std::vector<std::pair<std::string, PrefValue>> Prefs::All() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return {s.values.begin(), s.values.end()};
}

std::string Prefs::Path() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (s.db) return s.path;
  return s.retryPath.empty() ? s.readOnlyPath : s.retryPath;
}

SaveHealth Prefs::Health() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.health;
}

std::string Prefs::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return (fs::path(xdg) / "seatmates").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "seatmates").string();
  return (fs::current_path() / ".local" / "share" / "seatmates").string();
}

}  // namespace eng
