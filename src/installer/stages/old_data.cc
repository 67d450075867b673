/*
 * Deals with an earlier installation before the new one is unpacked: closing the product's
 * programs, starting a legacy uninstaller, removing old taskbar pins and desktop shortcuts, and
 * then keeping or deleting the earlier data. ApplyOldDataChoice runs DoSomeClean first, then
 * either records protected paths in the SessionState or deletes folders. Each deletion is handed
 * the folder it must stay inside, and most results are ignored, so a failed delete never stops the
 * step. ConfirmOldDataChoice decides whether ApplyOldDataChoice may run at all.
 */
#include "installer/stages/old_data.h"

#include <windows.h>
#include <shlobj.h>

#include <map>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/companion_commands.h"
#include "installer/program_closer.h"
#include "installer/registration_names.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/previous_install.h"
#include "util/process_util.h"
#include "util/scoped_com.h"
#include "util/special_folder.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// True for folders as well as files, since any readable attributes count.
bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Ends with a backslash so callers append a file name directly.
std::wstring BinFolder(StageServices& services) {
  return services.settings->install_folder + L"\\bin\\";
}

// The target of the shell link |link_file|; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& link_file) {
  // Needs COM already initialised on this thread; RemoveEarlierShortcuts holds a ScopedComInit
  // around every call.
  util::ScopedComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.receive_void()))) {
    return std::wstring();
  }
  util::ScopedComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(link_file.c_str(), STGM_READ))) return std::wstring();
  wchar_t target[MAX_PATH] = {};
  // SLGP_RAWPATH returns the stored path unexpanded, so a target written with environment
  // variables will not match a plain path below.
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return std::wstring();
  return target;
}

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // An unreadable link yields an empty target, which never matches, even against an empty expected
  // path.
  return !a.empty() && ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void RemoveEarlierShortcuts(StageServices& services, bool keep) {
  const app::InstallSettings& settings = *services.settings;
  // Both folders are the user's, who may have put links in them: each
  // delete is judged where it really lands (deletion_guard.h).
  const std::wstring roaming = util::SpecialFolderPath(CSIDL_APPDATA, false);
  const std::wstring pin = roaming +
                           L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar\\" +
                           settings.product_shortcut_name;
  // Skipped when the roaming folder is unknown, so the pin path is never built from an empty root.
  if (!roaming.empty()) (void)DeleteFileInside(pin, roaming);

  const std::wstring player = BinFolder(services) + settings.player_executable;
  const std::wstring manager = BinFolder(services) + settings.multi_instance_manager_executable;
  const std::wstring desktop = util::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false);
  // Without a desktop path the pin removal above has still happened; only the desktop links are
  // skipped.
  if (desktop.empty()) return;
  util::ScopedComInit com;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((desktop + L"\\*.lnk").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  // The whole listing is gathered and the find handle closed before any link is deleted.
  std::vector<std::wstring> names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);

  const std::vector<std::wstring>& earlier = EarlierShortcutNames();
  for (const std::wstring& name : names) {
    const std::wstring link_file = desktop + L"\\" + name;
    const std::wstring target = ShortcutTarget(link_file);
    bool remove = false;
    // Links to the multi-instance manager go whether the data is kept or not.
    if (SamePathIgnoringCase(target, manager)) {
      remove = true;
    } else if (SamePathIgnoringCase(target, player)) {
      // Keeping the data keeps the user's own shortcuts to the player; only
      // the names earlier versions made are replaced.
      remove = !keep;
      for (const std::wstring& old_name : earlier) {
        if (name == old_name) remove = true;
      }
    }
    if (remove) {
      STAGE_LOG(kDebugOnly, "delete desktop path is:" + util::WideToUtf8(link_file));
      (void)DeleteFileInside(link_file, desktop);
    }
  }
}

}  // namespace

std::vector<std::pair<std::wstring, bool>> ProductProgramNames(StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  // The map sorts by name and merges duplicates; the second loop runs later, so a name in both
  // lists ends as false.
  std::map<std::wstring, bool> names;
  for (const std::wstring& name :
       {settings.adb_executable, settings.player_executable, settings.uninstaller_executable,
        settings.multi_instance_manager_executable, std::wstring(L"7za.exe")}) {
    if (!name.empty()) names[name] = true;
  }
  for (const std::wstring& name :
       {settings.vm_handle_executable, settings.vm_service_executable,
        services.profile->ServiceFolderName() + L".exe", std::wstring(L"uninst.exe")}) {
    // Rejects ".exe", which the service entry becomes when the profile's folder name is empty.
    if (!name.empty() && name != L".exe") names[name] = false;
  }
  return {names.begin(), names.end()};
}

int CloseProductPrograms(SessionState&, StageServices& services) {
  STAGE_LOG(kAlways, "kill process");
  installer::ProgramCloser closer;
  closer.install_folder = services.settings->install_folder;
  // Trailing backslashes are stripped, e.g. "C:\Vyn\\" becomes "C:\Vyn".
  while (!closer.install_folder.empty() && closer.install_folder.back() == L'\\') {
    closer.install_folder.pop_back();
  }
  closer.folder_word = services.settings->product_folder_word;
  closer.is_64bit_system = services.settings->is_64bit_system;
  int closed = 0;
  // Sums what QuitProgramsNamed returns for each name, bin-only names first in sort order.
  for (const auto& [name, only_in_bin] : ProductProgramNames(services)) {
    closed += installer::QuitProgramsNamed(closer, name, only_in_bin);
  }
  return closed;
}

