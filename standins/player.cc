// Stand-in for the emulator's player ("Vyn.exe").
//   -loadVm, -loadAllSaveData  builds (or loads) the virtual machine and ends
//   -getRomVer                 writes "rom_ver.ini" into the user data folder,
//                              section "setting", key "romVer", then ends
//   anything else              the start arguments: runs for "run_ms", then ends
// Settings (standin.h) besides the common ones: rom_ver (default "7"),
// user_data_folder (default the local application data folder + "\" +
// product_word, product_word default "Vyn"), run_ms (default 0).
#include <windows.h>
#include <shlobj.h>

#include "standins/standin.h"

namespace {

bool Has(const std::vector<std::wstring>& args, const wchar_t* flag) {
  for (const std::wstring& arg : args)
    if (arg == flag) return true;
  return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  standin::Settings settings;
  standin::Begin(settings);
  const std::vector<std::wstring> args = standin::Arguments();
  if (Has(args, L"-getRomVer")) {
    const std::wstring folder = standin::UserDataFolder(settings);
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring ini = folder + L"\\rom_ver.ini";
    if (!::WritePrivateProfileStringW(L"setting", L"romVer",
                                      settings.Text(L"rom_ver", L"7").c_str(), ini.c_str()))
      return standin::ExitCode(settings, 1);
    standin::WriteOutput(settings, "");
    return standin::ExitCode(settings, 0);
  }
  if (!Has(args, L"-loadVm") && !Has(args, L"-loadAllSaveData")) {
    int run_ms = settings.Number(L"run_ms", 0);
    if (run_ms > 0) ::Sleep(DWORD(run_ms));
  }
  standin::WriteOutput(settings, "");
  return standin::ExitCode(settings, 0);
}
