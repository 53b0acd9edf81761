#pragma once
// Problems found in the designers' JSON files, and the small checked readers the loaders share.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.hpp"

namespace game {

// One thing wrong with a content file. `jsonPath` points into the document ("$.areas[1].seats[0].row");
// "$" is the whole document, and for text that is not JSON at all it carries the line and column.
struct LevelProblem {
  std::string file;
  std::string jsonPath;
  std::string message;
};

// One line per problem: "FILE: $.path: what is wrong".
std::string FormatProblems(const std::vector<LevelProblem>& problems);

// Reads and parses a JSON file. On failure adds one problem (cannot open, or the syntax error with its
// line:column) and returns false.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::vector<LevelProblem>& problems);
// Same for text already in memory; `file` names it in the problem. Arrays and objects nested deeper
// than 64 levels are refused (no content needs more, and the problem paths would grow with the depth).
bool ParseJsonText(const std::string& text, const std::string& file, nlohmann::json& out,
                   std::vector<LevelProblem>& problems);
// 1-based line and column of the byte with 0-based index `offset` (clamped to the text).
void LineColumnOf(const std::string& text, std::size_t offset, int& line, int& column);

// Checked field readers over one file. Each reports a missing field or a wrong type as a problem at the
// field's path and returns false; an absent optional field returns false without a problem and leaves
// `out` untouched.
class JsonFields {
 public:
  JsonFields(std::string file, std::vector<LevelProblem>& problems)
      : file_(std::move(file)), problems_(problems) {}

  void Problem(const std::string& path, const std::string& message);
  std::size_t ProblemCount() const { return problems_.size(); }
  const std::string& File() const { return file_; }

  static std::string Key(const std::string& path, const char* key) { return path + "." + key; }
  static std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
  }

  // True when `value` is an object; otherwise reports "expected an object".
  bool Object(const nlohmann::json& value, const std::string& path);
  // Reports every key of `object` that is not in `known`.
  void OnlyKeys(const nlohmann::json& object, const std::string& path,
                std::initializer_list<const char*> known);

  bool String(const nlohmann::json& object, const std::string& path, const char* key, std::string& out,
              bool required = true, bool nonEmpty = false);
  bool Int(const nlohmann::json& object, const std::string& path, const char* key, int& out,
           bool required = true);
  bool Number(const nlohmann::json& object, const std::string& path, const char* key, float& out,
              bool required = true);
  bool Bool(const nlohmann::json& object, const std::string& path, const char* key, bool& out,
            bool required = true);
  // [x, y] of two numbers.
  bool Vec2(const nlohmann::json& object, const std::string& path, const char* key, eng::Vec2& out,
            bool required = true);
  // The array under `key`, or nullptr (reported when required or present with another type).
  const nlohmann::json* Array(const nlohmann::json& object, const std::string& path, const char* key,
                              bool required = true);
  // An array of strings; each non-string entry is reported and skipped. Absent reads as empty.
  // `jsonIndex`, when given, receives each kept entry's index in the JSON array.
  bool StringList(const nlohmann::json& object, const std::string& path, const char* key,
                  std::vector<std::string>& out, bool required = false,
                  std::vector<std::size_t>* jsonIndex = nullptr);

  // "a string", "a number", ... for messages.
  static const char* TypeName(const nlohmann::json& value);

 private:
  const nlohmann::json* Field(const nlohmann::json& object, const std::string& path, const char* key,
                              bool required);
  bool Expect(bool ok, const nlohmann::json& value, const std::string& path, const char* wanted);

  std::string file_;
  std::vector<LevelProblem>& problems_;
};

}  // namespace game
