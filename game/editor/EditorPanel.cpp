#include "game/editor/EditorPanel.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/BackgroundWork.hpp"
#include "game/data/LevelFile.hpp"
#include "game/editor/LevelEditor.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelSolver.hpp"
#include "game/solver/LevelTools.hpp"

namespace fs = std::filesystem;

namespace game::editor {
namespace {

nlohmann::json ProblemJson(const LevelProblem& p) {
  std::string line = FormatProblems({p});
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return {{"file", p.file}, {"path", p.jsonPath}, {"message", p.message}, {"line", line}};
}

std::string Described(const std::pair<std::string, long>& level) {
  return level.first + " (" + std::to_string(level.second) + ")";
}

// Searches of the solver a step of the panel or of the wish search runs (a step stays within a few
// milliseconds on a level of 100 passengers).
constexpr long kSearchesPerStep = 24;

// Higher is worse: the binding passengers' seatings first, then everyone's; "more" counts past the cap.
std::pair<long, long> Score(const solver::SolveResult& r, int cap) {
  return {r.bindingMore ? cap + 1L : r.bindingSeatings, r.seatingsMore ? cap + 1L : r.seatings};
}

}  // namespace

FolderRating::FolderRating(const std::string& dir, std::shared_ptr<const PeopleTable> people)
    : people_(std::move(people)) {
  std::vector<LevelProblem> problems;
  if (!LoadLevelOrder(dir, files_, problems)) files_.clear();
}

bool FolderRating::Step() {
  if (next_ >= files_.size()) return false;
  LevelFile level;
  std::vector<LevelProblem> ignored;
  if (LoadLevelFile(files_[next_++], *people_, level, ignored)) {
    const solver::SolveResult r = solver::SolvePuzzle(solver::BuildPuzzleModel(level));
    if (r.solvable) out_.difficulties.emplace_back(level.levelId, r.difficulty);
  }
  return next_ < files_.size();
}

AuthoredLevels RateFolder(const std::string& dir, const PeopleTable& people) {
  FolderRating rating(dir, std::make_shared<const PeopleTable>(people));
  while (rating.Step()) {
  }
  return rating.Result();
}

int SuggestTimeLimit(long difficulty, size_t drops) {
  const double quick = solver::kSecondsPerDrop * static_cast<double>(drops);
  double limit = 20.0 + 6.0 * static_cast<double>(drops) + 0.8 * static_cast<double>(difficulty);
  limit = std::min(limit, 300.0);
  limit = std::max(limit, 2.0 * quick);
  return static_cast<int>(std::ceil(limit / 5.0) * 5.0);
}

// The areas and passengers of a level that does not load, without its wishes and scenery, with a
// hidden stand-in while nobody is on the street yet; null when even that does not load.
std::shared_ptr<const LevelFile> DrawableLevel(const std::string& text, const std::string& path,
                                               const PeopleTable& people) {
  nlohmann::ordered_json level = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!level.is_object() || people.people.empty()) return nullptr;
  for (const char* key : {"props", "setPieces", "solution"}) level.erase(key);
  level["requirements"] = nlohmann::ordered_json::array();
  if (!level.contains("characters") || !level["characters"].is_array() || level["characters"].empty())
    level["characters"] = nlohmann::ordered_json::array({{{"id", "editor_stand_in"},
                                                          {"person", people.people.front().id},
                                                          {"position", {0.0, -6.2}},
                                                          {"initialEmotion", "Neutral"},
                                                          {"textSatisfaction", "Yes!"},
                                                          {"textUnsatisfied", "No!"},
                                                          {"active", false}}});
  // Released by nothing the editor plays: it only keeps the loader from refusing a hidden passenger.
  for (const auto& a : level.value("areas", nlohmann::ordered_json::array()))
    if (a.is_object() && a.contains("id") && a["id"].is_string() &&
        level["characters"][0]["id"] == "editor_stand_in") {
      level["setPieces"] = nlohmann::ordered_json::array({{{"kind", "CharacterSpawner"},
                                                           {"id", "editor_stand_in_spawner"},
                                                           {"triggerArea", a["id"]},
                                                           {"charactersToSpawn", {"editor_stand_in"}}}});
      break;
    }
  LevelFile out;
  std::vector<LevelProblem> ignored;
  if (!ParseLevelText(level.dump(), path, people, out, ignored)) return nullptr;
  return std::make_shared<const LevelFile>(std::move(out));
}

