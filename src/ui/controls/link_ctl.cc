/*
 * Draws a text link and opens its web address on click. Load reads colours, font size, alignment
 * and the address from the XML element; Paint picks a colour from the button state inherited from
 * CButtonCtl and draws an optional icon before the text. FireClick runs the bound click handler
 * first, then hands the address to the test opener when one is set, else to ShellExecuteW, and
 * only when IsOpenableUrl accepts it.
 */
#include "ui/controls/link_ctl.h"

#include <shellapi.h>
#include <tinyxml.h>

#include <cwctype>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// A function-local static, so one opener is shared by every link and replacing it in a test
// affects all of them.
std::function<void(const std::wstring&)>& UrlOpener() {
  static std::function<void(const std::wstring&)> opener;
  return opener;
}

// Only the text's characters are lowercased, so the prefix must be written in lower case; text
// shorter than the prefix gives false.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

CHyperLinkCtl::CHyperLinkCtl(HWND owner, bool layered) : CButtonCtl(owner, layered) {
  type_name_.clear();
  font_ = CGDIResource::Instance().DefaultFont();
  underlined_font_ = CGDIResource::Instance().Font(FontKind::kUnderlined);
}

void CHyperLinkCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  link_colour_ = ColourAttr(xml, "linkcolor");
  hover_link_colour_ = ColourAttr(xml, "hovercolor");
  visited_colour_ = ColourAttr(xml, "visitedcolor");
  auto& gdi = CGDIResource::Instance();
  // If both small-font flags are set, the later one wins because it is assigned last.
  if (FlagAttr(xml, "samllfont")) font_ = gdi.Font(FontKind::kSmall);
  if (FlagAttr(xml, "samllerfont")) font_ = gdi.Font(FontKind::kSmaller);
  text_alignment_ = ParseTextAlignment(RawAttr(xml, "textAlignment"));
  url_ = TextAttr(xml, "url");
}

void CHyperLinkCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  COLORREF colour = link_colour_;
  // Hover is checked after pressed, so a hovered pressed link shows the hover colour.
  if (state_ == kPressed) colour = visited_colour_;
  if (state_ == kHover) colour = hover_link_colour_;
  if (state_ == kDisabled) colour = 0x999999;
  RECT box = GetRect();
  if (link_icon_) {
    SIZE size = BitmapSize(link_icon_);
    // The icon is centred vertically, and the text box then starts after it plus 2 scaled pixels.
    const int w = Px(size.cx), h = Px(size.cy);
    gdi.BlitWhole(dc, link_icon_, box.left, box.top + (box.bottom - box.top - h) / 2, w, h,
                  kBlitAlpha, 255);
    box.left += w + Px(2);
  }
  if (layered_)
    gdi.GdiplusText(dc, title_, box, font_, colour, text_alignment_);
  else
    gdi.GdiText(dc, title_, box, font_, colour, text_alignment_);
}

void CHyperLinkCtl::MouseLeave() {
  CButtonCtl::MouseLeave();
  // The pointer left the link, so the cursor goes back to the arrow.
  cursor_ = ::LoadCursorW(nullptr, IDC_ARROW);
}

void CHyperLinkCtl::FireClick() {
  Fire(kOnClick, false);
  // An empty or non-web address still fires the click handler above; only the opening is skipped.
  if (url_.empty() || !IsOpenableUrl(url_)) return;
  if (UrlOpener())
    UrlOpener()(url_);
  else
    ::ShellExecuteW(nullptr, L"open", url_.c_str(), nullptr, nullptr, SW_SHOW);
}

void CHyperLinkCtl::SetUrlOpenerForTesting(std::function<void(const std::wstring&)> opener) {
  UrlOpener() = std::move(opener);
}

bool CHyperLinkCtl::IsOpenableUrl(const std::wstring& url) {
  return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://");
}

}  // namespace ui
