#include "session/medium_integrity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace session {
namespace {

std::wstring BinFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self = path;
  return self.substr(0, self.find_last_of(L'\\'));
}

// The player stand-in records its command line; the start must reach it
// both ways (lowered token, and the plain fallback).
TEST(MediumIntegrityTest, StartsTheProgram) {
  for (bool lower : {true, false}) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring record =
        std::wstring(temp) + L"vyn_start_record_" + std::to_wstring(::GetCurrentProcessId()) +
        (lower ? L"_m.txt" : L"_p.txt");
    ::DeleteFileW(record.c_str());
    ASSERT_TRUE(::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RECORD", record.c_str()));
    const std::wstring command = L"\"" + BinFolder() + L"\\Vyn.exe\" -administrator";
    ASSERT_TRUE(StartProgram(command, lower)) << lower;
    std::string text;
    for (int i = 0; i < 100 && text.find("-administrator") == std::string::npos; ++i) {
      ::Sleep(100);
      HANDLE file = ::CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      char buffer[4096];
      DWORD read = 0;
      if (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) text.assign(buffer, read);
      ::CloseHandle(file);
    }
    EXPECT_NE(text.find("-administrator"), std::string::npos) << "lower=" << lower;
    ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RECORD", nullptr);
    ::DeleteFileW(record.c_str());
  }
}

}  // namespace
}  // namespace session
