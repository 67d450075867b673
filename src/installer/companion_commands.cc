#include "installer/companion_commands.h"

namespace installer {

std::wstring BinPath(const std::wstring& install_folder, const std::wstring& file) {
  return install_folder + L"\\bin\\" + file;
}

const wchar_t* QuitToolName(bool is_64bit_system) {
  return is_64bit_system ? L"vtquit64.exe" : L"vtquit32.exe";
}

std::wstring VmHandlePath(const std::wstring& vm_runtime_folder,
                          const std::wstring& vm_handle_executable) {
  return vm_runtime_folder + L"\\" + vm_handle_executable;
}

std::wstring ProgramCommand(const std::wstring& program, const std::wstring& arguments) {
  return L"\"" + program + L"\" " + arguments;
}

std::wstring FirstStartCommand(const std::wstring& player, bool keep_data) {
  return ProgramCommand(player, keep_data ? L"-loadAllSaveData" : L"-loadVm");
}

std::wstring RomVersionCommand(const std::wstring& player) {
  return ProgramCommand(player, L"-getRomVer");
}

std::wstring PlayerStartCommand(const std::wstring& player, const std::wstring& parameters) {
  return ProgramCommand(player, parameters);
}

std::wstring ConsoleAddCommand(const std::wstring& console, const std::wstring& system_type) {
  return ProgramCommand(console, L"add -systemtype:" + system_type);
}

std::wstring ConsolePlusCommand(const std::wstring& console) {
  return ProgramCommand(console, L"plus");
}

std::wstring DownloaderCommand(const std::wstring& downloader, const std::wstring& url,
                               uint64_t size, const std::wstring& file) {
  return ProgramCommand(downloader, L"-url:\"" + url + L"\" -size:" + std::to_wstring(size) +
                                        L" -silence -downloadpath:\"" + file + L"\"");
}

std::wstring QuitToolCommand(const std::wstring& quit_tool, uint32_t pid) {
  return ProgramCommand(quit_tool, L"-c q -p " + std::to_wstring(pid));
}

std::wstring ElevatedRunnerParameters(const std::wstring& vm_handle_path) {
  return L"\"" + vm_handle_path + L"\"";
}

}  // namespace installer
