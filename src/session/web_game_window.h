// CWebGameWindowEx: the installer's main window and the installer session
// in one object. It owns the session state, the screens (panels of the main
// window description), the transfer jobs behind the reports, the partner
// offer and the stage chain's order; the stages themselves are the
// functions of installer/stages, called from here and never re-implemented.
//
// One session runs: the window is created (shown unless silent) with its
// opening animation; then InitializeSession runs on the file thread (checks,
// earlier installation, reports, payload file); the user (or auto / silent
// mode) starts the installation; the stage chain runs step by step as posted
// tasks (install_chain.h), the UI thread showing progress; completion, a
// failure (FinishWithError) or the user's quit ends the session and the UI
// loop. A silent session ends the process with its exit code instead.
//
// The operations are split over several sources: web_game_window.cc (the
// window and its screens), session_chain.cc (initialisation and the stage
// chain), session_progress.cc (progress bar and silent status),
// session_closing.cc (closing, completion, start, restart, failures),
// session_motion.cc (opening animation, picture carousel, shake).
//
// Threading: UI thread unless an operation says file thread. Tasks that
// cross threads hold a counted reference to the window.
#ifndef VYN_SESSION_WEB_GAME_WINDOW_H_
#define VYN_SESSION_WEB_GAME_WINDOW_H_

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/ref_counted.h"
#include "installer/offer/offer_flow.h"
#include "installer/stages/install_chain.h"
#include "installer/stages/install_hooks.h"
#include "installer/stages/report_sender.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"
#include "session/session_dialogs.h"
#include "session/session_prompter.h"
#include "session/silent_status.h"
#include "session/window_motion.h"
#include "ui/window/trans_window.h"

