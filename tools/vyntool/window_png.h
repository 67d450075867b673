// What `vyntool render` and `vyntool screen` share: the drawing resources
// around a command, element states set through the real input path, and a
// created window's layered-window pixels as a PNG.
#ifndef VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_
#define VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_

#include <windows.h>

#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "tools/vyntool/command.h"
#include "ui/controls/base_element.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/controls/element_list.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "ui/controls/progress_ctl.h"
#include "ui/controls/tab_ctl.h"
#include "ui/window/trans_window.h"
#include "ui/window/window_dpi.h"
#include "util/text_convert.h"

namespace vyntool {

// Starts and stops the drawing resources around one command.
struct DrawingResources {
  DrawingResources() { ui::CGDIResource::Instance().Start(L""); }
  ~DrawingResources() { ui::CGDIResource::Instance().Stop(); }
};

// Takes "--dpi N" (anywhere in |args|) and makes every window of the
// command draw at N; without it they draw at 96 whatever the system's DPI,
// so the tool's pictures and dumps are the same on every machine. False
// (after printing why) for a value that is not a DPI from 48 to 960.
inline bool TakeDpiOption(Args& args) {
  int dpi = 96;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != L"--dpi") continue;
    wchar_t* end = nullptr;
    const long value = i + 1 < args.size() ? std::wcstol(args[i + 1].c_str(), &end, 10) : 0;
    if (i + 1 >= args.size() || args[i + 1].empty() || *end || value < 48 || value > 960) {
      PrintError("--dpi takes a DPI from 48 to 960 (96 is 100 %)");
      return false;
    }
    dpi = static_cast<int>(value);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  ui::SetDpiOverride(dpi);
  return true;
}

// Paints |window| as its layered repaint does (the whole client area into
// a premultiplied DIB) and writes the straight-alpha pixels to |path|.
// False when the window has no paintable size or the file cannot be written.
inline bool WriteWindowPng(ui::CTransWindow& window, const std::wstring& path) {
  RECT client = {};
  ::GetClientRect(window.hwnd(), &client);
  ui::PaintSurface surface(client.right, client.bottom);
  if (!surface.valid()) return false;
  window.PaintContent(surface.dc(), surface.width(), surface.height());
  ::GdiFlush();
  auto rgba = ui::PremultipliedBgraToRgba(surface.bits(), surface.width(), surface.height());
  std::string png = ui::EncodePngRgba(rgba, surface.width(), surface.height());
  std::ofstream out(path.c_str(), std::ios::binary);
  out << png;
  return out.good() && !png.empty();
}

// Applies one "--state KIND:ARG" (hover:ID, pressed:ID, disabled:ID,
// checked:ID, focus:ID, badge:ID, progress:F) through the element's real input path where
// there is one (hover and press are window messages). False for a bad
// state or an unknown element (printed).
inline bool ApplyState(ui::CTransWindow& window, const std::wstring& state) {
  size_t colon = state.find(L':');
  if (colon == std::wstring::npos) return false;
  std::wstring kind = state.substr(0, colon), arg = state.substr(colon + 1);
  if (kind == L"progress") {
    float value = std::wcstof(arg.c_str(), nullptr);
    std::vector<ui::ElementList*> lists = {window.children()};
    for (size_t i = 0; i < lists.size(); ++i)
      for (const auto& e : lists[i]->elements()) {
        if (auto* bar = dynamic_cast<ui::CProgressCtl*>(e.get())) bar->SetValue(value);
        if (ui::ElementList* inner = e->children()) lists.push_back(inner);
      }
    return true;
  }
  ui::CBaseElementCtl* element = window.FindElement(arg);
  // The window's lookup enters panels only; tabs sit in tab lists.
  std::vector<ui::ElementList*> lists = {window.children()};
  for (size_t i = 0; i < lists.size() && !element; ++i)
    for (const auto& e : lists[i]->elements()) {
      if (!element && e->id() == arg) element = e.get();
      if (ui::ElementList* inner = e->children()) lists.push_back(inner);
    }
  if (!element) {
    PrintError("no element " + util::WideToUtf8(arg));
    return false;
  }
  RECT r = element->GetRect();
  LPARAM centre = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (kind == L"hover" || kind == L"pressed") {
    ::SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, centre);
    if (kind == L"pressed") ::SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
    return true;
  }
  if (kind == L"disabled") {
    element->SetEnabled(false);
    return true;
  }
  if (kind == L"focus") {
    ::SendMessageW(window.hwnd(), ui::kMsgFocus, reinterpret_cast<WPARAM>(element), 0);
    return true;
  }
  if (kind == L"badge") {
    auto* tab = dynamic_cast<ui::CTabCtl*>(element);
    if (!tab) return false;
    tab->SetBadge(true);
    return true;
  }
  if (kind == L"checked") {
    auto* box = dynamic_cast<ui::CCheckBoxCtl*>(element);
    if (!box) return false;
    box->SetChecked(true);
    return true;
  }
  return false;
}

}  // namespace vyntool

#endif  // VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_
