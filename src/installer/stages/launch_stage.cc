#include "installer/stages/launch_stage.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "base/log_text.h"
#include "installer/companion_commands.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/launch_text.h"
#include "installer/stages/previous_install.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/process_util.h"
#include "util/scoped_handle.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using simlog::FormatLogText;

void Progress(const InstallHooks& hooks, double value) {
  if (hooks.progress) hooks.progress(value);
}

std::string Utf8(const std::wstring& text) { return util::WideToUtf8(text); }

}  // namespace

void ReadInstallerNameParameters(SessionState& state, StageServices&, const InstallHooks& hooks) {
  std::wstring path = OwnExecutable(hooks);
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  InstallerNameParameters parameters = stages::ReadInstallerNameParameters(name);
  state.named_installer = parameters.named;
  if (!parameters.named) return;
  state.start_parameters = parameters.start_parameters;
  STAGE_LOG(kAlways, "ver_computer Install Param：" + Utf8(state.start_parameters));
}

void FirstPlayerStart(SessionState& state, StageServices& services, const InstallHooks& hooks) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring command = installer::FirstStartCommand(
      installer::BinPath(settings.install_folder, settings.player_executable), state.keep_data);
  if (command.size() > MAX_PATH) command.resize(MAX_PATH);
  STAGE_LOG(kDebugOnly, "InitDevice start param： " + Utf8(command));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    STAGE_LOG(kAlways, "InitDevice start vyn.exe failed");
  } else {
    util::ScopedHandle process(info.hProcess);
    ::CloseHandle(info.hThread);
    STAGE_LOG(kDebugOnly, "wait for InitDevice start");
    double progress = 0.93;
    int polls = 0;
    while (::WaitForSingleObject(process.get(), hooks.first_start_poll_ms) == WAIT_TIMEOUT) {
      if (++polls >= hooks.first_start_max_polls) {
        STAGE_LOG(kAlways, "wait for InitDevice time out!");
        state.init_timed_out = true;
        state.reboot_needed = true;
        // Given up on: ended (this process only, by its handle) before the
        // service folder is copied and instances are added, which it would
        // otherwise still be writing.
        if (!util::EndProcessAndWait(process.get()))
          STAGE_LOG(kAlways, "InitDevice player could not be ended");
        break;
      }
      if (progress + 0.001 <= 0.998) {
        progress += 0.001;
        Progress(hooks, progress);
      }
    }
    Progress(hooks, 0.999);
    if (!settings.silent) MoveServiceFolder(state, services);
  }

  if (settings.start_package.empty()) {
    if (state.keep_data && settings.image_version == "9" && state.last_default_android_version != "9")
      (void)AddEmulatorInstance(state, services, "9", false);
  } else {
    PrepareStartPackage(state, services);
  }
}

std::string AddEmulatorInstance(SessionState&, StageServices& services, const std::string& system_type,
                                bool read_name) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring command = installer::ConsoleAddCommand(
      installer::BinPath(settings.install_folder, settings.console_executable),
      util::AnsiToWide(system_type));
  STAGE_LOG(kDebugOnly, "add emulator cmd::" + Utf8(command));
  uint32_t exit_code = 0;
  std::string output;
  if (!services.tools->RunCaptured(command, installer::kConsoleAddTimeoutMs, &exit_code, &output))
    exit_code = static_cast<uint32_t>(-1);
  STAGE_LOG(kAlways, "add emulator output::" + output);
  STAGE_LOG(kAlways, FormatLogText("add emulator return::%d", static_cast<int>(exit_code)));
  if (exit_code != 0) STAGE_LOG(kAlways, "add emulator failed!");
  if (!read_name) return std::string();
  if (output.empty()) {
    STAGE_LOG(kAlways, "add emulttor no output!");
    return std::string();
  }
  std::string name = ParseAddedInstanceName(output);
  STAGE_LOG(kAlways, "get vm name::" + name);
  return name;
}

std::string FindInstanceBySystemType(SessionState&, StageServices& services,
                                     const std::string& system_type) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring store = settings.install_folder + L"\\bin\\" + services.profile->VmStoreFolderName();
  WIN32_FIND_DATAW found = {};
  HANDLE search = ::FindFirstFileW((store + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::string();
  std::string result;
  do {
    std::wstring name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
    std::wstring file = InstanceSettingsFile(name, services);
    if (file.empty()) continue;
    std::string type =
        services.config_files->ReadString("setting", "system_type", file.c_str());
    // A folder name the code page cannot hold names no instance the player
    // would find: passed over rather than approximated.
    if (type == system_type && util::WideToAnsiExact(name, &result)) break;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return result;
}

void PrepareStartPackage(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  std::string name = FindInstanceBySystemType(state, services, settings.image_version);
  if (name.empty()) name = AddEmulatorInstance(state, services, settings.image_version, true);
  state.start_command = StartPackageCommand(settings.start_package, util::AnsiToWide(name));
}

void MoveServiceFolder(SessionState&, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring folder = services.profile->ServiceFolderName();
  if (folder.empty()) return;
  std::wstring source = settings.install_folder + L"\\bin\\" + folder;
  const std::wstring roaming = util::SpecialFolderPath(CSIDL_APPDATA, false);
  // The roaming folder is the user's, and so is whatever stands in it: the
  // roaming folder is opened with no link on its way (and never inside the
  // Windows folder, where a changed shell folder value could point it), the
  // target is made and opened inside it as itself (no link, its final path
  // right under it), and every file is replaced through that handle, never
  // through a link (util/folder_walk.h). The source lies in the install
  // folder, which users may modify: it is read through its handle too, and
  // links in it are not copied.
  util::HeldFolder roaming_held, target;
  wchar_t windows[MAX_PATH] = {};
  const bool roaming_ok = !roaming.empty() && util::OpenCheckedFolder(roaming, false, &roaming_held) &&
                          ::GetWindowsDirectoryW(windows, MAX_PATH) &&
                          !IsSameOrInside(RealFolderPath(roaming), windows);
  if (!roaming_ok || !util::OpenCheckedChildFolder(roaming_held, folder, true, &target)) {
    STAGE_LOG(kAlways, "service folder refused:" + Utf8(roaming + L"\\" + folder));
    STAGE_LOG(kAlways, "move vyn srv failed!");
    return;
  }
  util::HeldFolder from;
  if (util::IsExistingFolder(source.c_str()) && util::OpenHeldFolder(source, &from) && !from.link) {
    if (!util::CopyHeldFolderTree(from, target)) STAGE_LOG(kAlways, "move vyn srv failed!");
  } else {
    STAGE_LOG(kAlways, "vyn srv not exist. path is:" + Utf8(source));
  }
}

}  // namespace stages
