// Process entry of VynPack.exe.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "base/at_exit.h"
#include "net/api/api_settings.h"
#include "session/utility_window.h"
#include "util/mac_address.h"
#include "util/text_convert.h"
#include "vynpack/crash_filter.h"
#include "vynpack/download_mode.h"
#include "vynpack/instance_lock.h"
#include "vynpack/run_application.h"

namespace {

// DLLs load from the system folder only (and by full path): a DLL planted
// in the folder the installer was downloaded to is never picked up. On
// systems without SetDefaultDllDirectories (Windows 7 without KB2533623) at
// least the current folder leaves the search order. Every DLL but kernel32,
// advapi32 and msvcrt (known DLLs, never searched for) is delay-loaded, so
// nothing is looked up before this runs; it runs before the static
// constructors too (the lowest priority number a program may use), in case
// one of them calls into a delay-loaded DLL.
__attribute__((constructor(101))) void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) ::SetDllDirectoryW(L"");
}

#ifdef VYN_API_OVERRIDES_FROM_ENV
// Test builds only: the environment points the API client at a stand-in.
// The shipped build is compiled without this, so nothing outside the
// executable can redirect its reports or its partner tool download.
void ApplyApiOverrides() {
  wchar_t value[1024];
  if (::GetEnvironmentVariableW(L"VYN_API_BASE_URL", value, 1024))
    net::SetApiBaseUrl(util::WideToUtf8(value));
  if (::GetEnvironmentVariableW(L"VYN_PIXEL_BASE_URL", value, 1024))
    net::SetPixelBaseUrl(util::WideToUtf8(value));
  if (::GetEnvironmentVariableW(L"VYN_API_CA_BUNDLE", value, 1024))
    net::SetApiCaBundle(util::WideToUtf8(value));
}

// Test builds only: a shorter wait for a start lock someone else holds, so
// that a test of a squatted lock need not wait the shipped time.
DWORD ForeignLockWaitForTesting() {
  wchar_t value[16];
  const DWORD n = ::GetEnvironmentVariableW(L"VYN_TEST_FOREIGN_LOCK_WAIT_MS", value, 16);
  if (n > 0 && n < 16) return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
  return vynpack::kForeignLockWaitMs;
}

// Test builds only: a pause after the single-instance check, so that a test
// can hold two starts inside the gap between the check and the utility
// window's creation for as long as it needs.
void PauseAfterInstanceCheckForTesting() {
  wchar_t value[16];
  const DWORD n = ::GetEnvironmentVariableW(L"VYN_TEST_INSTANCE_CHECK_PAUSE_MS", value, 16);
  if (n > 0 && n < 16) ::Sleep(static_cast<DWORD>(std::wcstoul(value, nullptr, 10)));
}

// Test builds only: VYN_TEST_START_FAILURE names a start-up step ("thread",
// "window", "description") that fails as if the system had refused it.
vynpack::StartStep StartFailureForTesting() {
  wchar_t value[32];
  const DWORD n = ::GetEnvironmentVariableW(L"VYN_TEST_START_FAILURE", value, 32);
  if (n == 0 || n >= 32) return vynpack::StartStep::kNone;
  return vynpack::StartStepFromName(value);
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  // The installer's own bin\VynPack.exe copy downloads the image update while
  // the installer runs: decided first, so it never meets the single-instance
  // check and never shows a window.
  std::vector<std::wstring> args = vynpack::ProcessArguments();
  if (vynpack::IsDownloadCommandLine(args)) return vynpack::RunDownloadMode(args);

  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  // The start lock first: two installers started at the same moment both
  // pass the window search, which finds the other only once its window
  // exists. A believed window of a running installer ends this start (that
  // installer comes to the front); a lock held by anything else only delays
  // it (vynpack/instance_lock.h).
  vynpack::InstanceLock instance_lock(settings.installer_window_class);
  const vynpack::InstallerWindowIdentity installer_window{
      settings.installer_window_class, session::CUtilityWindow::kWindowName,
      session::CUtilityWindow::kMarker, session::UM_SHOW_INSTANCE};
#ifdef VYN_API_OVERRIDES_FROM_ENV
  const DWORD lock_wait = ForeignLockWaitForTesting();
#else
  const DWORD lock_wait = vynpack::kForeignLockWaitMs;
#endif
  if (vynpack::CheckSingleInstance(instance_lock, installer_window, lock_wait) ==
      vynpack::InstanceDecision::kAnotherRuns)
    return 107;
#ifdef VYN_API_OVERRIDES_FROM_ENV
  PauseAfterInstanceCheckForTesting();
#endif

  int result = 1;
  {
    base::AtExitRegistry at_exit;
    (void)instance;
    settings.taskbar_message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    app::ParseCommandLine(settings);
    settings.mac_address = util::GetMacAddressText();
#ifdef VYN_API_OVERRIDES_FROM_ENV
    ApplyApiOverrides();
#endif
    if (settings.dump) vynpack::InstallCrashFilter(app::GetAppConfig().InstallerLogFolder());
#ifdef VYN_API_OVERRIDES_FROM_ENV
    result = vynpack::RunApplication(StartFailureForTesting());
#else
    result = vynpack::RunApplication();
#endif
  }
  return result;
}
