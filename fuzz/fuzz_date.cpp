// The stored date texts (the daily reward's day, the save time): parsing never fails loudly, and
// whatever parses prints back to the same text and survives arithmetic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Clock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::DateTime t;
  if (eng::DateTime::ParseRegional(text, t)) {
    if (!t.IsValid() || t.ToRegionalString() != text) __builtin_trap();
    (void)t.AddSeconds(1e30).AddSeconds(-1e30).SecondsSince(t);
  }
  if (eng::DateTime::ParseDate(text, t)) {
    if (!t.IsValid() || t.ToString("yyyy-MM-dd") != text) __builtin_trap();
    if (eng::DateTime::FromSerialSeconds(t.SerialSeconds()) != t) __builtin_trap();
  }
  return 0;
}
