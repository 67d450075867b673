#include "ui/controls/element_factory.h"

#include <tinyxml.h>

#include <cstring>

#include "ui/controls/button_ctl.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/controls/edit_ctl.h"
#include "ui/controls/gif_anim.h"
#include "ui/controls/hotkey_ctl.h"
#include "ui/controls/layered_edit_ctl.h"
#include "ui/controls/link_ctl.h"
#include "ui/controls/misc_ctls.h"
#include "ui/controls/num_edit_ctl.h"
#include "ui/controls/panel_ctl.h"
#include "ui/controls/progress_ctl.h"
#include "ui/controls/rich_edit_ctl.h"
#include "ui/controls/static_ctl.h"
#include "ui/controls/tab_ctl.h"
#include "ui/controls/tree_ctl.h"

namespace ui {
namespace {

// Panels deeper than this are not loaded: the shipped windows nest two or
// three levels, and a hostile description must not exhaust the stack.
constexpr int kMaxNesting = 32;
thread_local int g_nesting = 0;

bool Is(const char* name, const char* word) { return std::strcmp(name, word) == 0; }

}  // namespace

std::unique_ptr<CBaseElementCtl> CreateElement(ChildSet set, const char* name, HWND owner,
                                               bool layered) {
  const bool panel = set == kPanelChildren;
  // Under the window most kinds are layered; under a panel they take the
  // panel's flag.
  const bool on = panel ? layered : true;
  if (Is(name, "button")) return std::make_unique<CButtonCtl>(owner, on);
  if (Is(name, "static")) return std::make_unique<CStaticCtl>(owner, on);
  if (Is(name, "link")) return std::make_unique<CHyperLinkCtl>(owner, on);
  if (Is(name, "checkbox")) return std::make_unique<CCheckBoxCtl>(owner, on);
  if (Is(name, "GifAnim")) return std::make_unique<CGifAnim>(owner, on);
  if (Is(name, "panel")) return std::make_unique<CPanelCtl>(owner, on);
  // A progress bar straight on a window is painted layered too: GDI drawing
  // clears the alpha of a per-pixel-alpha surface and would punch a hole
  // into the window.
  if (Is(name, "progress")) return std::make_unique<CProgressCtl>(owner, panel ? layered : true);
  if (Is(name, "layedit")) return std::make_unique<CLayeredEditCtl>(owner);
  if (Is(name, "hotkey")) return std::make_unique<CHotkeyCtl>(owner, on);
  if (Is(name, "tablist")) return std::make_unique<CTabListCtl>(owner, layered);
  // Fields hosting a native edit paint their frame layered too.
  if (Is(name, "edit")) return std::make_unique<CEditCtl>(owner, on);
  if (!panel) {
    // Drawn layered for the same reason as the progress bar.
    if (Is(name, "tree")) return std::make_unique<CTreeCtl>(owner, true);
    return nullptr;
  }
  if (Is(name, "simedit")) return std::make_unique<CSimEditCtl>(owner, layered);
  // Drawn layered for the same reason as the progress bar.
  if (Is(name, "radiobutton")) return std::make_unique<CRadioButtonCtl>(owner, layered);
  if (Is(name, "numedit")) return std::make_unique<CDUINumEdit>(owner, layered);
  if (Is(name, "richedit")) return std::make_unique<CRichEditCtl>(owner);
  if (Is(name, "clrmembutton")) return std::make_unique<CClrMemButton>(owner, layered);
  if (Is(name, "goroundstatic")) return std::make_unique<CDUIGoRound>(owner, layered);
  return nullptr;
}

void LoadChildren(const TiXmlElement* xml, ChildSet set, HWND owner, bool layered,
                  const std::function<void(std::unique_ptr<CBaseElementCtl>)>& add) {
  if (!xml || g_nesting >= kMaxNesting) return;
  ++g_nesting;
  for (const TiXmlElement* child = xml->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* name = child->Value();
    if (!name) continue;
    auto element = CreateElement(set, name, owner, layered);
    if (!element) continue;
    element->Load(child);
    add(std::move(element));
  }
  --g_nesting;
}

}  // namespace ui
