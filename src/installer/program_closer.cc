/*
 * Ends running programs of the product by launching its quit tool once for each matching process
 * id and counting the launches. Processes can first be filtered by their image path.
 */
#include "installer/program_closer.h"

#include <windows.h>

#include "installer/companion_commands.h"
#include "util/process_util.h"

namespace installer {

std::wstring QuitToolPath(const ProgramCloser& closer) {
  return BinPath(closer.install_folder, QuitToolName(closer.is_64bit_system));
}

int QuitProgramsNamed(const ProgramCloser& closer, const std::wstring& exe_name,
                      bool only_in_product_bin) {
  const std::wstring tool = QuitToolPath(closer);
  DWORD attributes = ::GetFileAttributesW(tool.c_str());
  // If the tool is missing, or the path is a directory, nothing is attempted and 0 is returned.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // With W = "Player", an image path must contain "\Player\bin\" to pass the filter.
  const std::wstring marker = L"\\" + closer.folder_word + L"\\bin\\";
  int quit = 0;
  for (uint32_t pid : util::FindProcessesByName(exe_name)) {
    if (only_in_product_bin) {
      std::wstring path;
      if (!util::GetProcessImagePath(pid, &path) || path.find(marker) == std::wstring::npos)
        continue;
    }
    uint32_t exit_code = 0;
    std::string output, errors;
    (void)util::RunHiddenCaptured(QuitToolCommand(tool, pid), kQuitToolWaitMs, &exit_code,
                                  &output, &errors);
    // Counted whether or not the tool run succeeded; its exit code and output are not checked.
    ++quit;
  }
  return quit;
}

}  // namespace installer
