// The stages' Prompter inside the installer session: questions become the
// prompt dialog on the UI thread (a stage on the file thread waits for the
// answer), texts come from the process-wide prompt texts. A silent session
// shows nothing: its questions are answered at once (yes) and logged.
#ifndef VYN_SESSION_SESSION_PROMPTER_H_
#define VYN_SESSION_SESSION_PROMPTER_H_

#include <windows.h>

#include <functional>
#include <string>

#include "installer/stages/prompter.h"

namespace session {

class SessionPrompter : public stages::Prompter {
 public:
  // |ask| shows the dialog (UI thread) and returns 1 for confirmed.
  SessionPrompter(bool silent, std::function<int(int mode, const std::wstring& text)> ask);

  // Any thread; from a thread other than the UI thread it waits until the
  // UI thread answered (or its loop is gone: not confirmed).
  bool Ask(stages::PromptMode mode, const std::wstring& text) override;
  std::wstring Text(std::string_view key) override;

 private:
  bool silent_;
  std::function<int(int, const std::wstring&)> ask_;
};

// The prompt text of |key| ("DiskSpace", "FREEDISK1", ...; case ignored);
// the key itself when it is none of the twenty-four.
std::wstring PromptTextFor(std::string_view key);

}  // namespace session

#endif  // VYN_SESSION_SESSION_PROMPTER_H_
