// The main window's screens and closing rules on a real (layered) window
// built from the English main window description, the dialogs answered by a
// fake. The stage chain itself is not run here (the end-to-end tests run
// VynPack.exe); no file thread exists, so InitializeSession never starts.
#include "session/web_game_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/install_settings.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "installer/stages/testdata/fake_machine.h"
#include "net/api/api_settings.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "ui/testdata/run_loop_until.h"
#include "ui/window/window_dpi.h"
#include "util/testdata/test_support.h"

namespace session {
namespace {

struct DialogLog {
  std::vector<std::pair<int, std::wstring>> prompts;
  int quit_asked = 0;
  int quit_answer = kQuitClosed;
  int prompt_answer = 1;
  // Called inside each prompt (what the window shows with it).
  std::function<void()> on_prompt;
};

class FakeDialogs : public SessionDialogs {
 public:
  explicit FakeDialogs(DialogLog* log) : log_(log) {}
  int Prompt(HWND, int mode, const std::wstring& text) override {
    log_->prompts.emplace_back(mode, text);
    if (log_->on_prompt) log_->on_prompt();
    return log_->prompt_answer;
  }
  int QuitWindow(HWND) override {
    ++log_->quit_asked;
    return log_->quit_answer;
  }
  void Agreement(HWND) override {}

 private:
  DialogLog* log_;
};

class WebGameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetThreadLoop(base::THREAD_UI, &ui_loop_);
    base::ThreadOptions io_options;
    io_options.message_loop_type = base::LOOP_IO;
    ASSERT_TRUE(io_thread_.Start(io_options));
    base::SetThreadLoop(base::THREAD_IO, io_thread_.message_loop());
    // Reports go nowhere: nothing listens on this port.
    net::SetApiBaseUrl("https://127.0.0.1:9");
    settings_ = app::GetInstallSettings();
    app::InstallSettings& settings = app::GetInstallSettings();
    settings.silent = settings.auto_install = settings.request_offer = false;
    settings.default_install_folder = settings.install_folder = L"C:\\Program Files\\Vyn";
    ui::CGDIResource::Instance().Start(L"");
    SessionOptions options;
    options.dialogs = std::make_unique<FakeDialogs>(&dialogs_);
    options.skip_opening_animation = true;
    options.pick_folder = [this](BROWSEINFOW* info) -> PIDLIST_ABSOLUTE {
      return pick_folder_ ? pick_folder_(info) : nullptr;
    };
    window_ = new CWebGameWindowEx(std::move(options));
    ASSERT_TRUE(window_->CreateFromDescription(L"ENGUIMAINWINDOW", nullptr));
    ASSERT_FALSE(window_->state().not_ready);  // the session started
  }

  void TearDown() override {
    if (window_ && window_->hwnd()) ::DestroyWindow(window_->hwnd());
    window_ = nullptr;
    ui::CGDIResource::Instance().Stop();
    io_thread_.Stop();
    app::GetInstallSettings() = settings_;
  }

  // Runs the UI loop for |ms| milliseconds, or until the window ended it.
  void Pump(int ms) {
    ui_loop_.PostDelayedTask(base::NewClosureTask([this]() { ui_loop_.PostQuit(); }),
                             static_cast<base::TimeDelta>(ms) * 1000);
    ui_loop_.Run();
  }

  // Runs the UI loop until |done| holds, at most |limit_ms|; returns
  // |done|'s last answer. A wait on what the window shows, not on how long
  // that usually takes.
  bool PumpUntil(const std::function<bool()>& done, int limit_ms = 10000) {
    ui::RunLoopUntil(&ui_loop_, done, limit_ms);
    return done();
  }

  // Until the window has no message waiting (its posted repaints done).
  bool PumpUntilSettled(HWND hwnd) {
    return PumpUntil([hwnd]() {
      MSG message;
      return !::PeekMessageW(&message, hwnd, 0, 0, PM_NOREMOVE);
    });
  }

