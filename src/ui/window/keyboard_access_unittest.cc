// The keyboard and the screen-reader view of a drawn window: Tab order,
// what each key does to each kind of element, the focus mark on the
// layered surface, and the accessible tree read in process through the
// system's own client calls (AccessibleObjectFromWindow, AccessibleChildren).
#include <gtest/gtest.h>

#include <oleacc.h>

#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "ui/window/accessible_dump.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/window/keyboard_focus.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "ui/controls/progress_ctl.h"
#include "ui/window/trans_window.h"
#include "ui/window/window_accessibility.h"
#include "ui/testdata/ui_loop_test.h"
#include "util/scoped_com.h"

namespace ui {
namespace {

// Two screens (panels) over one title bar; "off" is disabled, "txt",
// "bar" and "pic" never take the focus.
constexpr char kScreens[] = R"(<window style="2248146944" width="300" height="240" titleHeight="30" title="Fixture">
  <button id="id_close" left="270" top="4" width="24" height="24"/>
  <checkbox id="box" left="10" top="40" width="120" height="20" title="Agree"/>
  <link id="lnk" left="140" top="40" width="80" height="20" title="Terms"/>
  <panel id="p1" left="0" top="70" width="300" height="120">
    <button id="ok" left="10" top="10" width="80" height="30" title="OK"/>
    <button id="off" left="100" top="10" width="80" height="30" title="Off"/>
    <layedit id="id_edit_installpath" left="10" top="50" width="200" height="24" title="C:\Vyn"/>
    <static id="txt" left="10" top="80" width="200" height="16" title="Status"/>
    <progress id="bar" left="10" top="100" width="200" height="10" progress_width="200"/>
  </panel>
  <panel id="p2" left="0" top="70" width="300" height="120">
    <button id="next" left="10" top="10" width="80" height="30" title="Next"/>
  </panel>
</window>)";

struct Notice {
  UINT message;
  std::wstring id;
};

class KeyboardAccessTest : public UiLoopTest {
 protected:
  void SetUp() override {
    SetDisplayBitsForTesting(32);
    window_ = std::make_unique<CTransWindow>();
    ASSERT_TRUE(window_->CreateFromUtf8(kScreens, nullptr));
    window_->FindElement(L"p2")->SetVisible(false);
    window_->FindElement(L"off")->SetEnabled(false);
    window_->keyboard().SetDefaultButtons({L"ok", L"next"});
    window_->accessibility().set_language_type(1);  // English names
    Pump();
    Drain();
  }
  void TearDown() override {
    window_.reset();
    SetDisplayBitsForTesting(0);
    SetShift(false);
  }

  static void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // The element notifications posted to the window, in order, taken off
  // the queue (the plain window dispatches only clicks itself).
  std::vector<Notice> Drain() {
    std::vector<Notice> seen;
    MSG msg;
    while (::PeekMessageW(&msg, window_->hwnd(), kMsgClick, kMsgChanged, PM_REMOVE))
      seen.push_back({msg.message, reinterpret_cast<CBaseElementCtl*>(msg.wParam)->id()});
    return seen;
  }
  void Key(UINT key, LPARAM flags = 1) { ::SendMessageW(window_->hwnd(), WM_KEYDOWN, key, flags); }
  static void SetShift(bool down) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  std::wstring Focused() {
    CBaseElementCtl* e = window_->keyboard().focused();
    return e ? e->id() : L"(none)";
  }
  void FocusOn(const wchar_t* id) { window_->keyboard().SetFocus(window_->FindElement(id)); }

