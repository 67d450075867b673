// The dialogs for keyboard and screen-reader users: each dialog's accessible
// tree in English and Chinese (read in process through the system's client
// calls), and the quit window answered by keys with the focus going back to
// the owner's focused element.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "ui/window/accessible_dump.h"
#include "ui/dialogs/dialog_screens.h"
#include "ui/dialogs/ui_cannot_quit.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/window/keyboard_focus.h"
#include "ui/testdata/run_loop_until.h"
#include "ui/testdata/ui_loop_test.h"
#include "util/scoped_com.h"
#include "util/text_convert.h"

namespace ui {
namespace {

constexpr char kOwnerXml[] = R"(<window style="2248146944" left="100" top="100" width="300" height="200" title="Owner">
  <button id="first" left="10" top="40" width="80" height="30" title="First"/>
  <button id="second" left="100" top="40" width="80" height="30" title="Second"/>
</window>)";

class DialogAccessTest : public UiLoopTest {
 protected:
  static DialogContext Context(int language_type) {
    DialogContext context;
    context.language_type = language_type;
    context.install_folder = L"C:\\Program Files\\Vyn";
    context.language_code = language_type == 1 ? L"vyn_en" : L"vyn_cn";
    return context;
  }
  static std::vector<std::wstring> Lines(const std::wstring& dump) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < dump.size()) {
      size_t end = dump.find(L'\n', start);
      if (end == std::wstring::npos) end = dump.size();
      lines.push_back(dump.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

};

TEST_F(DialogAccessTest, EveryDialogReadsInEnglishAndChinese) {
  util::ScopedComInit com;
  struct Case {
    const wchar_t* screen;
    int language;
    std::vector<std::wstring> buttons;  // named push buttons the tree must hold
  } cases[] = {
      {L"quit", 1, {L"Close", L"Sign out", L"Install now"}},
      {L"quit", 0, {L"关闭", L"残忍退出", L"立即安装"}},
      {L"prompt-0", 1, {L"Close", L"Yes", L"No"}},
      {L"prompt-0", 0, {L"关闭", L"确定", L"取消"}},
      {L"prompt-2", 1, {L"View tutorial", L"OK"}},
      {L"prompt-2", 0, {L"查看教程", L"取消"}},
      {L"prompt-3", 1, {L"Close", L"Backup", L"Continue"}},
      {L"prompt-3", 0, {L"关闭", L"备份", L"继续"}},
      {L"prompt-4", 1, {L"Close", L"Restart"}},
      {L"prompt-4", 0, {L"关闭", L"立即重启"}},
      {L"prompt-5", 1, {L"Close", L"Tutorial"}},
      {L"prompt-5", 0, {L"关闭", L"教程"}},
      {L"agreement", 1, {}},
      {L"agreement", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::WideToUtf8(c.screen) + (c.language == 1 ? " en" : " zh"));
    std::unique_ptr<CTransWindow> dialog = MakeDialogScreen(c.screen, Context(c.language));
    ASSERT_NE(dialog, nullptr);
    const std::wstring dump = DumpAccessibleTree(dialog->hwnd());
    std::vector<std::wstring> lines = Lines(dump);
    ASSERT_FALSE(lines.empty());
    // The dialog's title is its window text and its name.
    EXPECT_EQ(lines[0].rfind(L"dialog \"", 0), 0u) << util::WideToUtf8(lines[0]);
    EXPECT_EQ(lines[0].find(L"dialog \"\""), std::wstring::npos) << "no title";
    for (const std::wstring& name : c.buttons)
      EXPECT_NE(dump.find(L"push button \"" + name + L"\" [focusable"), std::wstring::npos)
          << util::WideToUtf8(name) << " missing in\n" << util::WideToUtf8(dump);
    for (const std::wstring& line : lines) {
      if (line.find(L"focusable") != std::wstring::npos) {
        EXPECT_EQ(line.find(L"\"\""), std::wstring::npos) << "unnamed: " << util::WideToUtf8(line);
      }
    }
  }
  std::unique_ptr<CTransWindow> agreement = MakeDialogScreen(L"agreement", Context(0));
  ASSERT_NE(agreement, nullptr);
  EXPECT_EQ(Lines(DumpAccessibleTree(agreement->hwnd()))[0].rfind(L"dialog \"VYN用户服务协议\"", 0), 0u);
}

TEST_F(DialogAccessTest, KeysAnswerTheQuitWindowAndTheFocusGoesBack) {
  if (::GetSystemMetrics(SM_CXSCREEN) < 640) GTEST_SKIP() << "no display";
  CTransWindow owner;
  ASSERT_TRUE(owner.CreateFromUtf8(kOwnerXml, nullptr));
  ::ShowWindow(owner.hwnd(), SW_SHOW);
  RunLoopUntil(loop_, [&] { return owner.layered_paint_count() > 0; }, 3000);
  owner.keyboard().SetFocus(owner.FindElement(L"second"));
  struct Case {
    std::vector<UINT> keys;
    INT_PTR result;
  } cases[] = {
      {{VK_RETURN}, 2},          // the default: go on installing
      {{VK_ESCAPE}, 0},          // the close button
      {{VK_TAB, VK_RETURN}, 0},  // from "Install now" on to the close button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    CUICannotQuit dialog(Context(1));
    ASSERT_TRUE(dialog.Create(owner.hwnd()));
    const HWND window = dialog.hwnd();
    // The keys go in once the dialog's first paint has put the focus on its
    // default button, from a task its modal loop runs; a dialog the keys
    // did not close is closed after a while so the test never hangs. Tasks
    // left over when the case ends see |alive| cleared and do nothing.
    auto alive = std::make_shared<bool>(true);
    bool answered = true;
    std::function<void()> press;
    press = [&] {
      if (!::IsWindow(window)) return;
      if (dialog.layered_paint_count() == 0 || !dialog.keyboard().focused()) {
        loop_->PostDelayedTask(base::NewClosureTask([alive, &press] {
                                 if (*alive) press();
                               }),
                               10 * 1000);
        return;
      }
      for (UINT key : c.keys) ::PostMessageW(window, WM_KEYDOWN, key, 1);
    };
    loop_->PostDelayedTask(base::NewClosureTask([alive, window, &answered] {
                             if (!*alive || !::IsWindow(window)) return;
                             answered = false;
                             ::PostMessageW(window, WM_CLOSE, 0, 0);
                           }),
                           8000 * 1000);
    INT_PTR result = -1;
    loop_->PostTask(base::NewClosureTask([&] {
      loop_->PostTask(base::NewClosureTask(press));
      result = dialog.RunModal();
      loop_->PostQuit();
    }));
    loop_->Run();
    *alive = false;
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(::GetFocus(), owner.hwnd());
    ASSERT_NE(owner.keyboard().focused(), nullptr);
    EXPECT_EQ(owner.keyboard().focused()->id(), L"second");
  }
}

}  // namespace
}  // namespace ui
