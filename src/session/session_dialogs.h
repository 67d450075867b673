// The session's way to open its secondary dialogs: the prompt dialog, the
// quit window and the agreement window. The installer uses the real modal
// dialogs (MakeRealSessionDialogs); a test answers them itself, so closing
// rules and confirmations can be driven without clicking a dialog.
//
// UI thread only. Each call returns once the dialog closed; the UI thread's
// posted tasks keep running while it is open.
#ifndef VYN_SESSION_SESSION_DIALOGS_H_
#define VYN_SESSION_SESSION_DIALOGS_H_

#include <windows.h>

#include <memory>
#include <string>

namespace app {
struct InstallSettings;
}

namespace session {

// Prompt dialog modes.
inline constexpr int kPromptMessage = 2;   // a failure: OK
inline constexpr int kPromptConfirm = 3;   // delete the earlier data? Continue (1)
inline constexpr int kPromptRestart = 4;   // restart now? Restart (1)

// Quit window answers.
inline constexpr int kQuitClosed = 0;
inline constexpr int kQuitConfirmed = 1;
inline constexpr int kQuitInstall = 2;

class SessionDialogs {
 public:
  virtual ~SessionDialogs() = default;
  // The prompt dialog in |mode| with |text|: 1 confirmed, 0 not.
  virtual int Prompt(HWND owner, int mode, const std::wstring& text) = 0;
  // The quit window: kQuitClosed, kQuitConfirmed or kQuitInstall.
  virtual int QuitWindow(HWND owner) = 0;
  virtual void Agreement(HWND owner) = 0;
};

// The real dialogs, built from the descriptions of the settings' language;
// the install folder and the tutorial address are read at each call through
// |install_folder| and |tutorial| (UI-thread values; may be null).
std::unique_ptr<SessionDialogs> MakeRealSessionDialogs(const app::InstallSettings* settings,
                                                       const std::wstring* install_folder,
                                                       const std::wstring* tutorial);

}  // namespace session

#endif  // VYN_SESSION_SESSION_DIALOGS_H_
