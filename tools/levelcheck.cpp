// levelcheck: checks level files the way the game loads them, then plays each level's solution under
// the wish rules and checks the board's layout.
//   levelcheck                      every level of content/levels in order.json's order
//   levelcheck --levels DIR         the levels of DIR (its own order.json)
//   levelcheck FILE_OR_DIR...       the named level files or folders
// Prints one line per level ("OK ..." or its problems) and exits 1 when anything is wrong.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "game/data/LevelCheck.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"

namespace fs = std::filesystem;

namespace {

struct Totals {
  int levels = 0;
  int failed = 0;
  int problems = 0;
};

void Report(const std::vector<game::LevelProblem>& problems, Totals& totals) {
  std::cout << game::FormatProblems(problems);
  totals.problems += static_cast<int>(problems.size());
}

void CheckOne(const std::string& path, const game::PeopleTable& people, Totals& totals) {
  ++totals.levels;
  std::vector<game::LevelProblem> problems;
  game::LevelFile level;
  if (game::LoadLevelFile(path, people, level, problems)) game::CheckLevel(level, problems);
  if (!problems.empty()) {
    ++totals.failed;
    Report(problems, totals);
    return;
  }
  std::set<std::string> wishes;
  for (const game::RequirementDef& r : level.requirements) wishes.insert(game::WishTypeName(r.wishType));
  std::string wishList;
  for (const std::string& w : wishes) wishList += (wishList.empty() ? "" : ", ") + w;
  std::cout << "OK " << path << " (" << level.levelId << ": " << level.areas.size() << " area(s), "
            << level.characters.size() << " passenger(s), "
            << (level.timeLimit == -1.f ? std::string("untimed") : eng::Str(level.timeLimit, " s")) << "; "
            << wishList << ")\n";
}

// A folder: its order.json, every level it lists, and any level file it leaves out.
void CheckFolder(const std::string& dir, const game::PeopleTable& people, Totals& totals) {
  std::vector<game::LevelProblem> problems;
  std::vector<std::string> files;
  game::LoadLevelOrder(dir, files, problems);
  std::set<std::string> listed;
  for (const std::string& f : files) listed.insert(fs::path(f).filename().string());
  std::error_code ec;
  std::vector<std::string> unlisted;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name == "order.json" || name.ends_with(".schema.json"))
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
  for (const std::string& f : files) CheckOne(f, people, totals);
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
      CheckFolder(p, people, totals);
    } else {
      CheckOne(p, people, totals);
    }
  }
  std::cout << totals.levels << " level(s) checked, " << totals.problems << " problem(s)\n";
  return totals.problems == 0 ? 0 : 1;
}
