#include "vynpack/instance_lock.h"

#include <algorithm>

namespace vynpack {
namespace {

bool g_started_past_foreign_lock = false;

// Whether |process|'s token is elevated; false when it cannot be read
// (a system without elevation, or no access).
bool IsElevated(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  util::ScopedHandle hold(token);
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
         elevation.TokenIsElevated != 0;
}

// A window of another process whose word this process may take: any, when
// this process is not elevated itself; else only an elevated one's, so a
// program of the unelevated user cannot make the elevated installer quit.
bool BelievedOwner(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid == 0 || pid == ::GetCurrentProcessId()) return false;
  if (!IsElevated(::GetCurrentProcess())) return true;
  util::ScopedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process && IsElevated(process.get());
}

}  // namespace

std::wstring InstanceMutexName(const std::wstring& window_class) {
  std::wstring name = L"Local\\VynPack.";
  // A backslash would name a namespace of its own.
  for (wchar_t c : window_class) name += c == L'\\' ? L'_' : c;
  return name;
}

InstanceLock::InstanceLock(const std::wstring& window_class) {
  mutex_.reset(::CreateMutexW(nullptr, TRUE, InstanceMutexName(window_class).c_str()));
  if (!mutex_) return;
  // A new mutex is owned at once; an existing one only when it is free.
  held_ = ::GetLastError() != ERROR_ALREADY_EXISTS || WaitToTake(0);
}

InstanceLock::~InstanceLock() {
  if (held_) ::ReleaseMutex(mutex_.get());
}

bool InstanceLock::WaitToTake(DWORD ms) {
  if (held_) return true;
  if (!mutex_) {
    ::Sleep(ms);
    return false;
  }
  // WAIT_ABANDONED: the holder ended without releasing it (an installer
  // that crashed): the lock is this process's now all the same.
  const DWORD waited = ::WaitForSingleObject(mutex_.get(), ms);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  return held_;
}

HWND FindRunningInstaller(const InstallerWindowIdentity& identity) {
  // Message-only windows are found only below HWND_MESSAGE; every window of
  // that class and name is looked at, since a squatter's may come first.
  for (HWND parent : {HWND_MESSAGE, static_cast<HWND>(nullptr)}) {
    HWND window = nullptr;
    while ((window = ::FindWindowExW(parent, window, identity.window_class.c_str(),
                                     identity.window_name)) != nullptr) {
      if (::GetWindowLongPtrW(window, GWLP_USERDATA) == identity.marker && BelievedOwner(window))
        return window;
    }
  }
  return nullptr;
}

InstanceDecision CheckSingleInstance(InstanceLock& lock, const InstallerWindowIdentity& identity,
                                     DWORD wait_ms) {
  g_started_past_foreign_lock = false;
  constexpr DWORD kLookEveryMs = 100;
  const ULONGLONG deadline = ::GetTickCount64() + wait_ms;
  for (;;) {
    if (HWND other = FindRunningInstaller(identity)) {
      // The other installer may take the foreground: this process has it now.
      ::AllowSetForegroundWindow(ASFW_ANY);
      ::PostMessageW(other, identity.show_message, 0, 0);
      return InstanceDecision::kAnotherRuns;
    }
    if (lock.held()) return InstanceDecision::kRun;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    (void)lock.WaitToTake(static_cast<DWORD>(std::min<ULONGLONG>(kLookEveryMs, deadline - now)));
  }
  g_started_past_foreign_lock = true;
  return InstanceDecision::kRunPastForeignLock;
}

bool StartedPastForeignLock() { return g_started_past_foreign_lock; }

}  // namespace vynpack
