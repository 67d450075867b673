#include "session/medium_integrity.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"

namespace session {
namespace {

constexpr DWORD kMedium = 0x2000;  // S-1-16-8192

// The last sub-authority of |token|'s integrity label, or 0 when it has none.
DWORD IntegrityOf(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return 0;
  std::string buffer(size, '\0');
  if (!::GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return 0;
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
  const UCHAR count = *::GetSidSubAuthorityCount(label->Label.Sid);
  return count ? *::GetSidSubAuthority(label->Label.Sid, count - 1) : 0;
}

DWORD OwnIntegrity() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  util::ScopedHandle hold(token);
  return IntegrityOf(token);
}

// Whether this system keeps a medium label put on a copy of this process's
// token (read back from the copy): the test's own probe, independent of the
// code under test, of whether a lowered start can be told from a plain one.
bool SystemKeepsMediumLabel() {
  HANDLE own = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own)) return false;
  util::ScopedHandle own_token(own);
  HANDLE copy = nullptr;
  if (!::DuplicateTokenEx(own, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                          &copy))
    return false;
  util::ScopedHandle copy_token(copy);
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-16-8192", &sid)) return false;
  TOKEN_MANDATORY_LABEL label = {};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  const BOOL set =
      ::SetTokenInformation(copy, TokenIntegrityLevel, &label, sizeof(label) + ::GetLengthSid(sid));
  ::LocalFree(sid);
  return set && IntegrityOf(copy) == kMedium;
}

std::wstring BinFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self = path;
  return self.substr(0, self.find_last_of(L'\\'));
}

// Starts the player stand-in through StartProgram; returns what it recorded:
// its command line and its own integrity level, and which token started it.
void StartAndRecord(bool lower, std::string* command_line, std::string* level,
                    StartedWith* how) {
  util::testing::ScopedTempDir temp;
  const std::wstring record = temp.Join(L"record.txt");
  const std::wstring integrity = temp.Join(L"integrity.txt");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RECORD", record.c_str()));
  ASSERT_TRUE(::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_INTEGRITY", integrity.c_str()));
  const std::wstring command = L"\"" + BinFolder() + L"\\Vyn.exe\" -administrator";
  const bool started = StartProgram(command, lower, how);
  // The stand-in writes both files at its start; the start does not wait.
  for (int i = 0; started && i < 100 && util::testing::ReadTextFile(integrity).empty(); ++i)
    ::Sleep(100);
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RECORD", nullptr);
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_INTEGRITY", nullptr);
  ASSERT_TRUE(started) << "lower=" << lower;
  *command_line = util::testing::ReadTextFile(record);
  *level = util::testing::ReadTextFile(integrity);
  while (!level->empty() && (level->back() == '\n' || level->back() == '\r')) level->pop_back();
}

// The plain start: the program gets the arguments and this process's level.
TEST(MediumIntegrityTest, PlainStartKeepsTheLevel) {
  std::string command_line, level;
  StartedWith how = StartedWith::kNone;
  ASSERT_NO_FATAL_FAILURE(StartAndRecord(false, &command_line, &level, &how));
  EXPECT_EQ(how, StartedWith::kOwnToken);
  EXPECT_NE(command_line.find("-administrator"), std::string::npos) << command_line;
  EXPECT_EQ(level, std::to_string(OwnIntegrity()));
}

// The lowered start: the program is started with the lowered copy of the
// token, not by the fallback with the installer's own, and gets the
// arguments. Checked everywhere (the level below cannot tell the two starts
// apart under Wine).
TEST(MediumIntegrityTest, LoweredStartUsesTheLoweredToken) {
  std::string command_line, level;
  StartedWith how = StartedWith::kNone;
  ASSERT_NO_FATAL_FAILURE(StartAndRecord(true, &command_line, &level, &how));
  EXPECT_EQ(how, StartedWith::kMediumToken) << "the start fell back to the installer's own token";
  EXPECT_NE(command_line.find("-administrator"), std::string::npos) << command_line;
}

// The lowered start runs the program at medium integrity. Where the system
// does not keep a medium label on a token (Wine), or this test already runs
// at medium or below, the two starts cannot be told apart by the level: the
// test is skipped, and says so.
TEST(MediumIntegrityTest, LoweredStartRunsAtMediumIntegrity) {
  std::string command_line, level;
  ASSERT_NO_FATAL_FAILURE(StartAndRecord(true, &command_line, &level, nullptr));
  const DWORD own = OwnIntegrity();
  if (own <= kMedium)
    GTEST_SKIP() << "this test runs at integrity " << own << ": a lowered start looks like a plain one";
  if (!SystemKeepsMediumLabel())
    GTEST_SKIP() << "this system (Wine) does not keep a medium label on a token copy: the "
                    "lowered start cannot be told from the plain one here";
  EXPECT_EQ(level, std::to_string(kMedium)) << "own level " << own;
}

}  // namespace
}  // namespace session
