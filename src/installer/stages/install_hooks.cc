#include "installer/stages/install_hooks.h"

#include "util/scoped_handle.h"

namespace stages {

const InstallHooks& DefaultInstallHooks() {
  static const InstallHooks hooks;
  return hooks;
}

std::wstring OwnExecutable(const InstallHooks& hooks) {
  if (!hooks.own_executable.empty()) return hooks.own_executable;
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return std::wstring(path, length);
}

bool WriteAppResource(HMODULE module, const wchar_t* name, const std::wstring& path) {
  HRSRC info = ::FindResourceW(module, name, L"APP");
  if (!info) return false;
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  DWORD size = ::SizeofResource(module, info);
  if (!data) return false;
  util::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), data, size, &written, nullptr) && written == size;
}

ResourceModule::ResourceModule(const std::wstring& path)
    : module_(::LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ResourceModule::~ResourceModule() {
  if (module_) ::FreeLibrary(module_);
}

}  // namespace stages
