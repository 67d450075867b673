// The dialogs as the session runs them: real modal runs over a shown owner
// window under the display, their buttons clicked with real input
// (SendInput), what the buttons would open seen through a recording
// DialogShell; the agreement text's timers driven by messages; every
// language's descriptions loaded.
#include "ui/dialogs/session_dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/prompt_loader.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "ui/dialogs/dialog_screens.h"
#include "ui/dialogs/dialog_shell.h"
#include "ui/dialogs/ui_agreement.h"
#include "ui/dialogs/ui_cannot_quit.h"
#include "ui/dialogs/ui_update.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/png_writer.h"
#include "ui/controls/progress_ctl.h"
#include "ui/window/real_click.h"
#include "ui/testdata/run_loop_until.h"
#include "ui/testdata/ui_loop_test.h"

namespace ui {
namespace {

class RecordingShell : public DialogShell {
 public:
  void ShellOpen(const std::wstring& target, int show) override { opened.emplace_back(target, show); }
  bool StartProcess(const std::wstring& command_line) override {
    started.push_back(command_line);
    return start_succeeds;
  }
  void Log(const char* file, int line, const std::string& text) override {
    logged.push_back(std::string(file) + "(" + std::to_string(line) + ") " + text);
  }
  std::vector<std::pair<std::wstring, int>> opened;
  std::vector<std::wstring> started;
  std::vector<std::string> logged;
  bool start_succeeds = true;
};

constexpr char kOwnerXml[] =
    "<window id=\"id_owner\" title=\"Owner\" style=\"2248146944\" left=\"100\" top=\"100\" "
    "width=\"560\" height=\"400\" titleHeight=\"40\">"
    "<panel id=\"id_back\" left=\"0\" top=\"0\" width=\"560\" height=\"400\" border=\"1\" "
    "bordercolor=\"42,45,55\" backcolor=\"42,45,55\"/>"
    "<progress id=\"id_progress\" left=\"20\" top=\"360\" width=\"520\" height=\"8\" "
    "progress_width=\"520\"/></window>";

constexpr wchar_t kFaqText[] = L"https://support.test/en/tsxn/";

void MoveAndClick(int x, int y) {
  ui::RealClickAt(x, y);
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (done()) return true;
    ::Sleep(20);
  }
  return done();
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Button releases the UI thread has taken from its queue: a click is only
// followed by the next once the dialog has got it.
std::atomic<int> g_button_ups{0};

LRESULT CALLBACK CountButtonUps(int code, WPARAM w, LPARAM l) {
  const MSG* message = reinterpret_cast<const MSG*>(l);
  if (code == HC_ACTION && w == PM_REMOVE && message->message == WM_LBUTTONUP) ++g_button_ups;
  return ::CallNextHookEx(nullptr, code, w, l);
}

// Counts the calling (UI) thread's button releases while alive.
class ScopedButtonUpCounter {
 public:
  ScopedButtonUpCounter()
      : hook_(::SetWindowsHookExW(WH_GETMESSAGE, CountButtonUps, nullptr, ::GetCurrentThreadId())) {}
  ~ScopedButtonUpCounter() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
  }
  ScopedButtonUpCounter(const ScopedButtonUpCounter&) = delete;
  ScopedButtonUpCounter& operator=(const ScopedButtonUpCounter&) = delete;

 private:
  HHOOK hook_;
};

class SessionDialogsTest : public UiLoopTest {
 protected:
  void SetUp() override {
    previous_shell_ = SetDialogShellForTesting(&shell_);
    app::GetPromptTexts()[app::kPromptFaqUrl] = kFaqText;
  }
  void TearDown() override {
    SetDialogShellForTesting(previous_shell_);
    if (owner_) owner_->Destroy();
  }

  static bool HaveDisplay() { return ::GetSystemMetrics(SM_CXSCREEN) >= 640; }

  static DialogContext Context(int language_type = 1) {
    DialogContext context;
    context.language_type = language_type;
    context.install_folder = L"C:\\Program Files\\Vyn";
    context.multi_instance_manager_executable = L"VynMultiDeck.exe";
    context.language_code = L"vyn_en";
    context.support_address = L"https://support.test";
    return context;
  }