  RECT WindowRect() const {
    RECT rect = {};
    ::GetWindowRect(window_->hwnd(), &rect);
    return rect;
  }

  bool Visible(const wchar_t* id) const {
    ui::CBaseElementCtl* e = window_->FindElement(id);
    return e && e->visible();
  }

  void SaveScreenshot(const char* name) {
    Pump(200);  // the posted repaints
    const ui::PaintSurface* surface = window_->layered_surface();
    ASSERT_NE(surface, nullptr);
    std::string png = ui::EncodePngRgba(
        ui::PremultipliedBgraToRgba(surface->bits(), surface->width(), surface->height()),
        surface->width(), surface->height());
    std::ofstream(std::string(name) + ".png", std::ios::binary) << png;
  }

  std::vector<uint8_t> Pixels(const CWebGameWindowEx& window) const {
    const ui::PaintSurface* surface = window.layered_surface();
    if (!surface) return {};
    return std::vector<uint8_t>(surface->bits(),
                                surface->bits() + size_t(surface->width()) * surface->height() * 4);
  }

  // The download screen's pixels of a second window that prepared nothing.
  std::vector<uint8_t> PlainDownloadScreen() {
    SessionOptions options;
    options.dialogs = std::make_unique<FakeDialogs>(&dialogs_);
    options.skip_opening_animation = true;
    base::scoped_refptr<CWebGameWindowEx> plain = new CWebGameWindowEx(std::move(options));
    if (!plain->CreateFromDescription(L"ENGUIMAINWINDOW", nullptr)) return {};
    plain->ShowDownloadScreen();
    Pump(200);
    std::vector<uint8_t> pixels = Pixels(*plain);
    ::DestroyWindow(plain->hwnd());
    return pixels;
  }

  base::AtExitRegistry at_exit_;
  base::MessageLoop ui_loop_{base::LOOP_UI};
  base::Thread io_thread_{"io_thread"};
  app::InstallSettings settings_;
  DialogLog dialogs_;
  // The folder picker's stand-in; null: the user cancels.
  std::function<PIDLIST_ABSOLUTE(BROWSEINFOW*)> pick_folder_;
  base::scoped_refptr<CWebGameWindowEx> window_;
};

TEST_F(WebGameWindowTest, ScreensAndTheirSizes) {
  // Initial state: the main screen, Install disabled until initialisation
  // has looked for an earlier installation, the agreement ticked.
  EXPECT_TRUE(Visible(L"id_panel_main"));
  EXPECT_FALSE(Visible(L"id_panel_userdef"));
  EXPECT_FALSE(Visible(L"id_panel_download"));
  EXPECT_FALSE(Visible(L"id_checkbox_savedata"));
  EXPECT_FALSE(window_->FindElement(L"id_install")->IsEnabled());
  RECT rect = WindowRect();
  EXPECT_EQ(rect.right - rect.left, kWindowWidth);
  EXPECT_EQ(rect.bottom - rect.top, kMainHeight);
  SaveScreenshot("session_main_screen");

  window_->mutable_state().init_finished = true;
  window_->ShowCustomScreen();
  EXPECT_TRUE(window_->state().custom_mode);
  EXPECT_TRUE(Visible(L"id_panel_userdef"));
  EXPECT_FALSE(Visible(L"id_panel_main"));
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, kCustomHeight);
  EXPECT_EQ(window_->FindElement(L"id_edit_installpath")->title(), L"C:\\Program Files\\Vyn");
  EXPECT_FALSE(Visible(L"id_static_patherror"));
  // The panel's children came up with it, but the desktop shortcut box is
  // not offered; it stays ticked for the completion to read.
  EXPECT_FALSE(Visible(L"id_checkbox_shortcut"));
  auto* shortcut = dynamic_cast<ui::CCheckBoxCtl*>(window_->FindElement(L"id_checkbox_shortcut"));
  ASSERT_NE(shortcut, nullptr);
  EXPECT_TRUE(shortcut->checked());
  EXPECT_TRUE(Visible(L"id_checkbox_easymenu"));
  EXPECT_TRUE(Visible(L"id_checkbox_autorun"));
  SaveScreenshot("session_custom_screen");

  window_->HideCustomScreen();
  EXPECT_FALSE(window_->state().custom_mode);
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, kMainHeight);

  window_->ShowDownloadScreen();
  EXPECT_EQ(window_->state().stage, 4);
  EXPECT_TRUE(Visible(L"id_panel_download"));
  EXPECT_FALSE(Visible(L"id_panel_main"));
  EXPECT_FALSE(window_->FindElement(L"id_close")->IsEnabled());
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, kDownloadHeight);
  window_->SetProgress(0.42);
  window_->SetProgress(1.5);  // ignored
  EXPECT_DOUBLE_EQ(window_->progress(), 0.42);
  SaveScreenshot("session_download_screen");
}

