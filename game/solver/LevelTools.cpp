/*
 * Loads and formats the difficulty tolerance, compares a solver's result with a level's stored
 * solution, time limit and looseness, and writes a found drop sequence into a level file.
 * Tolerance problems go into the shared problem list and leave the rules as they were. The writer
 * works on the raw text: JSON parsing there only decides whether writing is allowed, and the file
 * is reopened for writing once those checks have passed.
 */
#include "game/solver/LevelTools.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace game::solver {

std::string DifficultyRules::Describe() const {
  // Rounds instead of truncating, because a fraction read as a float can land just under a whole
  // percent; 0.4 gives "40 %".
  std::ostringstream s;
  s << std::lround(tolerance * 100) << " %";
  return s.str();
}

void LoadDifficultyRules(const std::string& dir, DifficultyRules& rules,
                         std::vector<LevelProblem>& problems) {
  const std::string path = (std::filesystem::path(dir) / kDifficultyFile).string();
  std::error_code ec;
  // The error-code overload doesn't throw, and a path that can't be examined counts as absent, so
  // the defaults apply without a report.
  if (!std::filesystem::exists(path, ec)) return;
  nlohmann::json doc;
  if (!ReadJsonFile(path, doc, problems)) return;
  JsonFields f(path, problems);
  if (!f.Object(doc, "$")) return;
  f.OnlyKeys(doc, "$", {"tolerance", "comment"});
  float tolerance = 0.f;
  if (f.Number(doc, "$", "tolerance", tolerance)) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. 0
    // passes and 1 doesn't.
    if (!(tolerance >= 0.f && tolerance < 1.f)) {
      f.Problem("$.tolerance",
                "must be at least 0 and below 1 (a fraction of the previous level's difficulty)");
    } else {
      rules.tolerance = tolerance;
    }
  }
  if (doc.contains("comment") && !doc["comment"].is_string()) f.Problem("$.comment", "expected a string");
}

std::vector<std::string> LevelWarnings(const LevelFile& level, const PuzzleModel&,
                                       const SolveResult& solved) {
  std::vector<std::string> out;
  const std::size_t shortest = solved.drops.size();
  if (!level.solution.empty() && level.solution.size() > shortest) {
    out.push_back("the stored solution takes " + std::to_string(level.solution.size()) + " drops; " +
                  std::to_string(shortest) + " are enough");
  }
  // For 6 drops the quick time is 12 s, so limits below 24 s are reported. A limit of -1 is left
  // out of the check.
  const float quick = kSecondsPerDrop * static_cast<float>(shortest);
  if (level.timeLimit != -1.f && level.timeLimit < 2.f * quick) {
    std::ostringstream s;
    s << "the time limit of " << level.timeLimit << " s is under twice a quick player's " << quick
      << " s for " << shortest << " drops";
    out.push_back(s.str());
  }
  if (solved.bindingSeatings > kLooseSeatings) {
    // When the count stopped at its cap the number is only a lower bound, hence the "more than"
    // prefix.
    out.push_back((solved.bindingMore ? "more than " : "") + std::to_string(solved.bindingSeatings) +
                  " seatings of the passengers whose wishes bind clear it: a loose puzzle");
  }
  return out;
}

bool WriteSolution(const std::string& path, const PuzzleModel& model,
                   const std::vector<std::pair<int, int>>& drops, std::string& error) {
  // Binary mode here and on writing keeps the line endings of the untouched text.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file to write its solution";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the file is not a JSON object";
    return false;
  }
  if (doc.contains("solution") && !(doc["solution"].is_array() && doc["solution"].empty())) {
    error = "the level already has a solution";
    return false;
  }

  std::string list;
  // Tracks the column, starting with the four-space indent. A pair moves to a new line when the
  // space and the pair would pass column 104: at column 90 a 13-character pair stays (90 + 1 + 13
  // = 104), a 14-character one wraps.
  std::size_t lineLength = 4;
  for (std::size_t i = 0; i < drops.size(); ++i) {
    const std::string pair =
        nlohmann::json::array({model.characterIds[drops[i].first], model.seatIds[drops[i].second]})
            .dump()
            .insert(0, "");
    std::string item = pair;
    // nlohmann writes ["a","b"]; the level files write ["a", "b"].
    const std::size_t comma = item.find("\",\"");
    if (comma != std::string::npos) item.replace(comma, 3, "\", \"");
    if (i > 0) {
      list += ",";
      ++lineLength;
      if (lineLength + 1 + item.size() > 104) {
        list += "\n    ";
        lineLength = 4;
      } else {
        list += " ";
        ++lineLength;
      }
    }
    list += item;
    lineLength += item.size();
  }
  const std::string block = "\"solution\": [\n    " + list + "\n  ]";

  if (doc.contains("solution")) {
    text = std::regex_replace(text, std::regex("\"solution\"\\s*:\\s*\\[\\s*\\]"), block,
                              std::regex_constants::format_first_only);
  } else {
    // Without a solution key the block goes before the last closing brace. Whitespace ahead of
    // that brace is trimmed so the comma follows the last value directly.
    const std::size_t close = text.find_last_of('}');
    if (close == std::string::npos) {
      error = "the file is not a JSON object";
      return false;
    }
    std::size_t end = close;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    text = text.substr(0, end) + ",\n  " + block + "\n}\n";
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    error = "cannot write the file";
    return false;
  }
  return true;
}

}  // namespace game::solver