  // A shown owner window at 100, 100 with a progress bar, standing in for
  // the main installer window.
  HWND ShowOwner() {
    owner_ = std::make_unique<CTransWindow>();
    if (!owner_->CreateFromUtf8(kOwnerXml, nullptr)) return nullptr;
    ::ShowWindow(owner_->hwnd(), SW_SHOW);
    RunUntil([&] { return owner_->layered_paint_count() > 0; }, 3000);
    return owner_->hwnd();
  }

  // Runs the UI loop until |done| or |timeout_ms|.
  static void RunUntil(const std::function<bool()>& done, int timeout_ms) {
    RunLoopUntil(loop_, done, timeout_ms);
  }

  // Runs |f| as a task of the UI loop (as the session's handlers run).
  static void RunInLoop(const std::function<void()>& f) {
    loop_->PostTask(base::NewClosureTask([&] {
      f();
      loop_->PostQuit();
    }));
    loop_->Run();
  }

  struct ModalRun {
    INT_PTR result = -1;
    bool closed_by_clicks = false;  // false: the test had to close it
  };

  // Runs |dialog| (created) modally while another thread clicks the centres
  // of |ids|, or |points| (client coordinates) when given, one after another.
  static ModalRun RunAndClick(CTransWindow& dialog, const std::vector<std::wstring>& ids,
                              std::vector<POINT> points = {},
                              std::function<bool()> ready = nullptr) {
    for (const std::wstring& id : ids) {
      CBaseElementCtl* element = dialog.FindElement(id);
      EXPECT_NE(element, nullptr) << testing::PrintToString(id);
      if (element) points.push_back(Centre(element->GetRect()));
    }
    ModalRun run;
    const HWND window = dialog.hwnd();
    std::atomic<bool> closed_by_clicks{false};
    auto paint = std::make_shared<FirstPaintWatch>();
    WatchFirstPaint(loop_, &dialog, paint);
    ScopedButtonUpCounter counter;
    std::thread clicker([&, window] {
      WaitFor([&] { return ::IsWindowVisible(window) != FALSE && paint->painted; }, 5000);
      if (ready) WaitFor(ready, 5000);
      for (POINT p : points) {
        RECT rect = {};
        if (!::GetWindowRect(window, &rect)) break;
        const int ups = g_button_ups;
        MoveAndClick(rect.left + p.x, rect.top + p.y);
        WaitFor([&] { return g_button_ups > ups || !::IsWindow(window); }, 3000);
      }
      // Under Wine without a window manager, hiding a window that was
      // active can take a couple of seconds.
      closed_by_clicks = WaitFor([&] { return !::IsWindow(window); }, 8000);
      // Never leave the test hanging in the modal loop if a click was lost.
      if (!closed_by_clicks) ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    RunInLoop([&] { run.result = dialog.RunModal(); });
    clicker.join();
    paint->stop = true;
    run.closed_by_clicks = closed_by_clicks;
    EXPECT_EQ(base::MessageLoop::LayerCount(), 0);
    return run;
  }

  RecordingShell shell_;
  DialogShell* previous_shell_ = nullptr;
  std::unique_ptr<CTransWindow> owner_;
};

TEST_F(SessionDialogsTest, PromptModesAndButtonsGiveTheirResultWords) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HWND owner = ShowOwner();
  ASSERT_NE(owner, nullptr);
  struct Case {
    int mode;
    std::vector<std::wstring> clicks;
    int result;
    size_t opened, started;
  } cases[] = {
      {0, {L"id_btn_ok"}, 1, 0, 0},
      {0, {L"id_btn_cancal"}, 0, 0, 0},
      {0, {L"id_btn_close"}, 0, 0, 0},
      // The blocking notice has no close button: a click where it would be
      // does nothing; "View tutorial" opens the tutorial and stays; OK closes.
      {2, {L"id_btn_close", L"id_btn_faq", L"id_btn_quit"}, 1, 1, 0},
      {3, {L"id_btn_backup", L"id_btn_goon"}, 1, 0, 1},
      {3, {L"id_btn_close"}, 0, 0, 0},
      {4, {L"id_btn_reboot"}, 1, 0, 0},
      {5, {L"id_btn_single"}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", last click "
                                    << testing::PrintToString(c.clicks.back()));
    shell_ = RecordingShell();
    CUIUpDate dialog(Context());
    dialog.SetMode(c.mode);
    ASSERT_TRUE(dialog.Create(owner));
    dialog.SetMessageText(L"The destination folder contains a special path, please select again.");
    ModalRun run = RunAndClick(dialog, c.clicks);
    EXPECT_TRUE(run.closed_by_clicks);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(shell_.opened.size(), c.opened);
    EXPECT_EQ(shell_.started.size(), c.started);
    if (c.opened) {
      EXPECT_EQ(shell_.opened[0], std::make_pair(std::wstring(kFaqText), SW_SHOW));
    }
    if (c.started) {
      EXPECT_EQ(shell_.started[0], L"\"C:\\Program Files\\Vyn\\bin\\VynMultiDeck.exe\"");
      EXPECT_TRUE(shell_.logged.empty());
    }
    EXPECT_TRUE(::IsWindowEnabled(owner));
  }
}

TEST_F(SessionDialogsTest, PromptModeHidesWhatItDoesNotShow) {
  for (int mode : {0, 2, 3, 4, 5, 7}) {
    CUIUpDate dialog(Context());
    dialog.SetMode(mode);
    ASSERT_TRUE(dialog.Create(nullptr));
    int visible = 0;
    for (const wchar_t* id : kPromptModeElements) {
      CBaseElementCtl* element = dialog.FindElement(id);
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(element->visible(), PromptModeShows(mode, id)) << mode;
      visible += element->visible();
    }
    EXPECT_TRUE(dialog.FindElement(L"id_static_logo")->visible());
    EXPECT_TRUE(dialog.FindElement(L"id_static_remind")->visible());
    // An unknown mode hides nothing at all.
    if (mode == 7) {
      EXPECT_EQ(visible, static_cast<int>(std::size(kPromptModeElements)));
    }
    dialog.Destroy();
  }
}

TEST_F(SessionDialogsTest, TutorialAndBackupButtons) {
  // The machine checks' own tutorial wins over the "FAQUrl" text.
  DialogContext context = Context();
  context.tutorial_address = L"https://support.test/en/often/cimi";
  CUIUpDate blocking(context);
  blocking.SetMode(2);
  ASSERT_TRUE(blocking.Create(nullptr));
  blocking.FindElement(L"id_btn_faq")->FireClick();
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0].first, L"https://support.test/en/often/cimi");
  // Only a web address goes to the shell.
  app::GetPromptTexts()[app::kPromptFaqUrl] = L"C:\\Windows\\notepad.exe";
  CUIUpDate local(Context());
  local.SetMode(2);
  ASSERT_TRUE(local.Create(nullptr));
  local.FindElement(L"id_btn_faq")->FireClick();
  EXPECT_EQ(shell_.opened.size(), 1u);
  blocking.Destroy();
  local.Destroy();

