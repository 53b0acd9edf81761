/*
 * Turns content files into JSON and checked field values, collecting every fault as a LevelProblem
 * instead of throwing to the caller. ReadJsonFile loads the text and hands it to ParseJsonText,
 * which follows the parser's events to track paths, limit depth and catch repeated keys. A loader
 * then reads the result through JsonFields, whose typed readers go through Field for presence and
 * mostly through Expect for type. Problems are appended to the caller's list, so one pass can
 * report many of them, and FormatProblems prints that list.
 */
#include "game/data/ContentProblem.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/Content.hpp"

namespace game {

using nlohmann::json;

std::string FormatProblems(const std::vector<LevelProblem>& problems) {
  std::ostringstream s;
  for (const LevelProblem& p : problems) s << p.file << ": " << p.jsonPath << ": " << p.message << "\n";
  return s.str();
}

void LineColumnOf(const std::string& text, std::size_t offset, int& line, int& column) {
  offset = std::min(offset, text.size());
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = static_cast<int>(offset - lineStart) + 1;
}

bool ParseJsonText(const std::string& text, const std::string& file, json& out,
                   std::vector<LevelProblem>& problems) {
  constexpr std::size_t kMaxJsonDepth = 64;
  // nlohmann keeps the last of two equal keys; a repeated key is a mistake we report instead.
  struct Frame {
    bool array = false;
    // Number of finished elements, which is also the index of the one being read; it is only
    // advanced for arrays.
    std::size_t count = 0;
    std::string key;
    // Keys seen so far in this object alone, so the same key in a nested or sibling object is no
    // duplicate.
    std::set<std::string> keys;
    // The container's own path, fixed when it opens, so a child's path needs only one more step.
    std::string path;
  };
  // The containers open at this point of the parse, outermost first; empty while the root value
  // has not begun.
  std::vector<Frame> frames;
  std::vector<std::string> duplicates;
  // Path of the element about to be read or just named: "$" at the root, "$.areas[1]" inside an
  // array whose count is 1, "$.areas" after the key "areas".
  auto childPath = [&frames]() {
    if (frames.empty()) return std::string("$");
    const Frame& top = frames.back();
    return top.array ? top.path + "[" + std::to_string(top.count) + "]" : top.path + "." + top.key;
  };
  // The callback only observes: it returns true each time so that the parser keeps every element.
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start: {
        // Content never nests deeply; a runaway depth is refused before its paths grow with it.
        if (frames.size() >= kMaxJsonDepth)
          throw std::runtime_error("arrays and objects are nested deeper than " +
                                   std::to_string(kMaxJsonDepth) + " levels at " +
                                   childPath().substr(0, 200) + "...");
        // The path must be taken before the push, while the parent is still the top frame.
        Frame f;
        f.array = event == json::parse_event_t::array_start;
        f.path = childPath();
        frames.push_back(std::move(f));
        break;
      }
      case json::parse_event_t::key:
        if (!frames.empty()) {
          frames.back().key = parsed.get<std::string>();
          // The key is stored before the test because childPath() builds the reported path from
          // it. A key written three times is recorded twice.
          if (!frames.back().keys.insert(frames.back().key).second) duplicates.push_back(childPath());
        }
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames.empty()) frames.pop_back();
        // A closed container counts as one element of the array around it. In [{}, {"a":1, "a":2}]
        // the first object's end raises the count to 1, so the repeat is reported at "$[1].a".
        if (!frames.empty() && frames.back().array) ++frames.back().count;
        break;
      case json::parse_event_t::value:
        // Plain values advance the array index here; in an object the next key event replaces the
        // name instead.
        if (!frames.empty() && frames.back().array) ++frames.back().count;
        break;
    }
    return true;
  };
  try {
    // Repeated keys are reported only once the whole text has parsed. In that case `out` is
    // already filled although the result is false, so callers must go by the return value.
    out = json::parse(text, watch);
    for (const std::string& path : duplicates)
      problems.push_back({file, path, "this key appears twice in its object"});
    return duplicates.empty();
  } catch (const json::parse_error& e) {
    // nlohmann counts bytes read, so the offending byte has index byte - 1.
    int line = 0, column = 0;
    LineColumnOf(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
    std::string what = e.what();
    // Keep only the reason: "[json.exception.parse_error.101] parse error at line 1, column 2: REASON".
    std::size_t bracket = what.find(']');
    // Searching from the bracket finds the colon after the column number. If the message has
    // another shape, the whole text is used.
    std::size_t colon = what.find(": ", bracket == std::string::npos ? 0 : bracket);
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    problems.push_back({file, "$",
                        "invalid JSON at line " + std::to_string(line) + ", column " +
                            std::to_string(column) + ": " + reason});
  } catch (const std::exception& e) {
    // The depth limit's exception arrives here, as it is no parse_error and has no byte position.
    problems.push_back({file, "$", std::string("invalid JSON: ") + e.what()});
  }
  return false;
}

bool ReadJsonFile(const std::string& path, json& out, std::vector<LevelProblem>& problems) {
  std::string text, error;
  if (!eng::Content::ReadFile(path, text, &error)) {
    problems.push_back({path, "$", error});
    return false;
  }
  return ParseJsonText(text, path, out, problems);
}

