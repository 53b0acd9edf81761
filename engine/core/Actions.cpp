/*
 * Keeps a table from action name to the component types that expose it, and runs lists of calls
 * against the live scene. Registrations fill the table; a call list resolves each path to an
 * object, takes the first component the table matches to the action, and runs it. Every query goes
 * through one lookup, so asking whether an action exists and calling it agree on the entry.
 */
#include "engine/core/Actions.hpp"

#include <map>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace eng {
namespace {

struct Entry {
  // True for the registered type and types derived from it, while `type` identifies exactly that
  // type.
  bool (*matches)(const Component&);
  const std::type_info* type;
  ActionRegistry::Action action;
};

// Built on first use, so registrations from static initialisers of any file find it ready.
std::map<std::string, std::vector<Entry>, std::less<>>& Table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> table;
  return table;
}

const Entry* Lookup(const Component& c, const std::string& name) {
  auto& table = Table();
  auto it = table.find(name);
  if (it == table.end()) return nullptr;
  // The component's own type first, so a derived type may override its base's action; else the most
  // recently registered base.
  for (auto& e : it->second)
    if (*e.type == typeid(c)) return &e;
  // Newest first: with entries for two bases of the component, the one added later wins.
  for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
    if (e->matches(c)) return &*e;
  return nullptr;
}

}  // namespace

void ActionRegistry::Add(const std::string& name, bool (*matches)(const Component&),
                         const std::type_info* type, Action action) {
  auto& list = Table()[name];
  for (auto& e : list)
    if (*e.type == *type) {
      // The entry keeps its place, so registering a type again does not make it the most recent
      // one for the reverse search in Lookup.
      e.action = std::move(action);
      return;
    }
  list.push_back(Entry{matches, type, std::move(action)});
}

void ActionRegistry::Remove(const std::string& name, const std::type_info* type) {
  auto& table = Table();
  auto it = table.find(name);
  if (it == table.end()) return;
  std::erase_if(it->second, [type](const Entry& e) { return *e.type == *type; });
  if (it->second.empty()) table.erase(it);
}

bool ActionRegistry::Has(const Component& c, const std::string& name) { return Lookup(c, name) != nullptr; }

bool ActionRegistry::Invoke(Component& c, const std::string& name) {
  const Entry* e = Lookup(c, name);
  if (!e) return false;
  Action action = e->action;  // the action may register or unregister actions
  action(c);
  return true;
}

void CallList::Add(std::string path, std::string action) {
  entries_.push_back(CallEntry{std::move(path), std::move(action)});
}

// "Canvas/Hud/TimerText" looks up the root "Canvas" and hands "Hud/TimerText" to FindChild whole;
// without a slash the root itself is the answer.
GameObject* ResolvePath(World& world, const std::string& path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  GameObject* root = world.Find(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  return root->FindChild(path.substr(slash + 1));
}

int CallList::Invoke(World& world) const {
  const std::vector<CallEntry> calls = entries_;
  int ran = 0;
  for (const CallEntry& call : calls) {
    // Resolved only when its turn comes, so it sees what the earlier actions made or destroyed.
    GameObject* go = ResolvePath(world, call.path);
    if (!go) {
      Log::Warning(Str("Call list: no object at \"", call.path, "\" for action \"", call.action, "\""));
      continue;
    }
    Component* target = nullptr;
    for (auto& c : go->components())
      if (c && ActionRegistry::Has(*c, call.action)) {
        target = c.get();
        // The action runs after this loop, so it may change the object's components without
        // disturbing the iteration.
        break;
      }
    if (!target) {
      Log::Warning(Str("Call list: \"", call.path, "\" has no component with action \"", call.action, "\""));
      continue;
    }
    ActionRegistry::Invoke(*target, call.action);
    ++ran;
  }
  return ran;
}

}  // namespace eng
