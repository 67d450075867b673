#include "app/tool_files.h"

#include "app/install_settings.h"
#include "util/resource_file.h"

namespace app {

bool WriteArchiveTool() {
  InstallSettings& settings = GetInstallSettings();
  settings.payload_tool_path = settings.user_data_folder + L"\\7za.exe";
  return util::WritePackedResourceToFile(settings.payload_tool_path.c_str(), L"APP", L"UN7ZA");
}

bool WriteGraphicsProbe() {
  InstallSettings& settings = GetInstallSettings();
  settings.graphics_probe_path = settings.user_data_folder + L"\\CheckGLVersion.exe";
  return util::WritePackedResourceToFile(
      settings.graphics_probe_path.c_str(), L"APP",
      settings.is_64bit_system ? L"OPENGLTOOL64" : L"OPENGLTOOL32");
}

}  // namespace app
