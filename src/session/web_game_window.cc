// CWebGameWindowEx: creation, the initial control state and the screens.
#include "session/web_game_window.h"

#include <shlobj.h>

#include <atomic>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "app/prompt_loader.h"
#include "base/log_assist.h"
#include "installer/stages/machine_checks.h"
#include "session/ui_responsiveness.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/window/keyboard_focus.h"
#include "ui/controls/layered_edit_ctl.h"
#include "util/file_util.h"
#include "util/scoped_com.h"
#include "util/text_convert.h"

namespace session {
namespace {

std::atomic<int> g_requested_exit_code{-1};

}  // namespace

int CWebGameWindowEx::RequestedExitCode() { return g_requested_exit_code.load(); }

// Kept here so that session_closing.cc can set it through the class.
void RecordRequestedExitCode(int code) { g_requested_exit_code.store(code); }

CWebGameWindowEx::CWebGameWindowEx(SessionOptions options)
    : options_(std::move(options)),
      settings_(app::GetInstallSettings()),
      silent_status_(app::GetInstallSettings().install_info_file),
      install_folder_ui_(app::GetInstallSettings().install_folder) {
  reports_ = std::make_unique<stages::JobReportSender>();
  dialogs_ = options_.dialogs ? std::move(options_.dialogs)
                              : MakeRealSessionDialogs(&settings_, &install_folder_ui_,
                                                       &tutorial_address_);
  // The prompter asks through the dialogs; the window may be gone by the
  // time a late question comes (then it is not confirmed).
  prompter_ = std::make_unique<SessionPrompter>(
      settings_.silent, [this](int mode, const std::wstring& text) {
        return hwnd() ? dialogs_->Prompt(hwnd(), mode, text) : 0;
      });
  services_ = stages::ProcessStageServices(reports_.get(), prompter_.get());
  hooks_ = options_.install_hooks;
  // Progress and status reach the window as posted tasks; each holds the
  // window alive.
  hooks_.progress = [this](double fraction) {
    base::scoped_refptr<CWebGameWindowEx> self(this);
    PostToUi([self, fraction]() { self->SetProgress(fraction); });
  };
  hooks_.status = [this](const std::string& text) { WriteSilentStatus(text); };
  if (settings_.request_offer)
    offer_ = std::make_unique<offer::OfferFlow>(&state_, &services_, this);
}

CWebGameWindowEx::~CWebGameWindowEx() {
  if (opening_picture_) ::DeleteObject(opening_picture_);
  for (HBITMAP& picture : installing_pictures_) {
    if (picture) ::DeleteObject(picture);
  }
}

// --- Control helpers -------------------------------------------------------

ui::CBaseElementCtl* CWebGameWindowEx::Element(const wchar_t* id) const { return FindElement(id); }

void CWebGameWindowEx::ShowElement(const wchar_t* id, bool visible) {
  if (ui::CBaseElementCtl* e = Element(id)) e->SetVisible(visible);
}

void CWebGameWindowEx::EnableElement(const wchar_t* id, bool enabled) {
  if (ui::CBaseElementCtl* e = Element(id)) {
    e->SetEnabled(enabled);
    e->Invalidate();
  }
}

void CWebGameWindowEx::SetElementText(const wchar_t* id, const std::wstring& text) {
  if (ui::CBaseElementCtl* e = Element(id)) {
    e->SetTitle(text);
    e->Invalidate();
  }
}

bool CWebGameWindowEx::IsChecked(const wchar_t* id) const {
  auto* box = dynamic_cast<ui::CCheckBoxCtl*>(Element(id));
  return box && box->checked();
}

void CWebGameWindowEx::SetChecked(const wchar_t* id, bool checked) {
  if (auto* box = dynamic_cast<ui::CCheckBoxCtl*>(Element(id))) box->SetChecked(checked);
}

void CWebGameWindowEx::OnClick(const wchar_t* id, std::function<void()> handler) {
  if (ui::CBaseElementCtl* e = Element(id)) e->SetClickHandler(std::move(handler));
}

void CWebGameWindowEx::OnChanged(const wchar_t* id, std::function<void()> handler) {
  if (ui::CBaseElementCtl* e = Element(id)) e->SetHandler(ui::kOnChanged, {std::move(handler), nullptr});
}

void CWebGameWindowEx::RepaintWindow() {
  if (!hwnd()) return;
  // The elements just shown or hidden have asked for their repaint already;
  // the whole window joins that one. A second, whole repaint posted beside
  // it would push every pixel to the screen twice (the costly part of a
  // change of screen, more so right after a resize).
  RECT window = {};
  ::GetWindowRect(hwnd(), &window);
  const RECT whole = {0, 0, window.right - window.left, window.bottom - window.top};
  if (!AddDirty(whole)) ::PostMessageW(hwnd(), ui::kMsgLayeredPaint, 0, 100);
}

void CWebGameWindowEx::ResizeWindow(int height) {
  if (!hwnd()) return;
  ::SetWindowPos(hwnd(), nullptr, 0, 0, Px(kWindowWidth), Px(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Creation ---------------------------------------------------------------

bool CWebGameWindowEx::CreateFromDescription(const std::wstring& resource_name, HWND owner) {
  HMODULE module = options_.resource_module ? options_.resource_module : ::GetModuleHandleW(nullptr);
  // The opening animation and the layered window need 32 bits per pixel.
  stages::EnsureTrueColor(services_);
  if (!CreateFromResource(module, resource_name.c_str(), owner)) return false;
  created_ = true;
  if (settings_.auto_install) ResizeWindow(kDownloadHeight);
  BindControls();
  if (settings_.silent) {
    ::ShowWindow(hwnd(), SW_HIDE);
  } else {
    ::ShowWindow(hwnd(), SW_SHOW);
    ::SetForegroundWindow(hwnd());
    OnWindowShown();
  }
  StartOpeningAnimation();
  return true;
}

void CWebGameWindowEx::BindControls() {
  OnClick(L"id_close", [this]() { OnCloseClicked(); });
  OnClick(L"id_btn_min", [this]() { ::ShowWindow(hwnd(), SW_MINIMIZE); });
  std::wstring version = settings_.main_title;
  if (version.empty()) version = title() + util::AnsiToWide(settings_.installer_version);
  SetElementText(L"id_static_version", version);

  const bool offer_screen = settings_.request_offer;
  ShowElement(L"id_panel_init", offer_screen && !settings_.auto_install);
  ShowElement(L"id_panel_main", !offer_screen);
  OnClick(L"id_install", [this]() { OnInstallClicked(); });
  OnClick(L"id_install_custom", [this]() { OnInstallClicked(); });
  EnableElement(L"id_install", false);
  for (const wchar_t* box : {L"id_checkbox", L"id_checkbox_custom"}) {
    SetChecked(box, true);
    std::wstring id = box;
    // A box toggles on the press and clicks only on a release inside it:
    // the agreement follows the toggle, however the press ended.
    OnChanged(box, [this, id]() { OnAgreementChanged(id); });
  }
  for (const wchar_t* link : {L"id_openurl", L"id_openurl_custom"})
    OnClick(link, [this]() { dialogs_->Agreement(hwnd()); });
  for (const wchar_t* link : {L"id_userinstall", L"id_btn_arrowdown"})
    OnClick(link, [this]() {
      if (state_.not_ready) return FailNotReady();
      ShowCustomScreen();
    });
  for (const wchar_t* link : {L"id_userfold", L"id_btn_arrowup"}) {
    ShowElement(link, false);
    OnClick(link, [this]() { HideCustomScreen(); });
  }
  SetChecked(L"id_checkbox_savedata", true);
  ShowElement(L"id_checkbox_savedata", false);
  for (const wchar_t* panel :
       {L"id_panel_fusion", L"id_panel_userdef", L"id_panel_download", L"id_panel_complete"})
    ShowElement(panel, false);
  OnClick(L"id_btn_accept", [this]() {
    if (offer_) (void)offer_->AcceptOffer();
  });
  OnClick(L"id_btn_reject", [this]() {
    if (offer_) (void)offer_->RejectOffer();
  });
  EnableElement(L"id_btn_accept", false);
  OnClick(L"id_btn_installdir", [this]() { BrowseForFolder(); });
  SetChecked(L"id_checkbox_shortcut", true);
  ShowElement(L"id_checkbox_shortcut", false);
  SetChecked(L"id_checkbox_easymenu", true);
  SetChecked(L"id_checkbox_autorun", false);
  SetElementText(L"id_edit_installpath", settings_.default_install_folder);
  OnClick(L"id_link_multi", [this]() { StartImportManager(); });
  OnClick(L"id_btn_usenow", [this]() { StartPlayerNow(); });
  ShowElement(L"id_static_tryshutdown", false);
  // The keyboard: each screen's main button takes Enter and the first
  // focus; Escape is the close button, also while installing (the shake).
  keyboard().SetDefaultButtons({L"id_install", L"id_install_custom", L"id_btn_accept",
                                L"id_btn_usenow"});
  keyboard().SetEscapeHandler([this]() { OnCloseClicked(); });
}

// --- Screens ----------------------------------------------------------------

void CWebGameWindowEx::ShowMainScreen() {
  // Initialisation posts this after the configuration query; a click on
  // Install (enabled before) may have started the installation meanwhile.
  if (closing_ || state_.stage != 1) return;
  ShowElement(L"id_panel_init", false);
  ShowElement(L"id_panel_main", true);
  ShowElement(L"id_checkbox_savedata", state_.previous_data_usable);
  if (state_.previous_installation) {
    ShowElement(L"id_userinstall", false);
    ShowElement(L"id_btn_arrowdown", false);
  }
  // The installing screen's background (the window 492 high) is drawn while
  // the user reads this screen, not in the first repaint after Install.
  PostToUi([this]() {
    if (hwnd() && !closing_) PrepareBackground(kWindowWidth, kDownloadHeight);
  }, kPrepareBackgroundDelayMs);
}

void CWebGameWindowEx::ApplyPreviousInstallation(bool found, bool data_usable,
                                                 const std::wstring& install_folder) {
  install_folder_ui_ = install_folder;
  if (found) {
    ShowElement(L"id_userinstall", false);
    ShowElement(L"id_btn_arrowdown", false);
    if (data_usable) {
      ShowElement(L"id_checkbox_savedata", true);
    } else {
      SetChecked(L"id_checkbox_savedata", false);
    }
    SetElementText(L"id_install", PromptTextFor("Repair"));
    SetElementText(L"id_edit_installpath", install_folder_ui_);
  }
  EnableElement(L"id_install", IsChecked(L"id_checkbox"));
  state_.init_finished = true;
  SIMLOG_DEBUG("init finished: earlier installation %d, install enabled %d", found ? 1 : 0,
               IsChecked(L"id_checkbox") ? 1 : 0);
}

void CWebGameWindowEx::OnAgreementChanged(const std::wstring& box_id) {
  if (state_.not_ready) return FailNotReady();
  const bool checked = IsChecked(box_id.c_str());
  // Both boxes say the same: the other one follows the one clicked.
  SetChecked(box_id == L"id_checkbox" ? L"id_checkbox_custom" : L"id_checkbox", checked);
  EnableElement(L"id_install", checked && state_.init_finished);
  // The custom screen's button also needs a folder that passes the checks.
  EnableElement(L"id_install_custom", checked && EditedPathValid());
  if (!state_.previous_installation) EnableElement(L"id_userinstall", checked);
}

void CWebGameWindowEx::ShowCustomScreen() {
  if (!state_.init_finished) return;
  state_.custom_mode = true;
  ShowElement(L"id_panel_main", false);
  ShowElement(L"id_panel_userdef", true);
  for (const wchar_t* id : {L"id_userfold", L"id_btn_arrowup"}) ShowElement(id, true);
  for (const wchar_t* id : {L"id_userinstall", L"id_btn_arrowdown"}) ShowElement(id, false);
  // Showing the panel showed all its children; the desktop shortcut box is
  // never offered (it stays ticked and is still read at completion).
  ShowElement(L"id_checkbox_shortcut", false);
  SetElementText(L"id_edit_installpath", install_folder_ui_);
  ResizeWindow(kCustomHeight);
  ValidateEditedPath();
}

void CWebGameWindowEx::HideCustomScreen() {
  state_.custom_mode = false;
  ShowElement(L"id_panel_userdef", false);
  ShowElement(L"id_panel_main", true);
  for (const wchar_t* id : {L"id_userfold", L"id_btn_arrowup"}) ShowElement(id, false);
  if (!state_.previous_installation)
    for (const wchar_t* id : {L"id_userinstall", L"id_btn_arrowdown"}) ShowElement(id, true);
  ResizeWindow(kMainHeight);
}

bool CWebGameWindowEx::IsValidCustomFolder(const std::wstring& path) {
  return stages::IsSyntaxValidInstallPath(path, true) &&
         stages::IsAcceptableInstallPath(services_, path);
}

bool CWebGameWindowEx::EditedPathValid() {
  ui::CBaseElementCtl* field = Element(L"id_edit_installpath");
  return field && IsValidCustomFolder(field->title());
}

void CWebGameWindowEx::ValidateEditedPath() {
  ui::CBaseElementCtl* field = Element(L"id_edit_installpath");
  if (!field) return;
  const bool valid = IsValidCustomFolder(field->title());
  ShowElement(L"id_static_patherror", !valid);
  EnableElement(L"id_install_custom", valid && IsChecked(L"id_checkbox_custom"));
}

void CWebGameWindowEx::RefreshInstallPath() {
  if (state_.custom_mode) ValidateEditedPath();
}

void CWebGameWindowEx::BringToFront() {
  if (!hwnd() || settings_.silent) return;
  if (::IsIconic(hwnd())) ::ShowWindow(hwnd(), SW_RESTORE);
  ::SetForegroundWindow(hwnd());
}

void CWebGameWindowEx::BrowseForFolder() {
  // The new-style picker hosts shell views: COM in a single-threaded
  // apartment on this (the UI) thread, for as long as the picker is open.
  util::ScopedComInit com;
  BROWSEINFOW info = {};
  info.hwndOwner = hwnd();
  info.lpszTitle = L"请选择文件夹";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen =
      options_.pick_folder ? options_.pick_folder(&info) : ::SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  const bool have_path = ::SHGetPathFromIDListW(chosen, path) != FALSE;
  ::CoTaskMemFree(chosen);
  if (!have_path) return;
  const std::wstring folder = stages::CompleteChosenFolder(path, settings_.product_folder_word);
  SetElementText(L"id_edit_installpath", folder);
  if (!stages::CheckFileSystem(state_, services_, folder)) {
    FinishWithError(state_.error_text, stages::kErrorNotReadyOrFat32, true, true);
    return;
  }
  const bool acceptable = stages::IsAcceptableInstallPath(services_, folder);
  ShowElement(L"id_static_patherror", !acceptable);
  EnableElement(L"id_install", acceptable);
  EnableElement(L"id_install_custom", acceptable && IsChecked(L"id_checkbox_custom"));
}

void CWebGameWindowEx::ShowDownloadScreen() {
  ShowElement(L"id_panel_fusion", false);
  ShowElement(L"id_panel_main", false);
  ShowElement(L"id_panel_userdef", false);
  ShowElement(L"id_panel_init", false);
  if (!offer_ || !offer_->offer_available()) {
    state_.stage = 4;
    ResizeWindow(kDownloadHeight);
  }
  // Installing from here on, after an offer screen too: left in stage 2,
  // the session would install with Close opening the quit window, whose
  // "quit" ends the session in the middle of the installation (a half
  // unpacked product, an engine installer left running) instead of the
  // refusal and the shake that installing gets.
  state_.stage = 4;
  ShowElement(L"id_panel_download", true);
  EnableElement(L"id_close", false);
  ShowElement(L"id_static_tryshutdown", false);
  SetElementText(L"id_static_downing", PromptTextFor("Installing"));
  if (settings_.rotating_animation && !carousel_running_) {
    carousel_running_ = true;
    base::scoped_refptr<CWebGameWindowEx> self(this);
    PostToUi([self]() { self->CarouselStep(); }, 1000);
  }
  RepaintWindow();
}

// --- Offer host ---------------------------------------------------------------

void CWebGameWindowEx::EnterOfferScreen() {
  ShowElement(L"id_panel_main", false);
  ShowElement(L"id_panel_userdef", false);
  state_.stage = 2;
  ResizeWindow(kDownloadHeight);
}

void CWebGameWindowEx::ShowOfferPanel() {
  ShowElement(L"id_panel_fusion", true);
  EnableElement(L"id_btn_accept", true);
  EnableElement(L"id_close", false);
}

void CWebGameWindowEx::StartInstallAfterOffer() {
  base::scoped_refptr<CWebGameWindowEx> self(this);
  PostToUi([self]() { self->StartInstall(); });
}

// --- Messages ---------------------------------------------------------------

LRESULT CWebGameWindowEx::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  switch (message) {
    case WM_TIMER:
      if (w == kOpeningTimerId) {
        OpeningTick();
        return 0;
      }
      if (w == kShakeTimerId) {
        ShakeTick();
        return 0;
      }
      break;
    case WM_DESTROY:
      OnDestroy();
      break;  // the toolkit's own clean-up follows
    case ui::kMsgLayeredPaint:
      // The opening animation owns the window's pixels until it ends; its
      // end repaints everything.
      if (OpeningAnimationRunning()) return 0;
      break;
    case ui::kMsgCheckPath:
      ValidateEditedPath();
      return 0;
    default:
      break;
  }
  if (OnExtraMessage(message, w, l, &result)) return result;
  return CTransWindow::HandleMessage(message, w, l);
}

bool CWebGameWindowEx::OnExtraMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

void CWebGameWindowEx::OnClose() {
  // WM_CLOSE from the session (Quit, a failure that closes, a restart) ends
  // the window; from the system (Alt+F4, the taskbar) it is the close button.
  if (!closing_) {
    OnCloseClicked();
    return;
  }
  ::ShowWindow(hwnd(), SW_HIDE);
  ::DestroyWindow(hwnd());
}

void CWebGameWindowEx::OnDestroy() {
  ::KillTimer(hwnd(), kOpeningTimerId);
  ::KillTimer(hwnd(), kShakeTimerId);
  TheUiResponsiveness().StopAndLog();
  if (offer_) {
    // Quit and the failures end the offer themselves (closing_ is set then);
    // this is for a window destroyed any other way.
    if (offer_->offer_ready() && !closing_) offer_->EndOffer();
    offer_.reset();
  }
  if (reports_) reports_->Shutdown();
  ::PostQuitMessage(0);
}

}  // namespace session
