// Stand-in for the partner's offer tool: a DLL with the one stdcall entry
// point "InvokeW" (call number, wide JSON text) -> 32-bit result.
//
// Tests steer every call through the environment of the process that loaded
// it, read at each call (so a test can change its mind between calls):
//   VYN_OFFER_RESULT_<N>  result of call N (decimal); default 1 for every
//                         call except 5 and 6 (accept, decline), which answer
//                         0 ("taken")
//   VYN_OFFER_THROW_<N>   when set to 1, call N throws a C++ exception
//   VYN_OFFER_FAULT_<N>   when set to 1, call N raises an access violation
//                         (a Windows exception, as a crashing tool would)
//   VYN_OFFER_RECORD      file (wide path) to which every call appends one
//                         UTF-8 line "N TEXT"
// Calls 3 (the window) and 4 (show) do nothing with the window: the real
// tool draws into it; the stand-in only answers.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::wstring Env(const std::wstring& name) {
  wchar_t value[1024];
  DWORD n = ::GetEnvironmentVariableW(name.c_str(), value, 1024);
  return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

void Record(int call, const wchar_t* json) {
  const std::wstring file = Env(L"VYN_OFFER_RECORD");
  if (file.empty()) return;
  std::wstring line = std::to_wstring(call) + L" " + (json ? json : L"") + L"\n";
  int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                   nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(),
                        size, nullptr, nullptr);
  HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  ::CloseHandle(h);
}

}  // namespace

extern "C" __declspec(dllexport) int __stdcall InvokeW(int call, const wchar_t* json) {
  Record(call, json);
  const std::wstring n = std::to_wstring(call);
  if (Env(L"VYN_OFFER_THROW_" + n) == L"1") throw std::runtime_error("offer tool failure");
  if (Env(L"VYN_OFFER_FAULT_" + n) == L"1")
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  const std::wstring result = Env(L"VYN_OFFER_RESULT_" + n);
  if (!result.empty()) return static_cast<int>(std::wcstol(result.c_str(), nullptr, 10));
  return call == 5 || call == 6 ? 0 : 1;
}
