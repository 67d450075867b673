// CPlaceholderCtl: an element kind the installer's windows never contain
// and this toolkit does not draw yet ("tree", "edit", "simedit", "numedit",
// "richedit"). It loads the common attributes, so
// lookups, layout and the tree dump still see it, and it paints nothing.
#ifndef VYN_UI_PLACEHOLDER_CTL_H_
#define VYN_UI_PLACEHOLDER_CTL_H_

#include <string>

#include "ui/base_element.h"

namespace ui {

class CPlaceholderCtl : public CBaseElementCtl {
 public:
  CPlaceholderCtl(HWND owner, bool layered, const char* kind, const wchar_t* type_name)
      : CBaseElementCtl(owner, layered), kind_(kind) {
    type_name_ = type_name;
  }
  const char* kind() const override { return kind_; }

 private:
  const char* kind_;
};

}  // namespace ui

#endif  // VYN_UI_PLACEHOLDER_CTL_H_
