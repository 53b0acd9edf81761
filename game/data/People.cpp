/*
 * Turns the people JSON into a PeopleTable, checking every entry and collecting problems instead
 * of stopping at the first. LoadPeople walks the array through one JsonFields, which adds to the
 * caller's problem list, and keeps a person only if its checks added nothing. Art paths are tested
 * against the folder that holds the people file, so that folder must be the content root.
 */
#include "game/data/People.hpp"

#include <filesystem>
#include <set>

namespace game {

using nlohmann::json;

// Linear scan, first match wins. The pointer refers into `people`, so adding to or destroying the
// table can invalidate it.
const PersonDef* PeopleTable::Find(const std::string& id) const {
  for (const PersonDef& p : people) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

namespace {

// An art path must be relative, stay inside the content folder and name an existing file.
void CheckArtPath(JsonFields& f, const std::filesystem::path& root, const std::string& path,
                  const std::string& value) {
  std::filesystem::path rel(value);
  // The test is on the raw text, so a name that merely contains two dots, such as "a..b.svg", is
  // refused too.
  if (rel.is_absolute() || value.find("..") != std::string::npos) {
    f.Problem(path, "'" + value + "' must be a path inside the content folder");
    return;
  }
  std::error_code ec;
  // With `ec` passed, a file system error yields false instead of throwing, and is reported as a
  // missing file.
  if (!std::filesystem::is_regular_file(root / rel, ec)) f.Problem(path, "no such file: " + value);
}

}  // namespace

PeopleTable LoadPeople(const std::string& path, std::vector<LevelProblem>& problems) {
  PeopleTable table;
  json doc;
  if (!ReadJsonFile(path, doc, problems)) return table;
  JsonFields f(path, problems);
  if (!doc.is_array()) {
    f.Problem("$", std::string("expected an array of people, found ") + JsonFields::TypeName(doc));
    return table;
  }
  const std::filesystem::path root = std::filesystem::path(path).parent_path();
  std::set<std::string> ids;
  std::set<int> characterIds;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const std::string at = JsonFields::Index("$", i);
    const json& item = doc[i];
    if (!f.Object(item, at)) continue;
    // The count at the start of the entry is what decides below whether this person is kept.
    const std::size_t before = f.ProblemCount();
    f.OnlyKeys(item, at, {"id", "characterId", "name", "head", "shoe", "emojis", "emojiOffset"});
    PersonDef p;
    // The id is recorded even if the person is later rejected, so a second entry with that id is
    // still reported.
    if (f.String(item, at, "id", p.id, true, true) && !ids.insert(p.id).second) {
      f.Problem(JsonFields::Key(at, "id"), "duplicate person id '" + p.id + "'");
    }
    if (f.Int(item, at, "characterId", p.characterId) && !characterIds.insert(p.characterId).second) {
      f.Problem(JsonFields::Key(at, "characterId"), "duplicate characterId " + std::to_string(p.characterId));
    }
    f.String(item, at, "name", p.name, true, true);
    if (f.String(item, at, "head", p.head, true, true))
      CheckArtPath(f, root, JsonFields::Key(at, "head"), p.head);
    if (f.String(item, at, "shoe", p.shoe, true, true))
      CheckArtPath(f, root, JsonFields::Key(at, "shoe"), p.shoe);
    std::vector<std::size_t> index;
    if (f.StringList(item, at, "emojis", p.emojis, true, &index)) {
      const std::string listPath = JsonFields::Key(at, "emojis");
      // The first three are neutral, happy and angry (the emotion's index); more are the person's own.
      if (p.emojis.size() < 3) {
        f.Problem(listPath, "expected at least 3 emojis (neutral, happy, angry), found " +
                                std::to_string(p.emojis.size()));
      }
      for (std::size_t k = 0; k < p.emojis.size(); ++k) {
        // The reported path uses index[k], the position StringList recorded for this emoji, rather
        // than k.
        CheckArtPath(f, root, JsonFields::Index(listPath, index[k]), p.emojis[k]);
      }
    }
    f.Vec2(item, at, "emojiOffset", p.emojiOffset);
    if (f.ProblemCount() == before) table.people.push_back(std::move(p));
  }
  if (doc.empty()) f.Problem("$", "the people list is empty");
  return table;
}

}  // namespace game
