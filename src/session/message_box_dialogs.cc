// Stand-in dialogs for builds without the toolkit's dialog windows: the
// system's message box asks the same questions.
#include <windows.h>

#include "app/install_settings.h"
#include "session/session_dialogs.h"

namespace session {
namespace {

class MessageBoxDialogs : public SessionDialogs {
 public:
  int Prompt(HWND owner, int mode, const std::wstring& text) override {
    const UINT type = mode == kPromptMessage ? MB_OK : MB_OKCANCEL;
    return ::MessageBoxW(owner, text.c_str(), L"", type) == IDOK ? 1 : 0;
  }
  int QuitWindow(HWND owner) override {
    return ::MessageBoxW(owner, L"Quit?", L"", MB_YESNO) == IDYES ? kQuitConfirmed : kQuitClosed;
  }
  void Agreement(HWND) override {}
};

}  // namespace

std::unique_ptr<SessionDialogs> MakeRealSessionDialogs(const app::InstallSettings*,
                                                       const std::wstring*, const std::wstring*) {
  return std::make_unique<MessageBoxDialogs>();
}

}  // namespace session
