// RAII owner of a WinINet handle (session, connection, request or URL).
#ifndef VYN_NET_SCOPED_INTERNET_HANDLE_H_
#define VYN_NET_SCOPED_INTERNET_HANDLE_H_

#include <windows.h>
#include <wininet.h>

#include "util/scoped_handle.h"

namespace net {

struct InternetHandleTraits {
  using Type = HINTERNET;
  static HINTERNET Invalid() { return nullptr; }
  static void Free(HINTERNET h) { ::InternetCloseHandle(h); }
};
using ScopedInternetHandle = util::ScopedGeneric<InternetHandleTraits>;

}  // namespace net

#endif  // VYN_NET_SCOPED_INTERNET_HANDLE_H_
