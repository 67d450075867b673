/*
 * Builds the command lines for the product's companion programs and screens download addresses
 * before they go on the downloader's command line. Every command builder goes through
 * ProgramCommand, so all path quoting comes from util::QuoteArgument, and the builders only add
 * fixed argument text. Path helpers join folders with single backslashes and check nothing.
 */
#include "installer/companion_commands.h"

#include "util/command_line_quote.h"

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
  return util::QuoteArgument(program) + L" " + arguments;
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
  // Both the address and the target file are quoted, while the size is printed in decimal, e.g.
  // 4294967295 gives "-size:4294967295".
  return ProgramCommand(downloader, L"-url:" + util::QuoteArgument(url) + L" -size:" +
                                        std::to_wstring(size) + L" -silence -downloadpath:" +
                                        util::QuoteArgument(file));
}

bool IsAcceptableDownloadAddress(std::wstring_view url) {
  auto starts_with = [&](std::wstring_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      wchar_t c = url[i];
      if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  size_t host = starts_with(L"http://") ? 7 : starts_with(L"https://") ? 8 : 0;
  if (host == 0 || host >= url.size()) return false;
  // The host part: not empty, and not another slash (no "http:///path").
  if (url[host] == L'/' || url[host] == L'?' || url[host] == L'#') return false;
  // The scan covers the whole address. It refuses quotation marks, blanks, C0 and C1 control
  // characters, DEL, the no-break space, the line and paragraph separators and the ideographic
  // space.
  for (wchar_t c : url) {
    if (c == L'"' || c == L' ' || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) ||
        c == 0x00A0 || c == 0x2028 || c == 0x2029 || c == 0x3000)
      return false;
  }
  // A trailing backslash would join the closing quotation mark that QuoteArgument adds, so it is
  // refused; backslashes inside the address are kept.
  return url.back() != L'\\';
}

std::wstring QuitToolCommand(const std::wstring& quit_tool, uint32_t pid) {
  // The process id is printed in decimal, e.g. 4242 gives "-c q -p 4242".
  return ProgramCommand(quit_tool, L"-c q -p " + std::to_wstring(pid));
}

std::wstring ElevatedRunnerParameters(const std::wstring& vm_handle_path) {
  return util::QuoteArgument(vm_handle_path);
}

}  // namespace installer
