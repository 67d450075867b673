// CWebGameWindowEx: failures, closing, completion, the player's start and
// the restart prompt.
#include "session/web_game_window.h"

#include <shellapi.h>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "installer/elevated_helper.h"
#include "installer/product_registration.h"
#include "installer/shortcuts.h"
#include "installer/stages/install_chain.h"
#include "installer/stages/machine_checks.h"
#include "installer/stages/payload_stage.h"
#include "session/medium_integrity.h"
#include "session/ui_responsiveness.h"
#include "ui/window/window_dpi.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace session {

void RecordRequestedExitCode(int code);  // web_game_window.cc

namespace {

// How long the session lets its last reports travel before the window
// closes: at most 5 s, looked at every 10 ms (a report on loopback or a
// near server arrives in a few ms; the end should not wait out a long poll).
constexpr int kReportPolls = 500;
constexpr int kReportPollMs = 10;
constexpr size_t kMaxStartCommandLine = 2604;

}  // namespace

// --- Failures -----------------------------------------------------------------

void CWebGameWindowEx::AbortOfferIfRunning() {
  if (offer_ && offer_->offer_ready() && offer_->wrapper().state() < 6) {
    SIMLOG("ad aborted!");
    offer_->AbortOffer();
  }
}

void CWebGameWindowEx::FinishWithError(const std::wstring& text, int code, bool close_after,
                                       bool abort_offer) {
  if (closing_) return;
  if (abort_offer) AbortOfferIfRunning();
  if (offer_ && offer_->offer_ready()) offer_->EndOffer();
  state_.error_code = code;
  SIMLOG("install failed, code %d: %s", code, util::WideToUtf8(text).c_str());
  if (settings_.silent) {
    closing_ = true;
    PostToUi([this, code]() {
      WriteSilentStatus("errorNo=" + std::to_string(code));
      stages::DeleteGraphicsProbe(state_);
      closing_ = false;
      EndSilentSession(code);
    }, kSilentFailureWaitMs);
    return;
  }
  // "View tutorial" of the prompt opens the help link the failing check
  // chose (disk space, graphics); used once, so a later failure of another
  // kind does not point at it.
  tutorial_address_ = state_.help_link;
  state_.help_link.clear();
  (void)dialogs_->Prompt(hwnd(), kPromptMessage, text);
  if (close_after) {
    state_.quitting = true;
    closing_ = true;
    RegisterPayloadCleanup();
    CloseWhenReportsArrived(kReportPolls, false, 0);
  }
}

// --- Closing ------------------------------------------------------------------

void CWebGameWindowEx::OnCloseClicked() {
  if (closing_) return;
  if (state_.stage == 4) return StartShake();
  if (state_.stage == 5) return Quit();
  const int answer = dialogs_->QuitWindow(hwnd());
  if (answer == kQuitConfirmed) {
    AbortOfferIfRunning();
    Quit();
  } else if (answer == kQuitInstall) {
    PostToUi([this]() { StartInstall(); });
  }
}

void CWebGameWindowEx::StartShake() {
  ShowElement(L"id_static_tryshutdown", true);
  if (shake_step_ > 0 || !hwnd()) return;
  RECT rect = {};
  ::GetWindowRect(hwnd(), &rect);
  shake_origin_ = {rect.left, rect.top};
  shake_step_ = 0;
  ::SetTimer(hwnd(), kShakeTimerId, kShakeTickMs, nullptr);
  shake_step_ = 1;
  MoveForShake();
}

