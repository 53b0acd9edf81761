#include "game/flow/LevelShelf.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/core/BackgroundWork.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/Loading.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"

namespace game {

namespace {
constexpr size_t kMaxNoticeLines = 10;

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void AddNoticeLines(const std::vector<LevelProblem>& problems, std::vector<std::string>& lines) {
  for (const LevelProblem& p : problems) {
    std::string where = p.jsonPath.empty() || p.jsonPath == "$" ? "" : p.jsonPath + ": ";
    lines.push_back(FileName(p.file) + ": " + where + p.message);
  }
}

void TrimNotice(std::vector<std::string>& lines) {
  if (lines.size() <= kMaxNoticeLines) return;
  size_t more = lines.size() - (kMaxNoticeLines - 1);
  lines.resize(kMaxNoticeLines - 1);
  lines.push_back(eng::Str("... and ", more, " more problem(s); see the log."));
}

// What the worker hands over: one entry per file it read, in order.
struct Checked {
  int layout = 0;
  bool ok = false;
  LevelFile level;
  std::vector<LevelProblem> problems;
};

struct LevelShelf::Shared {
  enum class State { Unread, Read, Refused };
  struct Entry {
    std::string file;
    State state = State::Unread;
    std::optional<LevelFile> level;     // read and checked
    std::optional<eng::Template> tmpl;  // made when played (kept for the kKeptLayouts latest)
    std::optional<FirstFrame> first;    // made with the template
  };

  // Main thread.
  std::vector<Entry> entries;
  std::vector<int> made;  // layouts with a template, the one asked for most recently last
  std::vector<Refusal> unreported;
  bool posted = false;

  // Set before the worker starts, read only after.
  std::vector<std::string> files;
  PeopleTable people;

  // Between the worker and the main thread.
  mutable std::mutex mutex;
  mutable std::condition_variable ended;
  std::vector<Checked> inbox;
  bool running = false;

  // Held by the worker while it reads a file. When the last shelf goes, it takes this and marks the
  // check stopped, so no file is being read once a shelf's owner is gone (at exit that would read the
  // loader's tables while they are torn down).
  std::mutex stepMutex;
  bool stopped = false;

  void Accept(int layout, bool ok, LevelFile&& level, std::vector<LevelProblem>&& problems) {
    Entry& e = entries[static_cast<size_t>(layout - 1)];
    if (e.state != State::Unread) return;  // read on both sides: the first answer stands (they agree)
    if (ok) {
      e.state = State::Read;
      e.level = std::move(level);
      return;
    }
    e.state = State::Refused;
    eng::Log::Error("Level left out of the play order: " + e.file + "\n" + FormatProblems(problems));
    unreported.push_back({e.file, std::move(problems)});
  }

