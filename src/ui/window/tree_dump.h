// The element tree of a window as text, one element per line, indented by
// two spaces per depth:
//   kind id left,top,width,height visible=0|1 enabled=0|1 title="..."
// (`"`, `\` and line breaks in titles are escaped). Used by `vyntool layout`.
#ifndef VYN_UI_WINDOW_TREE_DUMP_H_
#define VYN_UI_WINDOW_TREE_DUMP_H_

#include <string>

namespace ui {

class CTransWindow;

std::string DumpElementTree(CTransWindow& window);

}  // namespace ui

#endif  // VYN_UI_WINDOW_TREE_DUMP_H_
