// The machine's MAC address text, as sent to the vendor API ("macAddress=").
//
// The choice is split from the adapter query so that it can be tested over a
// made-up adapter list: ChooseMacAddressText is pure.
#ifndef VYN_UTIL_MAC_ADDRESS_H_
#define VYN_UTIL_MAC_ADDRESS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace util {

// What the choice needs of one adapter, in the system's list order.
struct AdapterAddress {
  std::array<uint8_t, 6> mac{};
  std::string last_ip;  // the last entry of the adapter's IP address list
};

// Formats six bytes as "%02X:%02X:%02X:%02X:%02X:%02X".
std::string FormatMacText(const std::array<uint8_t, 6>& mac);

// The last non-virtual adapter with an address wins; with none, the first
// qualifying virtual adapter (VMware, VirtualBox prefixes); with no
// qualifying adapter, the empty text.
std::string ChooseMacAddressText(const std::vector<AdapterAddress>& adapters);

// Text returned when the adapter list cannot be read.
inline constexpr char kUnreadableMacText[] = "11:11:11:11:11:11";

// Reads the adapter list (GetAdaptersInfo) and applies the choice.
std::string GetMacAddressText();

}  // namespace util

#endif  // VYN_UTIL_MAC_ADDRESS_H_