struct PanelSteps::State {
  std::string text, path;
  std::shared_ptr<const PeopleTable> people;
  std::shared_ptr<const AuthoredLevels> authored;
  int cap = 1000;
  bool read = false;
  LevelFile level;
  solver::PuzzleModel model;
  std::unique_ptr<solver::PuzzleSolve> solve;
};

PanelSteps::PanelSteps(std::string text, std::string path, std::shared_ptr<const PeopleTable> people,
                       std::shared_ptr<const AuthoredLevels> authored, int cap)
    : s_(std::make_unique<State>()) {
  s_->text = std::move(text);
  s_->path = std::move(path);
  s_->people = std::move(people);
  s_->authored = std::move(authored);
  s_->cap = cap;
}

PanelSteps::~PanelSteps() = default;

bool PanelSteps::Step() {
  State& s = *s_;
  PanelFigures& f = figures_;
  const std::string& path = s.path;
  if (!s.read) {
    s.read = true;
    if (!ParseLevelText(s.text, path, *s.people, s.level, f.problems)) {
      f.drawable = DrawableLevel(s.text, path, *s.people);
      return false;
    }
    f.loads = true;
    f.level = std::make_shared<const LevelFile>(s.level);
    CheckLevelLayout(s.level, f.problems);
    if (!s.level.solution.empty()) CheckLevelSolution(s.level, f.problems);
    f.warnings = s.level.warnings;
    CheckLevelWords(s.level, f.warnings);
    s.model = solver::BuildPuzzleModel(s.level);
    solver::SolveOptions options;
    options.countCap = s.cap;
    s.solve = std::make_unique<solver::PuzzleSolve>(s.model, options);
    return true;
  }
  if (s.solve->Step(kSearchesPerStep)) return true;
  const solver::SolveResult& solved = s.solve->Result();
  const LevelFile& level = s.level;
  const solver::PuzzleModel& model = s.model;
  for (const std::string& d : solved.disagreements)
    f.problems.push_back({path, "$", "the solver's seating " + d + " is rejected by the rules of play"});
  f.gaveUp = solved.gaveUp;
  if (!solved.solvable) {
    f.problems.push_back({path, "$",
                          solved.gaveUp ? "the solver gave up before deciding the level"
                                        : "the level cannot be cleared: no seating satisfies every wish"});
    return false;
  }
  f.clearable = true;
  f.seatings = solved.seatings;
  f.seatingsMore = solved.seatingsMore;
  f.bindingSeatings = solved.bindingSeatings;
  f.bindingMore = solved.bindingMore;
  f.difficulty = solved.difficulty;
  for (const auto& [c, seat] : solved.drops)
    f.shortest.emplace_back(model.characterIds[c], model.seatIds[seat]);
  f.suggestedTimeLimit = SuggestTimeLimit(solved.difficulty, solved.drops.size());
  for (const std::string& w : solver::LevelWarnings(level, model, solved))
    f.warnings.push_back({path, "$", w});

  static const AuthoredLevels none;
  const AuthoredLevels& authored = s.authored ? *s.authored : none;
  const std::pair<std::string, long>* below = nullptr;
  const std::pair<std::string, long>* above = nullptr;
  for (const auto& a : authored.difficulties) {
    if (a.first == level.levelId) continue;  // the level itself, saved in that folder: not its own rival
    ++f.authoredCount;
    if (a.second < f.difficulty) ++f.easierAuthored;
    if (a.second <= f.difficulty && (!below || a.second >= below->second)) below = &a;
    if (a.second > f.difficulty && (!above || a.second < above->second)) above = &a;
  }
  if (below && above)
    f.placeAmongAuthored = "between " + Described(*below) + " and " + Described(*above);
  else if (below)
    f.placeAmongAuthored = "harder than every authored level (the hardest: " + Described(*below) + ")";
  else if (above)
    f.placeAmongAuthored = "easier than every authored level (the easiest: " + Described(*above) + ")";
  return false;
}