TEST_F(WebGameWindowTest, ClosingRules) {
  const RECT home = WindowRect();
  // Before installing: the quit window; closing it leaves all as it was.
  window_->OnCloseClicked();
  EXPECT_EQ(dialogs_.quit_asked, 1);
  EXPECT_TRUE(::IsWindowVisible(window_->hwnd()));

  // Installing: no quit window, the warning and the shake; afterwards the
  // window is back where it was and the warning hidden again.
  // The system's close (Alt+F4, the taskbar) comes as WM_CLOSE.
  window_->mutable_state().stage = 4;
  ::SendMessageW(window_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(dialogs_.quit_asked, 1);
  EXPECT_TRUE(window_->shaking());
  EXPECT_TRUE(Visible(L"id_static_tryshutdown"));
  RECT first = WindowRect();
  EXPECT_EQ(first.left, home.left - 2);  // the first step: 2 pixels left
  EXPECT_EQ(first.top, home.top);
  EXPECT_TRUE(PumpUntil([this]() { return !window_->shaking(); })) << "the shake did not end";
  EXPECT_FALSE(Visible(L"id_static_tryshutdown"));
  RECT after = WindowRect();
  EXPECT_EQ(after.left, home.left);
  EXPECT_EQ(after.top, home.top);
  EXPECT_TRUE(::IsWindowVisible(window_->hwnd()));

  // Before installing, quit confirmed: the window goes and ends the loop.
  window_->mutable_state().stage = 1;
  dialogs_.quit_answer = kQuitConfirmed;
  window_->OnCloseClicked();
  EXPECT_EQ(dialogs_.quit_asked, 2);
  EXPECT_FALSE(::IsWindowVisible(window_->hwnd()));
  EXPECT_TRUE(window_->state().quitting);
  Pump(10000);
  EXPECT_EQ(window_->hwnd(), nullptr);
}

// Windows' "show animations" off: the window opens without its animation
// (the session starts at once), and a refused close shows the warning for
// the shake's steps without moving the window.
TEST_F(WebGameWindowTest, ShowAnimationsOffOpensWithoutTheAnimation) {
  struct Reset {
    ~Reset() { ui::SetClientAreaAnimationsForTesting(-1); }
  } reset;
  for (const bool animations : {true, false}) {
    ui::SetClientAreaAnimationsForTesting(animations ? 1 : 0);
    SessionOptions options;
    options.dialogs = std::make_unique<FakeDialogs>(&dialogs_);
    base::scoped_refptr<CWebGameWindowEx> opening = new CWebGameWindowEx(std::move(options));
    ASSERT_TRUE(opening->CreateFromDescription(L"ENGUIMAINWINDOW", nullptr));
    ASSERT_TRUE(opening->layered_painting()) << "the animation needs a 32-bit display";
    // With the animation the session waits for its end; without, it is on.
    EXPECT_EQ(opening->state().not_ready, animations) << animations;
    EXPECT_TRUE(PumpUntil([&opening]() { return !opening->state().not_ready; }));
    ::DestroyWindow(opening->hwnd());
  }
}

TEST_F(WebGameWindowTest, ShowAnimationsOffRefusesACloseWithoutMotion) {
  struct Reset {
    ~Reset() { ui::SetClientAreaAnimationsForTesting(-1); }
  } reset;
  ui::SetClientAreaAnimationsForTesting(0);
  const RECT home = WindowRect();
  window_->mutable_state().stage = 4;
  ::SendMessageW(window_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(window_->shaking());
  EXPECT_TRUE(Visible(L"id_static_tryshutdown"));
  bool moved = false;
  EXPECT_TRUE(PumpUntil([&]() {
    const RECT now = WindowRect();
    moved = moved || now.left != home.left || now.top != home.top;
    return !window_->shaking();
  })) << "the warning's steps did not end";
  EXPECT_FALSE(moved);
  EXPECT_FALSE(Visible(L"id_static_tryshutdown"));
}

// At 150 % the window, its screens' sizes and the shake's steps are the
// design units scaled, the elements' design rectangles unchanged.
TEST_F(WebGameWindowTest, ScreensScaleWithTheDpi) {
  struct Reset {
    ~Reset() {
      ui::SetDpiOverride(0);
      ui::SetClientAreaAnimationsForTesting(-1);
    }
  } reset;
  ui::SetDpiOverride(144);
  ui::SetClientAreaAnimationsForTesting(1);
  SessionOptions options;
  options.dialogs = std::make_unique<FakeDialogs>(&dialogs_);
  options.skip_opening_animation = true;
  base::scoped_refptr<CWebGameWindowEx> scaled = new CWebGameWindowEx(std::move(options));
  ASSERT_TRUE(scaled->CreateFromDescription(L"ENGUIMAINWINDOW", nullptr));
  auto size = [&scaled]() {
    RECT r = {};
    ::GetWindowRect(scaled->hwnd(), &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  EXPECT_EQ(size().cx, 978);  // 652 x 1.5
  EXPECT_EQ(size().cy, 618);  // 412 x 1.5
  ui::CBaseElementCtl* close = scaled->FindElement(L"id_close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->left(), 614);
  EXPECT_EQ(close->GetRect().left, 921);
  EXPECT_EQ(close->GetRect().right, 969);
  scaled->mutable_state().init_finished = true;
  scaled->ShowCustomScreen();
  EXPECT_EQ(size().cy, 822);  // 548 x 1.5
  scaled->HideCustomScreen();
  EXPECT_EQ(size().cy, 618);

  RECT home = {};
  ::GetWindowRect(scaled->hwnd(), &home);
  scaled->mutable_state().stage = 4;
  ::SendMessageW(scaled->hwnd(), WM_CLOSE, 0, 0);
  RECT first = {};
  ::GetWindowRect(scaled->hwnd(), &first);
  EXPECT_EQ(first.left, home.left - 3);  // 2 x 1.5
  EXPECT_TRUE(PumpUntil([&scaled]() { return !scaled->shaking(); }));
  ::DestroyWindow(scaled->hwnd());
}

TEST_F(WebGameWindowTest, InstallBeforeInitialisationEndsWith109) {
  window_->mutable_state().not_ready = true;
  window_->OnInstallClicked();
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  EXPECT_EQ(dialogs_.prompts[0].first, kPromptMessage);
  EXPECT_EQ(window_->state().error_code, 109);
  EXPECT_EQ(window_->state().error_key, "32True Color");
  EXPECT_EQ(window_->state().error_text_key, "Resolution");
  Pump(10000);  // the failure closes the window
  EXPECT_EQ(window_->hwnd(), nullptr);
}

TEST_F(WebGameWindowTest, ChangeOfScreenIsOneRepaint) {
  // Hiding the main panel, showing the download panel and resizing the
  // window end in one layered repaint that leaves the same pixels as a
  // whole repaint of the new screen.
  ASSERT_TRUE(PumpUntilSettled(window_->hwnd()));
  const int before = window_->layered_paint_count();
  window_->ShowDownloadScreen();
  ASSERT_TRUE(PumpUntilSettled(window_->hwnd()));
  EXPECT_EQ(window_->layered_paint_count(), before + 1);
  const std::vector<uint8_t> once = Pixels(*window_);
  ASSERT_EQ(once.size(), size_t(kWindowWidth) * kDownloadHeight * 4);
  ::SendMessageW(window_->hwnd(), ui::kMsgLayeredPaint, 0, 100);  // whole
  EXPECT_TRUE(once == Pixels(*window_));
}

TEST_F(WebGameWindowTest, PreloadedPicturesSpareTheUiThreadTheirDecode) {
  // Initialisation decodes the installing screen's pictures on the file
  // thread; the installing screen then decodes nothing on the UI thread and
  // shows what the toolkit's own decode shows.
  std::thread([this]() { window_->PreloadInstallingPictures(); }).join();
  ui::CGDIResource& gdi = ui::CGDIResource::Instance();
  const int decodes = gdi.decode_count_for_testing();
  window_->ShowDownloadScreen();
  Pump(200);
  EXPECT_EQ(gdi.decode_count_for_testing(), decodes);
  const std::vector<uint8_t> preloaded = Pixels(*window_);
  const std::vector<uint8_t> plain = PlainDownloadScreen();
  EXPECT_GT(gdi.decode_count_for_testing(), decodes);  // "APP" through the cache
  EXPECT_FALSE(preloaded.empty());
  EXPECT_TRUE(preloaded == plain);
}

TEST_F(WebGameWindowTest, MainScreenPreparesTheInstallingBackground) {
  // While the main screen shows, the background of the taller installing
  // screen is drawn; the change of screen then copies it, and the window
  // looks as one that drew it in that repaint.
  window_->ShowMainScreen();
  Pump(kPrepareBackgroundDelayMs + 200);
  const int drawn = window_->background_paint_count();
  window_->ShowDownloadScreen();
  Pump(200);
  EXPECT_EQ(window_->background_paint_count(), drawn);
  const std::vector<uint8_t> prepared = Pixels(*window_);
  EXPECT_FALSE(prepared.empty());
  EXPECT_TRUE(prepared == PlainDownloadScreen());
}

// The animation fills the whole wait for the engine installer's own
// progress: it goes on past the extraction (the disk image follows it), and
// stops without pulling the bar back once the engine step moves it ahead.
TEST_F(WebGameWindowTest, ProgressAnimationGoesOnPastTheExtraction) {
  util::testing::ScopedTempDir temp;  // the language file goes here
  app::GetInstallSettings().install_folder = temp.Join(L"Vyn");
  window_->ShowDownloadScreen();
  window_->AnimateProgress(0.70);
  ASSERT_TRUE(window_->animating_progress());
  EXPECT_DOUBLE_EQ(window_->progress(), 0.70);
  window_->OnPayloadExtracted(true);
  // Two more steps of its fast part (0.009 each).
  EXPECT_TRUE(PumpUntil([this]() { return window_->progress() > 0.70 + 2 * 0.009 - 1e-9; }))
      << "the bar stood still at " << window_->progress();
  EXPECT_TRUE(window_->animating_progress());
  // The engine step's first value: the animation finds the bar ahead of it
  // and stops there.
  window_->SetProgress(0.82);
  EXPECT_TRUE(PumpUntil([this]() { return !window_->animating_progress(); }));
  EXPECT_DOUBLE_EQ(window_->progress(), 0.82);
}

// The window's checks on a machine the test describes (free space, drive
// type, memory integrity).
class WebGameWindowChecksTest : public WebGameWindowTest {
 protected:
  void SetUp() override {
    WebGameWindowTest::SetUp();
    window_->services().machine = &machine_;
    window_->mutable_state().init_finished = true;
  }
  void SetField(const std::wstring& text) {
    window_->FindElement(L"id_edit_installpath")->SetTitle(text);
  }
  bool Enabled(const wchar_t* id) const { return window_->FindElement(id)->IsEnabled(); }
  void Tick(const wchar_t* box, bool ticked) {
    auto* check = dynamic_cast<ui::CCheckBoxCtl*>(window_->FindElement(box));
    ASSERT_NE(check, nullptr);
    check->SetChecked(ticked);
    window_->OnAgreementChanged(box);
  }
  stages::testing::FakeMachine machine_;
};

TEST_F(WebGameWindowChecksTest, CustomFolderIsCheckedOnEveryWayToInstall) {
  // An earlier installation whose data the user does not keep: a folder
  // that passes every check ends at the delete confirmation (declined here).
  window_->mutable_state().previous_installation = true;
  dialogs_.prompt_answer = 0;
  window_->ShowCustomScreen();
  SetField(L"C:\\bad.\\Vyn");
  window_->ValidateEditedPath();
  EXPECT_TRUE(Visible(L"id_static_patherror"));
  EXPECT_FALSE(Enabled(L"id_install_custom"));
  // Ticking the agreement again does not enable the button for that folder.
  Tick(L"id_checkbox_custom", false);
  Tick(L"id_checkbox_custom", true);
  EXPECT_FALSE(Enabled(L"id_install_custom"));
  // The quit window's "install" reaches the custom confirmation with the
  // button disabled: the folder is refused there too.
  window_->StartInstall();
  EXPECT_TRUE(dialogs_.prompts.empty());
  EXPECT_EQ(app::GetInstallSettings().install_folder, L"C:\\Program Files\\Vyn");
  EXPECT_TRUE(window_->state().custom_mode);

  // Too little space on the edited folder's drive: the failure is shown
  // with the disk-space help link, and the custom screen stays.
  machine_.free_bytes = uint64_t{100} << 20;
  SetField(L"E:\\Small\\Vyn");
  window_->StartInstall();
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  EXPECT_EQ(dialogs_.prompts[0].first, kPromptMessage);
  EXPECT_EQ(window_->state().error_code, stages::kErrorDiskSpace);
  EXPECT_TRUE(window_->state().custom_mode);
  EXPECT_EQ(app::GetInstallSettings().install_folder, L"C:\\Program Files\\Vyn");
  // The next click checks the folder the field then holds.
  machine_.free_bytes = uint64_t{100000} << 20;
  SetField(L"F:\\Big\\Vyn");
  window_->StartInstall();
  ASSERT_FALSE(machine_.free_asked.empty());
  EXPECT_EQ(machine_.free_asked.back(), L"F:\\");
  EXPECT_EQ(app::GetInstallSettings().install_folder, L"F:\\Big\\Vyn");
  ASSERT_EQ(dialogs_.prompts.size(), 2u);
  EXPECT_EQ(dialogs_.prompts[1].first, kPromptConfirm);
}

TEST_F(WebGameWindowChecksTest, FailurePromptCarriesTheCheckHelpLink) {
  std::vector<std::wstring> shown;
  dialogs_.on_prompt = [&]() { shown.push_back(window_->tutorial_address()); };
  machine_.free_bytes = uint64_t{100} << 20;
  window_->StartInstall();  // the install drive's space check fails
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0], L"");
  EXPECT_NE(shown[0].find(L"http"), std::wstring::npos) << shown[0];
  // A later failure without a link of its own does not reuse it.
  window_->FinishWithError(L"other", stages::kErrorExtraction, false, false);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], L"");
}

TEST_F(WebGameWindowChecksTest, InstallReadsTheAgreementBoxItself) {
  window_->EnableElementForTesting(L"id_install", true);
  // Unticked without its notification (the button still enabled).
  dynamic_cast<ui::CCheckBoxCtl*>(window_->FindElement(L"id_checkbox"))->SetChecked(false);
  window_->OnInstallClicked();
  EXPECT_EQ(window_->state().stage, 1);
  EXPECT_FALSE(window_->state().user_clicked_install);
  EXPECT_FALSE(Enabled(L"id_install"));
  EXPECT_TRUE(Visible(L"id_panel_main"));
}

// The new-style folder picker hosts shell views: it runs inside a
// single-threaded COM apartment of the UI thread; the folder chosen becomes
// the path field's text. (Once anything asked the window for its accessible
// object, the UI thread keeps an apartment of its own, as it does here
// under Wine.)
TEST_F(WebGameWindowChecksTest, FolderPickerRunsInASingleThreadedApartment) {
  HRESULT apartment_result = E_FAIL;
  APTTYPE apartment = APTTYPE_MTA;
  UINT flags = 0;
  pick_folder_ = [&](BROWSEINFOW* info) -> PIDLIST_ABSOLUTE {
    APTTYPEQUALIFIER qualifier;
    apartment_result = ::CoGetApartmentType(&apartment, &qualifier);
    flags = info->ulFlags;
    PIDLIST_ABSOLUTE chosen = nullptr;
    if (FAILED(::SHParseDisplayName(L"C:\\windows", nullptr, &chosen, 0, nullptr))) return nullptr;
    return chosen;
  };
  window_->ShowCustomScreen();
  window_->BrowseForFolder();
  EXPECT_EQ(apartment_result, S_OK) << "no COM apartment while the picker is open";
  EXPECT_TRUE(apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA) << apartment;
  EXPECT_TRUE(flags & BIF_NEWDIALOGSTYLE);
  const std::wstring field = window_->FindElement(L"id_edit_installpath")->title();
  EXPECT_EQ(_wcsnicmp(field.c_str(), L"C:\\windows\\", 11), 0) << field;
}

// Initialisation writes the settings' install folder on the file thread (an
// earlier installation's folder, say) and hands it to the UI in a posted
// task. Until that task runs, the UI shows the folder it already has, never
// the field being written.
TEST_F(WebGameWindowChecksTest, UiShowsOnlyTheFolderHandedOverToIt) {
  std::thread([]() { app::GetInstallSettings().install_folder = L"D:\\Being\\Written"; }).join();
  window_->ShowCustomScreen();
  EXPECT_EQ(window_->FindElement(L"id_edit_installpath")->title(), L"C:\\Program Files\\Vyn");
}

TEST_F(WebGameWindowChecksTest, MainScreenNeverCoversTheInstallation) {
  window_->ShowDownloadScreen();
  window_->ShowMainScreen();  // posted before the click, run after it
  EXPECT_FALSE(Visible(L"id_panel_main"));
  EXPECT_TRUE(Visible(L"id_panel_download"));
}

TEST_F(WebGameWindowChecksTest, MemoryIntegrityIsAskedBeforeTheRestart) {
  // Both questions are due; the user agrees to each.
  int restarts = 0;
  std::vector<int> restarts_at_prompt;
  dialogs_.on_prompt = [&]() { restarts_at_prompt.push_back(restarts); };
  window_->SetRestartForTesting([&]() { ++restarts; });
  machine_.memory_integrity_present = true;
  machine_.memory_integrity = 1;
  window_->mutable_state().reboot_needed = true;
  window_->AskRestartQuestions();
  ASSERT_FALSE(dialogs_.prompts.empty());
  EXPECT_EQ(dialogs_.prompts[0].first, kPromptRestart);
  EXPECT_EQ(dialogs_.prompts[0].second, PromptTextFor("VBS"));
  EXPECT_EQ(restarts_at_prompt[0], 0) << "the machine restarted before the question";
  EXPECT_EQ(machine_.memory_integrity, 0u);
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(window_->state().quitting);
}

}  // namespace
}  // namespace session
