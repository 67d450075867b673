/*
 * Walks a window's element tree depth first, writing one line per element: kind, id or "-", client
 * position and size, visibility, enabled flag and escaped title. Children are indented two spaces
 * deeper than their holder, and hidden elements are listed too.
 */
#include "ui/window/tree_dump.h"

#include "ui/controls/element_list.h"
#include "ui/window/trans_window.h"
#include "util/text_convert.h"

namespace ui {
namespace {

// The text is escaped after UTF-8 conversion, and multibyte bytes never equal a quote, backslash,
// CR or LF, so they pass unchanged. A line break becomes a two-character escape, which keeps each
// element on one line.
std::string Escape(const std::wstring& text) {
  std::string out;
  for (char c : util::WideToUtf8(text)) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

void DumpOne(CBaseElementCtl& e, int depth, std::string& out) {
  RECT r = e.GetRect();
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  out += e.kind();
  out += ' ';
  out += e.id().empty() ? "-" : util::WideToUtf8(e.id());
  out += ' ' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
         std::to_string(r.right - r.left) + ',' + std::to_string(r.bottom - r.top);
  out += e.visible() ? " visible=1" : " visible=0";
  out += e.IsEnabled() ? " enabled=1" : " enabled=0";
  out += " title=\"" + Escape(e.title()) + "\"\n";
  if (ElementList* children = e.children())
    for (const auto& child : children->elements()) DumpOne(*child, depth + 1, out);
}

}  // namespace

std::string DumpElementTree(CTransWindow& window) {
  std::string out;
  DumpOne(window, 0, out);
  return out;
}

}  // namespace ui