PanelFigures ComputePanel(const std::string& text, const std::string& path, const PeopleTable& people,
                          const AuthoredLevels& authored, int cap) {
  PanelSteps steps(text, path, std::make_shared<const PeopleTable>(people),
                   std::make_shared<const AuthoredLevels>(authored), cap);
  while (steps.Step()) {
  }
  return std::move(steps.Figures());
}

nlohmann::json PanelFigures::ToJson() const {
  nlohmann::json j;
  j["version"] = version;
  j["problems"] = nlohmann::json::array();
  for (const LevelProblem& p : problems) j["problems"].push_back(ProblemJson(p));
  j["warnings"] = nlohmann::json::array();
  for (const LevelProblem& p : warnings) j["warnings"].push_back(ProblemJson(p));
  j["loads"] = loads;
  j["clearable"] = clearable;
  j["gaveUp"] = gaveUp;
  j["seatings"] = seatings;
  j["seatingsMore"] = seatingsMore;
  j["bindingSeatings"] = bindingSeatings;
  j["bindingMore"] = bindingMore;
  j["difficulty"] = difficulty;
  j["easierAuthored"] = easierAuthored;
  j["authoredCount"] = authoredCount;
  j["placeAmongAuthored"] = placeAmongAuthored;
  j["suggestedTimeLimit"] = suggestedTimeLimit;
  j["shortest"] = nlohmann::json::array();
  for (const auto& [c, s] : shortest) j["shortest"].push_back({c, s});
  return j;
}

namespace {

constexpr int kProposalCap = 1000;

// One seat each: when no wish of the kinds above cuts the count any more, a passenger may ask for a
// corner seat ("the front left seat of the bus": a seat a player can tell by its words alone); tried
// only then, since a level of such wishes is no puzzle.
std::vector<RequirementDef> SeatCandidates(const LevelFile& level, const std::string& character) {
  std::vector<RequirementDef> out;
  for (const CharacterDef& c : level.characters) {
    if (!character.empty() && c.id != character) continue;
    RequirementDef wish;
    wish.character = c.id;
    wish.wishType = WishType::NextTo;
    for (const AreaDef& a : level.areas) {
      int lastRow = 0, lastCol = 0;
      for (const SeatDef& seat : a.seats) {
        lastRow = std::max(lastRow, seat.row);
        lastCol = std::max(lastCol, seat.col);
      }
      for (const SeatDef& seat : a.seats) {
        if ((seat.row != 0 && seat.row != lastRow) || (seat.col != 0 && seat.col != lastCol)) continue;
        wish.targetSeats = {seat.id};
        out.push_back(wish);
      }
    }
  }
  return out;
}

// Every wish ProposeWish tries first for the passengers of `level` (all, or only `character`).
std::vector<RequirementDef> Candidates(const LevelFile& level, const std::string& character,
                                       bool besideOnSeats) {
  // Seats as a passenger names them: a whole row (front, back) or side (left, right) of an area.
  std::vector<std::vector<std::string>> groups;
  for (const AreaDef& a : level.areas) {
    int lastRow = 0, lastCol = 0;
    for (const SeatDef& s : a.seats) {
      lastRow = std::max(lastRow, s.row);
      lastCol = std::max(lastCol, s.col);
    }
    for (int group = 0; group < 4; ++group) {
      std::vector<std::string> seats;
      for (const SeatDef& s : a.seats)
        if ((group == 0 && s.row == 0) || (group == 1 && s.row == lastRow) || (group == 2 && s.col == 0) ||
            (group == 3 && s.col == lastCol))
          seats.push_back(s.id);
      if (!seats.empty() && seats.size() < a.seats.size()) groups.push_back(std::move(seats));
    }
  }
  std::vector<RequirementDef> out;
  for (const CharacterDef& c : level.characters) {
    if (!character.empty() && c.id != character) continue;
    RequirementDef wish;
    wish.character = c.id;
    for (const CharacterDef& other : level.characters) {
      if (other.id == c.id) continue;
      for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
        wish.wishType = type;
        wish.targetCharacters = {other.id};
        out.push_back(wish);
      }
    }
    wish.targetCharacters.clear();
    for (const AreaDef& a : level.areas) {
      for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
        wish.wishType = type;
        wish.targetAreas = {a.id};
        out.push_back(wish);
      }
    }
    wish.targetAreas.clear();
    for (const std::vector<std::string>& seats : groups)
      for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
        wish.wishType = type;
        wish.targetSeats = seats;
        out.push_back(wish);
      }
    // Beside someone on one of those seats ("next to Leo in the front row of the bus").
    wish.wishType = WishType::NextToAll;
    for (const CharacterDef& other : level.characters) {
      if (other.id == c.id || !besideOnSeats) continue;
      wish.targetCharacters = {other.id};
      for (const std::vector<std::string>& seats : groups) {
        wish.targetSeats = seats;
        out.push_back(wish);
      }
    }
    wish.targetCharacters.clear();
    wish.targetSeats.clear();
    wish.wishType = WishType::Alone;
    out.push_back(wish);
  }
  return out;
}

