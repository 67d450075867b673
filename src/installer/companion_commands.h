// The command lines of the emulator product's own programs and how long the
// installer waits for each, in one place. A command line is the quoted
// program path, a blank and the arguments ("\"%s\" %s").
//
// Pure: no system calls. Paths are wide; the caller builds them from the
// install folder ("I\bin\" + the build settings' file names).
#ifndef VYN_INSTALLER_COMPANION_COMMANDS_H_
#define VYN_INSTALLER_COMPANION_COMMANDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace installer {

// Wait rules.
// Player, first start: polled once a second, at most 180 times.
inline constexpr int kFirstStartPollMs = 1000;
inline constexpr int kFirstStartMaxPolls = 180;
// Player "-getRomVer": 3 s, then up to 5 x 1 s for rom_ver.ini to appear.
inline constexpr int kRomVersionTimeoutMs = 3000;
inline constexpr int kRomVersionFileWaits = 5;
inline constexpr int kRomVersionFileWaitMs = 1000;
// Console "add": 90 s, output captured. Console "plus": 30 s.
inline constexpr int kConsoleAddTimeoutMs = 90000;
inline constexpr int kConsolePlusTimeoutMs = 30000;
// The downloader (bin\VynPack.exe): up to 600 times a 100 ms wait followed
// by a 900 ms pause (about ten minutes), hidden.
inline constexpr int kDownloadWaitMs = 100;
inline constexpr int kDownloadPauseMs = 900;
inline constexpr int kDownloadMaxWaits = 600;
// Quit tool: 3 s. The elevated runner and the old uninstaller are started
// with ShellExecuteW ("runas" / "open", hidden) and not waited for; the
// player's final start is not waited for either.
inline constexpr int kQuitToolWaitMs = 3000;

// I + "\bin\" + |file|.
std::wstring BinPath(const std::wstring& install_folder, const std::wstring& file);

// File names fixed by the product rather than by the build settings (all in
// I\bin\): the quit tool, "vtquit64.exe" on a 64-bit system, else
// "vtquit32.exe"; the elevated runner.
const wchar_t* QuitToolName(bool is_64bit_system);
inline constexpr wchar_t kElevatedRunnerName[] = L"elvrun.exe";
// The VM handle program the elevated runner starts: the engine's runtime
// folder + "\" + |vm_handle_executable|.
std::wstring VmHandlePath(const std::wstring& vm_runtime_folder,
                          const std::wstring& vm_handle_executable);

// "\"PROGRAM\" ARGUMENTS" (the blank is there even for empty arguments).
// Paths and values are quoted with util::QuoteArgument.
std::wstring ProgramCommand(const std::wstring& program, const std::wstring& arguments);

// Player: "-loadAllSaveData" when the earlier data is kept, else "-loadVm".
std::wstring FirstStartCommand(const std::wstring& player, bool keep_data);
// Player: "-getRomVer".
std::wstring RomVersionCommand(const std::wstring& player);
// Player: the start parameters (they end in "-administrator").
std::wstring PlayerStartCommand(const std::wstring& player, const std::wstring& parameters);
// Console: "add -systemtype:" + |system_type|.
std::wstring ConsoleAddCommand(const std::wstring& console, const std::wstring& system_type);
// Console: "plus".
std::wstring ConsolePlusCommand(const std::wstring& console);
// Downloader: -url:"URL" -size:N -silence -downloadpath:"FILE".
// The address comes from the image list, so the caller checks it with
// IsAcceptableDownloadAddress first: quoting alone would not stop a text
// that the downloader's parser reads differently from ours.
std::wstring DownloaderCommand(const std::wstring& downloader, const std::wstring& url,
                               uint64_t size, const std::wstring& file);
// An image address that may go on the downloader's command line: an
// absolute http:// or https:// address (scheme in any letter case) with a
// host, and no quotation mark, blank, control character or backslash at its
// end. Anything else could end the quoted value and add options.
bool IsAcceptableDownloadAddress(std::wstring_view url);
// Quit tool: "-c q -p " + process id.
std::wstring QuitToolCommand(const std::wstring& quit_tool, uint32_t pid);
// Elevated runner's parameters: the quoted path of the VM handle executable.
std::wstring ElevatedRunnerParameters(const std::wstring& vm_handle_path);

}  // namespace installer

#endif  // VYN_INSTALLER_COMPANION_COMMANDS_H_
