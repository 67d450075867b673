// The end of a session on real threads and a real main window: what the
// process does after its UI loop returns.
#include "session/utility_window.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/install_settings.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "net/api/api_settings.h"
#include "ui/drawing/gdi_resource.h"
#include "util/scoped_handle.h"

namespace session {
namespace {

// A quit on the main screen while the file thread still has the installing
// screen's pictures to decode: the decode still queued when the loop ends
// must run while GDI+ is up, and the window's last reference, held by that
// task, must not outlive the drawing resources.
TEST(UtilityWindowTest, WorkersEndBeforeTheDrawingResources) {
  base::AtExitRegistry at_exit;
  const app::InstallSettings saved = app::GetInstallSettings();
  app::InstallSettings& settings = app::GetInstallSettings();
  settings.silent = settings.auto_install = settings.request_offer = false;
  net::SetApiBaseUrl("https://127.0.0.1:9");  // nothing listens: reports go nowhere

  base::MessageLoop ui_loop(base::LOOP_UI);
  base::SetThreadLoop(base::THREAD_UI, &ui_loop);
  // The file thread's stand-in. It is not registered as the file thread, so
  // the session's own initialisation (which would run the stage chain)
  // does not start; only this test's task runs on it.
  base::Thread worker("worker");
  ASSERT_TRUE(worker.Start(base::ThreadOptions()));

  CUtilityWindow utility;
  SessionOptions options;
  options.skip_opening_animation = true;
  ASSERT_TRUE(utility.Create(L"VynUtilityWindowTest", std::move(options)));
  ASSERT_NE(utility.main_window(), nullptr);

  util::ScopedHandle loop_ended(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> drawing_up_at_decode{-1};
  base::scoped_refptr<CWebGameWindowEx> main = utility.main_window();
  worker.message_loop()->PostTask(base::NewClosureTask([&, main]() mutable {
    ::WaitForSingleObject(loop_ended.get(), 10000);
    // A wrong order would stop the drawing resources now: give it the time
    // to show (bounded; the right order waits here for nothing).
    for (int i = 0; i < 50 && ui::CGDIResource::Instance().Started(); ++i) ::Sleep(20);
    drawing_up_at_decode = ui::CGDIResource::Instance().Started() ? 1 : 0;
    if (drawing_up_at_decode == 1) main->PreloadInstallingPictures();
    main = nullptr;
  }));
  main = nullptr;

  ui_loop.PostTask(base::NewClosureTask([&ui_loop]() { ui_loop.PostQuit(); }));
  ui_loop.Run();
  ::SetEvent(loop_ended.get());
  utility.EndAfterLoop([&worker]() { worker.Stop(); });

  EXPECT_EQ(drawing_up_at_decode, 1) << "the drawing resources went while a worker still drew";
  EXPECT_FALSE(ui::CGDIResource::Instance().Started());
  EXPECT_EQ(utility.hwnd(), nullptr);
  EXPECT_EQ(base::GetThreadLoop(base::THREAD_UI), nullptr)
      << "a worker's question would wait for a loop that no longer runs";
  app::GetInstallSettings() = saved;
}

}  // namespace
}  // namespace session
