// The UI toolkit: layout (the element tree after layout), render (the
// layered window's pixels as a PNG, optionally timed).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vyntool/command.h"
#include "tools/vyntool/window_png.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/controls/element_list.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "ui/controls/progress_ctl.h"
#include "ui/controls/tab_ctl.h"
#include "ui/window/trans_window.h"
#include "ui/window/tree_dump.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

// Takes "--module=FILE" (the module whose resources the description and its
// images come from) off the front of |args|. False when the module cannot
// be loaded.
bool TakeModuleOption(Args& args, util::ScopedModule& module) {
  // The option is recognised only as the first argument; when it is absent the function succeeds
  // and leaves |module| empty. The rfind at position 0 is a prefix test.
  const std::wstring prefix = L"--module=";
  if (args.empty() || args[0].rfind(prefix, 0) != 0) return true;
  // The handle is held by the caller's |module|, which is declared before the window, so it
  // outlives the window that loads resources from it.
  module.reset(::LoadLibraryW(args[0].substr(prefix.size()).c_str()));
  if (!module) {
    PrintError("cannot load module " + util::WideToUtf8(args[0].substr(prefix.size())));
    return false;
  }
  // The resource module is switched, and the option removed, only after a successful load; on
  // failure |args| is left unchanged.
  ui::SetResourceModule(module.get());
  args.erase(args.begin());
  return true;
}

// A file's bytes, or a resource of type "xml" of the resource module.
bool CreateWindowFrom(const std::wstring& source, ui::CTransWindow& window) {
  // An existing path that is not a directory is read as a file. Anything else, including a
  // misspelt path, is looked up as a resource name instead.
  DWORD attributes = ::GetFileAttributesW(source.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    std::ifstream file(source.c_str(), std::ios::binary);
    // Reads the whole file as raw bytes, which are handed over as UTF-8 text.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return window.CreateFromUtf8(text, nullptr);
  }
  return window.CreateFromResource(ui::ResourceModule(), source.c_str(), nullptr);
}

// Strict parse: the whole text must be consumed, so "12x" fails because |end| stops at 'x'.
bool ParseInt(const std::wstring& text, int* value) {
  wchar_t* end = nullptr;
  long v = wcstol(text.c_str(), &end, 10);
  // For empty text |end| points at the terminator, so only the explicit empty() check rejects it.
  if (text.empty() || *end) return false;
  *value = static_cast<int>(v);
  return true;
}

