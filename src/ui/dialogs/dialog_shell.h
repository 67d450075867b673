// What the dialogs' buttons do outside the installer: open an address with
// the shell, start a program, write a log line. One process-wide object;
// tests replace it to see what would be opened or started without a browser
// or a program appearing.
//
// UI thread only.
#ifndef VYN_UI_DIALOGS_DIALOG_SHELL_H_
#define VYN_UI_DIALOGS_DIALOG_SHELL_H_

#include <string>

namespace ui {

class DialogShell {
 public:
  virtual ~DialogShell() = default;
  // ShellExecuteW with the verb "open" and |show_command|; failures are
  // ignored (the user sees nothing happen, as with a dead link).
  virtual void ShellOpen(const std::wstring& target, int show_command);
  // CreateProcessW with |command_line| (no application name); true when the
  // process started. Its handles are closed at once.
  virtual bool StartProcess(const std::wstring& command_line);
  // A line in the installer's log (level 3) naming |file| and |line| as its
  // source; |text| is UTF-8.
  virtual void Log(const char* file, int line, const std::string& text);
};

// The object in force (the real one unless a test set another).
DialogShell& CurrentDialogShell();
// Replaces it; null restores the real one. Returns the previous one (null
// when that was the real one).
DialogShell* SetDialogShellForTesting(DialogShell* shell);

}  // namespace ui

#endif  // VYN_UI_DIALOGS_DIALOG_SHELL_H_
