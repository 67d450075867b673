// Registration and the carried tools:
//   register INSTALL_DIR  what the completion stage does with every box
//                         ticked: RegisterProduct, SetDpiAwareness,
//                         CreateShortcuts
//   readinstall           the earlier installation as the session sees it
//   probe [PROBE]         the graphics check with the probe of this machine's
//                         word size (CheckGLVersion64.exe / CheckGLVersion32.exe
//                         beside vyntool), or PROBE
#include <windows.h>

#include <string>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "installer/compat_layers.h"
#include "installer/product_registration.h"
#include "installer/shortcuts.h"
#include "installer/tool_runner.h"
#include "installer/word_size.h"
#include "tools/vyntool/command.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace vyntool {
namespace {

// The install settings VynPack builds at start, without options, and the
// word size it detects at initialisation.
app::InstallSettings& StartupSettings() {
  // Fills the shared settings object: build settings first, then a bare "VynPack.exe" command
  // line, so every option takes its no-option default.
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  app::ParseCommandLine(settings, L"VynPack.exe");
  // Parsing can leave a copy of the prompt resource on disk. Nothing in these commands reads it,
  // so it is removed straight away.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  bool is_64bit = false;
  // The flag is changed only when detection succeeds. On failure it keeps whatever parsing left in
  // it.
  if (installer::DetectWordSize(&is_64bit)) settings.is_64bit_system = is_64bit;
  return settings;
}

// GetFullPathNameW returns 0 on failure, or the needed size (MAX_PATH or more) when the buffer is
// too small. In both cases the argument is returned unchanged.
std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::wstring(full) : path;
}

int RunRegister(const Args& args) {
  // Exactly one non-empty install directory is required.
  if (args.size() != 1 || args[0].empty()) return Usage("register");
  app::InstallSettings& settings = StartupSettings();
  // A relative directory is resolved against the current directory, so the registry and shortcuts
  // get an absolute path.
  settings.install_folder = FullPath(args[0]);
  const app::IAppConfig& profile = app::GetAppConfig();

  // As the session does: the size is measured first (the file thread's
  // part, after extraction), then handed to the registration.
  const uint32_t size_kib = installer::FolderSizeKib(settings.install_folder);
  // The registration is built from the settings, the variant profile and the measured size. Its
  // names are then reused for the DPI settings and the shortcuts.
  const installer::ProductRegistration registration =
      installer::MakeProductRegistration(settings, profile, size_kib);
  installer::RegisterProduct(registration);
  const installer::RegistrationNames& n = registration.names;
  // The player and manager paths come from the names the registration computed, so they match what
  // was registered.
  installer::SetDpiAwareness(n.player_path, n.manager_path);

  // The shortcut set is filled from the same registration names and from the startup settings'
  // shortcut names and start-menu folder.
  installer::ShortcutSet set;
  set.names = n;
  set.place = {settings.start_menu_folder, n.install_folder};
  set.product_shortcut_name = settings.product_shortcut_name;
  set.manager_shortcut_name = settings.multi_instance_shortcut_name;
  set.has_multi_instance_manager = settings.has_multi_instance_manager;
  set.user_data_folder = settings.user_data_folder;
  set.windows_version_code = util::GetWindowsVersionCode();
  installer::CreateShortcuts(set, {true, true, true, false});

  PrintLine(L"install_folder=" + n.install_folder);
  PrintLine(L"vendor_key=HKLM\\" + n.vendor_key);
  PrintLine(L"estimated_size_kib=" + std::to_wstring(size_kib));
  // The uninstall key is printed only when the registration writes an uninstall entry; otherwise
  // the row reads "(none)".
  PrintLine(L"uninstall_key=" + (registration.writes_uninstall_entry
                                     ? L"HKLM\\" + n.uninstall_key
                                     : std::wstring(L"(none)")));
  // The desktop folder is looked up with an empty start-menu folder; the start-menu row below
  // passes the settings' folder.
  PrintLine(L"desktop_shortcut=" + installer::ShortcutFolder(installer::kDesktopShortcut, L"") +
            L"\\" + set.product_shortcut_name);
  PrintLine(L"start_menu_shortcut=" +
            installer::ShortcutFolder(installer::kStartMenuShortcut, set.place.start_menu_folder) +
            L"\\" + set.product_shortcut_name);
  return 0;
}

// Takes no arguments and reads the earlier installation through the same startup settings as
// register.
int RunReadInstall(const Args& args) {
  if (!args.empty()) return Usage("readinstall");
  app::InstallSettings& settings = StartupSettings();
  const app::IAppConfig& profile = app::GetAppConfig();
  std::wstring folder;
  // A false return means the word size could not be determined. The command then prints nothing
  // else and exits 1.
  if (!installer::ReadEarlierInstallFolder(settings, profile, &folder)) {
    PrintError("the word size cannot be determined");
    return 1;
  }
  PrintLine(std::string("64bit=") + (settings.is_64bit_system ? "1" : "0"));
  PrintLine(L"earlier_folder=" + folder);
  PrintLine(L"edition_code=" + installer::ReadEditionCode(settings, profile));
  PrintLine(L"installed_version=" + installer::ReadInstalledVersion(settings, profile));
  return 0;
}

// Takes at most one argument, an explicit probe path.
int RunProbe(const Args& args) {
  if (args.size() > 1) return Usage("probe");
  std::wstring probe;
  if (args.empty()) {
    bool is_64bit = false;
    // When detection fails, the 32-bit probe is chosen.
    if (!installer::DetectWordSize(&is_64bit)) is_64bit = false;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    probe = self;
    // find_last_of plus one keeps the directory with its trailing backslash. If there is no
    // backslash, npos + 1 is 0 and only the probe's file name is used.
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) +
            (is_64bit ? L"CheckGLVersion64.exe" : L"CheckGLVersion32.exe");
  } else {
    probe = FullPath(args[0]);
  }
  std::string output;
  installer::ProbeVerdict verdict = installer::RunGraphicsProbe(probe, &output);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  PrintLine("OpenGL Version:" + output);
  PrintLine("major=" + std::to_string(verdict.major));
  PrintLine(std::string("verdict=") + (verdict.passes ? "pass" : "fail"));
  // The exit code mirrors the verdict: 0 on pass, 1 on fail.
  return verdict.passes ? 0 : 1;
}

VYNTOOL_COMMAND("register", "INSTALL_DIR", RunRegister);
VYNTOOL_COMMAND("readinstall", "", RunReadInstall);
VYNTOOL_COMMAND("probe", "[PROBE]", RunProbe);

}  // namespace
}  // namespace vyntool
