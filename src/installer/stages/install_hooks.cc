/*
 * Supplies the install hooks' defaults: one shared hooks value with every field at its default,
 * the installer's own path taken from the hooks or else from the running module, and a module
 * loaded only for its resources and freed with its wrapper.
 */
#include "installer/stages/install_hooks.h"

namespace stages {

const InstallHooks& DefaultInstallHooks() {
  static const InstallHooks hooks;
  return hooks;
}

std::wstring OwnExecutable(const InstallHooks& hooks) {
  if (!hooks.own_executable.empty()) return hooks.own_executable;
  wchar_t path[MAX_PATH * 2] = {};
  // A path longer than the buffer comes back cut to the buffer's size; on failure the length is 0
  // and the result is empty.
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return std::wstring(path, length);
}

ResourceModule::ResourceModule(const std::wstring& path)
    : module_(::LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ResourceModule::~ResourceModule() {
  if (module_) ::FreeLibrary(module_);
}

}  // namespace stages
