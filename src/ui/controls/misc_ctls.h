// Kinds no window of the installer uses, built on the same rules:
// CClrMemButton (a button showing the memory load) and CDUIGoRound (a text
// element whose background is a ten-frame busy spinner advanced by one
// frame per repaint).
#ifndef VYN_UI_CONTROLS_MISC_CTLS_H_
#define VYN_UI_CONTROLS_MISC_CTLS_H_

#include "ui/controls/button_ctl.h"
#include "ui/controls/static_ctl.h"

namespace ui {

class CClrMemButton : public CButtonCtl {
 public:
  using CButtonCtl::CButtonCtl;
  const char* kind() const override { return "clrmembutton"; }
  void Paint(HDC dc) override;
};

class CDUIGoRound : public CStaticCtl {
 public:
  using CStaticCtl::CStaticCtl;
  const char* kind() const override { return "goroundstatic"; }
  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;

 private:
  int frame_ = 0;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_MISC_CTLS_H_
