// What `vyntool render` and `vyntool screen` share: the drawing resources
// around a command, and a created window's layered-window pixels as a PNG.
#ifndef VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_
#define VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_

#include <windows.h>

#include <fstream>
#include <string>

#include "ui/gdi_resource.h"
#include "ui/paint_surface.h"
#include "ui/png_writer.h"
#include "ui/trans_window.h"

namespace vyntool {

// Starts and stops the drawing resources around one command.
struct DrawingResources {
  DrawingResources() { ui::CGDIResource::Instance().Start(L""); }
  ~DrawingResources() { ui::CGDIResource::Instance().Stop(); }
};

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

}  // namespace vyntool

#endif  // VYN_TOOLS_VYNTOOL_WINDOW_PNG_H_