  void Read(int layout) {
    LevelFile level;
    std::vector<LevelProblem> problems;
    bool ok = LoadLevelFile(files[static_cast<size_t>(layout - 1)], people, level, problems);
    Accept(layout, ok, std::move(level), std::move(problems));
  }
};

LevelShelf::LevelShelf() : shared_(std::make_shared<Shared>()) {
  owners_ = std::shared_ptr<void>(nullptr, [s = shared_](void*) {
    std::lock_guard step(s->stepMutex);
    s->stopped = true;
  });
}

LevelShelf LevelShelf::FromOrder(std::vector<std::string> files, PeopleTable people) {
  LevelShelf shelf;
  Shared& s = *shelf.shared_;
  for (const std::string& f : files) s.entries.push_back({f});
  s.files = std::move(files);
  s.people = std::move(people);
  return shelf;
}

LevelShelf LevelShelf::FromLevels(const std::vector<LevelFile>& levels, const PeopleTable& people) {
  LevelShelf shelf;
  Shared& s = *shelf.shared_;
  for (const LevelFile& level : levels) {
    s.entries.push_back({level.sourcePath, Shared::State::Read, level});
    s.files.push_back(level.sourcePath);
  }
  s.people = people;
  s.posted = true;  // nothing left to check
  return shelf;
}

int LevelShelf::Count() const { return static_cast<int>(shared_->entries.size()); }

const std::string& LevelShelf::File(int layout) const {
  static const std::string none;
  if (layout < 1 || layout > Count()) return none;
  return shared_->entries[static_cast<size_t>(layout - 1)].file;
}

const eng::Template* LevelShelf::Layout(int layout) {
  if (layout < 1 || layout > Count()) return nullptr;
  Shared& s = *shared_;
  Shared::Entry& e = s.entries[static_cast<size_t>(layout - 1)];
  if (e.state == Shared::State::Unread) TakeInChecked();
  if (e.state == Shared::State::Unread) s.Read(layout);
  if (e.state != Shared::State::Read) return nullptr;
  std::erase(s.made, layout);
  s.made.push_back(layout);
  if (!e.tmpl) {
    e.tmpl = MakeLevelWithSetPieces(*e.level, s.people);
    e.first = FirstFrame{e.level->music, e.level->timeLimit, LevelTexts(*e.level, s.people)};
  }
  while (s.made.size() > size_t(kKeptLayouts)) {
    Shared::Entry& old = s.entries[static_cast<size_t>(s.made.front() - 1)];
    old.tmpl.reset();
    old.first.reset();
    s.made.erase(s.made.begin());
  }
  return &*e.tmpl;
}

int LevelShelf::MadeLayouts() const { return static_cast<int>(shared_->made.size()); }

const LevelShelf::FirstFrame* LevelShelf::FirstFrameOf(int layout) const {
  if (layout < 1 || layout > Count()) return nullptr;
  const Shared::Entry& e = shared_->entries[static_cast<size_t>(layout - 1)];
  return e.first ? &*e.first : nullptr;
}

bool LevelShelf::AnyPlayable() {
  for (const Shared::Entry& e : shared_->entries)
    if (e.state == Shared::State::Read) return true;
  for (int k = 1; k <= Count(); ++k)
    if (IsPlayable(k)) return true;
  return false;
}

void LevelShelf::CheckOthersInBackground() {
  Shared& s = *shared_;
  if (s.posted) return;
  s.posted = true;
  std::vector<int> unread;
  for (int k = 1; k <= Count(); ++k)
    if (s.entries[static_cast<size_t>(k - 1)].state == Shared::State::Unread) unread.push_back(k);
  if (unread.empty()) return;
  {
    std::lock_guard lock(s.mutex);
    s.running = true;
  }
  std::weak_ptr<Shared> weak = shared_;
  // One file a step: where background jobs run between frames, no frame reads them all.
  eng::BackgroundWork::PostSteps(
      [weak, unread, next = size_t{0}]() mutable {
        std::shared_ptr<Shared> live = weak.lock();
        if (!live) return false;  // the game has ended: the rest is of no use
        std::unique_lock step(live->stepMutex);
        if (live->stopped) return false;
        if (next < unread.size()) {
          Checked c;
          c.layout = unread[next++];
          c.ok = LoadLevelFile(live->files[static_cast<size_t>(c.layout - 1)], live->people, c.level,
                               c.problems);
          std::lock_guard lock(live->mutex);
          live->inbox.push_back(std::move(c));
          if (next < unread.size()) return true;
        }
        std::lock_guard lock(live->mutex);
        live->running = false;
        live->ended.notify_all();
        return false;
      },
      "level files check");
}

void LevelShelf::TakeInChecked() {
  Shared& s = *shared_;
  std::vector<Checked> got;
  {
    std::lock_guard lock(s.mutex);
    if (s.inbox.empty()) return;
    got.swap(s.inbox);
  }
  for (Checked& c : got) s.Accept(c.layout, c.ok, std::move(c.level), std::move(c.problems));
}

std::vector<LevelShelf::Refusal> LevelShelf::TakeUnreported() {
  std::vector<Refusal> out;
  out.swap(shared_->unreported);
  return out;
}

void LevelShelf::WaitForCheck() const {
#ifdef SEATMATES_NO_THREADS
  eng::BackgroundWork::WaitIdle();  // the queue runs on this thread
#else
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  s.ended.wait(lock, [&s] { return !s.running; });
#endif
}

void RefusedLevelsNotice::Update() {
  GameManager* gm = GameManager::Instance.Get();
  if (gm && LevelContainer::Current() && !(gm->loading && gm->loading->IsShown()))
    shelf.CheckOthersInBackground();
  shelf.TakeInChecked();
  std::vector<LevelShelf::Refusal> fresh = shelf.TakeUnreported();
  if (fresh.empty()) return;
  for (const LevelShelf::Refusal& r : fresh) AddNoticeLines(r.problems, lines_);
  refused_ += static_cast<int>(fresh.size());
  // One notice lists every refusal of the scene: a new one takes the place of the one still up.
  if (eng::GameObject* old = notice_.Get()) world().Destroy(old);
  std::vector<std::string> lines = lines_;
  TrimNotice(lines);
  notice_ = ShowNotice(world(), eng::Str(refused_, " level(s) left out"), lines, true);
}

}  // namespace game