// A wish of the level as the solver's model has it (as BuildPuzzleModel makes it from the level).
wishes::Wish ModelWish(const solver::PuzzleModel& model, const RequirementDef& r) {
  auto index = [](const std::vector<std::string>& ids, const std::string& id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? wishes::kNone : static_cast<int>(it - ids.begin());
  };
  wishes::Wish w;
  w.character = index(model.characterIds, r.character);
  w.type = r.wishType;
  for (const std::string& t : r.targetCharacters) w.targetCharacters.push_back(index(model.characterIds, t));
  for (const std::string& t : r.targetSeats) w.targetSeats.push_back(index(model.seatIds, t));
  for (const std::string& t : r.targetAreas) w.targetAreas.push_back(index(model.areaIds, t));
  return w;
}

// A wish tried for a passenger: added when they have none, else in place of theirs (a passenger tells
// the player one wish: the bubble shows it and the hint reads it).
struct Trial {
  RequirementDef wish;
  bool replaces = false;
  bool solvable = false;
  std::pair<long, long> score;  // Score() of the level with this wish; everyone's part once counted
  solver::SolveResult result;
};

bool SameWish(const RequirementDef& a, const RequirementDef& b) {
  return a.character == b.character && a.wishType == b.wishType && a.targetCharacters == b.targetCharacters &&
         a.targetSeats == b.targetSeats && a.targetAreas == b.targetAreas;
}

// Trials tied at the best count that are counted in full (everyone's seatings) to choose among them.
constexpr size_t kFinalists = 12;

}  // namespace

struct WishSearch::State {
  std::string text, path, character;
  std::shared_ptr<const PeopleTable> people;
  int vary = 0;
  enum class Phase { Read, Base, Binding, Everyone, Done };
  Phase phase = Phase::Read;
  LevelFile level;
  solver::PuzzleModel base;  // the level's model; a trial changes a copy
  std::vector<Trial> trials;
  size_t next = 0;                // the trial counted now
  std::vector<size_t> finalists;  // trials counted again with everyone's seatings
  // The count under way: the model of the level as it stands or of a trial, and the solver's steps.
  std::unique_ptr<solver::PuzzleModel> model;
  std::unique_ptr<solver::PuzzleSolve> solve;
  std::pair<long, long> baseScore;
  bool seats = false;   // the trials are of one seat each (after the others cut nothing)
  nlohmann::json skip;  // wishes not to propose

  bool Skipped(const RequirementDef& wish) const {
    for (const nlohmann::json& w : skip)
      if (w.is_object() && w.value("character", "") == wish.character &&
          w.value("wishType", "") == WishTypeName(wish.wishType) &&
          w.value("targetCharacters", std::vector<std::string>{}) == wish.targetCharacters &&
          w.value("targetSeats", std::vector<std::string>{}) == wish.targetSeats &&
          w.value("targetAreas", std::vector<std::string>{}) == wish.targetAreas)
        return true;
    return false;
  }

