/*
 * Builds the quit window from the language's resource description, then binds its buttons from the
 * kQuitButtons table. Close rules end the modal run with that rule's result word. The help rule
 * opens HelpPage() through the current dialog shell and leaves the window open. Keyboard and
 * accessibility settings are applied once the children exist.
 */
#include "ui/dialogs/ui_cannot_quit.h"

#include "app/install_settings.h"
#include "app/window_resources.h"
#include "ui/dialogs/dialog_logic.h"
#include "ui/dialogs/dialog_shell.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_accessibility.h"

namespace ui {

bool CUICannotQuit::Create(HWND parent) {
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kQuitWindow, context_.language_type);
  return CreateFromResource(context_.resource_module, name.c_str(), parent);
}

std::wstring CUICannotQuit::HelpPage() const {
  // An empty language code in the context falls back to the install settings' code, and an empty
  // support address falls back to kDefaultSupportAddress.
  const std::wstring& code = context_.language_code.empty()
                                 ? app::GetInstallSettings().language_code_wide
                                 : context_.language_code;
  const std::wstring& site =
      context_.support_address.empty() ? std::wstring(kDefaultSupportAddress) : context_.support_address;
  return HelpPageAddress(site, code);
}

void CUICannotQuit::OnChildrenCreated() {
  for (const ButtonRule& rule : kQuitButtons) {
    CBaseElementCtl* button = FindElement(rule.id);
    // A rule whose element this layout lacks is skipped, so that button simply gets no handler.
    if (!button) continue;
    if (rule.action == ButtonAction::kClose)
      button->SetClickHandler([this, result = rule.result] { EndModal(result); });
    else if (rule.action == ButtonAction::kOpenHelpPage)
      button->SetClickHandler([this] { CurrentDialogShell().ShellOpen(HelpPage(), SW_SHOW); });
  }
  // Enter goes on installing, the answer that loses nothing; Escape is the
  // close button.
  keyboard().SetDefaultButtons({L"id_btn_cancal"});
  keyboard().SetCancelButtons({L"id_btn_close"});
  accessibility().set_language_type(context_.language_type);
}

}  // namespace ui
