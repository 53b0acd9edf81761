/*
 * Brings the editor's level folder up to the build's levels by comparing content hashes, not file
 * times. It first hashes the build's files into one stamp and stops if the folder already records
 * that stamp. Otherwise it decides file by file whether to copy, refresh or keep, and it writes
 * the new stamp last, so an interrupted run is done again.
 */
#include "app/LevelCopy.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace app {
namespace {

bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  text = out.str();
  return static_cast<bool>(in) || in.eof();
}

// FNV-1a, 64 bits, as hex: enough to tell a changed level file from the one copied.
std::string Hash(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit backwards, lowest four bits first, so leading zeros stay: 0x2f gives
  // fourteen zeros and then "2f".
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = digits[h & 15];
  return out;
}

bool WriteText(const fs::path& path, const std::string& text) {
  const fs::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  // The stream is closed by now, and the rename swaps in the finished file, so a failed write
  // leaves the old one as it was.
  std::error_code ec;
  fs::rename(part, path, ec);
  return !ec;
}

}  // namespace

LevelCopyReport RefreshLevelCopy(const fs::path& build, const fs::path& copy) {
  LevelCopyReport report;
  std::error_code ec;
  // The build's files, by name, with their hashes; the stamp of the whole.
  std::map<std::string, std::string> shipped;
  for (const auto& entry : fs::directory_iterator(build, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string text;
    if (!ReadText(entry.path(), text)) {
      report.error = "cannot read " + entry.path().string();
      return report;
    }
    shipped[entry.path().filename().string()] = Hash(text);
  }
  if (ec) {
    report.error = "cannot list " + build.string() + ": " + ec.message();
    return report;
  }
  std::string all;
  // The map is sorted by name, so the order in which the folder is listed cannot change the stamp.
  for (const auto& [name, hash] : shipped) all += name + "\n" + hash + "\n";
  const std::string stamp = Hash(all);

  nlohmann::json recorded = nlohmann::json::object();
  std::string stampText;
  if (ReadText(copy / kLevelCopyStamp, stampText)) {
    nlohmann::json j = nlohmann::json::parse(stampText, nullptr, false);
    if (j.is_object() && j.contains("files") && j["files"].is_object()) recorded = j["files"];
    if (j.is_object() && j.value("build", std::string()) == stamp) {
      report.unchanged = true;
      return report;
    }
  }
  fs::create_directories(copy, ec);
  // Starts from the old record, so a kept or failed file keeps the hash it was last copied with.
  nlohmann::json files = recorded;
  for (const auto& [name, hash] : shipped) {
    const fs::path target = copy / name;
    std::string now;
    const bool present = ReadText(target, now);
    const std::string nowHash = present ? Hash(now) : "";
    // With A recorded and B shipped, text A is refreshed, text C is kept, and text B only gets its
    // record updated.
    const bool designers = present && nowHash != hash &&
                           !(recorded.contains(name) && recorded[name].is_string() &&
                             recorded[name].get<std::string>() == nowHash);
    if (designers) {
      report.kept.push_back(name);
      continue;
    }
    if (!present || nowHash != hash) {
      std::string text;
      if (!ReadText(build / name, text) || !WriteText(target, text)) {
        report.error = "cannot copy " + (build / name).string() + " to " + target.string();
        continue;
      }
      (present ? report.refreshed : report.copied).push_back(name);
    }
    files[name] = hash;
  }
  // A copy that failed is tried again at the next start: the stamp then names no build.
  const std::string done = report.error.empty() ? stamp : "";
  if (!WriteText(copy / kLevelCopyStamp, nlohmann::json{{"build", done}, {"files", files}}.dump(1) + "\n") &&
      report.error.empty())
    report.error = "cannot write " + (copy / kLevelCopyStamp).string();
  return report;
}

}  // namespace app