  // Adds a trial of each wish, but none that is a passenger's own wish again or one to skip.
  void Try(std::vector<RequirementDef> wishesToTry) {
    for (RequirementDef& wish : wishesToTry) {
      Trial t;
      bool same = false;
      for (const RequirementDef& r : level.requirements) {
        t.replaces = t.replaces || r.character == wish.character;
        same = same || SameWish(r, wish);
      }
      if (same || Skipped(wish)) continue;
      t.wish = std::move(wish);
      trials.push_back(std::move(t));
    }
  }

  // Starts counting `trial` (nullptr: the level as it stands).
  void Count(const Trial* trial, bool everyone) {
    model = std::make_unique<solver::PuzzleModel>(base);
    if (trial) {
      const wishes::Wish wish = ModelWish(base, trial->wish);
      auto& list = model->wishes;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const wishes::Wish& w) { return w.character == wish.character; }),
                 list.end());
      list.push_back(wish);
    }
    solver::SolveOptions options;
    options.countCap = kProposalCap;
    options.rate = false;
    options.countEveryone = everyone;
    solve = std::make_unique<solver::PuzzleSolve>(*model, options);
  }

  // After every trial's binding count: the trials to choose among (all with the same count and kind),
  // or none. A cut of the count comes first (on a tie, a first wish for someone before a replacement);
  // failing one, a first wish for a passenger who has none, compared among themselves (the first wish
  // in a level raises the count from the one seating of nobody); else nothing.
  std::vector<size_t> Choose() const {
    const Trial* best = nullptr;
    const Trial* bestAdded = nullptr;
    for (const Trial& t : trials) {
      if (!t.solvable) continue;
      if (!best ||
          std::make_pair(t.score.first, t.replaces) < std::make_pair(best->score.first, best->replaces))
        best = &t;
      if (!t.replaces && (!bestAdded || t.score.first < bestAdded->score.first)) bestAdded = &t;
    }
    const Trial* chosen = best && best->score.first < baseScore.first ? best : bestAdded;
    std::vector<size_t> out;
    if (!chosen) return out;
    for (size_t i = 0; i < trials.size(); ++i)
      if (trials[i].solvable && trials[i].replaces == chosen->replaces &&
          trials[i].score.first == chosen->score.first)
        out.push_back(i);
    return out;
  }
};

WishSearch::WishSearch(std::string text, std::string path, std::shared_ptr<const PeopleTable> people,
                       std::string character, int vary, nlohmann::json skip)
    : s_(std::make_unique<State>()) {
  s_->skip = std::move(skip);
  s_->text = std::move(text);
  s_->path = std::move(path);
  s_->people = std::move(people);
  s_->character = std::move(character);
  s_->vary = vary;
}

WishSearch::~WishSearch() = default;

