/*
 * Unpacks the installer's tool resources into the session's protected work folder and records each
 * file's path in the install settings. Both public functions go through one helper, which reuses a
 * file the folder already holds before it unpacks anything.
 */
#include "app/tool_files.h"

#include <string>

#include "app/install_settings.h"
#include "util/resource_file.h"

namespace app {
namespace {

bool WriteTool(util::ProtectedWorkFolder& folder, HMODULE module, const wchar_t* resource,
               const wchar_t* file_name, std::wstring* path) {
  path->clear();
  // Written once per folder: the copy it holds cannot have changed.
  *path = folder.HeldFile(file_name);
  if (!path->empty()) return true;
  std::string program;
  // On an unpack failure the path keeps the empty result of HeldFile.
  if (!util::UnpackResource(module, L"APP", resource, &program)) return false;
  *path = folder.WriteNewFile(file_name, program.data(), program.size());
  return !path->empty();
}

}  // namespace

bool WriteArchiveTool(util::ProtectedWorkFolder& folder, InstallSettings& settings, HMODULE module) {
  return WriteTool(folder, module, L"UN7ZA", L"7za.exe", &settings.payload_tool_path);
}

bool WriteGraphicsProbe(util::ProtectedWorkFolder& folder, InstallSettings& settings,
                        HMODULE module) {
  return WriteTool(folder, module, settings.is_64bit_system ? L"OPENGLTOOL64" : L"OPENGLTOOL32",
                   L"CheckGLVersion.exe", &settings.graphics_probe_path);
}

}  // namespace app
