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
// Call 3 hands over the window the tool draws its offer into and the area
// to use ({"wnd":"H", "x":"6", ...}): the stand-in puts a plain card there,
// as the real tool puts its content, so a screenshot shows where the offer
// sits. Call 4 (show) only answers.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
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

// The decimal value of "name":"digits" in the tool's JSON text; 0 when absent.
unsigned long long Field(const wchar_t* json, const wchar_t* name) {
  if (!json) return 0;
  const std::wstring key = std::wstring(L"\"") + name + L"\":\"";
  const wchar_t* at = std::wcsstr(json, key.c_str());
  return at ? std::wcstoull(at + key.size(), nullptr, 10) : 0;
}

void PlaceCard(const wchar_t* json) {
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(Field(json, L"wnd")));
  if (!::IsWindow(parent)) return;
  ::CreateWindowExW(0, L"STATIC", L"Partner offer (stand-in)",
                    WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                    static_cast<int>(Field(json, L"x")), static_cast<int>(Field(json, L"y")),
                    static_cast<int>(Field(json, L"width")), static_cast<int>(Field(json, L"height")),
                    parent, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" __declspec(dllexport) int __stdcall InvokeW(int call, const wchar_t* json) {
  Record(call, json);
  const std::wstring n = std::to_wstring(call);
  if (Env(L"VYN_OFFER_THROW_" + n) == L"1") throw std::runtime_error("offer tool failure");
  if (Env(L"VYN_OFFER_FAULT_" + n) == L"1")
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  if (call == 3) PlaceCard(json);
  const std::wstring result = Env(L"VYN_OFFER_RESULT_" + n);
  if (!result.empty()) return static_cast<int>(std::wcstol(result.c_str(), nullptr, 10));
  return call == 5 || call == 6 ? 0 : 1;
}
