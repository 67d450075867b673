/*
 * Builds each named dialog screen hidden and paints it offscreen into an image. MakeDialogScreen
 * parses the name and creates the matching dialog; prompt modes other than 0 get their message
 * from the language's prompt-info XML resource. RenderDialogScreen paints that window into a
 * PaintSurface, flushes GDI and converts the premultiplied BGRA bits to RGBA. AgreementScreen
 * extends painting so the agreement text, which lives in its own window, appears in the image too.
 */
#include "ui/dialogs/dialog_screens.h"

#include <windows.h>

#include "app/prompt_texts.h"
#include "app/window_resources.h"
#include "ui/dialogs/ui_agreement.h"
#include "ui/dialogs/ui_cannot_quit.h"
#include "ui/dialogs/ui_update.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/png_writer.h"
#include "util/text_convert.h"

namespace ui {
namespace {

// The message a prompt mode typically shows.
app::PromptKey MessageOfMode(int mode) {
  // Mode 5 and unlisted modes share the default message; mode 0 never asks for one.
  switch (mode) {
    case 2: return app::kPromptCharacter;
    case 3: return app::kPromptInstalled;
    case 4: return app::kPromptVbs;
    default: return app::kPromptBlueScreen;
  }
}

// Each lookup step runs only if the previous one succeeded; a missing resource anywhere yields an
// empty message.
std::wstring LanguagePromptText(const DialogContext& context, app::PromptKey key) {
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kPromptInfo, context.language_type);
  HMODULE module = context.resource_module;
  HRSRC info = ::FindResourceW(module, name.c_str(), L"XML");
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!bytes) return L"";
  // The view is bounded by SizeofResource rather than by a terminator in the resource bytes.
  auto values = app::ParsePromptIni(std::string_view(bytes, ::SizeofResource(module, info)));
  return util::Utf8ToWide(values[key]);
}

// The agreement window as it shows: its own pixels with the text window's
// composed over them where that window sits.
class AgreementScreen : public CUIAgreement {
 public:
  using CUIAgreement::CUIAgreement;
  // The frame is painted first and the text composed over it; with no contents window or no
  // surface only the frame is drawn.
  void PaintContent(HDC dc, int width, int height, const RECT* dirty = nullptr) override {
    CUIAgreement::PaintContent(dc, width, height, dirty);
    CUIContents* text = contents();
    if (!text) return;
    const SIZE size = text->pixel_size();
    PaintSurface surface(size.cx, size.cy);
    if (!surface.valid()) return;
    // GdiFlush makes the batched drawing land in the surface before AlphaBlend reads it.
    text->PaintContent(surface.dc(), surface.width(), surface.height());
    ::GdiFlush();
    // AC_SRC_ALPHA with constant 255 blends by the surface's per-pixel alpha, which AlphaBlend
    // takes as premultiplied.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, Px(CUIContents::kOffsetX), Px(CUIContents::kOffsetY), surface.width(),
                 surface.height(), surface.dc(), 0, 0, surface.width(), surface.height(), blend);
  }
};

}  // namespace

// Built once on first call and returned by reference.
const std::vector<std::wstring>& DialogScreenNames() {
  static const std::vector<std::wstring> names = {L"prompt-0", L"prompt-2", L"prompt-3", L"prompt-4",
                                                  L"prompt-5", L"quit",     L"agreement"};
  return names;
}

std::unique_ptr<CTransWindow> MakeDialogScreen(const std::wstring& name, const DialogContext& context) {
  // rfind at position 0 is a prefix test.
  if (name.rfind(L"prompt-", 0) == 0) {
    const int mode = _wtoi(name.c_str() + 7);
    // The round trip rejects names _wtoi reads loosely: "prompt-x" parses as 0, gives "prompt-0"
    // and fails, as do "prompt-02" and "prompt-3a".
    if (name != L"prompt-" + std::to_wstring(mode)) return nullptr;
    auto dialog = std::make_unique<CUIUpDate>(context);
    dialog->SetMode(mode);
    if (!dialog->Create(nullptr)) return nullptr;
    // Mode 0 keeps the question text from its description.
    if (mode != 0) dialog->SetMessageText(LanguagePromptText(context, MessageOfMode(mode)));
    return dialog;
  }
  if (name == L"quit") {
    auto dialog = std::make_unique<CUICannotQuit>(context);
    if (!dialog->Create(nullptr)) return nullptr;
    return dialog;
  }
  if (name == L"agreement") {
    auto dialog = std::make_unique<AgreementScreen>(context);
    if (!dialog->Create(nullptr)) return nullptr;
    return dialog;
  }
  return nullptr;
}

// The outputs are written only on success; on failure they are left untouched.
bool RenderDialogScreen(const std::wstring& name, const DialogContext& context,
                        std::vector<uint8_t>* rgba, int* width, int* height) {
  std::unique_ptr<CTransWindow> window = MakeDialogScreen(name, context);
  if (!window) return false;
  const SIZE size = window->pixel_size();
  PaintSurface surface(size.cx, size.cy);
  if (!surface.valid()) return false;
  window->PaintContent(surface.dc(), surface.width(), surface.height());
  ::GdiFlush();
  *width = surface.width();
  *height = surface.height();
  *rgba = PremultipliedBgraToRgba(surface.bits(), *width, *height);
  return true;
}

}  // namespace ui
