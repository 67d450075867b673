// Windows loaded from the fixture descriptions (resources of this test):
// loading rules, routing, hit testing, caption band, regions and the
// controls' notifications on real (hidden) windows; then a shown layered
// window clicked with real input (SendInput), a modal dialog opened from a
// click, and a screenshot of the display.
#include "ui/window/trans_window.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "ui/controls/button_ctl.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/gif_anim.h"
#include "ui/controls/hotkey_ctl.h"
#include "ui/controls/layered_edit_ctl.h"
#include "ui/controls/link_ctl.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "ui/controls/progress_ctl.h"
#include "ui/window/real_click.h"
#include "ui/testdata/run_loop_until.h"
#include "ui/testdata/ui_loop_test.h"
#include "ui/controls/tab_ctl.h"

namespace ui {
namespace {

class TransWindowTest : public UiLoopTest {
 protected:
  static std::unique_ptr<CTransWindow> Load(const wchar_t* resource) {
    auto window = std::make_unique<CTransWindow>();
    if (!window->CreateFromResource(nullptr, resource, nullptr)) return nullptr;
    return window;
  }
  static std::unique_ptr<CTransWindow> LoadText(const std::string& xml) {
    auto window = std::make_unique<CTransWindow>();
    if (!window->CreateFromUtf8(xml, nullptr)) return nullptr;
    return window;
  }
  // Dispatches what is queued for this thread (posted notifications).
  static void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // Takes one queued |message| for |window| off the queue; true if there was one.
  static bool TakePosted(HWND window, UINT message) {
    MSG msg;
    return ::PeekMessageW(&msg, window, message, message, PM_REMOVE) != FALSE;
  }
  static LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

};

TEST_F(TransWindowTest, RefusedDescriptions) {
  EXPECT_EQ(LoadText("<Window width=\"10\" height=\"10\"/>"), nullptr);  // case-sensitive root
  EXPECT_EQ(LoadText("<window width=\"10\""), nullptr);
  EXPECT_EQ(LoadText(""), nullptr);
  EXPECT_EQ(Load(L"UI_NO_SUCH_WINDOW"), nullptr);
  // Nesting deeper than any real window is refused before parsing.
  std::string deep = "<window width=\"10\" height=\"10\">";
  for (int i = 0; i < 5000; ++i) deep += "<panel>";
  for (int i = 0; i < 5000; ++i) deep += "</panel>";
  EXPECT_EQ(LoadText(deep + "</window>"), nullptr);
  // Markup that only looks like a closing tag to a plain scan (text, a
  // quoted value, a comment) closes nothing: refused too, instead of taking
  // the parser a hundred thousand levels down.
  for (const char* level : {"<panel>/>", "<panel a=\"/>\">", "<panel><!-- </panel> -->",
                            "<panel><![CDATA[</panel>]]>"}) {
    std::string hidden = "<window width=\"10\" height=\"10\">";
    for (int i = 0; i < 100000; ++i) hidden += level;
    EXPECT_EQ(LoadText(hidden + "</window>"), nullptr) << level;
  }
}

TEST_F(TransWindowTest, DeepPanelsLoadUpToTheLimit) {
  std::string xml = "<window style=\"2248146944\" width=\"100\" height=\"100\">";
  for (int i = 0; i < 100; ++i) xml += "<panel id=\"p" + std::to_string(i) + "\" left=\"1\" top=\"1\" width=\"90\" height=\"90\">";
  for (int i = 0; i < 100; ++i) xml += "</panel>";
  auto window = LoadText(xml + "</window>");
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->FindElement(L"p0"), nullptr);
  EXPECT_NE(window->FindElement(L"p30"), nullptr);
  EXPECT_EQ(window->FindElement(L"p99"), nullptr);  // below the nesting limit: not loaded
  PaintSurface surface(100, 100);
  window->PaintContent(surface.dc(), 100, 100);
}

TEST_F(TransWindowTest, MalformedDescriptionLoadsWhatItCan) {
  auto window = Load(L"UI_MALFORMED");
  ASSERT_NE(window, nullptr);
  // Attributes glued together are all read.
  CBaseElementCtl* glued = window->FindElement(L"id_glued");
  ASSERT_NE(glued, nullptr);
  EXPECT_EQ(glued->GetRect().left, 10);
  EXPECT_EQ(glued->GetRect().top, 10);
  EXPECT_EQ(glued->width(), 80);
  // A bare "&" stays a literal character.
  auto* link = dynamic_cast<CHyperLinkCtl*>(window->FindElement(L"id_amp"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->url(), L"https://example.invalid/?a=1&fid=2");
  EXPECT_EQ(link->title(), L"Bare & ampersand");
  // Unknown elements go with their subtree; kinds not accepted at a level too.
  EXPECT_EQ(window->FindElement(L"id_unknown"), nullptr);
  EXPECT_EQ(window->FindElement(L"id_inside_unknown"), nullptr);
  EXPECT_EQ(window->FindElement(L"id_radio_at_root"), nullptr);
  EXPECT_EQ(window->FindElement(L"id_tree_in_panel"), nullptr);
  EXPECT_NE(window->FindElement(L"id_radio"), nullptr);
  EXPECT_NE(window->FindElement(L"id_in_panel"), nullptr);
  // Painting with absurd and negative sizes and missing images stays inside.
  PaintSurface surface(320, 200);
  window->PaintContent(surface.dc(), 320, 200);
}

TEST_F(TransWindowTest, HitTestingIsInclusive) {
  auto window = Load(L"UI_LAYOUT");
  ASSERT_NE(window, nullptr);
  CBaseElementCtl* button = window->FindElement(L"id_right");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->left(), 614);  // 652 - 38 after the first WM_SIZE
  EXPECT_TRUE(button->HitTest(614, 10));
  EXPECT_TRUE(button->HitTest(646, 42));
  EXPECT_FALSE(button->HitTest(647, 20));
  EXPECT_FALSE(button->HitTest(620, 43));
}

constexpr char kOverlap[] = R"(<window style="2248146944" width="300" height="200" titleHeight="30">
  <button id="a" left="10" top="50" width="100" height="40"/>
  <button id="b" left="60" top="50" width="100" height="40"/>
</window>)";

