// The field kinds and the rest of the control set on real (hidden, and for
// the rich edit and the 16-bit display, shown) windows loaded from the
// fixture descriptions: native edits and Tab order, the numeric field's
// keys and caret ticks, the tree and wheel routing, the rich edit's popup,
// tab badges, the notification-area icon, and painting without layered
// windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/edit_ctl.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/num_edit_ctl.h"
#include "ui/drawing/paint_surface.h"
#include "ui/controls/rich_edit_ctl.h"
#include "ui/controls/tab_ctl.h"
#include "ui/window/task_icon.h"
#include "ui/window/trans_window.h"
#include "ui/controls/tree_ctl.h"
#include "ui/window/window_dpi.h"

namespace ui {
namespace {

class ControlsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CGDIResource::Instance().Start(L""); }
  static void TearDownTestSuite() { CGDIResource::Instance().Stop(); }

  void SetUp() override {
    window_ = std::make_unique<CTransWindow>();
    ASSERT_TRUE(window_->CreateFromResource(nullptr, L"UI_EDITORS", nullptr));
    hwnd_ = window_->hwnd();
    Pump();  // the first layered repaint
  }
  void TearDown() override { SetDisplayBitsForTesting(0); }

  template <typename T>
  T* Find(const wchar_t* id) {
    CBaseElementCtl* found = window_->FindElement(id);
    // Tabs live in a tab list, which the window's lookup does not enter.
    if (!found)
      if (auto* tabs = window_->FindElement(L"id_tabs"))
        found = tabs->children()->FindById(id);
    return dynamic_cast<T*>(found);
  }
  static void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  bool TakePosted(UINT message) {
    MSG msg;
    bool any = false;
    while (::PeekMessageW(&msg, hwnd_, message, message, PM_REMOVE)) any = true;
    return any;
  }
  static LPARAM Centre(const CBaseElementCtl* e) {
    RECT r = e->GetRect();
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
  }

