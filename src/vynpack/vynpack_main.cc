// Process entry of VynPack.exe.
#include <windows.h>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  app::ParseCommandLine(settings);
  // The session is not built yet: the prompt copy has no reader to delete it.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  return 1;
}
