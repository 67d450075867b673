// Stand-in for the product's quit tool ("vtquit64.exe", "vtquit32.exe").
//   -c q -p PID   ends the process PID
// Exit codes: 0 ended, 1 no such process or it cannot be ended, 2 bad
// arguments. Only the common settings of standin.h apply.
#include <windows.h>

#include <cwchar>

#include "standins/standin.h"

int wmain() {
  standin::Settings settings;
  standin::Begin(settings);
  const std::vector<std::wstring> args = standin::Arguments();
  std::wstring command, pid_text;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == L"-c") command = args[i + 1];
    if (args[i] == L"-p") pid_text = args[i + 1];
  }
  wchar_t* end = nullptr;
  unsigned long pid = pid_text.empty() ? 0 : std::wcstoul(pid_text.c_str(), &end, 10);
  if (command != L"q" || pid == 0 || *end != L'\0') {
    standin::WriteOutput(settings, "usage: vtquit -c q -p PID\r\n");
    return standin::ExitCode(settings, 2);
  }
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
  if (!process) return standin::ExitCode(settings, 1);
  bool ended = ::TerminateProcess(process, 0) &&
               ::WaitForSingleObject(process, 2000) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  standin::WriteOutput(settings, "");
  return standin::ExitCode(settings, ended ? 0 : 1);
}