  std::unique_ptr<CTransWindow> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(ControlsTest, EditFieldsHostNativeEditsThatFollowTheElement) {
  auto* edit = Find<CEditCtl>(L"id_edit");
  auto* password = Find<CEditCtl>(L"id_password");
  auto* search = Find<CSimEditCtl>(L"id_search");
  ASSERT_TRUE(edit && password && search);
  ASSERT_TRUE(edit->edit() && password->edit() && search->edit());
  const DWORD needed = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(edit->edit(), GWL_STYLE)) & needed, needed);
  EXPECT_FALSE(::GetWindowLongW(edit->edit(), GWL_STYLE) & ES_PASSWORD);
  EXPECT_TRUE(::GetWindowLongW(password->edit(), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(::GetParent(search->edit()), hwnd_);
  EXPECT_EQ(HIWORD(::SendMessageW(search->edit(), EM_GETMARGINS, 0, 0)), 12);

  // Title and native text are one: typed text is the title, a new title
  // is the native text.
  EXPECT_EQ(edit->title(), L"plain text");
  ::SetWindowTextW(edit->edit(), L"typed");
  EXPECT_EQ(edit->title(), L"typed");
  password->SetTitle(L"other");
  EXPECT_EQ(WindowText(password->edit()), L"other");

  // The native edit sits inside the element, after the icon, also for a
  // field in a panel (client coordinates), and moves with it.
  auto placed = [&](CEditCtl* e) {
    RECT r = {};
    ::GetWindowRect(e->edit(), &r);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    RECT box = e->GetRect(), want = e->EditRect();
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_GT(r.left, box.left);
    EXPECT_LT(r.right, box.right);
    EXPECT_GT(r.bottom - r.top, 10);
    return r;
  };
  placed(edit);
  RECT with_icon = placed(password);
  EXPECT_GE(with_icon.left, password->left() + 4 + 14);  // SMALLICON is 14 wide
  placed(search);
  window_->FindElement(L"id_panel")->SetPosSize(200, 130, 180, 160);
  RECT moved = placed(search);
  EXPECT_EQ(moved.left, 204);
  search->SetVisible(false);
  EXPECT_FALSE(::GetWindowLongW(search->edit(), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(ControlsTest, EnterPostsAndTabMovesByTabOrder) {
  auto* edit = Find<CEditCtl>(L"id_edit");          // tab 1
  auto* password = Find<CEditCtl>(L"id_password");  // tab 2
  auto* search = Find<CSimEditCtl>(L"id_search");   // tab 3
  ASSERT_TRUE(edit && password && search);
  Pump();
  ::SendMessageW(edit->edit(), WM_CHAR, VK_RETURN, 0);
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, hwnd_, kMsgEnter, kMsgEnter, PM_REMOVE));
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(static_cast<CBaseElementCtl*>(edit)));
  EXPECT_EQ(WindowText(edit->edit()), L"plain text");  // Enter is not typed

  ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  ::SendMessageW(edit->edit(), WM_CHAR, VK_TAB, 0);
  EXPECT_EQ(::GetFocus(), password->edit());
  ::SendMessageW(password->edit(), WM_CHAR, VK_TAB, 0);
  EXPECT_EQ(::GetFocus(), search->edit());
  ::SendMessageW(search->edit(), WM_CHAR, VK_TAB, 0);  // the last wraps to the first
  EXPECT_EQ(::GetFocus(), edit->edit());
  // A hidden field is passed over.
  password->SetVisible(false);
  ::SendMessageW(edit->edit(), WM_CHAR, VK_TAB, 0);
  EXPECT_EQ(::GetFocus(), search->edit());
  ::ShowWindow(hwnd_, SW_HIDE);
}

TEST_F(ControlsTest, NumericFieldTakesDigitsWhenFocusedAndBlinksOnCaretTicks) {
  auto* number = Find<CDUINumEdit>(L"id_number");
  auto* framed = Find<CDUINumEdit>(L"id_framed");
  ASSERT_TRUE(number && framed);
  EXPECT_EQ(number->title(), L"123");  // the description's "12a3", digits only
  ::SendMessageW(hwnd_, WM_KEYDOWN, '4', 0);
  EXPECT_EQ(number->title(), L"123");  // not focused yet

  // A press focuses it (through the window) and starts the caret.
  ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, Centre(number));
  Pump();
  ASSERT_TRUE(number->focused());
  EXPECT_TRUE(number->caret());
  EXPECT_TRUE(number->caret_shown());
  EXPECT_FALSE(framed->caret());

  // Ticks of timer 512 reach it inside its panel, toggle the caret and
  // repaint; other timers and unfocused fields do not blink.
  TakePosted(kMsgLayeredPaint);
  ::SendMessageW(hwnd_, WM_TIMER, kCaretTimerId, 0);
  EXPECT_FALSE(number->caret_shown());
  EXPECT_TRUE(TakePosted(kMsgLayeredPaint));
  ::SendMessageW(hwnd_, WM_TIMER, kCaretTimerId, 0);
  EXPECT_TRUE(number->caret_shown());
  ::SendMessageW(hwnd_, WM_TIMER, kAnimationTimerId, 0);
  EXPECT_TRUE(number->caret_shown());
  EXPECT_FALSE(framed->caret_shown());
  // A hidden panel's fields get no ticks.
  window_->FindElement(L"id_panel")->SetVisible(false);
  ::SendMessageW(hwnd_, WM_TIMER, kCaretTimerId, 0);
  EXPECT_TRUE(number->caret_shown());
  window_->FindElement(L"id_panel")->SetVisible(true);

  // Keys: digits from both rows, Backspace, a cap of nine digits, Delete.
  struct { UINT key; const wchar_t* after; } keys[] = {
      {'4', L"1234"}, {VK_NUMPAD5, L"12345"}, {'X', L"12345"}, {VK_BACK, L"1234"},
      {'5', L"12345"}, {'6', L"123456"}, {'7', L"1234567"}, {'8', L"12345678"},
      {'9', L"123456789"}, {'0', L"123456789"}};
  for (const auto& k : keys) {
    ::SendMessageW(hwnd_, WM_KEYDOWN, k.key, 0);
    EXPECT_EQ(number->title(), k.after) << k.key;
  }
  EXPECT_EQ(number->value(), 123456789);
  EXPECT_TRUE(TakePosted(kMsgChanged));
  ::SendMessageW(hwnd_, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(number->value(), 0);

  // The focus moves to the other field: only that one blinks now.
  ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, Centre(framed));
  Pump();
  EXPECT_FALSE(number->focused());
  EXPECT_FALSE(number->caret());
  EXPECT_TRUE(framed->caret_shown());
  ::SendMessageW(hwnd_, WM_TIMER, kCaretTimerId, 0);
  EXPECT_FALSE(framed->caret_shown());
  EXPECT_FALSE(number->caret_shown());
}