  // The manager does not start: logged, then tried through the shell.
  shell_ = RecordingShell();
  shell_.start_succeeds = false;
  CUIUpDate warning(Context());
  warning.SetMode(3);
  ASSERT_TRUE(warning.Create(nullptr));
  warning.FindElement(L"id_btn_backup")->FireClick();
  ASSERT_EQ(shell_.started.size(), 1u);
  ASSERT_EQ(shell_.logged.size(), 1u);
  EXPECT_EQ(shell_.logged[0],
            "UI\\UICannotDown(558) start MultiDeck failed:C:\\Program Files\\Vyn\\bin\\VynMultiDeck.exe");
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0],
            std::make_pair(std::wstring(L"C:\\Program Files\\Vyn\\bin\\VynMultiDeck.exe"), SW_SHOWNORMAL));
  warning.Destroy();
}

TEST_F(SessionDialogsTest, QuitWindowAnswersAndItsText) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HWND owner = ShowOwner();
  ASSERT_NE(owner, nullptr);
  struct Case {
    std::vector<std::wstring> clicks;
    int result;
    size_t opened;
  } cases[] = {
      {{L"id_btn_close"}, 0, 0},
      {{L"id_btn_ok"}, 1, 0},
      {{L"id_btn_cancal"}, 2, 0},
      // The text beside the question mark does nothing; the question mark
      // opens the help page and the window stays.
      {{L"id_static_tip_base", L"id_btn_faq", L"id_btn_cancal"}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.clicks.front()));
    shell_ = RecordingShell();
    CUICannotQuit window(Context());
    ASSERT_TRUE(window.Create(owner));
    ModalRun run = RunAndClick(window, c.clicks);
    EXPECT_TRUE(run.closed_by_clicks);
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(shell_.opened.size(), c.opened);
    if (c.opened) {
      EXPECT_EQ(shell_.opened[0], std::make_pair(std::wstring(L"https://support.test/en/often"), SW_SHOW));
    }
  }
  // The text must be where the test clicked it: not on the question mark.
  CUICannotQuit window(Context());
  ASSERT_TRUE(window.Create(nullptr));
  RECT text = window.FindElement(L"id_static_tip_base")->GetRect();
  POINT centre = Centre(text);
  EXPECT_FALSE(window.FindElement(L"id_btn_faq")->HitTest(centre.x, centre.y));
  window.Destroy();

  DialogContext chinese = Context(0);
  chinese.language_code = L"vyn_cn";
  EXPECT_EQ(CUICannotQuit(chinese).HelpPage(), L"https://support.test/zh-CN/often");
}