TEST_F(TransWindowTest, OverlappingButtonsPressBothClickFirst) {
  auto window = LoadText(kOverlap);
  ASSERT_NE(window, nullptr);
  int clicks_a = 0, clicks_b = 0;
  auto* a = static_cast<CButtonCtl*>(window->FindElement(L"a"));
  auto* b = static_cast<CButtonCtl*>(window->FindElement(L"b"));
  a->SetClickHandler([&] { ++clicks_a; });
  b->SetClickHandler([&] { ++clicks_b; });
  HWND hwnd = window->hwnd();
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(80, 60));
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(80, 60));
  EXPECT_EQ(a->state(), CButtonCtl::kPressed);
  EXPECT_EQ(b->state(), CButtonCtl::kPressed);
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(80, 60));
  EXPECT_EQ(clicks_a, 0);  // handlers run from the posted notification
  Pump();
  EXPECT_EQ(clicks_a, 1);
  EXPECT_EQ(clicks_b, 0);
  // Hover went to the last hit element only.
  EXPECT_EQ(window->children()->hovered(), b);
}

TEST_F(TransWindowTest, PressDragOutAndBackDoesNotClick) {
  auto window = LoadText(kOverlap);
  ASSERT_NE(window, nullptr);
  int clicks = 0;
  auto* a = static_cast<CButtonCtl*>(window->FindElement(L"a"));
  a->SetClickHandler([&] { ++clicks; });
  HWND hwnd = window->hwnd();
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(20, 60));
  EXPECT_EQ(a->state(), CButtonCtl::kHover);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 60));
  ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(20, 150));  // out: disarmed
  EXPECT_EQ(a->state(), CButtonCtl::kNormal);
  ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(20, 60));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(20, 60));
  Pump();
  EXPECT_EQ(clicks, 0);
  // A plain press and release inside clicks; a disabled button never does.
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 60));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(20, 60));
  Pump();
  EXPECT_EQ(clicks, 1);
  a->SetEnabled(false);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 60));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(20, 60));
  Pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TransWindowTest, HoverSetsTipAndCursor) {
  auto window = Load(L"UI_CONTROLS");
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->hwnd();
  CBaseElementCtl* close = window->FindElement(L"id_close");
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  close->SetCursor(hand);
  RECT r = close->GetRect();
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(r.left + 5, r.top + 5));
  EXPECT_EQ(window->children()->hovered(), close);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(hwnd, GCLP_HCURSOR)), hand);
  wchar_t tip[64] = {};
  TOOLINFOW info = {};
  info.cbSize = sizeof(info);
  info.hwnd = hwnd;
  info.uId = reinterpret_cast<UINT_PTR>(hwnd);
  info.lpszText = tip;
  ASSERT_NE(window->tooltip(), nullptr);
  ::SendMessageW(window->tooltip(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(tip, L"Close");
  // Leaving the window clears the hover and the hand.
  ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(window->children()->hovered(), nullptr);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(hwnd, GCLP_HCURSOR)), arrow);
}

