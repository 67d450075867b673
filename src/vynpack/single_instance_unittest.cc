// The single-instance check for real: two installers started at the same
// moment (exactly one runs), and programs of the unelevated user that take
// the installer's names first (they may delay a start, never stop it).
#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "session/utility_window.h"
#include "util/testdata/test_support.h"
#include "vynpack/instance_lock.h"

namespace vynpack {
namespace {

using util::ScopedHandle;
using util::testing::EndChild;
using util::testing::SiblingPath;
using util::testing::StartProgram;

// The installer window class of the shipped build settings
// (custom_setting.xml, "vyn_installer_win").
constexpr wchar_t kInstallerClass[] = L"VynInstallerWindow";

TEST(InstanceMutexNameTest, SessionLocalAndOneNamespace) {
  EXPECT_EQ(L"Local\\VynPack.VynSetupWnd", InstanceMutexName(L"VynSetupWnd"));
  EXPECT_EQ(L"Local\\VynPack.a_b", InstanceMutexName(L"a\\b"));
}

// The claim belongs to one thread of one process at a time (the installer's
// first thread); another thread sees it held until the holder lets go or
// ends without letting go.
TEST(InstanceLockTest, OneHolderUntilItLetsGoOrEnds) {
  const std::wstring name = L"InstanceLockTest" + std::to_wstring(::GetCurrentProcessId());
  auto held_elsewhere = [&name]() {
    bool held = true;
    std::thread([&]() {
      InstanceLock other(name);
      held = other.held();
    }).join();
    return held;
  };
  {
    InstanceLock first(name);
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(held_elsewhere());
  }
  EXPECT_TRUE(held_elsewhere());
  // A holder that ends without releasing (an installer that crashed)
  // leaves the lock to the next one.
  std::unique_ptr<InstanceLock> kept;
  std::thread([&]() {
    kept = std::make_unique<InstanceLock>(name);
    EXPECT_TRUE(kept->held());
  }).join();
  InstanceLock next(name);
  EXPECT_TRUE(next.held());
}

class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
    ::SetEnvironmentVariableW(name_, value);
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

bool ThisProcessIsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  ScopedHandle hold(token);
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
         elevation.TokenIsElevated;
}

// Starts |command| with this process's own token or, |unelevated|, with its
// linked unelevated token: as a program of the same user that was never
// elevated.
ScopedHandle StartAs(std::wstring command, bool unelevated) {
  if (!unelevated) return StartProgram(std::move(command));
  HANDLE own = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &own)) return ScopedHandle();
  ScopedHandle own_token(own);
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size = 0;
  if (!::GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size))
    return ScopedHandle();
  ScopedHandle linked_token(linked.LinkedToken);
  HANDLE primary = nullptr;
  if (!::DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                          TokenPrimary, &primary))
    return ScopedHandle();
  ScopedHandle primary_token(primary);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessAsUserW(primary, nullptr, command.data(), nullptr, nullptr, FALSE,
                              CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return ScopedHandle();
  ::CloseHandle(pi.hThread);
  return ScopedHandle(pi.hProcess);
}

bool IsElevatedProcess(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  ScopedHandle hold(token);
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
         elevation.TokenIsElevated;
}

// The utility window (class, name, marker) of process |pid|, or null.
HWND UtilityWindowOf(DWORD pid) {
  HWND window = nullptr;
  while ((window = ::FindWindowExW(HWND_MESSAGE, window, kInstallerClass,
                                   session::CUtilityWindow::kWindowName)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == pid &&
        ::GetWindowLongPtrW(window, GWLP_USERDATA) == session::CUtilityWindow::kMarker)
      return window;
  }
  return nullptr;
}

