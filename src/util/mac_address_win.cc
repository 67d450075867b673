/*
 * Reads the adapter list through GetAdaptersInfo, retrying once with the size it reports. Each
 * adapter's MAC and last IP text go to ChooseMacAddressText. A failed read yields
 * kUnreadableMacText.
 */
#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

#include "util/mac_address.h"

namespace util {

std::string GetMacAddressText() {
  // A first try with a small buffer; ERROR_BUFFER_OVERFLOW tells the size needed.
  std::vector<unsigned char> buffer(640);
  ULONG size = ULONG(buffer.size());
  DWORD rc = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buffer.assign(size, 0);
    rc = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  }
  if (rc != NO_ERROR) return kUnreadableMacText;

  std::vector<AdapterAddress> adapters;
  for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); a; a = a->Next) {
    AdapterAddress entry;
    const IP_ADDR_STRING* ip = &a->IpAddressList;
    while (ip->Next) ip = ip->Next;
    // The string field holds 16 chars and need not end in a zero, so the length is capped at 16.
    entry.last_ip.assign(ip->IpAddress.String, strnlen(ip->IpAddress.String, 16));
    for (size_t i = 0; i < 6; ++i) entry.mac[i] = a->Address[i];
    adapters.push_back(entry);
  }
  return ChooseMacAddressText(adapters);
}

}  // namespace util
