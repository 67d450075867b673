#include "installer/elevated_helper.h"

#include <windows.h>
#include <shellapi.h>

namespace installer {

std::wstring ElevatedHelperArguments(const std::wstring& vm_runtime_folder,
                                     const std::wstring& vm_handle_executable) {
  return L"\"" + vm_runtime_folder + L"\\" + vm_handle_executable + L"\"";
}

bool RunElevatedHelper(const std::wstring& install_folder, const std::wstring& vm_runtime_folder,
                       const std::wstring& vm_handle_executable) {
  const std::wstring helper = install_folder + L"\\bin\\elvrun.exe";
  const std::wstring arguments = ElevatedHelperArguments(vm_runtime_folder, vm_handle_executable);
  HINSTANCE result = ::ShellExecuteW(nullptr, L"runas", helper.c_str(), arguments.c_str(),
                                     nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace installer
