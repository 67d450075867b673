// CWebGameWindowEx: initialisation, the install click paths and the stage
// chain as posted tasks.
#include "session/web_game_window.h"

#include "app/install_settings.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "installer/stage_log.h"
#include "installer/stages/launch_stage.h"
#include "installer/stages/machine_checks.h"
#include "installer/stages/old_data.h"
#include "installer/stages/payload_stage.h"
#include "installer/stages/previous_install.h"
#include "installer/stages/telemetry.h"
#include "session/progress_steps.h"
#include "session/ui_responsiveness.h"
#include "util/file_util.h"
#include "util/text_convert.h"

namespace session {

// --- Posting ------------------------------------------------------------------

void CWebGameWindowEx::PostToUi(std::function<void()> work, int delay_ms) {
  base::scoped_refptr<CWebGameWindowEx> self(this);
  base::Task* task = base::NewClosureTask([self, work = std::move(work)]() { work(); });
  base::PostDelayedTaskToThread(base::THREAD_UI, task, static_cast<base::TimeDelta>(delay_ms) * 1000);
}

void CWebGameWindowEx::PostToFile(std::function<void()> work, int delay_ms) {
  base::scoped_refptr<CWebGameWindowEx> self(this);
  base::Task* task = base::NewClosureTask([self, work = std::move(work)]() { work(); });
  base::PostDelayedTaskToThread(base::THREAD_FILE, task, static_cast<base::TimeDelta>(delay_ms) * 1000);
}

// --- Start of the session -------------------------------------------------------

void CWebGameWindowEx::OnWindowCreated() {
  // The toolkit calls this as soon as the Win32 window exists; the session
  // starts only once the opening animation has ended.
  if (!created_ || !opening_done_) return;
  state_.not_ready = false;
  if (settings_.silent) silent_status_.CreateEmpty();
  if (offer_) PostToUi([this]() { offer_->QueryOffer(); });
  // Without a window there is no responsiveness to measure; the heartbeat's
  // hundred wake-ups a second would only take time from the extraction.
  if (!settings_.silent) TheUiResponsiveness().Start();
  PostToFile([this]() { InitializeSession(); });
}

void CWebGameWindowEx::OnWindowShown() {
  if (!settings_.auto_install) return;
  ShowDownloadScreen();
  PostToUi([this]() { AnimateProgress(kAnimationStart); }, kFirstAnimationDelayMs);
}

bool CWebGameWindowEx::ValidateSilentFolder() {
  const std::wstring& folder = settings_.install_folder;
  return stages::IsSyntaxValidInstallPath(folder) &&
         stages::IsAcceptableInstallPath(services_, folder);
}

void CWebGameWindowEx::InitializeSession() {
  // The graphics probe written by the checks (into the protected work
  // folder, which deletes only its own file) goes whatever happens.
  struct ProbeCleanup {
    CWebGameWindowEx* window;
    ~ProbeCleanup() {
      window->PostToFile([w = window]() { stages::DeleteGraphicsProbe(w->state_); });
    }
  } probe_cleanup{this};
  // The protected work folder (the checks make it for the probe) goes when
  // the file loop ends, whichever way the session ends.
  if (base::MessageLoop* loop = base::MessageLoop::Current()) {
    loop->PostCleanupTask(base::NewClosureTask([held = state_.protected_work] { held->Release(); }));
  }

  (void)stages::DetectWordSize(services_);
  int code = stages::kNoError;
  if (!stages::RunMachineChecks(state_, services_, &code)) {
    const std::wstring text = state_.error_text;
    PostToUi([this, text, code]() { FinishWithError(text, code, true, true); });
    return;
  }
  stages::ReadInstallerNameParameters(state_, services_, hooks_);
  if (!stages::DetectPreviousInstallation(state_, services_)) {
    // The word size decides every registry path: nothing can go on. No code
    // of its own exists; it is a system failure.
    const std::wstring text = state_.error_text;
    PostToUi([this, text]() { FinishWithError(text, stages::kErrorSystemTooOld, true, true); });
    return;
  }
  const bool found = state_.previous_installation;
  const bool usable = state_.previous_data_usable;
  const std::wstring folder = settings_.install_folder;
  PostToUi([this, found, usable, folder]() { ApplyPreviousInstallation(found, usable, folder); });
  stages::ReportChecksPassed(state_, services_);
  if (offer_) offer_->PrepareOffer();
  (void)stages::QueryApiConfig(state_, services_);
  if (!settings_.auto_install && !settings_.silent) PostToUi([this]() { ShowMainScreen(); });

  if (settings_.silent && !settings_.auto_install) {
    // Checked before the payload is written: a refused folder leaves no
    // file behind.
    if (!ValidateSilentFolder()) {
      SIMLOG("silent install path refused: %s", util::WideToUtf8(settings_.install_folder).c_str());
      WriteSilentStatus("errorNo=" + std::to_string(stages::kErrorInstallPath));
      PostToUi([this]() { EndSilentSession(stages::kErrorInstallPath); });
      return;
    }
    if (!stages::CheckInstallDriveSpace(state_, services_)) {
      const std::wstring text = state_.error_text;
      PostToUi([this, text]() { FinishWithError(text, stages::kErrorDiskSpace, true, true); });
      return;
    }
  }
  stages::PrepareFiles(state_, services_, hooks_);
  const std::wstring payload = state_.payload_file, work = state_.work_folder;
  PostToUi([this, payload, work]() {
    payload_file_ui_ = payload;
    work_folder_ui_ = work;
  });
  // The user is on the main screen now; the installing screen's pictures
  // are decoded here, not in its first repaint on the UI thread.
  if (!settings_.silent && !settings_.auto_install) PreloadInstallingPictures();

  if (settings_.auto_install) {
    if (state_.previous_installation) state_.keep_data = true;
    stages::DoSomeClean(state_, services_, false);
    PostToUi([this]() { BeginInstall(); }, kBeginInstallDelayMs);
  } else if (settings_.silent) {
    stages::DoSomeClean(state_, services_, false);
    PostToUi([this]() { BeginInstall(); }, kBeginInstallDelayMs);
  }
}

// --- The user's install click ------------------------------------------------------

void CWebGameWindowEx::FailNotReady() {
  stages::SetFailure(state_, services_, "Resolution", "32True Color", stages::kErrorNotReadyOrFat32);
  state_.failure_message = state_.error_key;
  stages::ReportCheckFailure(state_, services_);
  FinishWithError(state_.error_text, stages::kErrorNotReadyOrFat32, true, true);
}

bool CWebGameWindowEx::AgreementTicked() {
  // Read from the box itself: the button's state is no proof of it.
  const wchar_t* box = state_.custom_mode ? L"id_checkbox_custom" : L"id_checkbox";
  if (!Element(box) || IsChecked(box)) return true;
  SIMLOG("install refused: the agreement is not accepted");
  OnAgreementChanged(box);  // the buttons follow the box again
  return false;
}

void CWebGameWindowEx::OnInstallClicked() {
  if (state_.not_ready) return FailNotReady();
  if (state_.stage != 1 || !state_.init_finished) return;  // a second click, or too early
  if (!AgreementTicked()) return;
  state_.user_clicked_install = true;
  if (offer_ && offer_->offer_available()) {
    if (offer_->OnInstallClicked()) return;  // the offer screen took over
    if (!state_.offer_ready) SIMLOG("offer init failed!");
  }
  StartInstall();
}

void CWebGameWindowEx::StartInstall() {
  // Already installing, or initialisation has not yet found out what is
  // installed (the quit window's "install" may come that early).
  if (state_.stage >= 4 || !state_.init_finished) return;
  if (!AgreementTicked()) return;
  SIMLOG("User click install!");
  if (state_.custom_mode) return ConfirmCustomInstall();
  ContinueInstall();
}

// The install click's work once the folder is settled (the custom screen's
// confirmation comes here too: one click, one "User click install!").
void CWebGameWindowEx::ContinueInstall(bool space_checked) {
  if (!space_checked && !stages::CheckInstallDriveSpace(state_, services_)) {
    FinishWithError(state_.error_text, stages::kErrorDiskSpace, false, false);
    return;
  }
  if (!state_.previous_installation) {
    ShowDownloadScreen();
    AnimateProgress(kAnimationStart);
    BeginInstall();
    return;
  }
  bool keep = IsChecked(L"id_checkbox_savedata") && state_.previous_data_usable;
  if (!keep && !stages::ConfirmOldDataChoice(state_, services_, false)) {
    ShowElement(L"id_panel_fusion", false);
    ShowElement(L"id_panel_main", true);
    state_.stage = 1;
    HideCustomScreen();
    SIMLOG_DEBUG("User click Cancel delete old data");
    return;
  }
  state_.keep_data = keep;
  ShowDownloadScreen();
  AnimateProgress(kAnimationStart);
  PostToFile([this, keep]() {
    stages::ApplyOldDataChoice(state_, services_, keep);
    PostToUi([this]() { BeginInstall(); });
  });
}

void CWebGameWindowEx::ConfirmCustomInstall() {
  // Every way here (the button, the quit window's "install") checks the
  // edited folder itself: the button's state is no proof of it.
  ui::CBaseElementCtl* field = Element(L"id_edit_installpath");
  std::wstring folder = field ? field->title() : settings_.install_folder;
  if (!IsValidCustomFolder(folder)) {
    SIMLOG("install path refused: %s", util::WideToUtf8(folder).c_str());
    ShowElement(L"id_static_patherror", true);
    EnableElement(L"id_install_custom", false);
    return;
  }
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  if (!stages::CheckPathCharacters(state_, services_, folder)) return;
  const std::wstring previous = settings_.install_folder;
  settings_.install_folder = folder;  // the space check reads the folder from here
  install_folder_ui_ = folder;
  if (!stages::CheckInstallDriveSpace(state_, services_)) {
    // Still on the custom screen: the next click checks whatever the field
    // then holds.
    settings_.install_folder = install_folder_ui_ = previous;
    FinishWithError(state_.error_text, stages::kErrorDiskSpace, false, false);
    return;
  }
  state_.custom_mode = false;
  ContinueInstall(true);
}

// --- The stage chain ----------------------------------------------------------------

void CWebGameWindowEx::BeginInstall() {
  if (payload_extracted_ || closing_) return;
  (void)util::CreateDirectoryTree(settings_.install_folder.c_str());
  SetElementText(L"id_static_downing", PromptTextFor("Installing"));
  if (settings_.silent) AnimateProgress(kAnimationStart);
  state_.stage = 4;
  if (!settings_.silent) TheUiResponsiveness().Restart();
  PostToFile([this]() { RunChainStep(0); });
}

void CWebGameWindowEx::RunChainStep(size_t index) {
  const std::vector<stages::ChainStep>& steps = stages::InstallChainSteps();
  if (index >= steps.size()) return OnChainFinished();
  const stages::ChainStep& step = steps[index];
  const int thread = step.thread == stages::ChainThread::kUi ? base::THREAD_UI : base::THREAD_FILE;
  if (base::MessageLoop::Current() != base::GetThreadLoop(thread)) {
    // A step that finds itself on the wrong thread moves there.
    if (thread == base::THREAD_UI)
      PostToUi([this, index]() { RunChainStep(index); });
    else
      PostToFile([this, index]() { RunChainStep(index); });
    return;
  }
  const bool go_on = step.run(state_, services_, hooks_, outcome_);
  if (std::string(step.name) == "extract-payload") {
    // The UI thread learns the result and carries on (or fails).
    PostToUi([this, go_on]() { OnPayloadExtracted(go_on); });
    return;
  }
  if (!go_on) return;
  const size_t next = index + 1;
  if (next < steps.size() && steps[next].thread == stages::ChainThread::kUi)
    PostToUi([this, next]() { RunChainStep(next); });
  else
    PostToFile([this, next]() { RunChainStep(next); });
}

void CWebGameWindowEx::OnPayloadExtracted(bool success) {
  payload_extracted_ = true;
  if (!success) {
    animating_ = false;  // the bar stops where the failure found it
    state_.extraction_failed = true;
    RegisterPayloadCleanup();
    const std::wstring text = PromptTextFor(outcome_.failure_text_key);
    FinishWithError(text, stages::kErrorExtraction, true, true);
    return;
  }
  // The step after the extraction ("language-file") runs here, on the UI
  // thread; it posts the rest.
  const std::vector<stages::ChainStep>& steps = stages::InstallChainSteps();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (std::string(steps[i].name) == "extract-payload") return RunChainStep(i + 1);
  }
}

void CWebGameWindowEx::OnChainFinished() {
  // File thread, after the finalisation.
  if (settings_.silent) {
    const int code = outcome_.exit_code;
    // An installation that went on past a failed part is no success: the
    // status file says what failed, then the error number as its last line.
    if (!outcome_.incomplete.empty()) silent_status_.WriteLine("failed=" + outcome_.incomplete);
    if (code != stages::kNoError) WriteSilentStatus("errorNo=" + std::to_string(code));
    PostToUi([this, code]() { EndSilentSession(code); });
    return;
  }
  const uint32_t size_kib = outcome_.installed_size_kib;
  PostToUi([this, size_kib]() { CompleteInstall(size_kib); });
}

}  // namespace session
