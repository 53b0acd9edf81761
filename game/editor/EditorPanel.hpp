#pragma once
// The figures the editor's panel shows beside the level: the loader's problems and warnings (worded and
// pathed as levelcheck prints them), whether the level can be cleared, the clearing seatings of everyone
// and of the passengers whose wishes bind, the difficulty and where it falls among the authored levels,
// the time limit it suggests, and the shortest clearing sequence. PanelWorker computes them off the
// frame on eng::BackgroundWork (between frames, in slices, in builds without threads).
//
// "Make it unique" (ProposeWish) tries wishes for the passengers, one wish a passenger (the bubble shows
// a passenger's wish and the hint reads it, so a second one would be unreadable): a first wish for one
// who has none, or one in place of theirs, and proposes the one that cuts the count the most while the
// level stays clearable.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/ContentProblem.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"

namespace game::editor {

// The difficulties of a folder's levels, in its play order (levels that fail to load are left out).
struct AuthoredLevels {
  std::vector<std::pair<std::string, long>> difficulties;  // (levelId, difficulty)
};
AuthoredLevels RateFolder(const std::string& dir, const PeopleTable& people);

struct PanelFigures {
  long version = -1;  // the editor version these figures are of
  std::vector<LevelProblem> problems;
  std::vector<LevelProblem> warnings;
  bool loads = false;  // the loader took the level (the solver figures below are of it)
  bool clearable = false;
  bool gaveUp = false;
  int seatings = 0;
  bool seatingsMore = false;
  int bindingSeatings = 0;
  bool bindingMore = false;
  long difficulty = 0;
  int easierAuthored = 0;  // authored levels with a lower difficulty
  int authoredCount = 0;
  std::string placeAmongAuthored;  // "between level07 (52) and level08 (61)", "" when not clearable
  int suggestedTimeLimit = 0;      // seconds, 0 when not clearable
  std::vector<std::pair<std::string, std::string>> shortest;  // (character id, seat id)
  std::shared_ptr<const LevelFile> level;  // the loaded level (null when it does not load), to draw
  // When the level does not load yet (an area and no passenger, a wish half written): its areas and
  // passengers alone, to draw the board as it stands; null when even that does not load.
  std::shared_ptr<const LevelFile> drawable;

  nlohmann::json ToJson() const;
};

// The figures of level text `text`, named `path` in problems. The cap counts seatings exactly up to it.
PanelFigures ComputePanel(const std::string& text, const std::string& path, const PeopleTable& people,
                          const AuthoredLevels& authored, int cap = 1000);

// ComputePanel in bounded steps (eng::BackgroundWork::PostSteps): reading and checking the level, then
// the solver a few searches at a time, then the figures. Holds copies of what it is given.
class PanelSteps {
 public:
  PanelSteps(std::string text, std::string path, std::shared_ptr<const PeopleTable> people,
             std::shared_ptr<const AuthoredLevels> authored, int cap = 1000);
  ~PanelSteps();
  // True while more steps are left.
  bool Step();
  // Once Step has returned false: the figures (version not set).
  PanelFigures& Figures() { return figures_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  PanelFigures figures_;
};

// RateFolder a level a step.
class FolderRating {
 public:
  FolderRating(const std::string& dir, std::shared_ptr<const PeopleTable> people);
  bool Step();
  const AuthoredLevels& Result() const { return out_; }

