/*
 * Runs the installer process once its settings are read: starts the file and IO worker threads,
 * sets this thread's UI loop, prepares paths and the log, then creates the utility window and runs
 * the UI loop until it ends. A failure in one of those start-up steps is recorded as a StartStep,
 * reported, and turned into the exit code. Worker threads stop before the UI loop is destroyed,
 * and the log thread stops last so that every earlier line is written.
 */
#include "vynpack/run_application.h"

#include <windows.h>

#include <memory>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "app/language.h"
#include "app/prompt_loader.h"
#include "base/lazy_thread.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "session/process_setup.h"
#include "session/silent_status.h"
#include "session/utility_window.h"
#include "util/text_convert.h"
#include "vynpack/instance_lock.h"

namespace vynpack {
namespace {

// Process-lifetime threads, destroyed by the at-exit registry.
base::LazyThread g_file_thread;
base::LazyThread g_io_thread;

// With refuse_for_testing set, returns false before the thread is created. A thread already
// running is not restarted, but its loop is registered under |id| either way.
bool StartWorker(base::LazyThread& holder, const char* name, int id, int32_t loop_type,
                 bool refuse_for_testing) {
  if (refuse_for_testing) return false;
  base::Thread* thread = holder.Pointer();
  if (!thread->IsRunning()) {
    (void)thread->SetName(name);
    base::ThreadOptions options;
    options.message_loop_type = loop_type;
    if (!thread->Start(options)) return false;
  }
  base::SetThreadLoop(id, thread->message_loop());
  return true;
}

void StopWorker(base::LazyThread& holder) {
  // GetIfCreated avoids creating a thread only in order to stop it.
  if (base::Thread* thread = holder.GetIfCreated()) thread->Stop();
}

// Paired with StartStepName to build the reported text, e.g. "start-up failed (window): the
// installer window could not be created".
const char* StartFailureText(StartStep step) {
  switch (step) {
    case StartStep::kThread:
      return "the worker threads could not be started";
    case StartStep::kWindow:
      return "the installer window could not be created";
    case StartStep::kDescription:
      return "the main installer window could not be made from its description";
    case StartStep::kNone:
      break;
  }
  return "";
}

// Nothing of the session ran: without this, a silent caller would see exit
// code 1 and no word at all.
void ReportStartFailure(const app::InstallSettings& settings, StartStep step) {
  const std::string text =
      std::string("start-up failed (") + StartStepName(step) + "): " + StartFailureText(step);
  SIMLOG("%s", text.c_str());
  if (!settings.silent) return;
  SIMLOG("silent install exit code %d", kStartFailedExitCode);
  // The status file gets the same text prefixed with "failed=".
  session::SilentStatus(settings.install_info_file).WriteStartFailure("failed=" + text, kStartFailedExitCode);
}

}  // namespace

const char* StartStepName(StartStep step) {
  switch (step) {
    case StartStep::kThread:
      return "thread";
    case StartStep::kWindow:
      return "window";
    case StartStep::kDescription:
      return "description";
    case StartStep::kNone:
      break;
  }
  return "";
}

// Each ASCII name is widened character by character for the comparison; kNone is not in the list,
// so L"" or any unknown text gives kNone, while L"window" gives kWindow.
StartStep StartStepFromName(const std::wstring& name) {
  for (StartStep step : {StartStep::kThread, StartStep::kWindow, StartStep::kDescription}) {
    const std::string text = StartStepName(step);
    if (name == std::wstring(text.begin(), text.end())) return step;
  }
  return StartStep::kNone;
}

int RunApplication(StartStep fail_for_testing) {
  app::InstallSettings& settings = app::GetInstallSettings();
  const app::IAppConfig& profile = app::GetAppConfig();
  const bool refuse_thread = fail_for_testing == StartStep::kThread;
  // The && short-circuits: if the file thread fails, the IO thread is never started. Both calls
  // share the refuse flag, so a kThread test fails at the first call.
  const bool threads_ok =
      StartWorker(g_file_thread, "file_thread", base::THREAD_FILE, base::LOOP_DEFAULT, refuse_thread) &&
      StartWorker(g_io_thread, "io_thread", base::THREAD_IO, base::LOOP_IO, refuse_thread);

  // The UI loop is set up even when the threads failed, so the steps below and the clean-up run
  // the same way in both cases.
  auto ui_loop = std::make_unique<base::MessageLoop>(base::LOOP_UI);
  ui_loop->SetThreadName("ui_thread");
  base::SetThreadLoop(base::THREAD_UI, ui_loop.get());

  session::PreparePaths(settings, profile, session::ReadDriveFacts());
  session::StartLog(settings, profile);
  SIMLOG("###########################################");
  SIMLOG("install pack start");
  if (StartedPastForeignLock())
    SIMLOG("single instance: the start lock is held by a program that is not an installer; going on");
  session::ReadIdentity(settings);
  SIMLOG("Versions：%s", settings.player_version.c_str());
  SIMLOG_DEBUG("get cmd line is:%s", util::WideToUtf8(settings.command_line).c_str());
  SIMLOG_DEBUG("%s程序启动,版本为%s， Channel：%s", settings.player_version.c_str(),
               app::kEditionLabel, "");
  SIMLOG_DEBUG("OS language:%d", settings.language_group);
  SIMLOG_DEBUG("Param Path:%s", util::WideToUtf8(settings.install_path_option).c_str());
  (void)app::LoadPromptTexts();

  StartStep failed = StartStep::kNone;
  if (threads_ok) {
    session::CUtilityWindow utility;
    session::SessionOptions options;
    // A module without window descriptions: the main window's creation
    // fails where a damaged executable's would.
    if (fail_for_testing == StartStep::kDescription)
      options.resource_module = ::GetModuleHandleW(L"kernel32.dll");
    // A kWindow test skips Create entirely, so no window exists when the failure is recorded.
    const bool created = fail_for_testing != StartStep::kWindow &&
                         utility.Create(settings.installer_window_class, std::move(options));
    if (created) {
      ui_loop->Run();
    } else {
      // Create failing while the main window also failed is reported as kDescription; any other
      // Create failure counts as kWindow.
      failed = utility.main_window_failed() ? StartStep::kDescription : StartStep::kWindow;
    }
    utility.EndAfterLoop([]() {
      StopWorker(g_io_thread);
      StopWorker(g_file_thread);
    });
  } else {
    failed = StartStep::kThread;
  }
  // Reported before the threads and the log thread stop, so its lines still reach the log.
  if (failed != StartStep::kNone) ReportStartFailure(settings, failed);

  StopWorker(g_io_thread);
  StopWorker(g_file_thread);
  // The UI loop's clean-up tasks run as it goes; they may log.
  ui_loop.reset();
  // Last: every line logged until here is written (those the UI loop had no
  // time to forward too).
  simlog::LogAssist::GetInstance().StopLogThread();
  // A silent kWindow failure gives 112; the same failure in an interactive run gives 1.
  if (failed != StartStep::kNone) return settings.silent ? kStartFailedExitCode : 1;
  const int silent_code = session::CWebGameWindowEx::RequestedExitCode();
  // A negative requested code, meaning none was asked for, becomes 1; a requested 105 is returned
  // as 105.
  return silent_code >= 0 ? silent_code : 1;
}

}  // namespace vynpack
