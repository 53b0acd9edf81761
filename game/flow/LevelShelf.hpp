#pragma once
// The level layouts in play order, read when they are first needed. Layout k is always the k-th file
// of the order file, whichever files are broken, so a saved level number or layout names the same file
// on every run. At start only the order file is read; a layout's file is read and checked the first
// time it is played, and once the first level is in play the worker reads and checks the others, so a
// broken file is reported within moments of the start. A file the loader refuses is left out: it is
// reported once per run (an error in the log naming the file, and a notice listing its problems), and
// when play reaches it it is passed over (GameManager::StartLevel).
//
//   LevelShelf shelf = LevelShelf::FromOrder(files, people);
//   if (const eng::Template* layout = shelf.Layout(3)) world.Instantiate(*layout);
//
// A copy shares the same shelf. Main thread only, except what the worker does inside.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/puzzle/LevelBuilder.hpp"

namespace game {

class LevelShelf {
 public:
  struct Refusal {
    std::string file;
    std::vector<LevelProblem> problems;
  };

  LevelShelf();
  // The files of the order file, in play order, none read yet.
  static LevelShelf FromOrder(std::vector<std::string> files, PeopleTable people);
  // Levels already read and checked (benchmarks, tests).
  static LevelShelf FromLevels(const std::vector<LevelFile>& levels, const PeopleTable& people);

  // Layouts in the order file, refused ones included.
  int Count() const;
  const std::string& File(int layout) const;
  // Layout `layout` (1-based), its file read and checked on first use; nullptr when the file is refused
  // or the number is out of range. The template is made from the read file when asked for, and only the
  // kKeptLayouts asked for most recently are kept (with their FirstFrame): a long play keeps what it
  // plays next, not a template of every level it passed. The pointer holds until kKeptLayouts other
  // layouts have been asked for.
  const eng::Template* Layout(int layout);
  static constexpr int kKeptLayouts = 3;
  // Layouts whose template is made and kept now.
  int MadeLayouts() const;
  bool IsPlayable(int layout) { return Layout(layout) != nullptr; }
  // What the first frame of layout `layout` needs besides its template, so it can be made ahead
  // (LevelPrepare): its music track ("" for none), its time limit (-1: none) and the texts in the world
  // it shows. nullptr until Layout(layout) has made the template, and for a refused layout.
  struct FirstFrame {
    std::string music;
    float timeLimit = -1;
    std::vector<WorldTextDef> texts;
  };
  const FirstFrame* FirstFrameOf(int layout) const;
  // Whether any layout is playable, reading files in order until one is.
  bool AnyPlayable();

  // Posts one job to the worker that reads and checks every file not read yet; later calls do nothing.
  void CheckOthersInBackground();
  // Takes in what the worker has found so far (cheap when it found nothing new).
  void TakeInChecked();
  // Refusals not handed out before, in the order they were found (each file once per run).
  std::vector<Refusal> TakeUnreported();
  // Blocks until the background check, if one was posted, has ended (tests and the headless runner).
  void WaitForCheck() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<void> owners_;  // the last copy to go stops the background check (see Shared)
};

// Sits in the game scene: once the level is in play and the loading cover is gone, starts the shelf's
// background check, and every frame shows a notice ("N level(s) left out", its OK button "NoticeOk")
// for files refused since the last one.
class RefusedLevelsNotice : public eng::Component {
 public:
  LevelShelf shelf;
  void Update() override;

 private:
  eng::Ref<eng::GameObject> notice_;
  std::vector<std::string> lines_;
  int refused_ = 0;
};

// The notice's lines for problems: "level03.json: $.areas[0].seats: expected an array".
void AddNoticeLines(const std::vector<LevelProblem>& problems, std::vector<std::string>& lines);
// Keeps a notice to ten lines, the last saying how many more there are.
void TrimNotice(std::vector<std::string>& lines);

}  // namespace game