bool WishSearch::Step() {
  State& s = *s_;
  using Phase = State::Phase;
  switch (s.phase) {
    case Phase::Read: {
      std::vector<LevelProblem> problems;
      if (!ParseLevelText(s.text, s.path, *s.people, s.level, problems)) return false;
      s.base = solver::BuildPuzzleModel(s.level);
      std::vector<RequirementDef> wishes = Candidates(s.level, s.character, true);
      if (wishes.size() > kTrialBudget) wishes = Candidates(s.level, s.character, false);
      s.Try(std::move(wishes));
      s.Count(nullptr, false);
      s.phase = Phase::Base;
      return true;
    }
    case Phase::Base: {
      if (s.solve->Step(kSearchesPerStep)) return true;
      const solver::SolveResult& r = s.solve->Result();
      if (!r.solvable) return false;  // nothing to keep clearable
      s.baseScore = Score(r, kProposalCap);
      s.solve.reset();
      // One way already, and nobody without a wish to give one: nothing to propose.
      bool wishless = false;
      for (const Trial& t : s.trials) wishless = wishless || !t.replaces;
      if (s.baseScore.first <= 1 && !wishless) return false;
      s.next = 0;
      s.phase = Phase::Binding;
      if (!s.trials.empty()) s.Count(&s.trials[0], false);
      return !s.trials.empty();
    }
    case Phase::Binding: {
      if (s.solve->Step(kSearchesPerStep)) return true;
      Trial& t = s.trials[s.next];
      t.result = s.solve->Result();
      t.solvable = t.result.solvable;
      t.score = Score(t.result, kProposalCap);
      s.solve.reset();
      if (++s.next < s.trials.size()) {
        s.Count(&s.trials[s.next], false);
        return true;
      }
      s.finalists = s.Choose();
      if (s.finalists.empty() && !s.seats) {
        // Stalled: one seat each, in place of a wish.
        s.seats = true;
        s.trials.clear();
        s.Try(SeatCandidates(s.level, s.character));
        s.next = 0;
        if (!s.trials.empty()) s.Count(&s.trials[0], false);
        return !s.trials.empty();
      }
      if (s.finalists.empty()) return false;
      if (s.finalists.size() > kFinalists) s.finalists.resize(kFinalists);
      s.next = 0;
      s.phase = Phase::Everyone;
      s.Count(&s.trials[s.finalists[0]], true);
      return true;
    }
    case Phase::Everyone: {
      if (s.solve->Step(kSearchesPerStep)) return true;
      Trial& t = s.trials[s.finalists[s.next]];
      t.result = s.solve->Result();
      t.score = Score(t.result, kProposalCap);
      s.solve.reset();
      if (++s.next < s.finalists.size()) {
        s.Count(&s.trials[s.finalists[s.next]], true);
        return true;
      }
      s.phase = Phase::Done;
      break;
    }
    case Phase::Done:
      return false;
  }

  // The first of the finalists with the fewest seatings of everyone.
  const Trial* chosenTrial = &s.trials[s.finalists[0]];
  for (size_t i : s.finalists)
    if (s.trials[i].score.second < chosenTrial->score.second) chosenTrial = &s.trials[i];
  const RequirementDef& chosen = chosenTrial->wish;
  const Json levelJson = Json::parse(s.text);
  nlohmann::json p;
  p["character"] = chosen.character;
  p["wishType"] = WishTypeName(chosen.wishType);
  p["targetCharacters"] = chosen.targetCharacters;
  p["targetSeats"] = chosen.targetSeats;
  p["targetAreas"] = chosen.targetAreas;
  p["description"] = SuggestWording(levelJson, *s.people, WishTypeName(chosen.wishType),
                                    chosen.targetCharacters, chosen.targetSeats, chosen.targetAreas, s.vary);
  std::vector<long> replaces;
  for (size_t i = 0; i < s.level.requirements.size(); ++i)
    if (s.level.requirements[i].character == chosen.character) replaces.push_back(static_cast<long>(i));
  if (!replaces.empty()) {
    p["replaces"] = replaces;
    p["replacing"] = s.level.requirements[static_cast<size_t>(replaces[0])].description;
  }
  const solver::SolveResult& r = chosenTrial->result;
  p["seatings"] = r.seatings;
  p["seatingsMore"] = r.seatingsMore;
  p["bindingSeatings"] = r.bindingSeatings;
  p["bindingMore"] = r.bindingMore;
  p["bindingBefore"] = std::min(s.baseScore.first, static_cast<long>(kProposalCap));
  p["bindingBeforeMore"] = s.baseScore.first > kProposalCap;
  proposal_ = std::move(p);
  s_->phase = Phase::Done;
  return false;
}

nlohmann::json ProposeWish(const std::string& text, const std::string& path, const PeopleTable& people,
                           const std::string& character, int vary, const nlohmann::json& skip) {
  WishSearch search(text, path, std::make_shared<const PeopleTable>(people), character, vary, skip);
  while (search.Step()) {
  }
  return search.Proposal();
}

ProposalWorker::ProposalWorker(std::shared_ptr<const PeopleTable> people)
    : shared_(std::make_shared<Shared>()), people_(std::move(people)) {}