namespace session {

// Window sizes of the screens.
inline constexpr int kWindowWidth = 652;
inline constexpr int kMainHeight = 412;
inline constexpr int kCustomHeight = 548;
inline constexpr int kDownloadHeight = 492;

// Delays of the session.
inline constexpr int kBeginInstallDelayMs = 570;
inline constexpr int kFirstAnimationDelayMs = 370;
inline constexpr int kSilentFailureWaitMs = 3000;
// After the main screen shows: the installing screen's background is drawn.
inline constexpr int kPrepareBackgroundDelayMs = 300;

// Timers of the main window.
inline constexpr UINT_PTR kOpeningTimerId = 0x5701;
inline constexpr UINT_PTR kShakeTimerId = 0x5702;

// What a test (or tool) replaces in a session; the defaults are the
// installer's own.
struct SessionOptions {
  // The module holding the window description and pictures (null: the
  // executable).
  HMODULE resource_module = nullptr;
  // The stages' hooks (waits, resources); the session adds its progress and
  // status sinks.
  stages::InstallHooks install_hooks;
  // Dialogs; null: the real ones.
  std::unique_ptr<SessionDialogs> dialogs;
  // Starts the player with |command_line|; null: at medium integrity where
  // the system has integrity levels, else CreateProcessW.
  std::function<bool(const std::wstring& command_line)> start_player;
  // Runs "cmd.exe /C shutdown /r /t 0"; null: ShellExecuteW, hidden.
  std::function<void()> restart_computer;
  // Shows the folder picker (on the UI thread, inside the COM apartment the
  // picker needs); null: SHBrowseForFolderW.
  std::function<PIDLIST_ABSOLUTE(BROWSEINFOW* info)> pick_folder;
  // Skips the opening animation's timer (tests): OnWindowCreated follows
  // creation at once.
  bool skip_opening_animation = false;
};

class CWebGameWindowEx : public ui::CTransWindowEx<CWebGameWindowEx>,
                         public base::RefCountedThreadSafe<CWebGameWindowEx>,
                         public offer::OfferHost {
 public:
  explicit CWebGameWindowEx(SessionOptions options = {});
  ~CWebGameWindowEx() override;

  // --- Creation and controls (web_game_window.cc) ---
  // Loads the description |resource_name| (type "xml"), creates the window
  // owned by |owner|, binds the controls and, unless silent, shows it and
  // brings it to the foreground; the opening animation follows. With auto
  // the window is 492 high from the start. False when the description
  // cannot be loaded.
  [[nodiscard]] bool CreateFromDescription(const std::wstring& resource_name, HWND owner);
  void BindControls();
  void ShowMainScreen();
  void OnAgreementChanged(const std::wstring& box_id);
  void ShowCustomScreen();
  void HideCustomScreen();
  void BrowseForFolder();
  void ValidateEditedPath();
  // Message 0x1120C of the utility window: the edited folder is read back
  // into the install folder field's validation.
  void RefreshInstallPath();
  // Message 0x1120D: restore and bring to the front.
  void BringToFront();
  void ShowDownloadScreen();
  // Decodes the pictures of the installing screen ("APP", and with the
  // carousel "APP1" to "APP3") ahead of time, so that neither the first
  // installing repaint nor the carousel's fades decode on the UI thread.
  // Any thread: initialisation calls it on the file thread while the user
  // is on the main screen. A picture painted before it is ready comes from
  // the toolkit's cache as before.
  void PreloadInstallingPictures();

  // --- The session's flow (session_chain.cc) ---
  // Runs when the opening animation ended (the toolkit's creation hook calls
  // it first, before the animation: that call is ignored).
  void OnWindowCreated() override;
  void OnWindowShown();
  void InitializeSession();  // file thread
  void OnInstallClicked();
  void StartInstall();
  void ConfirmCustomInstall();
  void BeginInstall();
  // Runs chain step |index| on its thread, then posts the next.
  void RunChainStep(size_t index);  // the step's thread
  void OnPayloadExtracted(bool success);

  // --- Progress (session_progress.cc) ---
  void SetProgress(double fraction);
  void AnimateProgress(double fraction);
  void AnimateStep(double fraction);
  // Silent: standard output and the install-info file.
  void WriteSilentStatus(const std::string& text);

  // --- Ending (session_closing.cc) ---
  void FinishWithError(const std::wstring& text, int code, bool close_after, bool abort_offer);
  void OnCloseClicked();
  void Quit();
  void CompleteInstall(uint32_t installed_size_kib);
  // The end of an interactive completion: the memory-integrity question,
  // then the "Reboot" prompt when a restart is needed; either may quit.
  void AskRestartQuestions();
  void StartPlayerNow();
  void RebootPrompt(const std::wstring& text);
  // Silent: lets the reports in flight arrive, records |code| as the exit
  // code and ends the UI loop.
  void EndSilentSession(int code);

  // offer::OfferHost
  HWND OfferOwner() override { return hwnd(); }
  void EnterOfferScreen() override;
  void ShowOfferPanel() override;
  void StartInstallAfterOffer() override;

  // For the UI loop's message handling (the CRTP hook of the toolkit).
  bool OnExtraMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result);

  // Read access for the utility window, tests and tools.
  const stages::SessionState& state() const { return state_; }
  stages::SessionState& mutable_state() { return state_; }
  stages::StageServices& services() { return services_; }
  double progress() const { return progress_; }
  bool animating_progress() const { return animating_; }
  // What the failure prompt's "View tutorial" opens.
  const std::wstring& tutorial_address() const { return tutorial_address_; }
  bool shaking() const { return shake_step_ > 0; }
  int shake_step() const { return shake_step_; }
  const CarouselState& carousel() const { return carousel_; }

  void EnableElementForTesting(const wchar_t* id, bool enabled) { EnableElement(id, enabled); }
  void SetRestartForTesting(std::function<void()> restart) {
    options_.restart_computer = std::move(restart);
  }

  // The exit code a silent session asked for; -1 when none.
  static int RequestedExitCode();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  void PaintUnderElements(HDC dc, int width, int height) override;
  void OnClose() override;
  void OnDestroy();

 private:
  friend class base::RefCountedThreadSafe<CWebGameWindowEx>;

