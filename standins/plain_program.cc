// Stand-in for the product's programs whose only contract with the installer
// is to run and end: the multi-instance manager ("MultiDeckManager.exe"), the
// uninstaller ("Vyn_unload.exe"), an older engine's uninstaller ("uninst.exe"),
// the engine installer ("VYNVM.exe", whose exit code 2 or 3 asks for a
// restart) and the VM handle program ("VynVMHandle.exe").
// Runs for "run_ms" (default 0), prints "output" if set, and ends with
// "exit_code" (default 0); see standin.h.
#include <windows.h>

#include "standins/standin.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  standin::Settings settings;
  standin::Begin(settings);
  int run_ms = settings.Number(L"run_ms", 0);
  if (run_ms > 0) ::Sleep(DWORD(run_ms));
  standin::WriteOutput(settings, "");
  return standin::ExitCode(settings, 0);
}
