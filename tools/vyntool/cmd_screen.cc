// vyntool screen NAME [--lang TYPE] OUT.png: a window of the installer as
// the user sees it on one screen, in one language, drawn through the same
// path as `vyntool render` (the layered window's pixels). The window comes
// from the description this executable carries for the language type; each
// screen puts it into the state the session shows (panels, sizes, picture
// area, the controls' first states and texts).
//
// Adding a screen is one row of kScreens.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "app/language.h"
#include "app/prompt_loader.h"
#include "app/window_resources.h"
#include "tools/vyntool/command.h"
#include "tools/vyntool/window_png.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/dialogs/dialog_screens.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/progress_ctl.h"
#include "ui/window/trans_window.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

constexpr int kMainWidth = 652;
// The install folder shown in the path field: fixed, so screenshots of
// every machine agree.
constexpr wchar_t kShownInstallFolder[] = L"C:\\Program Files\\Vyn";

// A window drawn for a screen: the main installer window draws its upper
// picture area at (6, 6) between the background and the elements.
class ScreenWindow : public ui::CTransWindow {
 public:
  void SetPicture(const wchar_t* name) {
    picture_ = name ? ui::CGDIResource::Instance().ImageFromResourceCached(ui::ResourceModule(),
                                                                           name, 6000)
                    : nullptr;
  }

 protected:
  void PaintUnderElements(HDC dc, int, int) override {
    if (!picture_) return;
    SIZE size = ui::BitmapSize(picture_);
    ui::CGDIResource::Instance().BlitWhole(dc, picture_, ToPixels({6, 6, 6 + size.cx, 6 + size.cy}),
                                           ui::kBlitAlpha, 255);
  }

 private:
  HBITMAP picture_ = nullptr;  // owned by the image cache
};

using WindowPtr = std::unique_ptr<ui::CTransWindow>;

// Creates |window| from |family|'s description for |language_type|.
bool CreateLocalized(ui::CTransWindow& window, app::ResourceFamily family, int language_type) {
  std::wstring name = app::LocalizedResourceName(family, language_type);
  if (window.CreateFromResource(ui::ResourceModule(), name.c_str(), nullptr)) return true;
  PrintError("cannot load the window description " + util::WideToUtf8(name));
  return false;
}

void Show(ui::CTransWindow& window, std::initializer_list<const wchar_t*> ids, bool visible) {
  for (const wchar_t* id : ids)
    if (ui::CBaseElementCtl* e = window.FindElement(id)) e->SetVisible(visible);
}

void Enable(ui::CTransWindow& window, const wchar_t* id, bool enabled) {
  if (ui::CBaseElementCtl* e = window.FindElement(id)) e->SetEnabled(enabled);
}

void Check(ui::CTransWindow& window, const wchar_t* id, bool checked) {
  if (auto* box = dynamic_cast<ui::CCheckBoxCtl*>(window.FindElement(id))) box->SetChecked(checked);
}

void SetText(ui::CTransWindow& window, const wchar_t* id, const std::wstring& text) {
  if (ui::CBaseElementCtl* e = window.FindElement(id)) e->SetTitle(text);
}

// One screen of the main installer window.
struct MainScreen {
  const wchar_t* panel;    // the one panel shown
  int height;              // window height on this screen
  const wchar_t* picture;  // the picture area's image
};

