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

// Higher is worse: the binding passengers' seatings first, then everyone's; "more" counts past the cap.
std::pair<long, long> Score(const solver::SolveResult& r, int cap) {
  return {r.bindingMore ? cap + 1L : r.bindingSeatings, r.seatingsMore ? cap + 1L : r.seatings};
}

}  // namespace

AuthoredLevels RateFolder(const std::string& dir, const PeopleTable& people) {
  AuthoredLevels out;
  std::vector<std::string> files;
  std::vector<LevelProblem> problems;
  if (!LoadLevelOrder(dir, files, problems)) return out;
  for (const std::string& f : files) {
    LevelFile level;
    std::vector<LevelProblem> ignored;
    if (!LoadLevelFile(f, people, level, ignored)) continue;
    const solver::SolveResult r = solver::SolvePuzzle(solver::BuildPuzzleModel(level));
    if (r.solvable) out.difficulties.emplace_back(level.levelId, r.difficulty);
  }
  return out;
}

int SuggestTimeLimit(long difficulty, size_t drops) {
  const double quick = solver::kSecondsPerDrop * static_cast<double>(drops);
  double limit = 20.0 + 6.0 * static_cast<double>(drops) + 0.8 * static_cast<double>(difficulty);
  limit = std::min(limit, 300.0);
  limit = std::max(limit, 2.0 * quick);
  return static_cast<int>(std::ceil(limit / 5.0) * 5.0);
}

PanelFigures ComputePanel(const std::string& text, const std::string& path, const PeopleTable& people,
                          const AuthoredLevels& authored, int cap) {
  PanelFigures f;
  LevelFile level;
  if (!ParseLevelText(text, path, people, level, f.problems)) return f;
  f.loads = true;
  f.level = std::make_shared<const LevelFile>(level);
  CheckLevelLayout(level, f.problems);
  if (!level.solution.empty()) CheckLevelSolution(level, f.problems);
  f.warnings = level.warnings;
  CheckLevelWords(level, f.warnings);

  const solver::PuzzleModel model = solver::BuildPuzzleModel(level);
  solver::SolveOptions options;
  options.countCap = cap;
  const solver::SolveResult solved = solver::SolvePuzzle(model, options);
  for (const std::string& d : solved.disagreements)
    f.problems.push_back({path, "$", "the solver's seating " + d + " is rejected by the rules of play"});
  f.gaveUp = solved.gaveUp;
  if (!solved.solvable) {
    f.problems.push_back({path, "$",
                          solved.gaveUp ? "the solver gave up before deciding the level"
                                        : "the level cannot be cleared: no seating satisfies every wish"});
    return f;
  }
  f.clearable = true;
  f.seatings = solved.seatings;
  f.seatingsMore = solved.seatingsMore;
  f.bindingSeatings = solved.bindingSeatings;
  f.bindingMore = solved.bindingMore;
  f.difficulty = solved.difficulty;
  for (const auto& [c, s] : solved.drops) f.shortest.emplace_back(model.characterIds[c], model.seatIds[s]);
  f.suggestedTimeLimit = SuggestTimeLimit(solved.difficulty, solved.drops.size());
  for (const std::string& w : solver::LevelWarnings(level, model, solved))
    f.warnings.push_back({path, "$", w});

  f.authoredCount = static_cast<int>(authored.difficulties.size());
  const std::pair<std::string, long>* below = nullptr;
  const std::pair<std::string, long>* above = nullptr;
  for (const auto& a : authored.difficulties) {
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
  return f;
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

nlohmann::json ProposeWish(const std::string& text, const std::string& path, const PeopleTable& people,
                           const std::string& character, int vary) {
  LevelFile level;
  std::vector<LevelProblem> problems;
  if (!ParseLevelText(text, path, people, level, problems)) return nullptr;
  constexpr int kCap = 1000;
  solver::SolveOptions options;
  options.countCap = kCap;
  options.rate = false;
  const solver::SolveResult base = solver::SolvePuzzle(solver::BuildPuzzleModel(level), options);
  if (!base.solvable) return nullptr;
  auto best = Score(base, kCap);
  RequirementDef chosen;
  solver::SolveResult chosenResult;
  bool found = false;

  auto tryWish = [&](const RequirementDef& wish) {
    LevelFile trial = level;
    trial.requirements.push_back(wish);
    const solver::SolveResult r = solver::SolvePuzzle(solver::BuildPuzzleModel(trial), options);
    if (!r.solvable) return;
    const auto score = Score(r, kCap);
    if (score < best) {
      best = score;
      chosen = wish;
      chosenResult = r;
      found = true;
    }
  };
  for (const CharacterDef& c : level.characters) {
    if (!character.empty() && c.id != character) continue;
    RequirementDef wish;
    wish.character = c.id;
    for (const CharacterDef& other : level.characters) {
      if (other.id == c.id) continue;
      for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
        wish.wishType = type;
        wish.targetCharacters = {other.id};
        tryWish(wish);
      }
    }
    wish.targetCharacters.clear();
    for (const AreaDef& a : level.areas) {
      for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
        wish.wishType = type;
        wish.targetAreas = {a.id};
        tryWish(wish);
      }
    }
    wish.targetAreas.clear();
    // Seats as a passenger names them: a whole row (front, back) or side (left, right) of an area.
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
        if (seats.empty() || seats.size() == a.seats.size()) continue;
        for (WishType type : {WishType::NextTo, WishType::NotNextTo}) {
          wish.wishType = type;
          wish.targetSeats = seats;
          tryWish(wish);
        }
      }
    }
    wish.targetSeats.clear();
    wish.wishType = WishType::Alone;
    tryWish(wish);
  }
  if (!found) return nullptr;
  const Json levelJson = Json::parse(text);
  nlohmann::json p;
  p["character"] = chosen.character;
  p["wishType"] = WishTypeName(chosen.wishType);
  p["targetCharacters"] = chosen.targetCharacters;
  p["targetSeats"] = chosen.targetSeats;
  p["targetAreas"] = chosen.targetAreas;
  p["description"] = SuggestWording(levelJson, people, WishTypeName(chosen.wishType), chosen.targetCharacters,
                                    chosen.targetSeats, chosen.targetAreas, vary);
  p["seatings"] = chosenResult.seatings;
  p["seatingsMore"] = chosenResult.seatingsMore;
  p["bindingSeatings"] = chosenResult.bindingSeatings;
  p["bindingMore"] = chosenResult.bindingMore;
  return p;
}

PanelWorker::PanelWorker(PeopleTable people, std::string levelsDir)
    : shared_(std::make_shared<Shared>()), people_(std::make_shared<const PeopleTable>(std::move(people))) {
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
  if (!post) return;  // the job already queued takes the newest text when it runs
  std::shared_ptr<Shared> shared = shared_;
  std::shared_ptr<const PeopleTable> people = people_;
  eng::BackgroundWork::Post([shared, people] {
    if (!shared->rated) {
      shared->authored = RateFolder(shared->levelsDir, *people);
      shared->rated = true;
    }
    long asked;
    std::string levelText, levelPath;
    {
      std::lock_guard lock(shared->mutex);
      shared->pending = false;
      asked = shared->version;
      levelText = std::move(shared->text);
      levelPath = std::move(shared->path);
    }
    PanelFigures f = ComputePanel(levelText, levelPath, *people, shared->authored);
    f.version = asked;
    std::lock_guard lock(shared->mutex);
    if (!shared->ready || shared->done.version <= asked) {
      shared->done = std::move(f);
      shared->ready = true;
    }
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