TEST_F(ControlsTest, WheelScrollsTheTreeUnderThePointerOnly) {
  auto* tree = Find<CTreeCtl>(L"id_tree");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->type_name(), L"DUITree");
  EXPECT_EQ(tree->root()->text(), L"root");
  for (int i = 0; i < 30; ++i) tree->root()->AddChild(L"node " + std::to_wstring(i));
  tree->Changed();
  // The window is not at the screen's origin: the wheel's screen point is
  // converted to client coordinates.
  ::SetWindowPos(hwnd_, nullptr, 130, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto wheel = [&](int delta, int client_x, int client_y) {
    POINT p = {client_x, client_y};
    ::ClientToScreen(hwnd_, &p);
    ::SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(p.x, p.y));
  };
  RECT r = tree->GetRect();
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  struct { int delta, x, y, first_row; } cases[] = {
      {-120, x, y, 3},                 // one notch down: three rows
      {-120, r.right + 5, y, 3},       // beside the tree: nothing
      {-120, x, r.bottom + 5, 3},      // below it
      {240, x, y, 0},                  // up past the top: clamped
      {-120 * 20, x, y, 25},           // far down: 30 rows, 5 fit
      {-120, r.right, r.bottom, 25},   // the inclusive corner hits, but no further rows
  };
  for (const auto& c : cases) {
    wheel(c.delta, c.x, c.y);
    EXPECT_EQ(tree->first_row(), c.first_row) << c.delta << " at " << c.x << "," << c.y;
  }

  // A press on a row selects it, toggles it and posts a click.
  wheel(120 * 20, x, y);
  CDUITreeNode* parent = tree->root()->children()[1].get();
  parent->AddChild(L"child");
  tree->Changed();
  EXPECT_EQ(tree->VisibleRows().size(), 31u);
  ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, r.top + 25));
  EXPECT_EQ(tree->selected(), parent);
  EXPECT_FALSE(parent->expanded());
  EXPECT_EQ(tree->VisibleRows().size(), 30u);
  EXPECT_TRUE(TakePosted(kMsgClick));
  PaintSurface surface(420, 300);
  window_->PaintContent(surface.dc(), 420, 300);
}

