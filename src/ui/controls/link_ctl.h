// CHyperLinkCtl: a text link. Colour by state (link, pressed "visited",
// hover, grey when disabled); a click calls the bound handler, then opens
// the "url". Only web addresses (http, https) are opened: a description
// cannot make a link start a program or open a local file.
#ifndef VYN_UI_CONTROLS_LINK_CTL_H_
#define VYN_UI_CONTROLS_LINK_CTL_H_

#include <functional>
#include <string>

#include "ui/controls/button_ctl.h"

namespace ui {

class CHyperLinkCtl : public CButtonCtl {
 public:
  CHyperLinkCtl(HWND owner, bool layered);
  const char* kind() const override { return "link"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void MouseLeave() override;
  void FireClick() override;

  const std::wstring& url() const { return url_; }
  void SetIcon(HBITMAP icon) { link_icon_ = icon; }

  // Replaces ShellExecuteW for tests; null restores it.
  static void SetUrlOpenerForTesting(std::function<void(const std::wstring&)> opener);
  // True for the addresses a link may open.
  static bool IsOpenableUrl(const std::wstring& url);

 private:
  std::wstring url_;
  COLORREF link_colour_ = 0, visited_colour_ = 0, hover_link_colour_ = 0;
  UINT text_alignment_ = 0;
  HBITMAP link_icon_ = nullptr;
  HFONT font_ = nullptr;
  HFONT underlined_font_ = nullptr;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_LINK_CTL_H_