 private:
  std::shared_ptr<const PeopleTable> people_;
  std::vector<std::string> files_;
  size_t next_ = 0;
  AuthoredLevels out_;
};

// Seconds on the countdown the difficulty suggests (as levelgen sets them): room to read every wish and
// reason out the difficulty, never under twice a quick player's time, in steps of five, at most 300.
int SuggestTimeLimit(long difficulty, size_t drops);

// A proposed wish: {"character", "wishType", targets..., "description", "seatings", "bindingSeatings",
// "seatingsMore", "bindingMore", "bindingBefore", "bindingBeforeMore", "replaces"?, "replacing"?}, or
// null when there is nothing to propose. `character` "" lets it choose among all passengers.
//   The wishes tried: beside or away from each other passenger, in or out of each area, on or off each
// whole row or side of an area, beside a passenger on such a row or side, alone. The one proposed cuts
// the binding seatings the most (on a tie: a first wish before a replacement, then the fewest seatings
// of everyone); when none cuts, the best first wish for a passenger who has none (first wishes compared
// among themselves: the first wish of a level always raises the count from the one seating of nobody);
// when there is none of that either, a single seat each is tried ("the front left seat of the bus").
//   For a passenger who has a wish the proposal takes its place: "replaces" lists the indexes in
// "requirements" of their wishes (accept sets the first and drops the rest), "replacing" is the first
// one's description. "bindingBefore" is the count of the level as it stands.
//   `skip`: wishes not to propose (proposals the designer rejected: {"character", "wishType", targets}).
//   On a large level (more than kTrialBudget wishes to try) the beside-someone-on-a-row wishes are left
// out, so the search stays within minutes.
nlohmann::json ProposeWish(const std::string& text, const std::string& path, const PeopleTable& people,
                           const std::string& character, int vary,
                           const nlohmann::json& skip = nlohmann::json::array());
inline constexpr size_t kTrialBudget = 4000;

// ProposeWish in bounded steps: the first reads the level, the next count it as it stands, then each
// wish tried (passenger by passenger) has its binding seatings counted a few searches of the solver at a
// time, and the few tied best have everyone's seatings counted too. Holds its own copy of everything,
// so its steps may run on any one thread.
class WishSearch {
 public:
  WishSearch(std::string text, std::string path, std::shared_ptr<const PeopleTable> people,
             std::string character, int vary, nlohmann::json skip = nlohmann::json::array());
  ~WishSearch();
  // True while more steps are left.
  bool Step();
  // Once Step has returned false: ProposeWish's answer.
  const nlohmann::json& Proposal() const { return proposal_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  nlohmann::json proposal_;
};

// Runs "make it unique" off the frame, a step at a time (eng::BackgroundWork::PostSteps: on the worker,
// or between frames in the browser build). Only the newest search counts: one started anew or
// cancelled stops at its next step and is never reported.
class ProposalWorker {
 public:
  explicit ProposalWorker(std::shared_ptr<const PeopleTable> people);
  // Starts the search over level text `text`, the editor's `version` of the level.
  void Start(long version, std::string text, std::string path, std::string character, int vary,
             nlohmann::json skip = nlohmann::json::array());
  void Cancel();
  // Frame side: a search was started and has not been taken or cancelled.
  bool Searching() const { return searching_; }
  // The editor version the search is of.
  long Version() const { return version_; }
  // On the frame: true once the search ended; `proposal` is then its answer (null: none found).
  bool Poll(nlohmann::json& proposal);

 private:
  struct Shared {
    std::mutex mutex;
    long generation = 0;
    bool ended = false;
    nlohmann::json proposal;
  };
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<const PeopleTable> people_;
  bool searching_ = false;
  long version_ = -1;
};

// Computes the panel off the frame. Request() hands it a version of the level; Poll() (on the frame)
// takes the newest finished figures. Only the newest request is computed; older ones are skipped.
class PanelWorker {
 public:
  // The authored levels of `levelsDir` are rated once, by the first job.
  PanelWorker(std::shared_ptr<const PeopleTable> people, std::string levelsDir);
  void Request(long version, std::string text, std::string path);
  // True when newer figures arrived since the last call.
  bool Poll();
  const PanelFigures& Current() const { return current_; }
  // Blocks until the newest request is computed, then polls (the runner and tests).
  void Finish();

 private:
  struct Shared {
    std::mutex mutex;
    bool pending = false;
    long version = -1;
    std::string text, path;
    bool ready = false;
    PanelFigures done;
    // Touched only by the jobs, which run one after another.
    std::string levelsDir;
    std::shared_ptr<FolderRating> rating;
    std::shared_ptr<const AuthoredLevels> authored;
  };
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<const PeopleTable> people_;
  PanelFigures current_;
};

}  // namespace game::editor