bool StartOldEngineUninstaller(SessionState&, StageServices& services) {
  const std::wstring uninstaller = services.profile->LegacyUninstallerPath();
  // An empty or missing uninstaller returns false without a log line.
  if (uninstaller.empty() || !FileExists(uninstaller)) return false;
  STAGE_LOG(kAlways, "Start uninst.exe");
  return services.tools->StartDetached(uninstaller);
}

bool CleanAllInstances(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  // Both flags are required; either alone leaves the instances in place.
  if (!settings.silent || !settings.clean_all) return false;
  return DeleteFolderGuarded(state, InstancesFolder(settings.install_folder, services),
                             settings.install_folder);
}

// Built once on first call and shared by every caller.
const std::vector<std::wstring>& EarlierShortcutNames() {
  static const std::vector<std::wstring> names = {L"Vyn模拟器.lnk", L"Vyn.lnk",
                                                  L"Vyn模拟器(64-bit).lnk", L"Vyn(64-bit).lnk"};
  return names;
}

void DoSomeClean(SessionState& state, StageServices& services, bool keep) {
  const std::wstring console = BinFolder(services) + services.settings->console_executable;
  const std::wstring command = installer::ConsolePlusCommand(console);
  STAGE_LOG(kDebugOnly, "DoSomeClean cmd:" + util::WideToUtf8(command));
  uint32_t exit_code = 0;
  // Logged as -1 when the console is missing or could not be run, otherwise its real exit code.
  int shown = -1;
  if (FileExists(console) && services.tools->RunCaptured(command, installer::kConsolePlusTimeoutMs, &exit_code, nullptr)) {
    shown = static_cast<int>(exit_code);
  }
  STAGE_LOG(kAlways, "DoSomeClean exit_code::" + std::to_string(shown));
  // Runs after the console command whatever it returned; the count of closed programs is unused
  // here.
  CloseProductPrograms(state, services);
  RemoveEarlierShortcuts(services, keep);
}

bool ConfirmOldDataChoice(SessionState&, StageServices& services, bool keep) {
  if (keep) return true;
  // With no prompter the deletion cannot be confirmed, so it is refused.
  if (!services.prompter) return false;
  return services.prompter->Ask(PromptMode::kConfirm, services.prompter->Text("Installed"));
}

void ApplyOldDataChoice(SessionState& state, StageServices& services, bool keep) {
  const app::InstallSettings& settings = *services.settings;
  // Recorded before any cleaning so later steps see the choice even if cleaning fails part way.
  state.keep_data = keep;
  DoSomeClean(state, services, keep);
  const std::wstring user_data = settings.user_data_folder;
  const std::wstring& previous = state.previous_folder;
  if (keep) {
    // Section "setting", key "system_type" of conf.ini in the user data folder, read while that
    // file is still intact.
    state.last_default_android_version = services.config_files->ReadString(
        "setting", "system_type", (user_data + L"\\conf.ini").c_str());
    STAGE_LOG(kAlways, "get last def android ver is:" + state.last_default_android_version);
    // From now on the instances and the image data of this installation are
    // the user's: no later step of the session deletes them whole.
    if (!previous.empty()) {
      state.kept_paths.push_back(InstancesFolder(previous, services));
      state.kept_paths.push_back(previous + L"\\bin\\data");
    }
  } else {
    STAGE_LOG(kAlways, "User click delete old data,start delete:path:" + util::WideToUtf8(previous));
    if (!previous.empty()) {
      // A refusal skips only the emptying of this folder; the manager data and user data below are
      // still cleared.
      const std::string refused = RefuseToEmptyReason(previous, settings.player_executable);
      if (!refused.empty()) {
        STAGE_LOG(kAlways, "delete old data skipped:" + util::WideToUtf8(previous) + " (" + refused +
                               ")");
      } else if (!EmptyProductFolder(state, previous, settings.player_executable)) {
        STAGE_LOG(kAlways, "User click  delete old data and return failed");
        (void)DeleteFolderGuarded(state, previous + L"\\bin\\data", previous);
        (void)DeleteFolderGuarded(state, InstancesFolder(previous, services), previous);
      }
      (void)util::DeleteEntryItself(previous + L"\\bin\\base5-disk");
    }
    const std::wstring multi_deck_name = services.profile->MultiDeckDataFolderName();
    // Both names are needed, or the path would collapse to a bare parent or root-relative folder.
    if (!multi_deck_name.empty() && !settings.local_app_data_folder.empty()) {
      (void)DeleteFolderGuarded(state, settings.local_app_data_folder + L"\\" + multi_deck_name,
                                settings.local_app_data_folder);
    }
    if (!user_data.empty()) {
      // Afterwards only conf.ini is left at the top of the user data folder.
      EmptyFolderExceptFile(state, user_data, L"conf.ini");
      (void)DeleteFolderGuarded(state, user_data + L"\\preview", user_data);
    }
  }
  // Applies whether the data was kept or deleted; after a delete the previews are already gone, so
  // it matters only when keeping.
  if (state.installed_version == L"7.0.1.0" && !user_data.empty()) {
    (void)DeleteFolderGuarded(state, user_data + L"\\preview", user_data);
  }
  STAGE_LOG(kAlways, "delete old data end");
}

}  // namespace stages