  std::unique_ptr<CTransWindow> window_;
};

TEST_F(KeyboardAccessTest, TabWalksTheShownScreenInDocumentOrderAndWraps) {
  EXPECT_EQ(Focused(), L"ok") << "a screen starts on its default button";
  std::vector<std::wstring> forward;
  for (int i = 0; i < 5; ++i) {
    Key(VK_TAB);
    forward.push_back(Focused());
  }
  // "off" is disabled, the texts take no focus, "next" is on the hidden screen.
  EXPECT_EQ(forward, (std::vector<std::wstring>{L"id_edit_installpath", L"id_close", L"box", L"lnk",
                                                L"ok"}));
  SetShift(true);
  Key(VK_TAB);
  EXPECT_EQ(Focused(), L"lnk");
  SetShift(false);

  // Another screen: the focus goes to its default button.
  window_->FindElement(L"p1")->SetVisible(false);
  window_->FindElement(L"p2")->SetVisible(true);
  Pump();
  EXPECT_EQ(Focused(), L"next");
  // The focused element disabled: back to the default (none is focusable
  // on this screen but "next", so the first focusable).
  window_->FindElement(L"next")->SetEnabled(false);
  window_->Invalidate();
  Pump();
  EXPECT_EQ(Focused(), L"id_close");
}

TEST_F(KeyboardAccessTest, KeysActAsClicksWithTheSameNotifications) {
  struct Case {
    const wchar_t* focus;
    UINT key;
    std::vector<std::pair<UINT, std::wstring>> posted;
  } cases[] = {
      {L"ok", VK_SPACE, {{kMsgClick, L"ok"}}},
      {L"ok", VK_RETURN, {{kMsgClick, L"ok"}}},
      {L"lnk", VK_RETURN, {{kMsgClick, L"lnk"}}},
      // Space toggles a check box as a press and release do: changed, click.
      {L"box", VK_SPACE, {{kMsgChanged, L"box"}, {kMsgClick, L"box"}}},
      // Enter on a check box is the screen's default button.
      {L"box", VK_RETURN, {{kMsgClick, L"ok"}}},
      // Enter on the path field confirms it.
      {L"id_edit_installpath", VK_RETURN, {{kMsgEnter, L"id_edit_installpath"}}},
      // Without an escape handler, Escape is the cancel button.
      {L"lnk", VK_ESCAPE, {{kMsgClick, L"id_close"}}},
  };
  window_->keyboard().SetCancelButtons({L"id_close"});
  auto* box = static_cast<CCheckBoxCtl*>(window_->FindElement(L"box"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "focus " << std::string(c.focus, c.focus + wcslen(c.focus))
                                    << " key " << c.key);
    FocusOn(c.focus);
    const bool was_checked = box->checked();
    Key(c.key);
    std::vector<std::pair<UINT, std::wstring>> posted;
    for (const Notice& n : Drain()) posted.emplace_back(n.message, n.id);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(box->checked(), was_checked != (c.key == VK_SPACE && c.focus == std::wstring(L"box")));
    // A held key repeats: it acts once.
    Key(c.key, 1 | (1 << 30));
    EXPECT_TRUE(Drain().empty());
  }
  int escapes = 0;
  window_->keyboard().SetEscapeHandler([&] { ++escapes; });
  Key(VK_ESCAPE);
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(Drain().empty()) << "the handler replaces the cancel button";
}

TEST_F(KeyboardAccessTest, FocusMarkIsDrawnOnceTheKeyboardIsUsedAndFollowsTheFocus) {
  const PaintSurface* surface = window_->layered_surface();
  ASSERT_NE(surface, nullptr);
  auto alpha = [&](const wchar_t* id) {
    Pump();
    RECT r = window_->FindElement(id)->GetRect();
    // The mark's left edge, two pixels outside the element.
    const int x = r.left - 2, y = (r.top + r.bottom) / 2;
    return surface->bits()[(static_cast<size_t>(y) * surface->width() + x) * 4 + 3];
  };
  EXPECT_EQ(alpha(L"ok"), 0) << "no mark before the keyboard is used";
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_TAB);  // to the check box
  ASSERT_EQ(Focused(), L"box");
  EXPECT_EQ(alpha(L"box"), 255);
  Key(VK_TAB);
  ASSERT_EQ(Focused(), L"lnk");
  EXPECT_EQ(alpha(L"lnk"), 255);
  EXPECT_EQ(alpha(L"box"), 0) << "the mark stayed where the focus was";
  std::vector<uint8_t> rgba;
  const uint8_t* bits = surface->bits();
  for (int i = 0; i < surface->width() * surface->height(); ++i) {
    // Premultiplied BGRA to straight RGBA, over black for a visible picture.
    rgba.insert(rgba.end(), {bits[i * 4 + 2], bits[i * 4 + 1], bits[i * 4], 255});
  }
  // For a person to look at: build/x64/ui_render/focus_mark.png.
  ::CreateDirectoryW(L"ui_render", nullptr);
  std::ofstream(".\\ui_render\\focus_mark.png", std::ios::binary)
      << EncodePngRgba(rgba, surface->width(), surface->height());
}