TEST_F(TransWindowTest, CheckBoxTogglesOnPressAndClicksOnRelease) {
  auto window = Load(L"UI_CLICK");
  ASSERT_NE(window, nullptr);
  Pump();
  HWND hwnd = window->hwnd();
  auto* box = static_cast<CCheckBoxCtl*>(window->FindElement(L"id_check"));
  ASSERT_NE(box, nullptr);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 130));
  EXPECT_TRUE(box->checked());
  EXPECT_TRUE(TakePosted(hwnd, kMsgChanged));
  EXPECT_FALSE(TakePosted(hwnd, kMsgClick));
  // Released outside: still toggled, no click.
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(300, 200));
  EXPECT_FALSE(TakePosted(hwnd, kMsgClick));
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 130));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(30, 130));
  EXPECT_FALSE(box->checked());
  EXPECT_TRUE(TakePosted(hwnd, kMsgChanged));
  EXPECT_TRUE(TakePosted(hwnd, kMsgClick));
}

// The main installer window runs the "changed" and "enter" handlers from its
// message dispatch; a dialog does not take the notifications.
class MainLikeWindow : public CTransWindowEx<MainLikeWindow> {
 public:
  bool OnExtraMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
};

TEST_F(TransWindowTest, MainWindowDispatchesChangedAndEnter) {
  auto main = std::make_unique<MainLikeWindow>();
  ASSERT_TRUE(main->CreateFromResource(nullptr, L"UI_CLICK", nullptr));
  auto dialog = Load(L"UI_CLICK");
  ASSERT_NE(dialog, nullptr);
  Pump();
  int main_changed = 0, main_enter = 0, dialog_changed = 0;
  CBaseElementCtl* main_box = main->FindElement(L"id_check");
  CBaseElementCtl* dialog_box = dialog->FindElement(L"id_check");
  ASSERT_NE(main_box, nullptr);
  ASSERT_NE(dialog_box, nullptr);
  main_box->SetHandler(kOnChanged, {[&]() { ++main_changed; }, nullptr});
  main_box->SetHandler(kOnEnter, {[&]() { ++main_enter; }, nullptr});
  dialog_box->SetHandler(kOnChanged, {[&]() { ++dialog_changed; }, nullptr});
  // A press toggles the box and reports the change, released inside or not.
  ::SendMessageW(main->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 130));
  ::SendMessageW(main->hwnd(), WM_LBUTTONUP, 0, Point(300, 200));
  ::SendMessageW(dialog->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 130));
  main_box->PostEnter();
  Pump();
  EXPECT_EQ(main_changed, 1);
  EXPECT_EQ(main_enter, 1);
  EXPECT_EQ(dialog_changed, 0);
  // A notification for an element that is not (or no longer) in the window
  // is dropped.
  ::SendMessageW(main->hwnd(), kMsgChanged, reinterpret_cast<WPARAM>(dialog_box), 0);
  EXPECT_EQ(dialog_changed, 0);
  ::DestroyWindow(main->hwnd());
}

