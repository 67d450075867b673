// The installer's three secondary dialogs as the session shows them: the
// prompt dialog, the quit window and the agreement window. Each call builds
// the dialog from the description of the context's language, runs it modally
// over |owner| (the owner is disabled meanwhile and the UI thread's posted
// tasks keep running in the nested loop layer) and returns once it closed.
//
// UI thread only. A description that cannot be loaded makes no window: the
// call returns at once with the result word 0 (treated like a cancel).
#ifndef VYN_UI_DIALOGS_SESSION_DIALOGS_H_
#define VYN_UI_DIALOGS_SESSION_DIALOGS_H_

#include <windows.h>

#include <string>

namespace ui {

// What the dialogs need to know of the session. Defaults fit an English
// installer whose descriptions are resources of the executable.
struct DialogContext {
  int language_type = 1;        // 0..19; selects the descriptions
  std::wstring install_folder;  // the chosen installation folder (backup)
  // A problem-specific tutorial chosen by the machine checks; empty -> the
  // "FAQUrl" prompt text.
  std::wstring tutorial_address;
  // The multi-instance manager's file name (build setting); empty -> the
  // install settings' value.
  std::wstring multi_instance_manager_executable;
  // The language code ("vyn_en", "vyn_cn", ...) that picks the help page's
  // language segment; empty -> the install settings' code.
  std::wstring language_code;
  // The support site's base address (no trailing slash); empty -> the
  // built-in one, kDefaultSupportAddress.
  std::wstring support_address;
  // The international edition scrolls its (longer) agreement text further.
  bool international_edition = false;
  // The module holding the descriptions; null -> the executable.
  HMODULE resource_module = nullptr;
};

inline constexpr wchar_t kDefaultSupportAddress[] = L"https://support.vynplayer.example";

// Prompt modes: which message and buttons the prompt dialog shows.
enum PromptMode {
  kPromptQuitConfirm = 0,  // "Are you sure you want to quit?" Yes (1) / No (0)
  kPromptBlocking = 2,     // |text|, View tutorial / OK (1); no close button
  kPromptDataWarning = 3,  // |text|, Backup / Continue (1)
  kPromptRestart = 4,      // |text|, Restart (1)
  kPromptSingle = 5,       // |text|, Tutorial (1)
};

// The prompt dialog (`CUIUpDate`) in |mode| with |text| as its message
// (modes 2 to 5). Returns 1 for Yes/OK/Continue/Restart/Tutorial, 0 for
// No/close (and when no window could be made). "View tutorial" and "Backup"
// act without closing.
int RunPromptDialog(HWND owner, int mode, const std::wstring& text, const DialogContext& context);

// Quit window results.
enum QuitAnswer {
  kQuitNothing = 0,   // closed: leave everything as it was
  kQuitConfirmed = 1, // "Sign out": end the installer
  kQuitContinue = 2,  // "Install now": resume the installation
};

// The quit window (`CUICannotQuit`): 0, 1 or 2 as above.
int RunQuitWindow(HWND owner, const DialogContext& context);

// The agreement window (`CUIAgreement` with its scrolling `CUIContents`);
// any click closes it.
void RunAgreementWindow(HWND owner, const DialogContext& context);

}  // namespace ui

#endif  // VYN_UI_DIALOGS_SESSION_DIALOGS_H_