void CWebGameWindowEx::MoveForShake() {
  // With Windows' "show animations" off the window stays still; the
  // warning still goes away after the same steps.
  if (!ui::ClientAreaAnimationsOn()) return;
  const Offset offset = ShakeOffset(shake_step_);
  ::SetWindowPos(hwnd(), nullptr, shake_origin_.x + Px(offset.dx), shake_origin_.y + Px(offset.dy),
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWebGameWindowEx::ShakeTick() {
  ++shake_step_;
  MoveForShake();
  if (shake_step_ >= kShakeSteps) {
    ::KillTimer(hwnd(), kShakeTimerId);
    shake_step_ = 0;
    ShowElement(L"id_static_tryshutdown", false);
  }
}

void CWebGameWindowEx::RegisterPayloadCleanup() {
  if (cleanup_registered_) return;
  cleanup_registered_ = true;
  base::MessageLoop* ui = base::GetThreadLoop(base::THREAD_UI);
  if (!ui) return;
  // The copies handed over by initialisation: the file thread may be
  // writing the state's fields right now. Before they arrive, the file
  // loop's own clean-up (registered with the payload) deletes the files.
  const std::wstring work = work_folder_ui_;
  ui->PostCleanupTask(base::NewClosureTask([held = state_.protected_work, work]() {
    if (!work.empty()) stages::CleanWorkFiles(held, work);
  }));
}

void CWebGameWindowEx::HideWindows() {
  if (offer_ && offer_->offer_ready()) ShowElement(L"id_panel_fusion", false);
  if (hwnd()) ::ShowWindow(hwnd(), SW_HIDE);
}

void CWebGameWindowEx::Quit() {
  if (closing_) return;
  state_.quitting = true;
  closing_ = true;
  RegisterPayloadCleanup();
  HideWindows();
  if (offer_ && offer_->offer_ready()) offer_->EndOffer();
  CloseWhenReportsArrived(kReportPolls, false, 0);
}

void CWebGameWindowEx::CloseWhenReportsArrived(int polls_left, bool silent_exit, int code) {
  // The window is hidden already: waiting for the last reports (the
  // install-end report, a failure report) costs the user nothing, and
  // closing at once would cut them off.
  if (reports_ && !reports_->Idle() && polls_left > 0) {
    PostToUi([this, polls_left, silent_exit, code]() {
      CloseWhenReportsArrived(polls_left - 1, silent_exit, code);
    }, kReportPollMs);
    return;
  }
  if (silent_exit) RecordRequestedExitCode(code);
  if (hwnd()) {
    ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
  } else if (base::MessageLoop* ui = base::GetThreadLoop(base::THREAD_UI)) {
    ui->PostQuit();
  }
}

void CWebGameWindowEx::EndSilentSession(int code) {
  if (closing_) return;
  closing_ = true;
  state_.quitting = true;
  SIMLOG("silent install exit code %d", code);
  CloseWhenReportsArrived(kReportPolls, true, code);
}

// --- Completion ---------------------------------------------------------------

void CWebGameWindowEx::CompleteInstall(uint32_t installed_size_kib) {
  // The responsiveness figure covers the installation proper (extraction,
  // engine, first start on the file thread), not the registration below.
  TheUiResponsiveness().StopAndLog();
  SIMLOG_DEBUG("Start to set regedit");
  const app::IAppConfig& profile = *services_.profile;
  const installer::ProductRegistration registration =
      installer::MakeProductRegistration(settings_, profile, installed_size_kib);
  installer::RegisterProduct(registration);
  const installer::ShortcutSet set = stages::MakeShortcutSet(state_, services_, registration);
  // The custom screen's boxes keep their state after it was left; they are
  // read now.
  if (Element(L"id_checkbox_shortcut")) state_.desktop_shortcut = IsChecked(L"id_checkbox_shortcut");
  if (Element(L"id_checkbox_easymenu")) state_.taskbar_pin = IsChecked(L"id_checkbox_easymenu");
  if (Element(L"id_checkbox_autorun")) state_.autorun = IsChecked(L"id_checkbox_autorun");
  installer::ShortcutChoices choices;
  choices.desktop_shortcut = state_.desktop_shortcut;
  if (Element(L"id_checkbox_autorun")) choices.autorun = state_.autorun;
  if (Element(L"id_checkbox_easymenu")) choices.taskbar = state_.taskbar_pin;
  choices.game_pack_installed = state_.game_pack_done;
  installer::CreateShortcuts(set, choices);
  if (set.windows_version_code >= 9)
    (void)installer::RunElevatedHelper(settings_.install_folder, state_.engine_runtime_folder,
                                       settings_.vm_handle_executable);
  state_.stage = 5;
  SIMLOG("Install complete");
  if (settings_.auto_install) {
    StartPlayerNow();
    return;
  }
  ShowElement(L"id_panel_download", false);
  ShowElement(L"id_panel_complete", true);
  EnableElement(L"id_close", true);
  if (ui::CBaseElementCtl* start = Element(L"id_btn_usenow")) {
    if (start->left() < 0)
      start->SetPosSize((kWindowWidth - start->width()) / 2, start->top(), start->width(),
                        start->height());
  }
  if (hwnd()) {
    ::ShowWindow(hwnd(), SW_RESTORE);
    ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, Px(kWindowWidth), Px(kMainHeight), SWP_NOMOVE);
  }
  if (state_.keep_data || !settings_.has_multi_instance_manager) ShowElement(L"id_link_multi", false);
  RepaintWindow();
  if (settings_.silent) return;
  AskRestartQuestions();
}

void CWebGameWindowEx::AskRestartQuestions() {
  // Memory integrity first: its answer switches it off for the next start,
  // so a restart from the "Reboot" prompt must not come before it is asked.
  state_.quitting = false;
  const bool restart = stages::CheckMemoryIntegrity(state_, services_);
  const bool asked = state_.quitting;
  if (asked && restart) {
    RestartComputer();  // also the restart the engine asked for
    Quit();
    return;
  }
  if (state_.reboot_needed) {
    RebootPrompt(PromptTextFor("Reboot"));  // quits
    return;
  }
  if (asked) Quit();
}

void CWebGameWindowEx::RestartComputer() {
  if (options_.restart_computer) {
    options_.restart_computer();
  } else {
    ::ShellExecuteW(nullptr, L"open", L"cmd.exe", L"/C shutdown /r /t 0", nullptr, SW_HIDE);
  }
}

void CWebGameWindowEx::StartImportManager() {
  if (hwnd()) ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  std::wstring command = L"\"" + settings_.install_folder + L"\\bin\\" +
                         settings_.multi_instance_manager_executable + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    SIMLOG("Link start MultiDeck failed");
    return;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

void CWebGameWindowEx::StartPlayerNow() {
  HideWindows();
  RegisterPayloadCleanup();
  SIMLOG_DEBUG("User click to start immediately");
  const std::wstring conf = settings_.user_data_folder + L"\\conf.ini";
  services_.config_files->WriteString(L"setting", L"run_as_admin", L"true", conf.c_str());
  std::wstring parameters = state_.start_parameters.empty()
                                ? std::wstring(L"-administrator")
                                : state_.start_parameters + L" -administrator";
  const std::wstring& start_command =
      !state_.start_command.empty() ? state_.start_command : settings_.start_command;
  if (!start_command.empty()) parameters += L" " + start_command;
  std::wstring command_line = L"\"" + settings_.install_folder + L"\\bin\\" +
                              settings_.player_executable + L"\" " + parameters;
  if (command_line.size() > kMaxStartCommandLine) command_line.resize(kMaxStartCommandLine);
  SIMLOG("start Param:%s", util::WideToUtf8(command_line).c_str());
  if (options_.start_player) {
    (void)options_.start_player(command_line);
  } else {
    (void)StartProgram(command_line, util::GetWindowsVersionCode() >= 7);
  }
  Quit();
}

void CWebGameWindowEx::RebootPrompt(const std::wstring& text) {
  const int answer = dialogs_->Prompt(hwnd(), kPromptRestart, text);
  if (answer == 1) RestartComputer();
  Quit();
}

}  // namespace session