TEST_F(TransWindowTest, CaptionBandDrags) {
  auto window = Load(L"UI_CLICK");  // at 100,100; caption band 40; no resize borders
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->hwnd();
  auto hit = [&](int x, int y) { return ::SendMessageW(hwnd, WM_NCHITTEST, 0, Point(x, y)); };
  EXPECT_EQ(hit(150, 103), HTCLIENT);   // the top 4 pixels never drag
  EXPECT_EQ(hit(150, 104), HTCLIENT);
  EXPECT_EQ(hit(150, 105), HTCAPTION);
  EXPECT_EQ(hit(150, 140), HTCAPTION);
  EXPECT_EQ(hit(150, 141), HTCLIENT);
  EXPECT_EQ(hit(130, 170), HTCLIENT);   // over the "Count" button

  auto flat = LoadText(R"(<window style="2248146944" left="0" top="0" width="100" height="100" titleHeight="0"/>)");
  ASSERT_NE(flat, nullptr);
  for (int y = 0; y < 100; y += 3)
    EXPECT_EQ(::SendMessageW(flat->hwnd(), WM_NCHITTEST, 0, Point(50, y)), HTCLIENT) << y;
}

TEST_F(TransWindowTest, RegionAndCentreFlags) {
  struct Case {
    const char* attributes;
    bool region, centred;
  } cases[] = {
      {"", false, false},
      {"roundcorner=\"1\"", true, false},
      {"roundcorner=\"2\"", true, false},  // any nonzero value rounds
      {"center=\"2\"", false, false},      // only exactly 1 centres
      {"center=\"1\"", false, true},
  };
  for (const auto& c : cases) {
    auto window = LoadText(std::string("<window style=\"2248146944\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" ") +
                           c.attributes + "/>");
    ASSERT_NE(window, nullptr) << c.attributes;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(window->hwnd(), region) != ERROR, c.region) << c.attributes;
    ::DeleteObject(region);
    RECT rect = {};
    ::GetWindowRect(window->hwnd(), &rect);
    EXPECT_EQ(rect.left != 0, c.centred) << c.attributes;
  }
}

TEST_F(TransWindowTest, PanelVisibilityReachesAllChildren) {
  auto window = Load(L"UI_LAYOUT");
  ASSERT_NE(window, nullptr);
  CBaseElementCtl* panel = window->FindElement(L"id_panel");
  CBaseElementCtl* child = window->FindElement(L"id_in_panel_right");
  CBaseElementCtl* nested = window->FindElement(L"id_nested_fill");
  child->SetVisible(false);
  panel->SetVisible(false);
  EXPECT_FALSE(nested->visible());
  panel->SetVisible(true);
  EXPECT_TRUE(child->visible());  // hidden before, shown with the panel
  EXPECT_TRUE(nested->visible());
  // Moving the panel moves its children with it.
  const int before = nested->left();
  panel->SetPosSize(panel->left() + 7, panel->top(), panel->width(), panel->height());
  EXPECT_EQ(nested->left(), before + 7);
}

TEST_F(TransWindowTest, LinksOpenOnlyWebAddresses) {
  std::vector<std::wstring> opened;
  CHyperLinkCtl::SetUrlOpenerForTesting([&](const std::wstring& url) { opened.push_back(url); });
  auto window = LoadText(R"(<window style="2248146944" width="300" height="100">
    <link id="web" url="https://example.invalid/a" left="0" top="0" width="50" height="20"/>
    <link id="program" url="calc.exe" left="0" top="30" width="50" height="20"/>
    <link id="file" url="file:///c:/windows/win.ini" left="0" top="60" width="50" height="20"/>
    <link id="none" left="60" top="0" width="50" height="20"/>
  </window>)");
  ASSERT_NE(window, nullptr);
  int handled = 0;
  for (const wchar_t* id : {L"web", L"program", L"file", L"none"}) {
    CBaseElementCtl* link = window->FindElement(id);
    link->SetClickHandler([&] { ++handled; });
    link->FireClick();
  }
  CHyperLinkCtl::SetUrlOpenerForTesting(nullptr);
  EXPECT_EQ(handled, 4);  // the handler runs in every case
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], L"https://example.invalid/a");
}

