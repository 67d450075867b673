/*
 * Starts a program from a command line. When asked, it first tries a copy of the process's own
 * token labelled with the integrity SID given as a string, then falls back to plain CreateProcessW
 * under the own token. The optional out value tells which way worked, and both ways close the new
 * process and thread handles at once.
 */
#include "session/medium_integrity.h"

#include <windows.h>
#include <sddl.h>

#include "base/log_assist.h"
#include "util/scoped_handle.h"

namespace session {
namespace {

// The command line is taken by value so .data() gives CreateProcessAsUserW the writable buffer it
// requires.
bool StartAtMediumIntegrity(std::wstring command_line) {
  HANDLE own = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(),
                          TOKEN_DUPLICATE | TOKEN_ADJUST_DEFAULT | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY,
                          &own))
    return false;
  util::ScopedHandle own_token(own);
  HANDLE copy = nullptr;
  if (!::DuplicateTokenEx(own, 0, nullptr, SecurityImpersonation, TokenPrimary, &copy)) return false;
  util::ScopedHandle medium_token(copy);
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-16-8192", &sid)) return false;
  TOKEN_MANDATORY_LABEL label = {};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  // The size passed covers the label plus the SID it points to; the SID is freed before the result
  // is checked.
  const BOOL lowered = ::SetTokenInformation(copy, TokenIntegrityLevel, &label,
                                             sizeof(label) + ::GetLengthSid(sid));
  ::LocalFree(sid);
  if (!lowered) return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessAsUserW(copy, nullptr, command_line.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool StartProgram(const std::wstring& command_line, bool lower_integrity,
                  StartedWith* started_with) {
  StartedWith ignored;
  // A null pointer sends writes to a local, so how is set on every path and stays kNone on any
  // failure.
  StartedWith& how = started_with ? *started_with : ignored;
  how = StartedWith::kNone;
  if (lower_integrity) {
    if (StartAtMediumIntegrity(command_line)) {
      how = StartedWith::kMediumToken;
      return true;
    }
    SIMLOG("start at medium integrity failed: %lu", ::GetLastError());
  }
  std::wstring line = command_line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    SIMLOG("start player failed: %lu", ::GetLastError());
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  how = StartedWith::kOwnToken;
  return true;
}

}  // namespace session
