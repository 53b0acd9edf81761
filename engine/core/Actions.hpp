#pragma once
// Named actions that components expose, so data can say what to call: a tutorial step's actions, a set
// piece's onActivate list, a button wired in a layout file. Each entry is an (object path, action name)
// pair resolved when the list runs, never when it is loaded, so objects made later are found too.
//
//   ActionRegistry::Register<Taxi>("DriveOff", &Taxi::DriveOff);   // from the game's registration call
//   CallList list{{"Level/Taxi", "DriveOff"}};
//   list.Invoke(world);
//
// Registration is an explicit call at start-up (the game's RegisterGameActions), never a static
// initialiser: a linker may drop an object file whose only use is its initialiser. Main thread only.
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.hpp"

namespace eng {

class World;

class ActionRegistry {
 public:
  using Action = std::function<void(Component&)>;

  // Exposes `name` on components of type T and of every type derived from it. Registering the same name for
  // the same type again replaces the earlier action.
  template <class T, class F>
  static void Register(const std::string& name, F fn) {
    static_assert(std::is_base_of_v<Component, T>, "actions belong to components");
    Add(
        name, [](const Component& c) -> bool { return dynamic_cast<const T*>(&c) != nullptr; }, &typeid(T),
        [fn = std::move(fn)](Component& c) { std::invoke(fn, static_cast<T&>(c)); });
  }

  // Whether this component (by its dynamic type) exposes `name`.
  static bool Has(const Component& c, const std::string& name);
  // Calls the action `name` on this component; false when its type exposes none of that name.
  static bool Invoke(Component& c, const std::string& name);
  // Forgets one type's action (tests and hot reload); registrations for other types stay.
  template <class T>
  static void Unregister(const std::string& name) {
    Remove(name, &typeid(T));
  }

 private:
  static void Add(const std::string& name, bool (*matches)(const Component&), const std::type_info* type,
                  Action action);
  static void Remove(const std::string& name, const std::type_info* type);
};

// One call of a call list: the object, as a path of names from a root ("Canvas/Hud/TimerText"), and the
// action to call on it.
struct CallEntry {
  std::string path;
  std::string action;
};

class CallList {
 public:
  CallList() = default;
  CallList(std::initializer_list<CallEntry> entries) : entries_(entries) {}

  void Add(std::string path, std::string action);
  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<CallEntry>& entries() const { return entries_; }

  // Calls every entry in order. The first path segment is the first active object of that name
  // (World::Find), the rest its children (GameObject::FindChild); the action runs on the first component of
  // that object that exposes it. An entry whose object or action is missing is skipped with a warning.
  // Actions may change the list or destroy objects meanwhile: the entries are read as they were at the call.
  // Returns how many actions ran.
  int Invoke(World& world) const;

 private:
  std::vector<CallEntry> entries_;
};

// The object a call-list path names, or null.
GameObject* ResolvePath(World& world, const std::string& path);

}  // namespace eng
