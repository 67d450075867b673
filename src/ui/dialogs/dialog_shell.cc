/*
 * Real DialogShell behind the dialogs' buttons, plus a process-wide override slot.
 * CurrentDialogShell returns the override when one is set, otherwise a function-local real
 * instance; SetDialogShellForTesting swaps the slot and returns the previous value so a test can
 * restore it.
 */
#include "ui/dialogs/dialog_shell.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "base/log_assist.h"
#include "util/scoped_handle.h"

namespace ui {
namespace {

// A reference to one static lets the same slot be both read and assigned.
DialogShell*& Override() {
  static DialogShell* shell = nullptr;
  return shell;
}

}  // namespace

void DialogShell::ShellOpen(const std::wstring& target, int show_command) {
  ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, show_command);
}

bool DialogShell::StartProcess(const std::wstring& command_line) {
  // CreateProcessW may write into its command line.
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  // The range copy carries no terminator, so one is appended.
  buffer.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  // The handles are wrapped only to close them on return; the process is not waited for.
  util::ScopedHandle thread(info.hThread), process(info.hProcess);
  return true;
}

void DialogShell::Log(const char* file, int line, const std::string& text) {
  simlog::LogAssist::GetInstance().Log(file, line, simlog::LogAssist::kDefaultLevel, text, true);
}

DialogShell& CurrentDialogShell() {
  static DialogShell real;
  // The override is checked on every call, so a swap takes effect at once.
  return Override() ? *Override() : real;
}

DialogShell* SetDialogShellForTesting(DialogShell* shell) {
  DialogShell* previous = Override();
  Override() = shell;
  return previous;
}

}  // namespace ui