void JsonFields::Problem(const std::string& path, const std::string& message) {
  problems_.push_back({file_, path, message});
}

const char* JsonFields::TypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    // Integers and floats are named apart so that 1.5 in an integer field reads "expected an
    // integer, found a number".
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::binary:
      return "binary data";
    case json::value_t::discarded:
      return "nothing";
  }
  return "something else";
}

// Returns `ok` unchanged, which lets a reader test the type and report the mismatch in one
// condition.
bool JsonFields::Expect(bool ok, const json& value, const std::string& path, const char* wanted) {
  if (!ok) Problem(path, std::string("expected ") + wanted + ", found " + TypeName(value));
  return ok;
}

bool JsonFields::Object(const json& value, const std::string& path) {
  return Expect(value.is_object(), value, path, "an object");
}

void JsonFields::OnlyKeys(const json& object, const std::string& path,
                          std::initializer_list<const char*> known) {
  // Silent for a non-object; a caller that wants this reported calls Object() first.
  if (!object.is_object()) return;
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
    if (!ok) Problem(path + "." + it.key(), "unknown field '" + it.key() + "'");
  }
}

const json* JsonFields::Field(const json& object, const std::string& path, const char* key, bool required) {
  // A non-object gives nullptr without a problem even for a required key, so one wrong container
  // does not add a message for each of its fields.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) {
    if (required) Problem(Key(path, key), "missing required field");
    return nullptr;
  }
  // Points into `object`, so it is valid only while that document lives unchanged. An explicit
  // null counts as present and then fails the reader's type check.
  return &*it;
}

bool JsonFields::String(const json& object, const std::string& path, const char* key, std::string& out,
                        bool required, bool nonEmpty) {
  const json* v = Field(object, path, key, required);
  if (!v || !Expect(v->is_string(), *v, Key(path, key), "a string")) return false;
  if (nonEmpty && v->get_ref<const std::string&>().empty()) {
    Problem(Key(path, key), "must not be empty");
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool JsonFields::Int(const json& object, const std::string& path, const char* key, int& out, bool required) {
  const json* v = Field(object, path, key, required);
  // Only numbers written as integers pass: 3 is accepted, 3.0 is stored as a float and refused.
  if (!v || !Expect(v->is_number_integer(), *v, Key(path, key), "an integer")) return false;
  long long n = v->get<long long>();
  // Both limits are themselves allowed, and the range fits an int, so the cast below loses
  // nothing.
  if (n < -1000000 || n > 1000000) {
    Problem(Key(path, key), "integer out of range");
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

bool JsonFields::Number(const json& object, const std::string& path, const char* key, float& out,
                        bool required) {
  const json* v = Field(object, path, key, required);
  if (!v || !Expect(v->is_number(), *v, Key(path, key), "a number")) return false;
  double d = v->get<double>();
  // Tested after narrowing, because a value such as 1e39 is finite as a double but beyond the
  // range of a float.
  if (!std::isfinite(static_cast<float>(d))) {
    Problem(Key(path, key), "number out of range");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool JsonFields::Bool(const json& object, const std::string& path, const char* key, bool& out,
                      bool required) {
  const json* v = Field(object, path, key, required);
  if (!v || !Expect(v->is_boolean(), *v, Key(path, key), "true or false")) return false;
  out = v->get<bool>();
  return true;
}

bool JsonFields::Vec2(const json& object, const std::string& path, const char* key, eng::Vec2& out,
                      bool required) {
  const json* v = Field(object, path, key, required);
  if (!v) return false;
  // The size is checked before the elements are touched. A list of three numbers fails here and is
  // reported as "found an array".
  bool ok = v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number();
  if (!ok) {
    Problem(Key(path, key), std::string("expected [x, y] of two numbers, found ") + TypeName(*v));
    return false;
  }
  // Both coordinates are checked before `out` is written, so a bad y never leaves a new x behind.
  double x = (*v)[0].get<double>(), y = (*v)[1].get<double>();
  if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) {
    Problem(Key(path, key), "number out of range");
    return false;
  }
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

const json* JsonFields::Array(const json& object, const std::string& path, const char* key, bool required) {
  const json* v = Field(object, path, key, required);
  if (!v || !Expect(v->is_array(), *v, Key(path, key), "an array")) return nullptr;
  return v;
}

bool JsonFields::StringList(const json& object, const std::string& path, const char* key,
                            std::vector<std::string>& out, bool required,
                            std::vector<std::size_t>* jsonIndex) {
  // Cleared before anything is read, so unlike the other readers this one empties `out` even when
  // the field is absent or has the wrong type.
  out.clear();
  if (jsonIndex) jsonIndex->clear();
  const json* list = Array(object, path, key, required);
  if (!list) return false;
  bool ok = true;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& item = (*list)[i];
    if (!Expect(item.is_string(), item, Index(Key(path, key), i), "a string")) {
      ok = false;
      // Reading goes on so that each bad entry is reported. For ["a", 5, "b"] the result is false,
      // `out` holds "a" and "b", and jsonIndex holds 0 and 2, which lets later messages name the
      // right place in the file.
      continue;
    }
    out.push_back(item.get<std::string>());
    if (jsonIndex) jsonIndex->push_back(i);
  }
  return ok;
}

}  // namespace game