// The main window with the session's first control states, then |screen|'s
// panel, size and picture.
WindowPtr MainWindowScreen(int language_type, const MainScreen& screen) {
  auto window = std::make_unique<ScreenWindow>();
  if (!CreateLocalized(*window, app::ResourceFamily::kMainWindow, language_type)) return nullptr;
  ScreenWindow& w = *window;
  Show(w, {L"id_panel_init", L"id_panel_main", L"id_panel_fusion", L"id_panel_userdef",
           L"id_panel_download", L"id_panel_complete"},
       false);
  Show(w, {screen.panel}, true);
  Show(w, {L"id_userfold", L"id_btn_arrowup", L"id_checkbox_savedata", L"id_checkbox_shortcut",
           L"id_static_tryshutdown", L"id_static_patherror"},
       false);
  for (const wchar_t* id : {L"id_checkbox", L"id_checkbox_custom", L"id_checkbox_shortcut",
                            L"id_checkbox_easymenu"})
    Check(w, id, true);
  SetText(w, L"id_edit_installpath", kShownInstallFolder);
  Enable(w, L"id_btn_accept", false);

  const std::wstring panel = screen.panel;
  if (panel == L"id_panel_userdef") Show(w, {L"id_userfold", L"id_btn_arrowup"}, true);
  if (panel == L"id_panel_fusion") {  // the offer is on show
    Enable(w, L"id_btn_accept", true);
    Enable(w, L"id_close", false);
  }
  if (panel == L"id_panel_download") {
    Enable(w, L"id_close", false);
    SetText(w, L"id_static_downing", app::PromptText(app::kPromptInstalling));
    if (auto* bar = dynamic_cast<ui::CProgressCtl*>(w.FindElement(L"id_progress_download")))
      bar->SetValue(0.46f);
  }
  w.SetPicture(screen.picture);
  ::SetWindowPos(w.hwnd(), nullptr, 0, 0, w.Px(kMainWidth), w.Px(screen.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

// A dialog as the session shows it over the main window: the prompt dialog
// in one mode, the quit window, the agreement window with its text.
WindowPtr DialogScreen(const wchar_t* name, int language_type) {
  ui::DialogContext context;
  context.language_type = language_type;
  context.resource_module = ui::ResourceModule();
  WindowPtr window = ui::MakeDialogScreen(name, context);
  if (!window) PrintError("cannot make the dialog screen " + util::WideToUtf8(name));
  return window;
}

struct ScreenEntry {
  const char* name;
  // The created window in the screen's state for |language_type|; null
  // (after printing why) when it cannot be made.
  WindowPtr (*make)(int language_type);
};

// The picture area shows "INSTALL_BACKUP" before and after installing and
// the carousel's first picture "APP" while the offer or the installation is
// on show.
const ScreenEntry kScreens[] = {
    {"init", [](int t) { return MainWindowScreen(t, {L"id_panel_init", 412, L"INSTALL_BACKUP"}); }},
    {"main", [](int t) { return MainWindowScreen(t, {L"id_panel_main", 412, L"INSTALL_BACKUP"}); }},
    {"custom", [](int t) { return MainWindowScreen(t, {L"id_panel_userdef", 548, L"INSTALL_BACKUP"}); }},
    {"offer", [](int t) { return MainWindowScreen(t, {L"id_panel_fusion", 492, L"APP"}); }},
    {"download", [](int t) { return MainWindowScreen(t, {L"id_panel_download", 492, L"APP"}); }},
    {"complete", [](int t) { return MainWindowScreen(t, {L"id_panel_complete", 412, L"INSTALL_BACKUP"}); }},
    {"prompt-0", [](int t) { return DialogScreen(L"prompt-0", t); }},
    {"prompt-2", [](int t) { return DialogScreen(L"prompt-2", t); }},
    {"prompt-3", [](int t) { return DialogScreen(L"prompt-3", t); }},
    {"prompt-4", [](int t) { return DialogScreen(L"prompt-4", t); }},
    {"prompt-5", [](int t) { return DialogScreen(L"prompt-5", t); }},
    {"quit", [](int t) { return DialogScreen(L"quit", t); }},
    {"agreement", [](int t) { return DialogScreen(L"agreement", t); }},
};

// Selects |language_type| as start-up does for "-lan:CODE" and loads its
// prompt texts (the status lines some screens show).
bool SelectLanguage(int language_type) {
  const app::LanguageRow* row = app::LanguageRowForType(language_type);
  if (!row) return false;
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  std::string code = row->code;
  app::ParseCommandLine(settings, L"VynPack.exe -lan:" + std::wstring(code.begin(), code.end()));
  app::LoadPromptTexts();
  return true;
}

int RunScreen(const Args& arguments) {
  Args args = arguments;
  if (!TakeDpiOption(args)) return 2;
  std::wstring name, out;
  std::vector<std::wstring> states;
  int language_type = 1;  // English
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--state" && i + 1 < args.size()) {
      states.push_back(args[++i]);
    } else if (args[i] == L"--lang" && i + 1 < args.size()) {
      const std::wstring& text = args[++i];
      if (text.empty() || text.size() > 2 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return Usage("screen");
      language_type = std::stoi(text);
    } else if (name.empty()) {
      name = args[i];
    } else if (out.empty()) {
      out = args[i];
    } else {
      return Usage("screen");
    }
  }
  if (name.empty() || out.empty()) return Usage("screen");
  const ScreenEntry* entry = nullptr;
  for (const ScreenEntry& e : kScreens)
    if (util::Utf8ToWide(e.name) == name) entry = &e;
  if (!entry) {
    std::string names;
    for (const ScreenEntry& e : kScreens) names += std::string(names.empty() ? "" : " ") + e.name;
    PrintError("unknown screen " + util::WideToUtf8(name) + "; screens: " + names);
    return 2;
  }
  if (!SelectLanguage(language_type)) return Usage("screen");
  DrawingResources resources;
  WindowPtr window = entry->make(language_type);
  if (!window) return 1;
  for (const std::wstring& state : states) {
    if (!ApplyState(*window, state)) {
      PrintError("bad state " + util::WideToUtf8(state));
      return 2;
    }
  }
  if (!WriteWindowPng(*window, out)) {
    PrintError("cannot paint the window into " + util::WideToUtf8(out));
    return 1;
  }
  return 0;
}

VYNTOOL_COMMAND("screen",
                "NAME [--lang TYPE (0..19, default 1)] [--state KIND:ARG]... [--dpi N (default 96)] "
                "OUT.png (an unknown NAME lists the screens; states as for render)",
                RunScreen);

}  // namespace
}  // namespace vyntool