TEST_F(ControlsTest, RichEditPopupFollowsTheElementAndTheWindow) {
  auto* rich = Find<CRichEditCtl>(L"id_rich");
  ASSERT_NE(rich, nullptr);
  ASSERT_NE(rich->popup(), nullptr) << "Riched20.dll";
  EXPECT_EQ(::GetWindow(rich->popup(), GW_OWNER), hwnd_);
  EXPECT_EQ(rich->title(), L"Rich text");
  rich->SetTitle(L"Other text");
  EXPECT_EQ(WindowText(rich->edit()), L"Other text");
  EXPECT_FALSE(::IsWindowVisible(rich->popup()));  // the window is hidden

  auto expect_over = [&] {
    POINT origin = {rich->left(), rich->top()};
    ::ClientToScreen(hwnd_, &origin);
    RECT r = {};
    ::GetWindowRect(rich->popup(), &r);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_EQ(r.right - r.left, rich->width());
    EXPECT_EQ(r.bottom - r.top, rich->height());
  };
  ::SetWindowPos(hwnd_, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Pump();
  EXPECT_TRUE(::IsWindowVisible(rich->popup()));
  expect_over();
  ::SetWindowPos(hwnd_, nullptr, 90, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  expect_over();
  rich->SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(rich->popup()));
  rich->SetVisible(true);
  ::ShowWindow(hwnd_, SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(rich->popup()));
}

TEST_F(ControlsTest, TabBadgeShowsInTheTabsCorner) {
  auto* tab = Find<CTabCtl>(L"id_tab2");
  ASSERT_NE(tab, nullptr);
  RECT r = tab->GetRect();
  auto corner_red = [&] {
    PaintSurface surface(420, 300);
    window_->PaintContent(surface.dc(), 420, 300);
    ::GdiFlush();
    const uint8_t* p = surface.bits() + ((r.top + 4) * 420 + (r.right - 5)) * 4;  // B, G, R, A
    return p[2] > 200 && p[1] < 100 && p[0] < 100;
  };
  EXPECT_FALSE(corner_red());
  TakePosted(kMsgLayeredPaint);
  tab->SetBadge(true);
  EXPECT_TRUE(TakePosted(kMsgLayeredPaint));
  EXPECT_TRUE(corner_red());
  tab->SetBadge(true);  // unchanged: no repaint
  EXPECT_FALSE(TakePosted(kMsgLayeredPaint));
  tab->SetBadge(false);
  EXPECT_FALSE(corner_red());
}

// The same window at 96 and 192 DPI: the native edits' places, fonts and
// margins, the rich edit's popup, the tree's rows (pressed by pixel) and
// the tab badge follow the scale; nothing stays at 96-DPI pixels.
TEST_F(ControlsTest, FieldsTreeAndTabsScaleWithTheDpi) {
  struct Measured {
    RECT edit, icon_edit, popup;
    LONG font_height;
    int margin;
  } at[2] = {};
  const int dpis[2] = {96, 192};
  for (int i = 0; i < 2; ++i) {
    const int dpi = dpis[i];
    SetDpiOverride(dpi);
    CTransWindow window;
    ASSERT_TRUE(window.CreateFromResource(nullptr, L"UI_EDITORS", nullptr)) << dpi;
    HWND hwnd = window.hwnd();
    auto client_rect = [&](HWND child) {
      RECT r = {};
      ::GetWindowRect(child, &r);
      ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    auto* edit = dynamic_cast<CEditCtl*>(window.FindElement(L"id_edit"));
    auto* password = dynamic_cast<CEditCtl*>(window.FindElement(L"id_password"));
    auto* search = dynamic_cast<CEditCtl*>(window.FindElement(L"id_search"));
    auto* rich = dynamic_cast<CRichEditCtl*>(window.FindElement(L"id_rich"));
    ASSERT_TRUE(edit && password && search && rich && rich->popup()) << dpi;
    at[i].edit = client_rect(edit->edit());
    at[i].icon_edit = client_rect(password->edit());
    at[i].popup = client_rect(rich->popup());
    LOGFONTW font = {};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(edit->edit(), WM_GETFONT, 0, 0)), sizeof(font), &font);
    at[i].font_height = font.lfHeight;
    at[i].margin = HIWORD(::SendMessageW(search->edit(), EM_GETMARGINS, 0, 0));

    // The third row of the tree, pressed a few pixels into it.
    auto* tree = dynamic_cast<CTreeCtl*>(window.FindElement(L"id_tree"));
    for (int n = 0; n < 4; ++n) tree->root()->AddChild(L"node " + std::to_wstring(n));
    tree->Changed();
    const RECT t = tree->GetRect();
    const int row = ScaleToDpi(CTreeCtl::kRowHeight, dpi);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.left + 10, t.top + 2 * row + 3));
    EXPECT_EQ(tree->selected(), tree->root()->children()[2].get()) << dpi;
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.left + 10, t.top + 2 * row - 2));
    EXPECT_EQ(tree->selected(), tree->root()->children()[1].get()) << dpi;

    // The badge in the tab's scaled corner.
    auto* tab = dynamic_cast<CTabCtl*>(window.FindElement(L"id_tabs")->children()->FindById(L"id_tab2"));
    tab->SetBadge(true);
    const RECT r = tab->GetRect();
    const int w = ScaleToDpi(420, dpi), h = ScaleToDpi(300, dpi);
    PaintSurface surface(w, h);
    window.PaintContent(surface.dc(), w, h);
    ::GdiFlush();
    const uint8_t* p = surface.bits() + ((r.top + ScaleToDpi(4, dpi)) * w + (r.right - ScaleToDpi(5, dpi))) * 4;
    EXPECT_TRUE(p[2] > 200 && p[1] < 100 && p[0] < 100) << dpi;
  }
  SetDpiOverride(0);
  auto doubled = [](const RECT& small, const RECT& big) {
    return big.left == 2 * small.left && big.top == 2 * small.top && big.right == 2 * small.right &&
           big.bottom == 2 * small.bottom;
  };
  EXPECT_TRUE(doubled(at[0].edit, at[1].edit));
  EXPECT_TRUE(doubled(at[0].icon_edit, at[1].icon_edit));
  EXPECT_EQ(at[1].popup.right - at[1].popup.left, 2 * (at[0].popup.right - at[0].popup.left));
  EXPECT_EQ(at[1].popup.bottom - at[1].popup.top, 2 * (at[0].popup.bottom - at[0].popup.top));
  EXPECT_EQ(at[1].font_height, ScaleToDpi(at[0].font_height, 192));
  EXPECT_EQ(at[0].margin, 12);
  EXPECT_EQ(at[1].margin, 24);
}

