#include "ui/dialogs/dialog_screens.h"

#include <windows.h>

#include "app/prompt_texts.h"
#include "app/window_resources.h"
#include "ui/dialogs/ui_agreement.h"
#include "ui/dialogs/ui_cannot_quit.h"
#include "ui/dialogs/ui_update.h"
#include "ui/paint_surface.h"
#include "ui/png_writer.h"
#include "util/text_convert.h"

namespace ui {
namespace {

// The message a prompt mode typically shows.
app::PromptKey MessageOfMode(int mode) {
  switch (mode) {
    case 2: return app::kPromptCharacter;
    case 3: return app::kPromptInstalled;
    case 4: return app::kPromptVbs;
    default: return app::kPromptBlueScreen;
  }
}

std::wstring LanguagePromptText(const DialogContext& context, app::PromptKey key) {
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kPromptInfo, context.language_type);
  HMODULE module = context.resource_module;
  HRSRC info = ::FindResourceW(module, name.c_str(), L"XML");
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!bytes) return L"";
  auto values = app::ParsePromptIni(std::string_view(bytes, ::SizeofResource(module, info)));
  return util::Utf8ToWide(values[key]);
}

bool Paint(CTransWindow& window, PaintSurface& surface) {
  if (!surface.valid()) return false;
  window.PaintContent(surface.dc(), surface.width(), surface.height());
  ::GdiFlush();
  return true;
}

}  // namespace

const std::vector<std::wstring>& DialogScreenNames() {
  static const std::vector<std::wstring> names = {L"prompt-0", L"prompt-2", L"prompt-3", L"prompt-4",
                                                  L"prompt-5", L"quit",     L"agreement"};
  return names;
}

bool RenderDialogScreen(const std::wstring& name, const DialogContext& context,
                        std::vector<uint8_t>* rgba, int* width, int* height) {
  std::unique_ptr<PaintSurface> surface;
  if (name.rfind(L"prompt-", 0) == 0) {
    const int mode = _wtoi(name.c_str() + 7);
    if (name != L"prompt-" + std::to_wstring(mode)) return false;
    CUIUpDate dialog(context);
    dialog.SetMode(mode);
    if (!dialog.Create(nullptr)) return false;
    if (mode != 0) dialog.SetMessageText(LanguagePromptText(context, MessageOfMode(mode)));
    surface = std::make_unique<PaintSurface>(dialog.width(), dialog.height());
    if (!Paint(dialog, *surface)) return false;
  } else if (name == L"quit") {
    CUICannotQuit dialog(context);
    if (!dialog.Create(nullptr)) return false;
    surface = std::make_unique<PaintSurface>(dialog.width(), dialog.height());
    if (!Paint(dialog, *surface)) return false;
  } else if (name == L"agreement") {
    CUIAgreement dialog(context);
    if (!dialog.Create(nullptr)) return false;
    surface = std::make_unique<PaintSurface>(dialog.width(), dialog.height());
    if (!Paint(dialog, *surface)) return false;
    if (CUIContents* contents = dialog.contents()) {
      PaintSurface text(contents->width(), contents->height());
      if (!Paint(*contents, text)) return false;
      BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ::AlphaBlend(surface->dc(), CUIContents::kOffsetX, CUIContents::kOffsetY, text.width(),
                   text.height(), text.dc(), 0, 0, text.width(), text.height(), blend);
      ::GdiFlush();
    }
  } else {
    return false;
  }
  *width = surface->width();
  *height = surface->height();
  *rgba = PremultipliedBgraToRgba(surface->bits(), *width, *height);
  return true;
}

}  // namespace ui