void ProposalWorker::Start(long version, std::string text, std::string path, std::string character, int vary,
                           nlohmann::json skip) {
  long generation;
  {
    std::lock_guard lock(shared_->mutex);
    generation = ++shared_->generation;
    shared_->ended = false;
    shared_->proposal = nullptr;
  }
  searching_ = true;
  version_ = version;
  auto search = std::make_shared<WishSearch>(std::move(text), std::move(path), people_, std::move(character),
                                             vary, std::move(skip));
  std::shared_ptr<Shared> shared = shared_;
  // In turns: the search runs for seconds on a large level, and the screen's texts ("Looking for...")
  // are rasterised on the same worker between its steps.
  eng::BackgroundWork::PostInTurns([shared, search, generation] {
    {
      std::lock_guard lock(shared->mutex);
      if (shared->generation != generation) return false;  // asked anew or cancelled: dropped
    }
    if (search->Step()) return true;
    std::lock_guard lock(shared->mutex);
    if (shared->generation == generation) {
      shared->ended = true;
      shared->proposal = search->Proposal();
    }
    return false;
  });
}

void ProposalWorker::Cancel() {
  std::lock_guard lock(shared_->mutex);
  ++shared_->generation;
  shared_->ended = false;
  searching_ = false;
}

bool ProposalWorker::Poll(nlohmann::json& proposal) {
  if (!searching_) return false;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->ended) return false;
  shared_->ended = false;
  proposal = std::move(shared_->proposal);
  searching_ = false;
  return true;
}

PanelWorker::PanelWorker(std::shared_ptr<const PeopleTable> people, std::string levelsDir)
    : shared_(std::make_shared<Shared>()), people_(std::move(people)) {
  shared_->levelsDir = std::move(levelsDir);
}

void PanelWorker::Request(long version, std::string text, std::string path) {
  bool post = false;
  {
    std::lock_guard lock(shared_->mutex);
    post = !shared_->pending;
    shared_->pending = true;
    shared_->version = version;
    shared_->text = std::move(text);
    shared_->path = std::move(path);
  }
  if (!post) return;  // the job already queued takes the newest text when it begins
  // The job in steps: the authored levels rated (once, a level a step), then the newest text taken and
  // worked out; a newer request arriving meanwhile has posted a job of its own, so this one stops.
  struct Job {
    long asked = -1;
    std::unique_ptr<PanelSteps> steps;
  };
  auto job = std::make_shared<Job>();
  std::shared_ptr<Shared> shared = shared_;
  std::shared_ptr<const PeopleTable> people = people_;
  eng::BackgroundWork::PostInTurns([shared, people, job] {
    if (!shared->authored) {
      if (!shared->rating) shared->rating = std::make_shared<FolderRating>(shared->levelsDir, people);
      if (shared->rating->Step()) return true;
      shared->authored = std::make_shared<const AuthoredLevels>(shared->rating->Result());
      shared->rating.reset();
      return true;
    }
    if (!job->steps) {
      std::string levelText, levelPath;
      {
        std::lock_guard lock(shared->mutex);
        shared->pending = false;
        job->asked = shared->version;
        levelText = std::move(shared->text);
        levelPath = std::move(shared->path);
      }
      job->steps =
          std::make_unique<PanelSteps>(std::move(levelText), std::move(levelPath), people, shared->authored);
      return true;
    }
    if (job->steps->Step()) {
      std::lock_guard lock(shared->mutex);
      return shared->version == job->asked;  // a newer level is asked for: its own job follows
    }
    PanelFigures f = std::move(job->steps->Figures());
    f.version = job->asked;
    std::lock_guard lock(shared->mutex);
    if (!shared->ready || shared->done.version <= job->asked) {
      shared->done = std::move(f);
      shared->ready = true;
    }
    return false;
  });
}

bool PanelWorker::Poll() {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->ready) return false;
  shared_->ready = false;
  if (shared_->done.version <= current_.version) return false;
  current_ = std::move(shared_->done);
  return true;
}

void PanelWorker::Finish() {
  eng::BackgroundWork::WaitIdle();
  Poll();
}

}  // namespace game::editor