// Painting without a 32-bit display: the window is never made layered,
// element changes invalidate it, and WM_PAINT draws it on the screen.
TEST_F(ControlsTest, SixteenBitDisplayPaintsThroughWmPaint) {
  if (::GetSystemMetrics(SM_CXSCREEN) < 640) GTEST_SKIP() << "no display";
  SetDisplayBitsForTesting(16);
  CTransWindow window;
  ASSERT_TRUE(window.CreateFromResource(nullptr, L"UI_CLICK", nullptr));
  HWND hwnd = window.hwnd();
  EXPECT_FALSE(window.layered_painting());
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::UpdateWindow(hwnd);
  // An element's change: a whole-window invalidation, no layered push.
  ::ValidateRect(hwnd, nullptr);
  window.FindElement(L"id_count")->SetEnabled(false);
  Pump();
  EXPECT_EQ(window.layered_paint_count(), 0);
  EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  ::UpdateWindow(hwnd);
  Pump();

  // What the screen shows: the frame's colour inside the window, the
  // disabled (grey) frame of the Count button's strip. The X server shows
  // the drawing a moment after it was made: the pixels are read until both
  // show what is checked (or 3 s passed), then checked.
  RECT wr = {};
  ::GetWindowRect(hwnd, &wr);
  auto screen = [&](int x, int y) {
    HDC dc = ::GetDC(nullptr);
    COLORREF c = ::GetPixel(dc, wr.left + x, wr.top + y);
    ::ReleaseDC(nullptr, dc);
    return c;
  };
  auto close_to = [](COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) < 24 && std::abs(GetGValue(c) - g) < 24 &&
           std::abs(GetBValue(c) - b) < 24;
  };
  COLORREF frame = 0, button = 0;
  for (int waited = 0; waited <= 3000; waited += 20) {
    Pump();
    frame = screen(200, 140);
    button = screen(30, 64);
    if (close_to(frame, 0x2A, 0x2D, 0x37) && close_to(button, 0x80, 0x80, 0x80)) break;
    ::Sleep(20);
  }
  EXPECT_TRUE(close_to(frame, 0x2A, 0x2D, 0x37)) << std::hex << frame;
  EXPECT_TRUE(close_to(button, 0x80, 0x80, 0x80)) << std::hex << button;
  ::ShowWindow(hwnd, SW_HIDE);
}