  // Control helpers (no-ops for ids the description lacks).
  ui::CBaseElementCtl* Element(const wchar_t* id) const;
  void ShowElement(const wchar_t* id, bool visible);
  void EnableElement(const wchar_t* id, bool enabled);
  void SetElementText(const wchar_t* id, const std::wstring& text);
  bool IsChecked(const wchar_t* id) const;
  void SetChecked(const wchar_t* id, bool checked);
  void OnClick(const wchar_t* id, std::function<void()> handler);
  void OnChanged(const wchar_t* id, std::function<void()> handler);
  // The custom screen's folder rules: syntax (edit-field form) and
  // acceptability.
  bool IsValidCustomFolder(const std::wstring& path);
  bool EditedPathValid();
  void ResizeWindow(int height);

  // session_chain.cc
  void PostToUi(std::function<void()> work, int delay_ms = 0);
  void PostToFile(std::function<void()> work, int delay_ms = 0);
  // |install_folder|: the folder initialisation settled on (handed over
  // from the file thread).
  void ApplyPreviousInstallation(bool found, bool data_usable, const std::wstring& install_folder);
  void FailNotReady();
  // Whether the agreement box of the screen shown is ticked (else the
  // buttons are brought in line with it).
  bool AgreementTicked();
  // |space_checked|: the custom screen has checked the folder's drive.
  void ContinueInstall(bool space_checked = false);
  bool ValidateSilentFolder();
  void OnChainFinished();

  // session_closing.cc
  void HideWindows();
  void RegisterPayloadCleanup();
  void CloseWhenReportsArrived(int polls_left, bool silent_exit, int code);
  void StartImportManager();
  // "cmd.exe /C shutdown /r /t 0", hidden (or the test's stand-in).
  void RestartComputer();
  void AbortOfferIfRunning();
  void StartShake();
  void ShakeTick();
  // Puts the window at the current shake step's offset (unless Windows'
  // "show animations" is off).
  void MoveForShake();

  // session_motion.cc
  void StartOpeningAnimation();
  void OpeningTick();
  void DrawOpeningFrame(const OpeningFrame& frame);
  void FinishOpeningAnimation();
  bool OpeningAnimationRunning() const;
  // A whole-window layered repaint (posted; one per change of screen).
  void RepaintWindow();
  void CarouselStep();
  // Picture |index| (1 to 4) of the picture area while installing: the
  // preloaded one, else the toolkit's cached decode.
  HBITMAP InstallingPicture(int index);

  SessionOptions options_;
  app::InstallSettings& settings_;
  stages::SessionState state_;
  stages::StageServices services_;
  std::unique_ptr<stages::JobReportSender> reports_;  // UI thread
  std::unique_ptr<SessionPrompter> prompter_;
  std::unique_ptr<SessionDialogs> dialogs_;
  std::unique_ptr<offer::OfferFlow> offer_;
  stages::InstallHooks hooks_;
  stages::ChainOutcome outcome_;  // written by the chain's steps, one at a time
  SilentStatus silent_status_;
  std::wstring tutorial_address_;
  // UI-thread copies of what the file thread writes during initialisation
  // (the install folder, the payload's work files), handed over by posted
  // tasks: the dialogs and the quit's clean-up read these, never the
  // fields being written.
  std::wstring install_folder_ui_;
  std::wstring payload_file_ui_;
  std::wstring work_folder_ui_;

  // UI thread state.
  bool opening_done_ = false;
  bool created_ = false;
  double progress_ = 0;
  bool animating_ = false;
  bool payload_extracted_ = false;
  bool cleanup_registered_ = false;
  bool closing_ = false;
  int shake_step_ = 0;
  POINT shake_origin_ = {};
  int opening_counter_ = 0;
  RECT opening_rect_ = {};
  HBITMAP opening_picture_ = nullptr;
  CarouselState carousel_;
  bool carousel_running_ = false;

  // Written by PreloadInstallingPictures (file thread), read while painting.
  std::mutex pictures_lock_;
  HBITMAP installing_pictures_[kCarouselPictures] = {};
};

}  // namespace session

#endif  // VYN_SESSION_WEB_GAME_WINDOW_H_
