/*
 * Builds the prompt dialog from the language's resource description and binds each button listed
 * in kPromptButtons to an action: ending the modal run with the rule's result, opening the
 * tutorial, or starting the multi-instance manager. Elements in kPromptModeElements that the
 * current mode does not show are hidden while the children are set up, so the mode must already be
 * set by then. The message is kept in text_ and also written to "id_static_tip2" when that element
 * exists.
 */
#include "ui/dialogs/ui_update.h"

#include "app/install_settings.h"
#include "app/prompt_loader.h"
#include "app/window_resources.h"
#include "ui/dialogs/dialog_logic.h"
#include "ui/dialogs/dialog_shell.h"
#include "ui/window/keyboard_focus.h"
#include "ui/controls/link_ctl.h"
#include "ui/window/window_accessibility.h"
#include "util/text_convert.h"

namespace ui {

bool CUIUpDate::Create(HWND parent) {
  const std::wstring name =
      app::LocalizedResourceName(app::ResourceFamily::kPromptDialog, context_.language_type);
  return CreateFromResource(context_.resource_module, name.c_str(), parent);
}

void CUIUpDate::SetMessageText(const std::wstring& text) {
  // The text is stored even when the element is absent, so message_text() returns it either way.
  text_ = text;
  if (CBaseElementCtl* tip = FindElement(L"id_static_tip2")) {
    tip->SetTitle(text);
    tip->Invalidate();
  }
}

void CUIUpDate::OnChildrenCreated() {
  for (const ButtonRule& rule : kPromptButtons) {
    CBaseElementCtl* button = FindElement(rule.id);
    if (!button) continue;
    switch (rule.action) {
      case ButtonAction::kClose:
        button->SetClickHandler([this, result = rule.result] { EndModal(result); });
        break;
      case ButtonAction::kOpenTutorial:
        button->SetClickHandler([this] { OpenTutorial(); });
        break;
      case ButtonAction::kStartBackup:
        button->SetClickHandler([this] { StartBackup(); });
        break;
      default:
        break;
    }
  }
  // This loop only hides elements; an element the mode shows keeps the visibility its description
  // gave it, and ids missing from the layout are skipped.
  for (const wchar_t* id : kPromptModeElements)
    if (!PromptModeShows(mode_, id))
      if (CBaseElementCtl* element = FindElement(id)) element->SetVisible(false);
  // Enter: the mode's answer (Yes, OK, Continue, Restart, Tutorial);
  // Escape: the close button, else No (mode 2 offers neither).
  keyboard().SetDefaultButtons({L"id_btn_ok", L"id_btn_quit", L"id_btn_goon", L"id_btn_reboot",
                                L"id_btn_single"});
  keyboard().SetCancelButtons({L"id_btn_close", L"id_btn_cancal"});
  accessibility().set_language_type(context_.language_type);
}

void CUIUpDate::OpenTutorial() {
  const std::wstring address =
      TutorialAddress(context_.tutorial_address, app::PromptText(app::kPromptFaqUrl));
  // The address comes from texts and the machine checks; only a web address
  // is handed to the shell, never a program or a local file.
  if (CHyperLinkCtl::IsOpenableUrl(address)) CurrentDialogShell().ShellOpen(address, SW_SHOW);
}

void CUIUpDate::StartBackup() {
  // An empty executable name in the context falls back to the one in the install settings.
  const std::wstring& executable = context_.multi_instance_manager_executable.empty()
                                       ? app::GetInstallSettings().multi_instance_manager_executable
                                       : context_.multi_instance_manager_executable;
  const std::wstring path = MultiInstanceManagerPath(context_.install_folder, executable);
  DialogShell& shell = CurrentDialogShell();
  // The path is quoted so that a folder containing spaces stays a single argument. If the start
  // fails, the path is logged as UTF-8 and then handed to the shell to open.
  if (shell.StartProcess(L"\"" + path + L"\"")) return;
  shell.Log("UI\\UICannotDown", 558, "start MultiDeck failed:" + util::WideToUtf8(path));
  shell.ShellOpen(path, SW_SHOWNORMAL);
}

}  // namespace ui