TEST(TaskIconTest, AddsOnlyWhatTheNotificationAreaTakesAndRoutesClicks) {
  struct Call { DWORD message; UINT flags; UINT callback; std::wstring tip; HICON icon; };
  std::vector<Call> calls;
  auto recorder = [&](DWORD m, NOTIFYICONDATAW* d) {
    calls.push_back({m, d->uFlags, d->uCallbackMessage, d->szTip, d->hIcon});
    return TRUE;
  };
  HWND owner = reinterpret_cast<HWND>(0x1234);
  HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION), other = ::LoadIconW(nullptr, IDI_WARNING);
  const std::wstring tip63(63, L'x'), tip64(64, L'x');
  {
    CDUITaskIcon old_system(recorder, 3);
    EXPECT_FALSE(old_system.Add(owner, 1, WM_USER + 1, icon, L"tip"));
    CDUITaskIcon icon_object(recorder, 10);
    EXPECT_FALSE(icon_object.Add(owner, 1, WM_USER, icon, L"tip"));
    EXPECT_FALSE(icon_object.Add(owner, 1, WM_USER + 1, icon, tip64));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(icon_object.SetTip(L"not added"));

    ASSERT_TRUE(icon_object.Add(owner, 7, WM_USER + 1, icon, tip63));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(calls[0].callback, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(calls[0].tip, tip63);
    EXPECT_TRUE(icon_object.SetTip(L"Installing 40%"));
    EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(calls.back().flags, static_cast<UINT>(NIF_TIP));
    EXPECT_EQ(calls.back().tip, L"Installing 40%");
    EXPECT_FALSE(icon_object.SetTip(tip64));
    EXPECT_TRUE(icon_object.Hide());
    EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_DELETE));
    const size_t before = calls.size();
    EXPECT_TRUE(icon_object.SetIcon(other));  // kept for when it shows again
    EXPECT_EQ(calls.size(), before);
    EXPECT_TRUE(icon_object.Show());
    EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls.back().icon, other);
    EXPECT_EQ(calls.back().tip, L"Installing 40%");

    int left = 0, twice = 0, right = 0;
    icon_object.SetLeftUp([&] { ++left; });
    icon_object.SetLeftDoubleClick([&] { ++twice; });
    icon_object.SetRightUp([&] { ++right; });
    EXPECT_TRUE(icon_object.OnMessage(WM_USER + 1, 7, WM_LBUTTONUP));
    EXPECT_TRUE(icon_object.OnMessage(WM_USER + 1, 7, WM_LBUTTONDBLCLK));
    EXPECT_TRUE(icon_object.OnMessage(WM_USER + 1, 7, WM_RBUTTONUP));
    EXPECT_TRUE(icon_object.OnMessage(WM_USER + 1, 7, WM_MOUSEMOVE));
    EXPECT_FALSE(icon_object.OnMessage(WM_USER + 1, 8, WM_LBUTTONUP));  // another icon
    EXPECT_FALSE(icon_object.OnMessage(WM_USER + 2, 7, WM_LBUTTONUP));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(right, 1);
  }
  // Destroyed while shown: deleted from the notification area.
  EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_DELETE));
}

}  // namespace
}  // namespace ui
