/*
 * Decides whether the system is 64-bit: a 64-bit build answers at compile time, a 32-bit one looks
 * up IsWow64Process in kernel32 and retries it.
 */
#include "installer/word_size.h"

#include <windows.h>

namespace installer {

bool DetectWordSize(bool* is_64bit) {
  constexpr bool kProcessIs64Bit = sizeof(void*) == 8;
  if (kProcessIs64Bit) {
    *is_64bit = true;
    return true;
  }
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  auto is_wow64_process = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
                                       ::GetProcAddress(kernel, "IsWow64Process")))
                                 : nullptr;
  if (!is_wow64_process) return false;
  // Five attempts with 100 ms pauses between them, at most 400 ms of waiting; only a failed call
  // is retried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) ::Sleep(100);
    BOOL wow64 = FALSE;
    if (is_wow64_process(::GetCurrentProcess(), &wow64)) {
      *is_64bit = IsSixtyFourBitSystem(kProcessIs64Bit, wow64 != FALSE);
      return true;
    }
  }
  return false;
}

}  // namespace installer
