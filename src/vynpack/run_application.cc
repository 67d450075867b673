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
#include "session/utility_window.h"
#include "util/text_convert.h"
#include "vynpack/instance_lock.h"

namespace vynpack {
namespace {

// Process-lifetime threads, destroyed by the at-exit registry.
base::LazyThread g_file_thread;
base::LazyThread g_io_thread;

bool StartWorker(base::LazyThread& holder, const char* name, int id, int32_t loop_type) {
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
  if (base::Thread* thread = holder.GetIfCreated()) thread->Stop();
}

}  // namespace

int RunApplication() {
  app::InstallSettings& settings = app::GetInstallSettings();
  const app::IAppConfig& profile = app::GetAppConfig();
  const bool threads_ok = StartWorker(g_file_thread, "file_thread", base::THREAD_FILE, base::LOOP_DEFAULT) &&
                          StartWorker(g_io_thread, "io_thread", base::THREAD_IO, base::LOOP_IO);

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

  if (threads_ok) {
    session::CUtilityWindow utility;
    if (utility.Create(settings.installer_window_class, session::SessionOptions())) {
      ui_loop->Run();
    } else {
      SIMLOG("the installer window could not be created");
    }
    utility.EndAfterLoop([]() {
      StopWorker(g_io_thread);
      StopWorker(g_file_thread);
    });
  } else {
    SIMLOG("the worker threads could not be started");
  }

  StopWorker(g_io_thread);
  StopWorker(g_file_thread);
  simlog::LogAssist::GetInstance().StopLogThread();
  ui_loop.reset();
  const int silent_code = session::CWebGameWindowEx::RequestedExitCode();
  return silent_code >= 0 ? silent_code : 1;
}

}  // namespace vynpack
