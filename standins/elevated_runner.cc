// Stand-in for the product's elevated helper ("elvrun.exe"): started with
// the verb "runas", it starts the program named by its first argument (the
// VM handle executable) and ends without waiting for it.
// Exit codes: 0 started, 1 the program could not be started, 2 no argument.
#include <windows.h>

#include "standins/standin.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  standin::Settings settings;
  standin::Begin(settings);
  const std::vector<std::wstring> args = standin::Arguments();
  if (args.empty() || args[0].empty()) return standin::ExitCode(settings, 2);
  std::wstring command = L"\"" + args[0] + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return standin::ExitCode(settings, 1);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  standin::WriteOutput(settings, "");
  return standin::ExitCode(settings, 0);
}
