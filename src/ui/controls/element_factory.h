// Which description element names make which element class, under the
// window and under a panel, and the walk that creates a container's
// children in document order (unknown names are skipped with their subtree).
#ifndef VYN_UI_CONTROLS_ELEMENT_FACTORY_H_
#define VYN_UI_CONTROLS_ELEMENT_FACTORY_H_

#include <windows.h>

#include <functional>
#include <memory>

#include "ui/controls/base_element.h"

class TiXmlElement;

namespace ui {

enum ChildSet { kWindowChildren, kPanelChildren };

// The element for |name| under a window (|layered| is the window's flag) or
// a panel (|layered| is the panel's flag), or null when the name is not
// accepted there.
std::unique_ptr<CBaseElementCtl> CreateElement(ChildSet set, const char* name, HWND owner,
                                               bool layered);

// Creates, loads and hands to |add| every accepted child of |xml|. Nesting
// deeper than a fixed limit is not loaded (a hostile description cannot
// exhaust the stack).
void LoadChildren(const TiXmlElement* xml, ChildSet set, HWND owner, bool layered,
                  const std::function<void(std::unique_ptr<CBaseElementCtl>)>& add);

}  // namespace ui

#endif  // VYN_UI_CONTROLS_ELEMENT_FACTORY_H_
