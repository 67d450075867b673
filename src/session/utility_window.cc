#include "session/utility_window.h"

#include "app/install_settings.h"
#include "app/window_resources.h"
#include "base/log_assist.h"
#include "base/thread_registry.h"
#include "net/api/api_common_params.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/layered_edit_ctl.h"

namespace session {
namespace {

HWND g_utility_window = nullptr;

}  // namespace

HWND CUtilityWindow::Handle() { return g_utility_window; }

CUtilityWindow::~CUtilityWindow() { Destroy(); }

bool CUtilityWindow::Create(const std::wstring& window_class, SessionOptions options) {
  if (hwnd_) return false;
  options_ = std::move(options);
  ui::CGDIResource::Instance().Start(L"");
  drawing_started_ = true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CUtilityWindow::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = window_class.c_str();
  ::RegisterClassExW(&wc);  // a class left by an earlier creation is fine
  HWND window = ::CreateWindowExW(0, window_class.c_str(), kWindowName, WS_POPUP, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!window) return false;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, kMarker);
  return true;
}

void CUtilityWindow::Destroy() {
  if (hwnd_) {
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  g_utility_window = nullptr;
  ui::SetPathPickedTarget(nullptr);
  main_ = nullptr;
  if (drawing_started_) {
    ui::CGDIResource::Instance().Stop();
    drawing_started_ = false;
  }
}

void CUtilityWindow::EndAfterLoop(const std::function<void()>& stop_workers) {
  base::SetThreadLoop(base::THREAD_UI, nullptr);
  if (stop_workers) stop_workers();
  Destroy();
}

LRESULT CALLBACK CUtilityWindow::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The object travels in the creation parameters and lives in a window
  // property: GWL_USERDATA holds the marker.
  static constexpr wchar_t kSelf[] = L"VynUtilityWindow";
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    ::SetPropW(window, kSelf, create->lpCreateParams);
  }
  auto* self = static_cast<CUtilityWindow*>(::GetPropW(window, kSelf));
  if (!self) return ::DefWindowProcW(window, message, w, l);
  switch (message) {
    case WM_CREATE:
      self->hwnd_ = window;
      return self->OnCreate();
    case UM_PATH_PICKED: {
      // The path editor names its popup in one of the parameters.
      for (HWND popup : {reinterpret_cast<HWND>(l), reinterpret_cast<HWND>(w)}) {
        if (popup && ::IsWindow(popup)) ::DestroyWindow(popup);
      }
      if (self->main_) self->main_->RefreshInstallPath();
      return 0;
    }
    case UM_SHOW_INSTANCE:
      if (self->main_) self->main_->BringToFront();
      return 0;
    case WM_NCDESTROY:
      ::RemovePropW(window, kSelf);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}

LRESULT CUtilityWindow::OnCreate() {
  g_utility_window = hwnd_;
  ui::SetPathPickedTarget(hwnd_);
  job_address_ = net::ApiQueryAddress("/api/token/file/v1_0/infor?");
  const app::InstallSettings& settings = app::GetInstallSettings();
  const std::wstring description =
      app::LocalizedResourceName(app::ResourceFamily::kMainWindow, settings.language_type);
  main_ = new CWebGameWindowEx(std::move(options_));
  // The main window is a top-level window of its own (a message-only window
  // cannot own a visible one); it is still this window's to create and end.
  if (!main_->CreateFromDescription(description, nullptr)) {
    SIMLOG("create main window failed: %s", "UIMAINWINDOW");
    main_ = nullptr;
    main_window_failed_ = true;
    return -1;
  }
  return 0;
}

}  // namespace session