int RunLayout(const Args& arguments) {
  Args args = arguments;
  util::ScopedModule module;
  if (!TakeModuleOption(args, module)) return 1;
  if (!TakeDpiOption(args)) return 2;
  // The leading options are already taken off, so what remains is the source alone, or the source
  // plus a width and a height.
  if (args.size() != 1 && args.size() != 3) return Usage("layout");
  int width = 0, height = 0;
  // Without a size, |width| stays 0, which tells the check below to keep the description's own
  // size.
  if (args.size() == 3 && (!ParseInt(args[1], &width) || !ParseInt(args[2], &height) ||
                           width <= 0 || height <= 0))
    return Usage("layout");
  DrawingResources resources;
  ui::CTransWindow window;
  if (!CreateWindowFrom(args[0], window)) {
    PrintError("cannot load the window description");
    return 1;
  }
  if (width > 0)  // design units, like the description's own size
    ::SetWindowPos(window.hwnd(), nullptr, 0, 0, window.Px(width), window.Px(height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The dump is taken after any resize, so it shows the rectangles for the requested size.
  Print(ui::DumpElementTree(window));
  return 0;
}

// CPU time of the calling thread in ms: on a machine shared with other work
// the wall-clock figures mostly measure the waiting.
double ThreadCpuMs() {
  // FILETIME counts 100-ns units, so dividing by 10000 gives ms. For example, 25,000,000 units is
  // 2500 ms. The function returns 0 on failure.
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// Takes a copy, so the caller's order is kept. Even counts give the upper middle: sorted {1,2,3,4}
// yields index 2, the value 3. An empty vector gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string Ms(double ms) {
  char text[32];
  snprintf(text, sizeof(text), "%.2f ms", ms);
  return text;
}

// Where a whole paint's time goes: each top-level element's own paint
// (a panel's includes its children), fastest of |repeat| runs, and the
// window background (frame, logo, caption text) as the rest.
void PrintElementCosts(ui::CTransWindow& window, ui::PaintSurface& surface, int repeat) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  // Keeps the minimum over |repeat| runs. GdiFlush runs before the clock stops so that batched GDI
  // work is counted. With |repeat| 0 the result would be 1e9, but the only caller reaches here
  // with |repeat| of at least 1.
  auto fastest = [&](const std::function<void()>& paint) {
    double best = 1e9;
    for (int i = 0; i < repeat; ++i) {
      ::QueryPerformanceCounter(&start);
      paint();
      ::GdiFlush();
      ::QueryPerformanceCounter(&end);
      best = std::min(best, (end.QuadPart - start.QuadPart) * 1000.0 /
                                static_cast<double>(frequency.QuadPart));
    }
    return best;
  };
  const double whole = fastest(
      [&] { window.PaintContent(surface.dc(), surface.width(), surface.height()); });
  double elements = 0;
  std::string lines;
  // Only top-level elements are timed, and hidden ones are skipped. Nested elements are counted
  // inside their parent's figure.
  for (const auto& e : window.children()->elements()) {
    if (!e->visible()) continue;
    const double ms = fastest([&] { e->Paint(surface.dc()); });
    elements += ms;
    lines += "  " + std::string(e->kind()) + " " + util::WideToUtf8(e->id()) + ": " + Ms(ms) + "\n";
  }
  PrintLine("fastest whole paint " + Ms(whole) + "; by element (fastest of " +
            std::to_string(repeat) + "):");
  Print(lines);
  // The background is the whole paint minus the summed element minima. For example, 5.0 ms whole
  // with elements at 1.2 and 2.3 leaves 1.5 ms.
  PrintLine("  window background: " + Ms(whole - elements));
}

int RunRender(const Args& arguments) {
  Args args = arguments;
  util::ScopedModule module;
  if (!TakeModuleOption(args, module)) return 1;
  if (!TakeDpiOption(args)) return 2;
  // Needs the source and the output path; everything from index 2 on is parsed as options.
  if (args.size() < 2) return Usage("render");
  DrawingResources resources;
  ui::CTransWindow window;
  if (!CreateWindowFrom(args[0], window)) {
    PrintError("cannot load the window description");
    return 1;
  }
  int repeat = 0;
  // --state may repeat and is applied in order, each value taken with ++i. An unknown option, or
  // an option with no value after it, prints usage.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == L"--state" && i + 1 < args.size()) {
      if (!ApplyState(window, args[++i])) {
        PrintError("bad state " + util::WideToUtf8(args[i]));
        return 2;
      }
    } else if (args[i] == L"--repeat" && i + 1 < args.size()) {
      // Zero (the default) means no timing; explicit values below 1 are rejected.
      if (!ParseInt(args[++i], &repeat) || repeat < 1) return Usage("render");
    } else {
      return Usage("render");
    }
  }
  // The PNG is written before any timing, so it shows the window with the requested states
  // applied.
  if (!WriteWindowPng(window, args[1])) {
    PrintError("cannot paint the window into " + util::WideToUtf8(args[1]));
    return 1;
  }
  if (repeat == 0) return 0;
  RECT client = {};
  ::GetClientRect(window.hwnd(), &client);
  // The surface is sized to the client area, and the same surface is reused by PrintElementCosts.
  ui::PaintSurface surface(client.right, client.bottom);

  // Repaint figures: the whole window into the DIB (what every layered
  // repaint draws), and, with a display, the full layered path including
  // UpdateLayeredWindow on the shown window.
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  auto elapsed_ms = [&] {
    return (end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  };
  std::vector<double> paint, layered;
  const double cpu_before = ThreadCpuMs();
  // Each pass clears the surface and repaints everything. GdiFlush ends each pass so the time
  // includes the queued GDI work.
  for (int i = 0; i < repeat; ++i) {
    ::QueryPerformanceCounter(&start);
    surface.Clear();
    window.PaintContent(surface.dc(), surface.width(), surface.height());
    ::GdiFlush();
    ::QueryPerformanceCounter(&end);
    paint.push_back(elapsed_ms());
  }
  PrintLine("window " + std::to_string(surface.width()) + "x" + std::to_string(surface.height()) +
            ", " + std::to_string(repeat) + " repaints");
  // CPU time is the thread's total over all passes divided by |repeat|.
  PrintLine("paint into the DIB: median " + Ms(Median(paint)) + ", min " +
            Ms(*std::min_element(paint.begin(), paint.end())) + ", max " +
            Ms(*std::max_element(paint.begin(), paint.end())) + "; CPU " +
            Ms((ThreadCpuMs() - cpu_before) / repeat) + " per repaint");
  if (window.layered_painting()) {
    ::ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
    const double layered_cpu_before = ThreadCpuMs();
    for (int i = 0; i < repeat; ++i) {
      ::QueryPerformanceCounter(&start);
      ::SendMessageW(window.hwnd(), ui::kMsgLayeredPaint, 0, 100);
      ::QueryPerformanceCounter(&end);
      layered.push_back(elapsed_ms());
    }
    PrintLine("layered repaint (paint + UpdateLayeredWindow): median " + Ms(Median(layered)) +
              ", min " + Ms(*std::min_element(layered.begin(), layered.end())) + ", max " +
              Ms(*std::max_element(layered.begin(), layered.end())) + "; CPU " +
              Ms((ThreadCpuMs() - layered_cpu_before) / repeat) + " per repaint (this process)");
    // A progress bar's change repaints only its part of the kept surface.
    ui::CProgressCtl* bar = nullptr;
    // Breadth-first search for the first progress control. |lists| grows while it is walked, which
    // is why it is indexed rather than iterated, since push_back can invalidate iterators.
    std::vector<ui::ElementList*> lists = {window.children()};
    for (size_t i = 0; i < lists.size() && !bar; ++i)
      for (const auto& e : lists[i]->elements()) {
        if (!bar) bar = dynamic_cast<ui::CProgressCtl*>(e.get());
        if (ui::ElementList* inner = e->children()) lists.push_back(inner);
      }
    if (bar) {
      std::vector<double> partial;
      const double partial_cpu_before = ThreadCpuMs();
      for (int i = 0; i < repeat; ++i) {
        ::QueryPerformanceCounter(&start);
        // Values cycle 0.00 to 0.99, so successive passes set different values until the wrap at
        // 100.
        bar->SetValue(static_cast<float>(i % 100) / 100.0f);
        MSG msg;
        // Dispatches any pending kMsgLayeredPaint messages for the window, so the timed span
        // covers the repaint as well as SetValue.
        while (::PeekMessageW(&msg, window.hwnd(), ui::kMsgLayeredPaint, ui::kMsgLayeredPaint,
                              PM_REMOVE))
          ::DispatchMessageW(&msg);
        ::QueryPerformanceCounter(&end);
        partial.push_back(elapsed_ms());
      }
      PrintLine("progress change (its part + UpdateLayeredWindow): median " + Ms(Median(partial)) +
                ", min " + Ms(*std::min_element(partial.begin(), partial.end())) + "; CPU " +
                Ms((ThreadCpuMs() - partial_cpu_before) / repeat) + " per repaint");
    }
  } else {
    PrintLine("layered repaint: no 32-bit display");
  }
  // Runs after the layered measurements, reusing the DIB surface rather than the shown window.
  PrintElementCosts(window, surface, repeat);
  // Printed as a fixed reference for reading the figures above.
  PrintLine("one 60 Hz frame: 16.67 ms");
  return 0;
}

// Both commands are registered with their usage text, which Usage prints when the arguments do not
// fit.
VYNTOOL_COMMAND("layout",
                "[--module=FILE] XMLFILE|RESOURCE [WIDTH HEIGHT] [--dpi N (default 96; rectangles "
                "in pixels at N, sizes given in 96-DPI units)]",
                RunLayout);
VYNTOOL_COMMAND("render",
                "[--module=FILE] XMLFILE|RESOURCE OUT.png [--state hover:ID|pressed:ID|disabled:ID|"
                "checked:ID|focus:ID|badge:ID|progress:F]... [--repeat N] [--dpi N (default 96)]",
                RunRender);

}  // namespace
}  // namespace vyntool
