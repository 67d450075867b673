// Two installers started at the same moment, for real: exactly one runs.
#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "util/testdata/test_support.h"
#include "vynpack/instance_lock.h"

namespace vynpack {
namespace {

using util::ScopedHandle;
using util::testing::EndChild;
using util::testing::SiblingPath;
using util::testing::StartProgram;

TEST(InstanceMutexNameTest, SessionLocalAndOneNamespace) {
  EXPECT_EQ(L"Local\\VynPack.VynSetupWnd", InstanceMutexName(L"VynSetupWnd"));
  EXPECT_EQ(L"Local\\VynPack.a_b", InstanceMutexName(L"a\\b"));
}

TEST(InstanceLockTest, OnlyTheFirstHoldsTheClaimUntilItEnds) {
  const std::wstring name = L"InstanceLockTest" + std::to_wstring(::GetCurrentProcessId());
  {
    InstanceLock first(name);
    EXPECT_TRUE(first.first());
    InstanceLock second(name);
    EXPECT_FALSE(second.first());
  }
  InstanceLock again(name);
  EXPECT_TRUE(again.first());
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

}  // namespace
}  // namespace vynpack
