// Ending running programs of the product through the product's own quit tool
// ("vtquit64.exe" on 64-bit systems, else "vtquit32.exe", in the install
// folder's bin), which lets them shut down the way the emulator expects; the
// installer never terminates them itself.
//
// Threading: the file thread; each quit waits up to 3 seconds.
#ifndef VYN_INSTALLER_PROGRAM_CLOSER_H_
#define VYN_INSTALLER_PROGRAM_CLOSER_H_

#include <cstdint>
#include <string>

namespace installer {

struct ProgramCloser {
  std::wstring install_folder;  // no trailing backslash
  std::wstring folder_word;     // W: "only in the product's bin" means "\W\bin\" in the path
  bool is_64bit_system = false;
};

// I\bin\vtquit64.exe or I\bin\vtquit32.exe. Its command line and wait are
// companion_commands.h's QuitToolCommand and kQuitToolWaitMs.
std::wstring QuitToolPath(const ProgramCloser& closer);

// Runs the quit tool for every running process whose executable is named
// |exe_name| (ignoring case). With |only_in_product_bin|, processes whose
// image path does not contain "\" + W + "\bin\" (or cannot be read) are left
// alone. Does nothing when the quit tool is missing. Returns how many
// processes the tool was run for.
int QuitProgramsNamed(const ProgramCloser& closer, const std::wstring& exe_name,
                      bool only_in_product_bin);

}  // namespace installer

#endif  // VYN_INSTALLER_PROGRAM_CLOSER_H_