TEST_F(TransWindowTest, GifAnimationTimer) {
  auto window = LoadText(R"(<window style="2248146944" width="100" height="100">
    <GifAnim id="slow" image="LOADING" left="0" top="0" width="24" height="24"/>
    <GifAnim id="zero" image="ZERODELAY" left="30" top="0" width="24" height="24"/>
    <GifAnim id="missing" image="NO_SUCH_GIF" left="60" top="0" width="24" height="24"/>
  </window>)");
  ASSERT_NE(window, nullptr);
  PaintSurface surface(100, 100);
  window->PaintContent(surface.dc(), 100, 100);
  auto* slow = static_cast<CGifAnim*>(window->FindElement(L"slow"));
  auto* zero = static_cast<CGifAnim*>(window->FindElement(L"zero"));
  auto* missing = static_cast<CGifAnim*>(window->FindElement(L"missing"));
  EXPECT_EQ(slow->frame_count(), 3);
  EXPECT_EQ(slow->interval_ms(), 200);
  EXPECT_EQ(zero->interval_ms(), 100);  // a zero delay animates every 100 ms
  EXPECT_EQ(missing->frame_count(), 0);
  // Each tick advances every animation of the window and wraps.
  for (int i = 0; i < 4; ++i) ::SendMessageW(window->hwnd(), WM_TIMER, kAnimationTimerId, 0);
  EXPECT_EQ(slow->current_frame(), 1);
  EXPECT_EQ(zero->current_frame(), 1);
  // A paint shows the current frame (red, green, blue): also a paint of
  // only part of it, so the picture never mixes two frames.
  auto colour_at = [&](int x, int y) {
    ::GdiFlush();
    const uint8_t* p = surface.bits() + (y * 100 + x) * 4;
    return RGB(p[2], p[1], p[0]);
  };
  surface.Clear();
  window->PaintContent(surface.dc(), 100, 100);
  EXPECT_EQ(colour_at(12, 12), RGB(0x40, 0xE0, 0x40));
  ::SendMessageW(window->hwnd(), WM_TIMER, kAnimationTimerId, 0);
  RECT lower = {0, 12, 100, 100};
  surface.ClearRect(lower);
  ::IntersectClipRect(surface.dc(), 0, 12, 100, 100);
  window->PaintContent(surface.dc(), 100, 100, &lower);
  ::SelectClipRgn(surface.dc(), nullptr);
  EXPECT_EQ(colour_at(12, 20), RGB(0x40, 0x40, 0xE0));
}

TEST_F(TransWindowTest, TabsSelectOnRelease) {
  auto window = Load(L"UI_MORE");
  ASSERT_NE(window, nullptr);
  auto* tabs = static_cast<CTabListCtl*>(window->FindElement(L"id_tabs"));
  ASSERT_NE(tabs, nullptr);
  // A tab list takes only tabs; its type name is not "Panel", so lookups by
  // id do not reach inside it.
  ASSERT_EQ(tabs->children()->elements().size(), 2u);
  EXPECT_EQ(window->FindElement(L"id_tab1"), nullptr);
  std::wstring told;
  tabs->SetHandler(kOnChanged, {nullptr, [&](const std::wstring& id) { told = id; }});
  auto* first = static_cast<CTabCtl*>(tabs->children()->elements()[0].get());
  auto* second = static_cast<CTabCtl*>(tabs->children()->elements()[1].get());
  EXPECT_EQ(second->left(), 20 + 125);  // tab positions are relative to the list
  HWND hwnd = window->hwnd();
  for (CTabCtl* tab : {first, second}) {
    RECT r = tab->GetRect();
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(r.left + 10, r.top + 10));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(r.left + 10, r.top + 10));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(r.left + 10, r.top + 10));
  }
  EXPECT_EQ(told, L"id_tab2");
  EXPECT_EQ(tabs->selected_id(), L"id_tab2");
  EXPECT_TRUE(second->selected());
  EXPECT_FALSE(first->selected());
  EXPECT_EQ(second->state(), CButtonCtl::kPressed);
}

