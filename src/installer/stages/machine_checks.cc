/*
 * Runs the checks made before and during the choice of an install folder: machine requirements,
 * folder syntax and drive, path characters, file system, edition and memory integrity. Every
 * failing check writes its outcome into SessionState through SetFailure (error text, text key,
 * error key, code), and the caller reads it from there. RunMachineChecks works through its steps
 * in a fixed order and stops at the first failure; the graphics probe must be written before step
 * 4 runs it. Machine facts come through services.machine, and texts come from services.prompter
 * when there is one.
 */
#include "installer/stages/machine_checks.h"

#include <windows.h>

#include <cstdio>
#include <regex>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "app/tool_files.h"
#include "installer/archive_tool.h"
#include "installer/product_registration.h"
#include "installer/stage_log.h"
#include "installer/stages/telemetry.h"
#include "util/file_util.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace stages {
namespace {

// Text longer than 2047 bytes is cut by vsnprintf, and the buffer stays NUL-terminated.
std::string Format(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// The drive root of |path| ("D:\"), from its first character.
std::wstring DriveRoot(const std::wstring& path) {
  return path.empty() ? std::wstring() : std::wstring(1, path[0]) + L":\\";
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Fails an initialisation check: the failure is recorded and the diagnose
// report carries its error key.
bool FailCheck(SessionState& state, StageServices& services, const char* text_key,
               const char* error_key, int code, int* error_code) {
  // SetFailure comes first so the report sees the new error fields; failure_message is set before
  // ReportCheckFailure so the report carries the error key. It always returns false, so callers
  // can write "return FailCheck(...)".
  SetFailure(state, services, text_key, error_key, code);
  state.failure_message = error_key;
  ReportCheckFailure(state, services);
  if (error_code) *error_code = code;
  return false;
}

}  // namespace

std::wstring DiskSpaceHelpLink(const std::string& language_code) {
  // The support page about freeing disk space, per language.
  return L"https://support.vyn.example/freeing-disk-space?lan=" + util::AnsiToWide(language_code);
}

void SetFailure(SessionState& state, StageServices& services, const std::string& text_key,
                const std::string& error_key, int code) {
  // Without a prompter the key itself, widened, becomes the error text. For example, "Authority"
  // gives L"Authority".
  state.error_text = services.prompter ? services.prompter->Text(text_key)
                                       : util::AnsiToWide(text_key);
  state.error_text_key = text_key;
  state.error_key = error_key;
  state.error_code = code;
}

bool IsSyntaxValidInstallPath(const std::wstring& path, bool edit_field) {
  // Either a drive letter, one backslash and characters outside the forbidden set ending in a
  // character that is neither "." nor forbidden, or a bare root. "C:\Vyn" and "C:\" match;
  // "C:\Vyn." and "C:" do not. regex_match needs the whole path to match.
  static const std::wregex kPattern(
      LR"(^[a-zA-Z]:\\{1}(?:[^/:*?"<>|])*[^./:*?"<>|]{1}$|[a-zA-Z]:\\)", std::regex::ECMAScript);
  if (!std::regex_match(path, kPattern)) return false;
  // These two finds refuse a component that starts or ends with a dot, such as "C:\a.\b" or
  // "C:\a\.b".
  if (path.find(L".\\") != std::wstring::npos) return false;
  if (path.find(L"\\.") != std::wstring::npos) return false;
  if (edit_field && path.find(L"\\\\") != std::wstring::npos) return false;
  return true;
}

std::wstring CompleteChosenFolder(const std::wstring& path, const std::wstring& folder_word) {
  // The comparison with |folder_word| is case-sensitive. With "Vyn", "D:\Games" gives
  // "D:\Games\Vyn", "D:\" gives "D:\Vyn", and "D:\Vyn" is returned unchanged.
  size_t slash = path.find_last_of(L'\\');
  std::wstring last = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (last == folder_word) return path;
  // A drive root comes back from the picker with its backslash: no second one.
  if (!path.empty() && path.back() == L'\\') return path + folder_word;
  return path + L"\\" + folder_word;
}

bool RunMachineChecks(SessionState& state, StageServices& services, int* error_code) {
  app::InstallSettings& settings = *services.settings;
  MachineInfo& machine = *services.machine;
  // On success the caller sees kNoError; FailCheck overwrites it with the failing step's code.
  if (error_code) *error_code = kNoError;

  // 1. System version.
  if (machine.OsVersionCode() == util::kWindowsTooOld) {
    return FailCheck(state, services, "System", "Operating system", kErrorSystemTooOld, error_code);
  }

  // 2. The graphics probe, written now (into the session's protected work
  // folder, run from there) so the check below can run it.
  (void)app::WriteGraphicsProbe(*state.protected_work, settings);

  // 3. Write permission in the Program Files folder.
  // Only a folder this check creates itself proves the right to write: an
  // existing "Vyn_test" (a plain file, or a folder someone else made) would
  // pass a create-or-find test on a folder nobody may write to.
  bool created = false;
  const std::wstring program_files = machine.ProgramFilesFolder();
  // Each name carries the process id, the tick count and the attempt number. Only "already exists"
  // moves on to another name, for at most 8 tries; any other error, such as access denied, ends
  // the loop with created false.
  for (int attempt = 0; attempt < 8 && !created; ++attempt) {
    const std::wstring test_folder = program_files + L"\\Vyn_test." +
                                     std::to_wstring(::GetCurrentProcessId()) + L"." +
                                     std::to_wstring(::GetTickCount64()) + L"." +
                                     std::to_wstring(attempt);
    created = ::CreateDirectoryW(test_folder.c_str(), nullptr) != FALSE;
    // The test folder is removed at once, so a passing check leaves nothing behind.
    if (created) ::RemoveDirectoryW(test_folder.c_str());
    else if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  STAGE_LOG(kAlways, "Check Authority!");
  if (!created) {
    return FailCheck(state, services, "Authority", "Authority", kErrorNoWritePermission,
                     error_code);
  }

  // 4. Graphics, when switched on.
  if (settings.graphics_check) {
    uint32_t exit_code = 0;
    std::string output;
    bool ran = services.tools->RunCaptured(installer::ProbeCommandLine(settings.graphics_probe_path),
                                           installer::kProbeTimeoutMs, &exit_code, &output);
    // The probe output is logged whether or not the probe passes.
    STAGE_LOG(kAlways, "OpenGL Version:" + output);
    if (!installer::ReadProbeVerdict(ran, exit_code, output).passes) {
      // The help link is the prompter's "FAQUrl" text followed by "GPU", or just "GPU" without a
      // prompter.
      state.help_link = services.prompter ? services.prompter->Text("FAQUrl") + L"GPU" : L"GPU";
      return FailCheck(state, services, "Graphics", "OpenGL Version", kErrorGraphics, error_code);
    }
  }

  // 5. What the machine has.
  const int processors = machine.LogicalProcessorCount();
  // Memory is counted in decimal megabytes and is only logged. For example, 8589934592 bytes gives
  // 8589.
  const int memory = static_cast<int>(machine.TotalMemoryBytes() / 1000000);
  uint64_t free_bytes = 0;
  // Free space is measured on the drive of the local application data folder, not the install
  // folder. A failed query counts as 0, so it fails step 6.
  if (!machine.FreeBytes(DriveRoot(settings.local_app_data_folder), &free_bytes)) free_bytes = 0;
  const int64_t free_mib = FreeMiB(free_bytes);
  STAGE_LOG(kAlways, Format("memsize:%d，cpu_type:%d,freedisksize:%d,cpu_core_num:%d", memory,
                            machine.ProcessorType(), static_cast<int>(free_mib), processors));

  // 6. Free space of the system drive.
  if (free_mib < kSystemDriveMinMiB) {
    state.help_link = DiskSpaceHelpLink(settings.language_code);
    return FailCheck(state, services, "DiskSpace", "Freedisksize", kErrorDiskSpace, error_code);
  }
  // 7. Processors.
  if (processors < kMinProcessors) {
    return FailCheck(state, services, "CPUtype", "CPU", kErrorProcessor, error_code);
  }
  return true;
}

bool CheckInstallDriveSpace(SessionState& state, StageServices& services) {
  const std::wstring& folder = services.settings->install_folder;
  // The first two characters are taken as the drive ("D:"), and free space is queried on "D:\". A
  // failed query counts as 0 and fails.
  const std::wstring drive = folder.substr(0, 2);
  uint64_t free_bytes = 0;
  if (!services.machine->FreeBytes(drive + L"\\", &free_bytes)) free_bytes = 0;
  const int64_t free_mib = FreeMiB(free_bytes);
  STAGE_LOG(kAlways, Format("installpath:%s free disk size:%d", util::WideToUtf8(folder).c_str(),
                            static_cast<int>(free_mib)));
  // For whole numbers this is free_mib >= kInstallDriveMinMiB.
  if (free_mib > kInstallDriveMinMiB - 1) return true;
  state.help_link = DiskSpaceHelpLink(services.settings->language_code);
  SetFailure(state, services, "FREEDISK1", "", kErrorDiskSpace);
  const std::wstring letter = drive.substr(0, 1);
  // The text set by SetFailure is replaced by two prompter texts with the drive letter between
  // them.
  state.error_text = (services.prompter ? services.prompter->Text("FREEDISK1") : L"FREEDISK1") +
                     letter +
                     (services.prompter ? services.prompter->Text("FREEDISK2") : L"FREEDISK2");
  return false;
}

bool IsAcceptableInstallPath(StageServices& services, const std::wstring& path) {
  if (path.find(L"\\360") != std::wstring::npos && FileExists(path + L"\\360Safe")) {
    STAGE_LOG(kAlways, "360 install path：" + util::WideToUtf8(path));
    return false;
  }
  // A path with "%" is refused before expansion could change it. After that, only a fixed drive
  // passes; removable, network and optical drives fail.
  if (path.find(L'%') != std::wstring::npos) return false;
  if (path.empty()) return false;
  return services.machine->DriveType(DriveRoot(path)) == DRIVE_FIXED;
}

bool CheckPathCharacters(SessionState& state, StageServices& services, const std::wstring& path) {
  const unsigned code_page = services.machine->SystemCodePage();
  // This one code page skips the test entirely.
  if (code_page == 936) return true;
  int size = ::WideCharToMultiByte(code_page, 0, path.c_str(), static_cast<int>(path.size()),
                                   nullptr, 0, nullptr, nullptr);
  // If the conversion yields nothing (an empty path, or a failed call), narrow stays empty and the
  // path passes.
  std::string narrow(size > 0 ? size : 0, '\0');
  if (size > 0) {
    ::WideCharToMultiByte(code_page, 0, path.c_str(), static_cast<int>(path.size()), narrow.data(),
                          size, nullptr, nullptr);
  }
  // Characters the code page cannot represent become "?", so any "?" in the converted text counts
  // as a lost character.
  if (narrow.find('?') == std::string::npos) return true;
  std::wstring text = services.prompter ? services.prompter->Text("Character") : L"Character";
  if (services.prompter) (void)services.prompter->Ask(PromptMode::kMessage, text);
  state.error_text = text;
  state.error_text_key = "Character";
  return false;
}

bool CheckFileSystem(SessionState& state, StageServices& services, const std::wstring& path) {
  // Only a path that starts with a drive letter and colon is tested; any other path passes. The
  // file system name is compared exactly with "FAT32".
  if (path.size() < 2 || path[1] != L':') return true;
  if (services.machine->VolumeFileSystem(path.substr(0, 2) + L"\\") != L"FAT32") return true;
  SetFailure(state, services, "Fat", "", kErrorNotReadyOrFat32);
  return false;
}

bool IsSameEdition(StageServices& services, const std::wstring& previous_folder) {
  const app::InstallSettings& settings = *services.settings;
  if (!settings.check_edition) return true;
  // A non-empty edition code decides on its own. Otherwise the language is read from the earlier
  // installation's bin\language.ini, then from conf.ini in the user data folder, and only "vyn_cn"
  // counts as the same edition.
  std::wstring channel = installer::ReadEditionCode(settings, *services.profile);
  if (!channel.empty()) return channel == settings.edition_code;
  std::string language = services.config_files->ReadString(
      "language", "language", (previous_folder + L"\\bin\\language.ini").c_str());
  if (language.empty()) {
    language = services.config_files->ReadString(
        "setting", "language", (settings.user_data_folder + L"\\conf.ini").c_str());
  }
  return language == "vyn_cn";
}

bool CheckMemoryIntegrity(SessionState& state, StageServices& services) {
  uint32_t enabled = 0;
  // When the setting cannot be read, or is not 1, nothing is asked and false is returned.
  if (!services.machine->ReadMemoryIntegrity(&enabled) || enabled != 1) return false;
  std::wstring text = services.prompter ? services.prompter->Text("VBS") : L"VBS";
  bool restart = services.prompter && services.prompter->Ask(PromptMode::kRestart, text);
  // Memory integrity is a protection of the user's machine: it is switched
  // off only when the user agreed to the restart that goes with it.
  if (restart) (void)services.machine->WriteMemoryIntegrity(0);
  // The session quits whether or not the user agreed; the return value says only whether a restart
  // was accepted. The write's result is ignored.
  state.quitting = true;
  return restart;
}

void EnsureTrueColor(StageServices& services) {
  // Only a depth other than 32 is changed, and a failed change is ignored.
  if (services.machine->DisplayBitsPerPixel() != 32) {
    (void)services.machine->SetDisplayBitsPerPixel(32);
  }
}

bool DetectWordSize(StageServices& services) {
  bool is_64bit = false;
  // When the query fails, is_64bit_system keeps its earlier value.
  if (!services.machine->QueryWordSize(&is_64bit)) return false;
  services.settings->is_64bit_system = is_64bit;
  return true;
}

}  // namespace stages
