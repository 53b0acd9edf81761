// levelcheck: checks level files the way the game loads them, checks the board's layout, solves each
// level from its board and wishes alone (whether it can be cleared, how many seatings clear it, how hard
// it is to reason out, the shortest clearing sequence) and plays the stored solution under the wish rules.
//   levelcheck                      every level of content/levels in order.json's order
//   levelcheck --levels DIR         the levels of DIR (its own order.json)
//   levelcheck FILE_OR_DIR...       the named level files or folders
//   levelcheck --write ...          also stores the found sequence as `solution` where a level has none
// Prints one line per level ("OK ..." or its problems), its warnings, and exits 1 when anything is wrong
// (a level that cannot be cleared, a folder whose difficulty falls by more than its tolerance).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelSolver.hpp"
#include "game/solver/LevelTools.hpp"

namespace fs = std::filesystem;

namespace {

struct Totals {
  int levels = 0;
  int failed = 0;
  int problems = 0;
  int warnings = 0;
};

struct Options {
  bool write = false;
  int cap = 1000;
};

void Report(const std::vector<game::LevelProblem>& problems, Totals& totals) {
  std::cout << game::FormatProblems(problems);
  totals.problems += static_cast<int>(problems.size());
}

std::string Count(int n, bool more) { return more ? "more than " + std::to_string(n) : std::to_string(n); }

// Checks and solves one level; its difficulty, or -1 when it failed.
long CheckOne(const std::string& path, const game::PeopleTable& people, const Options& options,
              Totals& totals) {
  ++totals.levels;
  std::vector<game::LevelProblem> problems;
  game::LevelFile level;
  if (!game::LoadLevelFile(path, people, level, problems)) {
    ++totals.failed;
    Report(problems, totals);
    return -1;
  }
  game::CheckLevelLayout(level, problems);
  if (!level.solution.empty()) game::CheckLevelSolution(level, problems);
  game::CheckLevelWords(level, level.warnings);  // printed with the loader's warnings

  const game::solver::PuzzleModel model = game::solver::BuildPuzzleModel(level);
  game::solver::SolveOptions solveOptions;
  solveOptions.countCap = options.cap;
  const game::solver::SolveResult solved = game::solver::SolvePuzzle(model, solveOptions);
  for (const std::string& d : solved.disagreements)
    problems.push_back({path, "$", "the solver's seating " + d + " is rejected by the rules of play"});
  if (!solved.solvable) {
    problems.push_back({path, "$",
                        solved.gaveUp ? "the solver gave up before deciding the level"
                                      : "the level cannot be cleared: no seating satisfies every wish"});
  }
  if (!problems.empty()) {
    ++totals.failed;
    Report(problems, totals);
    if (!solved.solvable && !solved.gaveUp)
      std::cout << "FAIL " << path << " (" << level.levelId << ") cannot be cleared\n";
    return -1;
  }

  std::vector<std::string> warnings = game::solver::LevelWarnings(level, model, solved);
  std::string wrote;
  if (options.write && level.solution.empty()) {
    std::string error;
    if (game::solver::WriteSolution(path, model, solved.drops, error)) {
      wrote = "; solution written";
    } else {
      problems.push_back({path, "$.solution", error});
      ++totals.failed;
      Report(problems, totals);
      return -1;
    }
  }

  std::set<std::string> wishes;
  for (const game::RequirementDef& r : level.requirements) wishes.insert(game::WishTypeName(r.wishType));
  std::string wishList;
  for (const std::string& w : wishes) wishList += (wishList.empty() ? "" : ", ") + w;
  std::cout << "OK " << path << " (" << level.levelId << ": " << level.areas.size() << " area(s), "
            << level.characters.size() << " passenger(s), "
            << (level.timeLimit == -1.f ? std::string("untimed") : eng::Str(level.timeLimit, " s")) << "; "
            << wishList << ") solvable; " << Count(solved.seatings, solved.seatingsMore)
            << " clearing seating(s), " << Count(solved.bindingSeatings, solved.bindingMore)
            << " of the binding passengers; difficulty " << solved.difficulty << "; shortest "
            << solved.drops.size() << " drop(s)" << wrote << "\n";
  for (const std::string& w : warnings) std::cout << "  warning: " << path << ": " << w << "\n";
  for (const game::LevelProblem& w : level.warnings)
    std::cout << "  warning: " << w.file << ": " << w.jsonPath << ": " << w.message << "\n";
  totals.warnings += static_cast<int>(warnings.size() + level.warnings.size());
  return solved.difficulty;
}

// A folder: its order.json, every level it lists, any level file it leaves out, and difficulty that does
// not fall along the order by more than the folder's tolerance.
void CheckFolder(const std::string& dir, const game::PeopleTable& people, const Options& options,
                 Totals& totals) {
  std::vector<game::LevelProblem> problems;
  std::vector<std::string> files;
  game::LoadLevelOrder(dir, files, problems);
  game::solver::DifficultyRules rules;
  game::solver::LoadDifficultyRules(dir, rules, problems);
  std::set<std::string> listed;
  for (const std::string& f : files) listed.insert(fs::path(f).filename().string());
  std::error_code ec;
  std::vector<std::string> unlisted;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name == "order.json" ||
        name == game::solver::kDifficultyFile || name.ends_with(".schema.json"))
      continue;
    if (!listed.count(name)) unlisted.push_back(name);
  }
  std::sort(unlisted.begin(), unlisted.end());
  for (const std::string& name : unlisted) {
    problems.push_back(
        {(fs::path(dir) / "order.json").string(), "$", "level file '" + name + "' is not listed"});
  }
  if (!problems.empty()) {
    ++totals.failed;
    Report(problems, totals);
  }
  long previous = -1;
  std::string previousFile;
  for (const std::string& f : files) {
    const long difficulty = CheckOne(f, people, options, totals);
    if (difficulty < 0) continue;
    if (previous >= 0 && !rules.Allows(previous, difficulty)) {
      Report({{f, "$",
               "difficulty " + std::to_string(difficulty) + " falls below the previous level's (" +
                   fs::path(previousFile).filename().string() + ", " + std::to_string(previous) +
                   ") by more than the tolerance of " + rules.Describe()}},
             totals);
      ++totals.failed;
    }
    previous = difficulty;
    previousFile = f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Checks level files: format, references, layout, and that each solution clears its level."};
  std::string levelsDir;
  std::string peoplePath;
  std::vector<std::string> paths;
  cli.add_option("--levels", levelsDir, "A folder of levels with its own order.json");
  cli.add_option("--people", peoplePath, "The people file (default: people.json next to the levels folder)");
  cli.add_option("paths", paths, "Level files or folders to check");
  Options options;
  cli.add_flag("--write", options.write,
               "Store the found clearing sequence as the solution of levels without one");
  cli.add_option("--cap", options.cap, "Count clearing seatings exactly up to this many")
      ->check(CLI::Range(1, 1000000));
  CLI11_PARSE(cli, argc, argv);
  eng::Log::SetPrinting(false);

  if (levelsDir.empty() && paths.empty()) levelsDir = eng::Content::Path("levels");
  if (!levelsDir.empty()) paths.insert(paths.begin(), levelsDir);
  if (peoplePath.empty()) {
    // The people file of the content folder the first level path belongs to, else the game's own.
    fs::path first = fs::path(paths.front());
    fs::path folder = fs::is_directory(first) ? first : first.parent_path();
    fs::path candidate = folder.parent_path() / "people.json";
    std::error_code ec;
    peoplePath = fs::is_regular_file(candidate, ec) ? candidate.string() : eng::Content::Path("people.json");
  }

  Totals totals;
  std::vector<game::LevelProblem> peopleProblems;
  game::PeopleTable people = game::LoadPeople(peoplePath, peopleProblems);
  if (!peopleProblems.empty()) {
    ++totals.failed;
    Report(peopleProblems, totals);
  }
  for (const std::string& p : paths) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      CheckFolder(p, people, options, totals);
    } else {
      CheckOne(p, people, options, totals);
    }
  }
  std::cout << totals.levels << " level(s) checked, " << totals.problems << " problem(s), " << totals.warnings
            << " warning(s)\n";
  return totals.problems == 0 ? 0 : 1;
}
