#include "ui/dialogs/ui_agreement.h"

#include <windowsx.h>

#include "app/window_resources.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/window/keyboard_focus.h"
#include "ui/controls/static_ctl.h"
#include "ui/window/window_accessibility.h"
#include "ui/controls/xml_attr.h"

namespace ui {

// --- CUIContents ------------------------------------------------------------

void CUIContents::OnChildrenCreated() {
  // Keeps its size; sits over the agreement window's text area.
  RECT agreement = {};
  if (agreement_ && ::GetWindowRect(agreement_, &agreement))
    ::SetWindowPos(hwnd_, nullptr, agreement.left + Px(kOffsetX), agreement.top + Px(kOffsetY), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CUIContents::OnWindowCreated() {
  ::SetTimer(hwnd_, kStartTimerId, AgreementScroll::kStartDelayMs, nullptr);
}

void CUIContents::ShowPosition() {
  shown_offset_ = scroll_.position();
  CBaseElementCtl* text = FindElement(L"id_static_tip2");
  if (!text || std::string_view(text->kind()) != "static") return;
  static_cast<CStaticCtl*>(text)->SetScrollOffset(shown_offset_);
  text->Invalidate();
}

LRESULT CUIContents::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER:
      if (w == kStartTimerId) {
        ::KillTimer(hwnd_, kStartTimerId);
        step_timer_running_ = ::SetTimer(hwnd_, kStepTimerId, AgreementScroll::kStepMs, nullptr) != 0;
        return 0;
      }
      if (w == kStepTimerId) {
        if (scroll_.Tick()) {
          ShowPosition();
        } else {
          ::KillTimer(hwnd_, kStepTimerId);
          step_timer_running_ = false;
        }
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      scroll_.Wheel(GET_WHEEL_DELTA_WPARAM(w));
      ShowPosition();
      return 0;
    case WM_LBUTTONDOWN: {
      // A click on the text closes the agreement as a click beside it does.
      LRESULT result = CTransWindow::HandleMessage(message, w, l);
      if (agreement_) ::PostMessageW(agreement_, WM_CLOSE, 0, 0);
      return result;
    }
    default:
      break;
  }
  return CTransWindow::HandleMessage(message, w, l);
}

// --- CUIAgreement -----------------------------------------------------------

CUIAgreement::CUIAgreement(DialogContext context) : context_(std::move(context)) {}

CUIAgreement::~CUIAgreement() {
  // A window that was made but never run: the contents window goes first
  // (this window owns it), and neither outlives its object.
  if (contents_ && contents_->hwnd()) contents_->Destroy();
  contents_.reset();
  if (hwnd_) Destroy();
}

bool CUIAgreement::Create(HWND parent) {
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kAgreement, context_.language_type);
  return CreateFromResource(context_.resource_module, name.c_str(), parent);
}

void CUIAgreement::Load(const TiXmlElement* xml) {
  CTransWindow::Load(xml);
  frame_image_ = ImageAttr(xml, "frame");
  frame_corner_ = QuadAttr(xml, "frameCorner");
}

void CUIAgreement::PaintContent(HDC dc, int width, int height, const RECT* dirty) {
  // Its own background instead of the base's, but texts at its DPI all the same.
  CGDIResource::ScopedPaintDpi paint_dpi(dpi());
  if (frame_image_) {
    SIZE size = BitmapSize(frame_image_);
    CGDIResource::Instance().NineGrid(dc, frame_image_, {0, 0, width, height},
                                      {0, 0, size.cx, size.cy}, kFrameAlpha, frame_corner_);
  }
  children()->PaintAll(dc, dirty);
}

void CUIAgreement::OnChildrenCreated() {
  // Any click closes the window; so do Escape, Enter and Space.
  keyboard().SetEscapeHandler([this] { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); });
  accessibility().set_language_type(context_.language_type);
  auto contents = std::make_unique<CUIContents>(hwnd_, context_.international_edition);
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kContent, context_.language_type);
  if (!contents->CreateFromResource(context_.resource_module, name.c_str(), hwnd_)) return;
  // Creation made the text window the foreground one; the agreement window
  // is the one that takes the input (and the wheel).
  ::SetForegroundWindow(hwnd_);
  ::ShowWindow(contents->hwnd(), SW_SHOWNA);
  contents_ = std::move(contents);
}

void CUIAgreement::OnWindowCreated() { ::SetFocus(hwnd_); }

LRESULT CUIAgreement::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The elements see the press first; then any click closes the window.
      LRESULT result = CTransWindow::HandleMessage(message, w, l);
      if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return result;
    }
    case WM_KEYDOWN:
      if ((w == VK_RETURN || w == VK_SPACE) && hwnd_) {
        ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return 0;
      }
      return CTransWindow::HandleMessage(message, w, l);
    case WM_MOUSEWHEEL:
      if (contents_ && contents_->hwnd()) ::SendMessageW(contents_->hwnd(), WM_MOUSEWHEEL, w, l);
      return 0;
    default:
      return CTransWindow::HandleMessage(message, w, l);
  }
}

}  // namespace ui
