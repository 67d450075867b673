// The real dialogs of the session: the toolkit's prompt, quit and agreement
// windows, built from the descriptions of the installer's language.
#include "app/install_settings.h"
#include "session/session_dialogs.h"
#include "ui/dialogs/session_dialogs.h"

namespace session {
namespace {

// Hands each dialog to the toolkit with a context rebuilt from the pointers at every call, so a
// dialog sees the install folder as it is when it opens, not as it was when this object was made.
class RealSessionDialogs : public SessionDialogs {
 public:
  RealSessionDialogs(const app::InstallSettings* settings, const std::wstring* install_folder,
                     const std::wstring* tutorial)
      : settings_(settings), install_folder_(install_folder), tutorial_(tutorial) {}

  int Prompt(HWND owner, int mode, const std::wstring& text) override {
    return ui::RunPromptDialog(owner, mode, text, Context());
  }
  int QuitWindow(HWND owner) override { return ui::RunQuitWindow(owner, Context()); }
  void Agreement(HWND owner) override { ui::RunAgreementWindow(owner, Context()); }

 private:
  // The context gets copies of the values, so it does not point back into the settings or the
  // strings.
  ui::DialogContext Context() const {
    ui::DialogContext context;
    if (settings_) context.language_type = settings_->language_type;
    if (install_folder_) context.install_folder = *install_folder_;
    if (tutorial_) context.tutorial_address = *tutorial_;
    return context;
  }

  // Held without ownership: each pointee is read at every dialog call and must outlive this
  // object.
  const app::InstallSettings* settings_;
  const std::wstring* install_folder_;
  const std::wstring* tutorial_;
};

}  // namespace

// Any of the three pointers may be null; the dialog context then keeps its default for that field.
std::unique_ptr<SessionDialogs> MakeRealSessionDialogs(const app::InstallSettings* settings,
                                                       const std::wstring* install_folder,
                                                       const std::wstring* tutorial) {
  return std::make_unique<RealSessionDialogs>(settings, install_folder, tutorial);
}

}  // namespace session
