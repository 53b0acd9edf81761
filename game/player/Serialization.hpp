#pragma once
// The map text of the player record: a map written as one JSON object with parallel "keys" and
// "values" arrays, e.g. {"keys":[3,5],"values":[2,1]}. Used for string -> int and int -> int maps.
#include <cstddef>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"

namespace game {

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

  // Parses map text. A missing member reads as an empty list; anything but a JSON object, or members
  // of the wrong type, fail with `error` set (out untouched).
  static bool FromJson(const std::string& text, Serialization& out, std::string& error) {
    try {
      const nlohmann::json j = nlohmann::json::parse(text);
      if (!j.is_object()) {
        error = "map text is not a JSON object";
        return false;
      }
      Serialization s;
      if (auto it = j.find("keys"); it != j.end()) s.keys = it->template get<std::vector<TKey>>();
      if (auto it = j.find("values"); it != j.end()) s.values = it->template get<std::vector<TValue>>();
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