TEST_F(TransWindowTest, HotkeyCapturesWhenFocused) {
  struct {
    unsigned modifiers, key;
    const wchar_t* text;
  } cases[] = {
      {0, 0, L"\x65E0"},
      {kHotkeyCtrl | kHotkeyAlt, 'K', L"Ctrl + Alt + K"},
      {kHotkeyShift, VK_NUMPAD3, L"Shift + Num 3"},
      {0, VK_F5, L"F5"},
      {kHotkeyCtrl, VK_UP, L"Ctrl + Up"},
      {0, '7', L"7"},
      {kHotkeyCtrl, VK_OEM_1, L"\x65E0"},  // keys without a name are not taken
  };
  for (const auto& c : cases) EXPECT_EQ(HotkeyText(c.modifiers, c.key), c.text);

  auto window = Load(L"UI_MORE");
  ASSERT_NE(window, nullptr);
  auto* hotkey = static_cast<CHotkeyCtl*>(window->FindElement(L"id_hotkey"));
  HWND hwnd = window->hwnd();
  ::SendMessageW(hwnd, WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(hotkey->key(), 0u);  // not focused yet
  RECT r = hotkey->GetRect();
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(r.left + 5, r.top + 5));
  Pump();  // the focus notification
  ::SendMessageW(hwnd, WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(hotkey->title(), L"Q");
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_BACK, 0);
  EXPECT_EQ(hotkey->title(), L"\x65E0");
}

TEST_F(TransWindowTest, ProgressText) {
  EXPECT_EQ(CProgressCtl::PercentText(0.375f), L"37.5%");
  EXPECT_EQ(CProgressCtl::PercentText(1.0f), L"100.0%");
  EXPECT_EQ(CProgressCtl::FillWidth(607, 0.375f), 227);
  EXPECT_EQ(CProgressCtl::FillWidth(607, 1.0f), 607);
  CProgressCtl bar(nullptr, false);
  bar.SetValue(7.0f);
  EXPECT_EQ(bar.value(), 1.0f);
  bar.SetValue(-1.0f);
  EXPECT_EQ(bar.value(), 0.0f);
}

TEST_F(TransWindowTest, PathFieldEditorPostsPerCharacter) {
  auto window = Load(L"UI_CONTROLS");
  ASSERT_NE(window, nullptr);
  Pump();
  HWND hwnd = window->hwnd();
  auto* field = static_cast<CLayeredEditCtl*>(window->FindElement(L"id_path"));
  ASSERT_NE(field, nullptr);
  RECT rect = field->GetRect();
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(rect.left + 20, rect.top + 10));
  HWND editor = field->editor();
  ASSERT_NE(editor, nullptr);
  ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (wchar_t ch : {L'D', L':', L'\\', L'x'}) ::SendMessageW(editor, WM_CHAR, ch, 0);
  ::SendMessageW(editor, WM_CHAR, VK_RETURN, 0);
  ::SendMessageW(editor, WM_CHAR, VK_TAB, 0);
  int checks = 0;
  while (TakePosted(hwnd, kMsgCheckPath)) ++checks;
  EXPECT_EQ(checks, 6);  // one per character, Enter and Tab included
  EXPECT_TRUE(TakePosted(hwnd, kMsgEnter));
  EXPECT_EQ(field->Text(), L"D:\\x");
  field->CloseEditor();
  EXPECT_EQ(field->editor(), nullptr);
  EXPECT_EQ(field->title(), L"D:\\x");
}

TEST_F(TransWindowTest, ElementChangesRepaintOnlyTheirPartOnce) {
  if (::GetSystemMetrics(SM_CXSCREEN) < 640) GTEST_SKIP() << "no display";
  auto window = Load(L"UI_CONTROLS");
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window->hwnd(), SW_SHOWNOACTIVATE);
  Pump();
  if (!window->layered_painting()) GTEST_SKIP() << "display is not 32-bit";
  ASSERT_NE(window->layered_surface(), nullptr);
  auto* progress = static_cast<CProgressCtl*>(window->FindElement(L"id_progress"));
  // The animation's ticks would change the GIF between the two pictures
  // compared below; it stays on its first frame.
  ::KillTimer(window->hwnd(), kAnimationTimerId);
  progress->SetValue(0.25f);
  progress->SetValue(0.6f);  // several changes before the repaint: one repaint
  int posted = 0;
  MSG msg;
  while (::PeekMessageW(&msg, window->hwnd(), kMsgLayeredPaint, kMsgLayeredPaint, PM_REMOVE)) {
    EXPECT_EQ(msg.wParam, 1u);  // the dirty part only
    ++posted;
    ::DispatchMessageW(&msg);
  }
  EXPECT_EQ(posted, 1);
  Pump();
  // The kept surface equals a whole repaint of the changed window.
  const PaintSurface* kept = window->layered_surface();
  PaintSurface whole(kept->width(), kept->height());
  window->PaintContent(whole.dc(), whole.width(), whole.height());
  ::GdiFlush();
  int differ = 0;
  RECT where = {10000, 10000, -1, -1};
  for (int i = 0; i < whole.width() * whole.height() * 4; ++i)
    if (std::abs(kept->bits()[i] - whole.bits()[i]) > 2) {
      ++differ;
      const int x = (i / 4) % whole.width(), y = (i / 4) / whole.width();
      where = {std::min<LONG>(where.left, x), std::min<LONG>(where.top, y),
               std::max<LONG>(where.right, x), std::max<LONG>(where.bottom, y)};
    }
  EXPECT_LT(differ, 40) << where.left << "," << where.top << " - " << where.right << ","
                        << where.bottom;
}

