// Process entry of VynPack.exe.
#include <windows.h>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "vynpack/download_mode.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // The installer's own bin\VynPack.exe copy downloads the image update while
  // the installer runs: decided first, so it never meets the single-instance
  // check and never shows a window.
  std::vector<std::wstring> args = vynpack::ProcessArguments();
  if (vynpack::IsDownloadCommandLine(args)) return vynpack::RunDownloadMode(args);

  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  app::ParseCommandLine(settings);
  // The session is not built yet: the prompt copy has no reader to delete it.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  return 1;
}
