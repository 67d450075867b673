#include "util/mac_address.h"

#include <cstdio>
#include <cstring>

namespace util {
namespace {

constexpr const char* kVirtualPrefixes[] = {"00:0C:29", "00:50:56", "00:05:69", "0A:00:27"};

bool IsVirtualAdapter(const std::string& mac_text) {
  for (const char* prefix : kVirtualPrefixes)
    if (mac_text.compare(0, 8, prefix) == 0) return true;
  return false;
}

}  // namespace

std::string FormatMacText(const std::array<uint8_t, 6>& m) {
  char text[18];
  std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
                m[5]);
  return text;
}

std::string ChooseMacAddressText(const std::vector<AdapterAddress>& adapters) {
  std::string result, fallback;
  for (const AdapterAddress& adapter : adapters) {
    if (adapter.last_ip.empty() || adapter.last_ip == "0.0.0.0") continue;
    std::string text = FormatMacText(adapter.mac);
    if (text == "00:00:00:00:00:00") continue;
    // The fallback keeps the first virtual adapter: once the result has taken
    // its value below, a later virtual one can no longer reach the result.
    if (IsVirtualAdapter(text))
      fallback = text;
    else
      result = text;
    if (result.empty()) result = fallback;
  }
  return result;
}

}  // namespace util