// Every window of the installer's class and name below HWND_MESSAGE: its
// process and marker (for failure messages).
std::string UtilityWindowsText() {
  std::string text;
  HWND window = nullptr;
  while ((window = ::FindWindowExW(HWND_MESSAGE, window, kInstallerClass,
                                   session::CUtilityWindow::kWindowName)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    text += " pid " + std::to_string(owner) + " marker " +
            std::to_string(::GetWindowLongPtrW(window, GWLP_USERDATA)) + ";";
  }
  return text.empty() ? " none" : text;
}

// Polls |done| until it holds or |process| ends (at most 60 s); returns its
// last answer.
bool WaitWhileRunning(const std::function<bool()>& done, HANDLE process) {
  for (int i = 0; i < 600 && !done(); ++i) {
    if (::WaitForSingleObject(process, 100) == WAIT_OBJECT_0) break;
  }
  return done();
}

// "squatter MUTEX CLASS NAME MARKER" taking the start lock and/or making a
// look-alike utility window.
std::wstring SquatterCommand(bool mutex, bool window) {
  wchar_t marker[16];
  swprintf(marker, 16, L"%lx", static_cast<unsigned long>(session::CUtilityWindow::kMarker));
  return L"\"" + SiblingPath(L"vyn_squatter.exe") + L"\" " +
         (mutex ? InstanceMutexName(kInstallerClass) : L"-") + L" " +
         (window ? std::wstring(kInstallerClass) : L"-") + L" " +
         session::CUtilityWindow::kWindowName + L" " + marker;
}

// Starts the squatter and waits until it holds its names; null when it
// could not take them.
ScopedHandle StartSquatter(bool mutex, bool window, bool unelevated) {
  ScopedHandle squatter = StartAs(SquatterCommand(mutex, window), unelevated);
  if (!squatter) return squatter;
  const DWORD pid = ::GetProcessId(squatter.get());
  const bool ready = WaitWhileRunning(
      [&]() {
        if (window && !UtilityWindowOf(pid)) return false;
        if (!mutex) return true;
        ScopedHandle probe(::OpenMutexW(SYNCHRONIZE, FALSE, InstanceMutexName(kInstallerClass).c_str()));
        return static_cast<bool>(probe);
      },
      squatter.get());
  if (!ready) {
    DWORD code = 0;
    ::GetExitCodeProcess(squatter.get(), &code);
    ADD_FAILURE() << "the squatter (pid " << pid << ", " << (code == STILL_ACTIVE ? "running" : "ended")
                  << " with " << code << ") did not take its names; utility windows: "
                  << UtilityWindowsText();
    EndChild(squatter);
  }
  return squatter;
}

std::wstring InstallerCommand() {
  return L"\"" + SiblingPath(L"VynPackBare.exe") + L"\" -lan:vyn_en";
}

TEST(SingleInstanceTest, TwoStartsAtOnceRunOnce) {
  // Interactive: the one that runs shows its window and waits for a click.
  // Both pause 5 s after their single-instance check (test builds read the
  // pause from the environment): the second start checks well before the
  // first has a window, whatever the two starts' own timing.
  const std::wstring command = L"\"" + SiblingPath(L"VynPackBare.exe") + L"\" -lan:vyn_en";
  ScopedEnvironment pause(L"VYN_TEST_INSTANCE_CHECK_PAUSE_MS", L"5000");
  ScopedHandle first = StartProgram(command);
  ScopedHandle second = StartProgram(command);
  // Whatever the outcome, no installer of this test outlives it.
  struct EndBoth {
    ScopedHandle& a;
    ScopedHandle& b;
    ~EndBoth() {
      if (a) EndChild(a);
      if (b) EndChild(b);
    }
  } end_both{first, second};
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  HANDLE both[] = {first.get(), second.get()};
  const DWORD ended = ::WaitForMultipleObjects(2, both, FALSE, 30000);
  ASSERT_LT(ended, WAIT_OBJECT_0 + 2) << "both installers still run after 30 s";
  ScopedHandle& loser = ended == WAIT_OBJECT_0 ? first : second;
  ScopedHandle& winner = ended == WAIT_OBJECT_0 ? second : first;
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeProcess(loser.get(), &code));
  EXPECT_EQ(107u, code);
  // The other one goes on (its window waits for the user).
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(winner.get(), 2000));
}

// A program of the unelevated user holds the start lock, or shows a window
// with the installer's class, name and marker, or both, before the
// (elevated) installer starts: the installer still comes up (its own
// utility window appears) instead of ending with 107.
TEST(SingleInstanceTest, SquattersOfTheUnelevatedUserNeverStopAStart) {
  ASSERT_TRUE(ThisProcessIsElevated())
      << "the installers this test starts must run elevated (an unelevated start believes any window)";
  // The lock is waited for 2 s here (the shipped wait is longer).
  ScopedEnvironment wait(L"VYN_TEST_FOREIGN_LOCK_WAIT_MS", L"2000");
  struct Case {
    const char* name;
    bool mutex, window;
  } cases[] = {
      {"the start lock", true, false},
      {"a look-alike utility window", false, true},
      {"both", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHandle squatter = StartSquatter(c.mutex, c.window, /*unelevated=*/true);
    ASSERT_TRUE(squatter) << "the squatter did not take the names";
    ASSERT_FALSE(IsElevatedProcess(squatter.get()));
    ScopedHandle installer = StartProgram(InstallerCommand());
    ASSERT_TRUE(installer);
    const DWORD pid = ::GetProcessId(installer.get());
    const bool came_up = WaitWhileRunning([pid]() { return UtilityWindowOf(pid) != nullptr; },
                                          installer.get());
    DWORD code = 0;
    ::GetExitCodeProcess(installer.get(), &code);
    EXPECT_TRUE(came_up) << "the installer ended with " << code;
    EndChild(installer);
    EndChild(squatter);
  }
}

// The control: the same look-alike window made by a program as elevated as
// the installer is believed as a running installer's would be (107), so the
// unelevated start above is what made the difference.
TEST(SingleInstanceTest, WindowOfAnEquallyElevatedProgramEndsTheStart) {
  ScopedHandle squatter = StartSquatter(false, true, /*unelevated=*/false);
  ASSERT_TRUE(squatter) << "the squatter did not take the names";
  ScopedHandle installer = StartProgram(InstallerCommand());
  ASSERT_TRUE(installer);
  const DWORD ended = ::WaitForSingleObject(installer.get(), 60000);
  DWORD code = 0;
  ::GetExitCodeProcess(installer.get(), &code);
  EndChild(installer);
  EndChild(squatter);
  ASSERT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0)) << "the installer still ran after 60 s";
  EXPECT_EQ(code, 107u);
}

}  // namespace
}  // namespace vynpack
