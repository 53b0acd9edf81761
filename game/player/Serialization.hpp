#pragma once
// The map text of the player record: a map written as one JSON object with parallel "keys" and
// "values" arrays, e.g. {"keys":[3,5],"values":[2,1]}. Used for string -> int and int -> int maps.
#include <cstddef>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"

namespace game {

namespace detail {

// One member of map text. Integers must be whole JSON numbers that fit an int, so a damaged store
// (a fraction, true, 1e20) reads as a failure instead of a silently changed count.
template <class T>
bool ReadList(const nlohmann::json& j, const char* member, std::vector<T>& out, std::string& error) {
  if (!j.is_array()) {
    error = eng::Str("map text member \"", member, "\" is not an array");
    return false;
  }
  std::vector<T> list;
  list.reserve(j.size());
  for (const nlohmann::json& item : j) {
    if constexpr (std::is_same_v<T, int>) {
      bool fits = false;
      long long value = 0;
      if (item.is_number_unsigned()) {
        fits = item.get<unsigned long long>() <=
               static_cast<unsigned long long>(std::numeric_limits<int>::max());
        if (fits) value = static_cast<long long>(item.get<unsigned long long>());
      } else if (item.is_number_integer()) {
        value = item.get<long long>();
        fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
      }
      if (!fits) {
        error = eng::Str("map text member \"", member, "\" holds ", item.dump(),
                         ", not a whole number in the int range");
        return false;
      }
      list.push_back(static_cast<int>(value));
    } else {
      list.push_back(item.template get<T>());
    }
  }
  out = std::move(list);
  return true;
}

}  // namespace detail

template <class TKey, class TValue>
struct Serialization {
  std::vector<TKey> keys;      // the map's keys in its iteration order
  std::vector<TValue> values;  // parallel to keys

  Serialization() = default;
  explicit Serialization(const std::map<TKey, TValue>& map) {
    keys.reserve(map.size());
    values.reserve(map.size());
    for (const auto& [k, v] : map) {
      keys.push_back(k);
      values.push_back(v);
    }
  }

  // Walks keys by index: values[i] goes under keys[i], a later duplicate key overwrites an earlier
  // one and values beyond the key count are ignored. Fewer values than keys fails with `error` set
  // (out untouched).
  bool ToDictionary(std::map<TKey, TValue>& out, std::string& error) const {
    if (values.size() < keys.size()) {
      error = eng::Str("map text has ", keys.size(), " keys but only ", values.size(), " values");
      return false;
    }
    std::map<TKey, TValue> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map[keys[i]] = values[i];
    out = std::move(map);
    return true;
  }

  // Compact JSON, "keys" before "values", no white space. Fails (with `error`) only on text that JSON
  // cannot hold, such as a key that is not valid UTF-8.
  bool ToJson(std::string& text, std::string& error) const {
    try {
      nlohmann::json j = nlohmann::json::object();
      j["keys"] = keys;
      j["values"] = values;
      text = j.dump();
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  // Parses map text. A missing member reads as an empty list; anything but a JSON object, members
  // of the wrong type, or counts that are not whole numbers fitting an int fail with `error` set (out
  // untouched).
  static bool FromJson(const std::string& text, Serialization& out, std::string& error) {
    try {
      const nlohmann::json j = nlohmann::json::parse(text);
      if (!j.is_object()) {
        error = "map text is not a JSON object";
        return false;
      }
      Serialization s;
      if (auto it = j.find("keys"); it != j.end() && !detail::ReadList(*it, "keys", s.keys, error))
        return false;
      if (auto it = j.find("values"); it != j.end() && !detail::ReadList(*it, "values", s.values, error))
        return false;
      out = std::move(s);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
};

// Map <-> map text in one step; false with `error` set on any failure.
template <class TKey, class TValue>
bool MapToText(const std::map<TKey, TValue>& map, std::string& text, std::string& error) {
  return Serialization<TKey, TValue>(map).ToJson(text, error);
}
template <class TKey, class TValue>
bool TextToMap(const std::string& text, std::map<TKey, TValue>& map, std::string& error) {
  Serialization<TKey, TValue> s;
  return Serialization<TKey, TValue>::FromJson(text, s, error) && s.ToDictionary(map, error);
}

}  // namespace game