TEST_F(SessionDialogsTest, AgreementTextScrollsByItsTimersAndTheWheel) {
  CUIAgreement agreement(Context());
  ASSERT_TRUE(agreement.Create(nullptr));
  CUIContents* contents = agreement.contents();
  ASSERT_NE(contents, nullptr);
  RECT outer = {}, inner = {};
  ::GetWindowRect(agreement.hwnd(), &outer);
  ::GetWindowRect(contents->hwnd(), &inner);
  EXPECT_EQ(inner.left - outer.left, 20);
  EXPECT_EQ(inner.top - outer.top, 47);
  EXPECT_EQ(inner.right - inner.left, 600);
  EXPECT_EQ(inner.bottom - inner.top, 288);

  // The timers' messages, sent in place of waiting for them.
  auto send_timer = [&](UINT_PTR id) { ::SendMessageW(contents->hwnd(), WM_TIMER, id, 0); };
  auto wheel = [&](int delta) {
    ::SendMessageW(agreement.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
  };
  send_timer(CUIContents::kStartTimerId);
  EXPECT_TRUE(contents->step_timer_running());
  for (int i = 0; i < 3; ++i) send_timer(CUIContents::kStepTimerId);
  EXPECT_EQ(contents->shown_offset(), 3);
  wheel(WHEEL_DELTA);  // away from the user: up, clamped at 0
  EXPECT_EQ(contents->shown_offset(), 0);
  wheel(-WHEEL_DELTA);
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(contents->shown_offset(), 14);
  for (int i = 14; i < 240; ++i) send_timer(CUIContents::kStepTimerId);
  EXPECT_EQ(contents->shown_offset(), 240);
  EXPECT_TRUE(contents->step_timer_running());
  send_timer(CUIContents::kStepTimerId);  // past the limit: stops, shows 240
  EXPECT_FALSE(contents->step_timer_running());
  EXPECT_EQ(contents->shown_offset(), 240);
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(contents->shown_offset(), 240);

  DialogContext international = Context();
  international.international_edition = true;
  CUIAgreement longer(international);
  ASSERT_TRUE(longer.Create(nullptr));
  ASSERT_NE(longer.contents(), nullptr);
  EXPECT_EQ(longer.contents()->scroll().limit(), 6800);
}

TEST_F(SessionDialogsTest, AgreementClosesOnAnyClick) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HWND owner = ShowOwner();
  ASSERT_NE(owner, nullptr);
  // The title, the text (in the contents window) and the bare frame below it.
  const POINT targets[] = {{322, 30}, {20 + 300, 47 + 100}, {322, 350}};
  for (POINT target : targets) {
    SCOPED_TRACE(testing::Message() << target.x << "," << target.y);
    CUIAgreement agreement(Context());
    ASSERT_TRUE(agreement.Create(owner));
    ASSERT_NE(agreement.contents(), nullptr);
    // The real timers run in the modal loop: the click waits until the text
    // has moved.
    std::atomic<int> position{0};
    std::function<void()> watch;
    watch = [&] {
      if (agreement.contents()->hwnd()) position = agreement.contents()->scroll().position();
      if (agreement.hwnd()) loop_->PostDelayedTask(base::NewClosureTask(watch), 20 * 1000);
    };
    loop_->PostTask(base::NewClosureTask(watch));
    ModalRun run = RunAndClick(agreement, {}, {target}, [&] { return position >= 2; });
    EXPECT_TRUE(run.closed_by_clicks);
    EXPECT_GE(position, 2);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    RunUntil([] { return true; }, 0);  // lets the watch task see the window gone
  }
}

