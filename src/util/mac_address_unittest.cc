#include "util/mac_address.h"

#include <gtest/gtest.h>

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

TEST(MacAddressTest, SystemQueryGivesAWellFormedTextOrNothing) {
  std::string text = GetMacAddressText();
  if (!text.empty()) {
    ASSERT_EQ(text.size(), 17u) << text;
    for (size_t i = 2; i < 17; i += 3) EXPECT_EQ(text[i], ':');
  }
}

}  // namespace
}  // namespace util