TEST_F(KeyboardAccessTest, AccessibleTreeNamesRolesStatesAndLocations) {
  util::ScopedComInit com;
  static_cast<CProgressCtl*>(window_->FindElement(L"bar"))->SetValue(0.45f);
  ::SetFocus(window_->hwnd());
  Pump();
  const std::wstring expected =
      L"dialog \"Fixture\" [focusable] 0,0 300x240\n"
      L"  push button \"Close\" [focusable] 270,4 24x24 action=\"Press\"\n"
      L"  check button \"Agree\" [focusable] 10,40 120x20 action=\"Check\"\n"
      L"  link \"Terms\" [focusable,linked] 140,40 80x20 action=\"Jump\"\n"
      L"  grouping \"\" [] 0,70 300x120\n"
      L"    push button \"OK\" [focused,focusable] 10,80 80x30 action=\"Press\"\n"
      L"    push button \"Off\" [unavailable,focusable] 100,80 80x30 action=\"Press\"\n"
      L"    text \"Install folder\" [focusable] 10,120 200x24 value=\"C:\\Vyn\" action=\"Edit\"\n"
      L"    static text \"Status\" [readonly] 10,150 200x16\n"
      L"    progress bar \"\" [readonly] 10,170 200x10 value=\"45.0%\"\n";
  EXPECT_EQ(DumpAccessibleTree(window_->hwnd()), expected);

  // The default action does what a click does.
  auto* box = static_cast<CCheckBoxCtl*>(window_->FindElement(L"box"));
  EXPECT_TRUE(DoAccessibleDefaultAction(window_->hwnd(), L"Agree"));
  EXPECT_TRUE(box->checked());
  std::vector<std::pair<UINT, std::wstring>> posted;
  for (const Notice& n : Drain()) posted.emplace_back(n.message, n.id);
  EXPECT_EQ(posted, (std::vector<std::pair<UINT, std::wstring>>{{kMsgChanged, L"box"}, {kMsgClick, L"box"}}));
  EXPECT_NE(DumpAccessibleTree(window_->hwnd()).find(L"check button \"Agree\" [checked,focusable] 10,40 120x20 action=\"Uncheck\""),
            std::wstring::npos);
  EXPECT_FALSE(DoAccessibleDefaultAction(window_->hwnd(), L"Off")) << "a disabled button refuses";
  EXPECT_TRUE(Drain().empty());
}

// A check box drawn without words is named by the text that starts where it
// ends on its row (the English agreement box and its licence link); one with
// nothing close beside it, or text on another row, stays unnamed.
TEST_F(KeyboardAccessTest, WordlessCheckBoxIsNamedByTheTextBesideIt) {
  util::ScopedComInit com;
  constexpr char kBoxes[] = R"(<window style="2248146944" width="300" height="120" title="Boxes">
  <checkbox id="agree" left="10" top="10" width="20" height="24"/>
  <link id="far" left="150" top="10" width="100" height="24" title="Far away"/>
  <link id="terms" left="34" top="10" width="100" height="24" title="I accept the terms"/>
  <checkbox id="lone" left="10" top="50" width="20" height="24"/>
  <static id="below" left="34" top="80" width="100" height="16" title="Another row"/>
</window>)";
  CTransWindow boxes;
  ASSERT_TRUE(boxes.CreateFromUtf8(kBoxes, nullptr));
  Pump();
  const std::wstring tree = DumpAccessibleTree(boxes.hwnd());
  EXPECT_EQ(tree.find(L"check button \"I accept the terms\""), tree.find(L"check button")) << tree;
  EXPECT_NE(tree.find(L"check button \"\" [focusable] 10,50 20x24"), std::wstring::npos) << tree;
  EXPECT_TRUE(DoAccessibleDefaultAction(boxes.hwnd(), L"I accept the terms"));
  EXPECT_TRUE(static_cast<CCheckBoxCtl*>(boxes.FindElement(L"agree"))->checked());
}

// Events a screen reader hears, caught by a hook in this process.
std::vector<std::pair<DWORD, std::wstring>>* g_events = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (!g_events || object != OBJID_CLIENT) return;
  IAccessible* source = nullptr;
  VARIANT id;
  ::VariantInit(&id);
  if (FAILED(::AccessibleObjectFromEvent(window, object, child, &source, &id))) return;
  BSTR text = nullptr;
  if (event == EVENT_OBJECT_VALUECHANGE)
    source->get_accValue(id, &text);
  else
    source->get_accName(id, &text);
  g_events->emplace_back(event, text ? std::wstring(text) : L"");
  if (text) ::SysFreeString(text);
  source->Release();
}

TEST_F(KeyboardAccessTest, ChangesAreToldAsEvents) {
  util::ScopedComInit com;
  std::vector<std::pair<DWORD, std::wstring>> events;
  g_events = &events;
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr,
                                         OnEvent, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  CBaseElementCtl* status = window_->FindElement(L"txt");
  status->SetTitle(L"Installing");
  status->Invalidate();
  auto* bar = static_cast<CProgressCtl*>(window_->FindElement(L"bar"));
  for (float v : {0.1f, 0.2f, 0.3f}) {
    bar->SetValue(v);
    Pump();
  }
  // The last value is told even when it came within the interval.
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 3 * kValueEventIntervalMs) {
    Pump();
    ::Sleep(10);
  }
  ::UnhookWinEvent(hook);
  g_events = nullptr;
  auto has = [&](DWORD event, const std::wstring& text) {
    for (const auto& e : events)
      if (e.first == event && e.second == text) return true;
    return false;
  };
  EXPECT_TRUE(has(EVENT_OBJECT_NAMECHANGE, L"Installing"));
  ASSERT_FALSE(events.empty());
  std::wstring last_value;
  for (const auto& e : events)
    if (e.first == EVENT_OBJECT_VALUECHANGE) last_value = e.second;
  EXPECT_EQ(last_value, L"30.0%");
}

}  // namespace
}  // namespace ui
