#pragma once
// The player's preference store: integer and string values by key, kept in memory and flushed to
// "prefs.sqlite" under the data folder by Save(). One Save is one SQLite transaction (with a
// rollback journal beside the file while it runs), so a crash leaves the last saved record whole;
// values set after it are lost. Nothing throws; problems are
// logged. Static and process-wide; safe to call from any thread (calls are serialised).
//
// A change of several keys that belong together (a level result with its coins and replay order,
// boosters bought with coins, the hint board's state) is made inside one Prefs::Batch:
//
//   {
//     eng::Prefs::Batch batch;      // every Save() until the batch ends only asks for a save
//     user->SaveUserData();         // sets its keys and calls Save(): deferred
//     gm->SaveLevelProgress();      // likewise
//   }                               // the batch ends: one Save(), one transaction
//
// Batches nest; only the outermost one writes. A crash inside a batch leaves the record as it was
// before it, a crash after it leaves everything the batch set.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Event.hpp"

namespace eng {

namespace detail {
struct PrefsWrites;  // raises Prefs::OnWritten
}  // namespace detail

// One stored value: an integer or a string, whichever was last set under its key.
struct PrefValue {
  std::variant<int, std::string> value;

  bool IsInt() const { return value.index() == 0; }
  bool IsString() const { return value.index() == 1; }
  // The integer, or 0 for a string value.
  int AsInt() const { return IsInt() ? std::get<0>(value) : 0; }
  // The string, or "" for an integer value.
  std::string AsString() const { return IsString() ? std::get<1>(value) : std::string(); }
  friend bool operator==(const PrefValue&, const PrefValue&) = default;
};

// How saving goes: whether the last save (or the opening) reached the file, and if not, why.
enum class SaveHealth {
  Saved,     // the file holds everything saved so far (or nothing was saved yet)
  DiskFull,  // the disk has no room: changes stay in memory and every later save tries again
  Failing,   // another write error: likewise kept and tried again
  ReadOnly,  // the file cannot be written this session (see Open)
  NotOpen,   // no file: the store runs in memory
};

class Prefs {
 public:
  // Opens (creating the folder and file) dataDir/prefs.sqlite and loads it, replacing whatever is in
  // memory; an already open store is closed (and saved) first. Only a file SQLite cannot read (not a
  // database, damaged pages, a prefs table without our columns) is moved aside to
  // "prefs.sqlite.broken-<yyyyMMdd-HHmmss>" with an error line, and the store starts empty. A row the
  // build cannot read (an unknown kind, an integer beyond an int, no value of its kind) is skipped
  // with one warning naming its key and stays in the file as it is; an integer stored as text that
  // holds a whole number is read as that number. A file that can be read but not written (a
  // read-only folder or disk) is read, closed again and played from: Open returns true with a
  // warning, IsReadOnly() is true and every Save fails (warning once). A disk too full to open the
  // file for writing is not read-only: the file is read, Health() is DiskFull and every Save tries
  // to open it again. False (with an error line) when no file could be used; the store then runs in
  // memory.
  static bool Open(const std::string& dataDir);
  // Saves pending changes, closes the file and empties the store (memory only again).
  static void Close();
  // True while a file backs the store.
  static bool IsOpen();
  // True when the values came from a file that cannot be written (see Open).
  static bool IsReadOnly();

  // The value under key, or def when the key is missing or holds the other type; a string that
  // holds a whole number in the int's range (blanks around it allowed) reads as that number.
  static int GetInt(const std::string& key, int def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  // Sets the value and its type; stored by the next Save.
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  // A whole number stored under key that does not fit an int (so GetInt does not see it), as read
  // at Open; empty once the key is set or deleted.
  static std::optional<long long> StoredWideInt(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes every change since the last Save in one transaction. True when nothing was pending or
  // everything was written. The file's rollback journal is gone again after each save, so the files
  // never grow with play. When the disk is full, Save frees what the store holds on the disk (the
  // journal, an old write-ahead log) and tries once more. False when the write failed: the changes
  // stay pending for the next Save, one error line per stretch of failures (the next success logs
  // that saving works again). False with a warning (once per memory-only stretch) when no file is
  // open.
  static bool Save();
  // How the last save went (Saved before the first one when the file opened for writing).
  static SaveHealth Health();

  // While one is alive (on any thread), Save() writes nothing and only notes that a save was asked
  // for; when the outermost batch ends, it saves once if any Save() was asked for inside it.
  // Values set inside a batch are read back at once as usual.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch now (if this is the outermost one, saves); the destructor then does nothing.
    // Returns what the save returned, or true when nothing was written.
    bool Commit();

   private:
    bool active_ = true;
  };
  // True while a Batch is open.
  static bool InBatch();

  // Raised after every save that wrote a transaction to the file, on the thread that saved, with the
  // store's lock held (a listener must not call back into Prefs). The browser build copies the file to
  // the browser's storage from here.
  static OwnedEvent<detail::PrefsWrites> OnWritten;

  // Every key with its value, sorted by key.
  static std::vector<std::pair<std::string, PrefValue>> All();
  // The file behind the store (also a read-only one), or "" when running in memory.
  static std::string Path();
  // $XDG_DATA_HOME/seatmates, else ~/.local/share/seatmates.
  static std::string DefaultDataDir();
};

}  // namespace eng