// --- real input on a shown layered window -----------------------------------

// Runs the UI loop until |done| or |timeout_ms|.
void RunUntil(base::MessageLoop* loop, const std::function<bool()>& done, int timeout_ms) {
  RunLoopUntil(loop, done, timeout_ms);
}

void MoveAndClick(int x, int y) {
  ui::RealClickAt(x, y);
}

// The screen's pixels in |rect| as opaque RGBA, written to |png_path|.
std::vector<uint8_t> Screenshot(const RECT& rect, const std::string& png_path) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  PaintSurface surface(w, h);
  HDC screen = ::GetDC(nullptr);
  ::BitBlt(surface.dc(), 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  ::GdiFlush();
  std::vector<uint8_t> bgra(surface.bits(), surface.bits() + w * h * 4);
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  auto rgba = PremultipliedBgraToRgba(bgra.data(), w, h);
  std::ofstream(png_path, std::ios::binary) << EncodePngRgba(rgba, w, h);
  return rgba;
}

TEST_F(TransWindowTest, RealWindowTakesRealClicksAndRunsAModalDialog) {
  if (::GetSystemMetrics(SM_CXSCREEN) < 640) GTEST_SKIP() << "no display";
  auto window = Load(L"UI_CLICK");
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window->hwnd(), SW_SHOW);
  RunUntil(loop_, [&] { return window->layered_paint_count() > 0; }, 3000);
  ASSERT_TRUE(window->layered_painting());
  ASSERT_GT(window->layered_paint_count(), 0);

  int counted = 0;
  window->FindElement(L"id_count")->SetClickHandler([&] { ++counted; });
  // The Count button: client (20..180, 60..100), window at (100, 100).
  // The window is shown and painted: the click can come at once.
  const int paints_before_click = window->layered_paint_count();
  std::thread clicker([] { MoveAndClick(200, 180); });
  RunUntil(loop_, [&] { return counted > 0; }, 5000);
  clicker.join();
  EXPECT_EQ(counted, 1);

  // The screen shows the window; the button under the pointer is in its
  // hover frame (lighter blue), the frame's corner outside the region is not
  // the window's colour. The hover frame is pushed after the click's
  // repaints: wait until the count has moved twice (press, release).
  RunUntil(loop_, [&] { return window->layered_paint_count() >= paints_before_click + 2; }, 3000);
  RECT rect = {100, 100, 500, 340};
  auto shot = Screenshot(rect, "ui_real_window.png");
  auto at = [&](int x, int y) {
    const uint8_t* p = &shot[(static_cast<size_t>(y) * 400 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto button = at(40, 90);  // inside the button, off its text
  EXPECT_NEAR(button[0], 0x4A, 12);
  EXPECT_NEAR(button[1], 0x98, 12);
  EXPECT_NEAR(button[2], 0xE8, 12);
  auto frame = at(200, 30);  // the frame's fill
  EXPECT_NEAR(frame[0], 0x2A, 12);
  EXPECT_NEAR(frame[1], 0x2D, 12);
  EXPECT_NEAR(frame[2], 0x37, 12);

  // A click opens a modal dialog; the owner keeps painting while it is open.
  INT_PTR dialog_result = -1;
  int owner_paints_during_modal = 0;
  auto* progress = static_cast<CProgressCtl*>(window->FindElement(L"id_progress"));
  auto dialog_paint = std::make_shared<FirstPaintWatch>();
  std::atomic<bool> progress_moved{false};
  window->FindElement(L"id_modal")->SetClickHandler([&] {
    CTransWindow dialog;
    ASSERT_TRUE(dialog.CreateFromResource(nullptr, L"UI_DIALOG", window->hwnd()));
    WatchFirstPaint(loop_, &dialog, dialog_paint);
    dialog.FindElement(L"id_ok")->SetClickHandler([&] { dialog.EndModal(1); });
    dialog.FindElement(L"id_cancel")->SetClickHandler([&] { dialog.EndModal(2); });
    const int paints_before = window->layered_paint_count();
    // A posted task moves the owner's progress bar while the dialog runs;
    // the dialog is not answered before it has run.
    loop_->PostDelayedTask(base::NewClosureTask([progress, &progress_moved] {
                             progress->SetValue(0.5f);
                             progress_moved = true;
                           }),
                           300 * 1000);
    dialog_result = dialog.RunModal();
    dialog_paint->stop = true;
    owner_paints_during_modal = window->layered_paint_count() - paints_before;
  });
  std::thread clicker2([&] {
    MoveAndClick(380, 180);  // the Dialog button
    // OK in the dialog at (150, 150): client (80, 100). Wait until it shows
    // its first picture and the owner's task has run.
    HWND dialog = nullptr;
    for (int i = 0; i < 400 && !(dialog && dialog_paint->painted && progress_moved); ++i) {
      HWND found = ::FindWindowW(L"VynTransWindow", L"Dialog");
      if (found && ::IsWindowVisible(found)) dialog = found;
      ::Sleep(20);
    }
    if (!dialog) return;
    MoveAndClick(230, 250);
    // Never leave the test hanging in the modal loop if the click was lost.
    for (int i = 0; i < 150 && ::IsWindow(dialog); ++i) ::Sleep(20);
    if (::IsWindow(dialog)) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  RunUntil(loop_, [&] { return dialog_result != -1; }, 10000);
  clicker2.join();
  EXPECT_EQ(dialog_result, 1);
  EXPECT_GE(owner_paints_during_modal, 1);
  EXPECT_EQ(progress->value(), 0.5f);
  EXPECT_TRUE(::IsWindowEnabled(window->hwnd()));
  EXPECT_EQ(base::MessageLoop::LayerCount(), 0);
}

// The tool tip sees the pointer's buttons as well as its moves: the real
// pointer rests on the close button until its tip is up, then a real press
// on the button hides the tip (the button's pressed state proves the press
// was taken).
TEST_F(TransWindowTest, ButtonPressHidesTheTip) {
  if (::GetSystemMetrics(SM_CXSCREEN) < 640) GTEST_SKIP() << "no display";
  auto window = Load(L"UI_CONTROLS");
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window->hwnd(), SW_SHOW);
  RunUntil(loop_, [&] { return window->layered_paint_count() > 0; }, 3000);
  HWND tip = window->tooltip();
  ASSERT_NE(tip, nullptr);
  // The tip stays up on its own for longer than any wait here: only the
  // press can take it down.
  ::SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  RECT frame = {};
  ::GetWindowRect(window->hwnd(), &frame);
  const RECT close = window->FindElement(L"id_close")->GetRect();
  const int x = frame.left + (close.left + close.right) / 2;
  const int y = frame.top + (close.top + close.bottom) / 2;
  std::thread([x, y] { RealMoveTo(x, y); }).join();
  RunUntil(loop_, [&] { return ::IsWindowVisible(tip) != FALSE; }, 10000);
  ASSERT_TRUE(::IsWindowVisible(tip)) << "the tip never came up";
  auto* button = static_cast<CButtonCtl*>(window->FindElement(L"id_close"));
  ASSERT_NE(button->state(), CButtonCtl::kPressed);
  INPUT press = {};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &press, sizeof(press));
  RunUntil(loop_, [&] { return button->state() == CButtonCtl::kPressed; }, 5000);
  ASSERT_EQ(button->state(), CButtonCtl::kPressed) << "the press never reached the button";
  EXPECT_FALSE(::IsWindowVisible(tip));
  press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &press, sizeof(press));
  Pump();
}

}  // namespace
}  // namespace ui