TEST_F(SessionDialogsTest, RunPromptDialogOverAPaintingOwner) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HWND owner = ShowOwner();
  ASSERT_NE(owner, nullptr);
  auto* progress = static_cast<CProgressCtl*>(owner_->FindElement(L"id_progress"));
  ASSERT_NE(progress, nullptr);
  int result = -1, owner_paints = 0;
  // Set by the owner's task, which the dialog's modal loop runs: the dialog
  // is up and taking input, and the task has run before the dialog closes.
  std::atomic<bool> progress_moved{false};
  // The dialog's "Yes": panel (6, 38) + button (256, 105) + half its size.
  std::thread clicker([owner, &progress_moved] {
    HWND dialog = nullptr;
    WaitFor([&] {
      for (HWND w = ::GetTopWindow(nullptr); w && !dialog; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::GetWindow(w, GW_OWNER) == owner && ::IsWindowVisible(w)) dialog = w;
      return dialog != nullptr && progress_moved;
    }, 5000);
    if (!dialog) return;
    RECT rect = {};
    ::GetWindowRect(dialog, &rect);
    MoveAndClick(rect.left + 6 + 256 + 48, rect.top + 38 + 105 + 16);
    if (!WaitFor([&] { return !::IsWindow(dialog); }, 3000)) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  RunInLoop([&] {
    const int before = owner_->layered_paint_count();
    // A posted task moves the owner's progress bar while the dialog is open.
    loop_->PostDelayedTask(base::NewClosureTask([progress, &progress_moved] {
                             progress->SetValue(0.5f);
                             progress_moved = true;
                           }),
                           200 * 1000);
    result = RunPromptDialog(owner, kPromptQuitConfirm, L"", Context());
    owner_paints = owner_->layered_paint_count() - before;
  });
  clicker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(progress->value(), 0.5f);
  EXPECT_GE(owner_paints, 1);
  EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(SessionDialogsTest, MissingDescriptionReturnsZeroAtOnce) {
  // A module without the descriptions: no window, no modal loop.
  DialogContext context = Context();
  context.resource_module = ::GetModuleHandleW(L"kernel32.dll");
  EXPECT_EQ(RunPromptDialog(nullptr, kPromptQuitConfirm, L"", context), 0);
  EXPECT_EQ(RunQuitWindow(nullptr, context), 0);
  RunAgreementWindow(nullptr, context);
  EXPECT_EQ(base::MessageLoop::LayerCount(), 0);
}

TEST_F(SessionDialogsTest, EveryLanguageHasItsDescriptions) {
  for (int type = 0; type < 20; ++type) {
    SCOPED_TRACE(type);
    CUIUpDate prompt(Context(type));
    ASSERT_TRUE(prompt.Create(nullptr));
    for (const wchar_t* id : kPromptModeElements) ASSERT_NE(prompt.FindElement(id), nullptr);
    for (const wchar_t* id : {L"id_static_remind", L"id_static_tip1", L"id_btn_ok", L"id_btn_faq"})
      EXPECT_FALSE(prompt.FindElement(id)->title().empty());
    CUICannotQuit quit(Context(type));
    ASSERT_TRUE(quit.Create(nullptr));
    for (const wchar_t* id : {L"id_btn_close", L"id_static_laoding", L"id_static_tip_primary",
                              L"id_static_tip_base", L"id_btn_faq", L"id_btn_ok", L"id_btn_cancal"})
      ASSERT_NE(quit.FindElement(id), nullptr);
    CUIAgreement agreement(Context(type));
    ASSERT_TRUE(agreement.Create(nullptr));
    ASSERT_NE(agreement.contents(), nullptr);
    EXPECT_FALSE(agreement.FindElement(L"id_static_tip1")->title().empty());
    EXPECT_GT(agreement.contents()->FindElement(L"id_static_tip2")->title().size(), 500u);
    // The English and Chinese texts, and which types borrow the English window.
    const std::wstring primary = quit.FindElement(L"id_static_tip_primary")->title();
    const bool own_quit = type == 0 || (type >= 2 && type <= 5) || (type >= 10 && type <= 14);
    EXPECT_EQ(primary == L"I'm one step away from owning me. Do you really want to quit?", !own_quit);
    if (type == 0) {
      EXPECT_EQ(prompt.FindElement(L"id_btn_quit")->title(), L"取消");
      EXPECT_EQ(prompt.FindElement(L"id_static_tip2")->title(), L"您的电脑性能无法运行模拟器，安装将终止.");
      EXPECT_EQ(quit.FindElement(L"id_btn_faq")->GetRect().left, 287);
      EXPECT_EQ(agreement.FindElement(L"id_static_tip1")->title(), L"VYN用户服务协议");
    }
    if (type == 1) {
      EXPECT_EQ(prompt.FindElement(L"id_btn_faq")->title(), L"View tutorial");
      EXPECT_EQ(prompt.FindElement(L"id_btn_cancal")->GetRect().left, 6 + 369);
      EXPECT_EQ(quit.FindElement(L"id_btn_faq")->GetRect().left, 437);
      EXPECT_EQ(agreement.FindElement(L"id_static_tip1")->title(), L"Vyn End-User License Agreement");
    }
    prompt.Destroy();
    quit.Destroy();
  }
}

// Every dialog screen in English and Chinese, written to dialog_screens/ in
// the build folder to be looked at; the pixels where the modes differ.
TEST_F(SessionDialogsTest, ScreensInEnglishAndChinese) {
  std::filesystem::create_directories("dialog_screens");
  for (int type : {1, 0}) {
    for (const std::wstring& name : DialogScreenNames()) {
      SCOPED_TRACE(testing::PrintToString(name));
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      ASSERT_TRUE(RenderDialogScreen(name, Context(type), &rgba, &w, &h));
      const std::string file = "dialog_screens/" + std::string(name.begin(), name.end()) +
                               (type == 1 ? "-en" : "-zh") + ".png";
      std::ofstream(file, std::ios::binary) << EncodePngRgba(rgba, w, h);
      auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
      };
      if (name.rfind(L"prompt-", 0) == 0) {
        EXPECT_EQ(w, 492);
        EXPECT_EQ(h, 196);
        // The close button's cross (centre of 454..486 x 6..38) is drawn in
        // every mode but the blocking notice, where the caption shows.
        const auto cross = at(470, 22), caption = at(300, 22);
        EXPECT_EQ(cross == caption, name == L"prompt-2");
        // The left button place (panel 6,38 + 256,105) is a button's blue
        // fill in modes 2 and 3, the grey button's dark fill in mode 0, and
        // the panel's navy where modes 4 and 5 show nothing.
        const auto left = at(6 + 256 + 10, 38 + 105 + 6), panel = at(6 + 100, 38 + 120);
        EXPECT_EQ(left == panel, name == L"prompt-4" || name == L"prompt-5");
        EXPECT_NEAR(panel[0], 25, 2);
        EXPECT_NEAR(panel[1], 28, 2);
        EXPECT_NEAR(panel[2], 58, 2);
      } else if (name == L"agreement") {
        EXPECT_EQ(w, 644);
        EXPECT_EQ(h, 360);
        EXPECT_NEAR(at(322, 346)[3], 210, 3);  // the frame at constant alpha 210, below the text
      } else {
        EXPECT_EQ(w, 496);
        EXPECT_EQ(h, 184);
      }
    }
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(RenderDialogScreen(L"prompt-x", Context(), &rgba, &w, &h));
  EXPECT_FALSE(RenderDialogScreen(L"main", Context(), &rgba, &w, &h));
}

}  // namespace
}  // namespace ui
