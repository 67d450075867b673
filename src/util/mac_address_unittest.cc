#include "util/mac_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace util {
namespace {

const AdapterAddress kRealA = {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, "10.0.0.5"};
const AdapterAddress kVirtualB = {{0x00, 0x50, 0x56, 0xC0, 0x00, 0x08}, "192.168.1.2"};
const AdapterAddress kRealC = {{0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03}, "192.168.1.9"};
const AdapterAddress kVirtualD = {{0x0A, 0x00, 0x27, 0x00, 0x00, 0x11}, "192.168.56.1"};
const AdapterAddress kNoAddress = {{0x10, 0x20, 0x30, 0x40, 0x50, 0x61}, "0.0.0.0"};
const AdapterAddress kZeroMac = {{0, 0, 0, 0, 0, 0}, "10.0.0.7"};
const AdapterAddress kEmptyIp = {{0x10, 0x20, 0x30, 0x40, 0x50, 0x62}, ""};

TEST(MacAddressTest, ChoiceOverAdapterLists) {
  struct Case {
    const char* name;
    std::vector<AdapterAddress> adapters;
    const char* expected;
  } cases[] = {
      {"last real adapter wins", {kRealA, kVirtualB, kRealC}, "AA:BB:CC:01:02:03"},
      {"first virtual when no real", {kVirtualB, kVirtualD}, "00:50:56:C0:00:08"},
      {"real after virtual replaces it", {kVirtualB, kRealA}, "10:20:30:40:50:60"},
      {"virtual after real does not", {kRealA, kVirtualD}, "10:20:30:40:50:60"},
      {"0.0.0.0 and empty addresses skipped", {kRealA, kNoAddress, kEmptyIp}, "10:20:30:40:50:60"},
      {"all-zero MAC skipped", {kRealC, kZeroMac}, "AA:BB:CC:01:02:03"},
      {"nothing qualifies", {kNoAddress, kZeroMac}, ""},
      {"empty list", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMacAddressText(c.adapters), c.expected) << c.name;
}

TEST(MacAddressTest, OnlyTheLastIpOfAnAdapterCounts) {
  // The Windows query reports 10.0.0.5 then 0.0.0.0; the caller passes the last.
  AdapterAddress a = kRealA;
  a.last_ip = "0.0.0.0";
  EXPECT_EQ(ChooseMacAddressText({a}), "");
}

// The MAC texts of the adapters that qualify, read through another query
// than the code's (GetAdaptersAddresses): not loopback, six non-zero address
// bytes, an IPv4 address other than 0.0.0.0. |listed| receives how many
// adapters other than loopback there are at all.
std::vector<std::string> QualifyingAdapters(int* listed) {
  *listed = 0;
  std::vector<unsigned char> buffer(16384);
  ULONG size = ULONG(buffer.size());
  ULONG rc = ::GetAdaptersAddresses(AF_INET, 0, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buffer.assign(size, 0);
    rc = ::GetAdaptersAddresses(AF_INET, 0, nullptr,
                                reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<std::string> found;
  if (rc != NO_ERROR) return found;
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
    if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    ++*listed;
    if (a->PhysicalAddressLength != 6) continue;
    std::array<uint8_t, 6> mac{};
    for (size_t i = 0; i < 6; ++i) mac[i] = a->PhysicalAddress[i];
    if (mac == std::array<uint8_t, 6>{}) continue;
    for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
      const auto* ip = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
      if (ip && ip->sin_family == AF_INET && ip->sin_addr.s_addr != 0) {
        found.push_back(FormatMacText(mac));
        break;
      }
    }
  }
  return found;
}

// On a host with an adapter that qualifies the text names one of them; it
// is never empty there. With adapters none of which qualifies it is empty;
// with no adapter at all the list cannot be read (the system reports no
// data) and the text is the fixed one.
TEST(MacAddressTest, SystemQueryNamesAnAdapterOfThisHost) {
  int listed = 0;
  const std::vector<std::string> adapters = QualifyingAdapters(&listed);
  const std::string text = GetMacAddressText();
  if (listed == 0) {
    EXPECT_EQ(text, kUnreadableMacText) << "no adapter here at all";
    GTEST_SKIP() << "this host has no adapter but loopback";
  }
  if (adapters.empty()) {
    EXPECT_EQ(text, "") << "no adapter here has an address";
    GTEST_SKIP() << "this host has no non-loopback adapter with an IPv4 address";
  }
  ASSERT_EQ(text.size(), 17u) << "\"" << text << "\"";
  EXPECT_NE(std::find(adapters.begin(), adapters.end(), text), adapters.end())
      << text << " is none of this host's adapters";
}

}  // namespace
}  // namespace util
