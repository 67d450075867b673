/*
 * Builds the path of the elevated runner in the install folder's bin and an argument naming the VM
 * handle program, then asks the shell to start the runner, hidden, with the "runas" verb.
 */
#include "installer/elevated_helper.h"

#include <windows.h>
#include <shellapi.h>

#include "installer/companion_commands.h"

namespace installer {

bool RunElevatedHelper(const std::wstring& install_folder, const std::wstring& vm_runtime_folder,
                       const std::wstring& vm_handle_executable) {
  const std::wstring helper = BinPath(install_folder, kElevatedRunnerName);
  const std::wstring arguments =
      ElevatedRunnerParameters(VmHandlePath(vm_runtime_folder, vm_handle_executable));
  HINSTANCE result = ::ShellExecuteW(nullptr, L"runas", helper.c_str(), arguments.c_str(),
                                     nullptr, SW_HIDE);
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace installer
