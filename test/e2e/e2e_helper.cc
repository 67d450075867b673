// e2e_helper.exe: what the end-to-end checks need from inside the Wine
// prefix, beside the installer under test. Each command prints "key=value"
// lines (UTF-8) and exits 0, or prints the reason on stderr and exits 1
// (2 for a wrong command line).
//
//   trust-ca PEM              the test CA into LocalMachine\Root (WinINet trusts it)
//   set-payload EXE ARCHIVE   the payload resource of an installer copy replaced
//   set-settings EXE XML      the build settings of an installer copy replaced
//   browse-pick ITEM...       in the open folder picker: expands and selects the
//                             tree items whose texts contain ITEM, one level
//                             each, then clicks OK for real
//   shortcut LNK              what a shell link says (IShellLinkW)
//   earlier ROOT [EDITION]    an earlier installation below ROOT (the stage
//                             tests' fixture), its user data copied into the
//                             real user data folder
//   windows                   visible top-level windows of VynPack.exe
//   click X Y                 a real left click at screen (X, Y) (SendInput)
//   press-release X1 Y1 X2 Y2 the left button pressed at (X1, Y1), the pointer
//                             moved to (X2, Y2) and released there
//   click-until X Y W H MS    waits for a window of VynPack.exe, then clicks at
//                             (X, Y) inside it every 100 ms until it is W x H
//                             (exit 0, "clicks=N"), at most MS ms (exit 1)
//   clickwatch X Y HWND MS    a click, then the window's positions for MS ms
//   closewatch HWND MS        WM_CLOSE (Alt+F4, the taskbar), then the same
//   watchwindows STOP MS      every window kind VynPack.exe shows, until the
//                             file STOP exists (at most MS ms)
//   minimize HWND, foreground, close HWND
//   keys KEY...               real key strokes (SendInput) to the focused
//                             window: tab, shift+tab, space, enter, escape
//   a11y-tree HWND            the window's accessible tree, a line an object
//                             ("a11y=" + role "name" [state] x,y wxh ...)
//   a11y-do HWND NAME         the default action of the object named NAME
#include <windows.h>
#include <commctrl.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/install_settings.h"
#include "installer/stages/testdata/earlier_installation.h"
#include "installer/testdata/installer_test_support.h"
#include "ui/window/accessible_dump.h"
#include "ui/window/real_click.h"
#include "util/file_util.h"
#include "util/process_util.h"
#include "util/scoped_com.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace {

void Print(const std::string& key, const std::wstring& value) {
  std::printf("%s=%s\n", key.c_str(), util::WideToUtf8(value).c_str());
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return 1;
}

int TrustCa(const std::wstring& pem_file) {
  std::ifstream in(util::WideToUtf8(pem_file), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string pem = text.str();
  if (pem.empty()) return Fail("cannot read the CA file");
  DWORD size = 0;
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr))
    return Fail("not a PEM certificate");
  std::string der(size, '\0');
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
    return Fail("not a PEM certificate");
  HCERTSTORE store =
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return Fail("cannot open the root store");
  const BOOL added = ::CertAddEncodedCertificateToStore(
      store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size,
      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  ::CertCloseStore(store, 0);
  if (!added) return Fail("cannot add the certificate");
  std::printf("trusted=1\n");
  return 0;
}

BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR param) {
  *reinterpret_cast<WORD*>(param) = found;
  return FALSE;
}

// Replaces resource |name| of |type| in the installer copy |exe| by the
// bytes of |file|: the benchmark installs a big payload ("APP" "BIGVYNLITE")
// and the offer test switches the partner offer on in the build settings
// ("XML" "CUSTOM_SETTING") with the real installer, without a build of its own.
int ReplaceResource(const std::wstring& exe, const wchar_t* type, const wchar_t* name,
                    const std::wstring& file, const char* size_key) {
  std::ifstream in(util::WideToUtf8(file), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return Fail("cannot read " + util::WideToUtf8(file));
  // Replaced in the language the build gave it, or a second copy would be added.
  WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  if (HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    ::EnumResourceLanguagesW(module, type, name, FirstLanguage, reinterpret_cast<LONG_PTR>(&language));
    ::FreeLibrary(module);
  }
  HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
  if (!update) return Fail("cannot open the executable for resource updates");
  if (!::UpdateResourceW(update, type, name, language, bytes.data(), static_cast<DWORD>(bytes.size()))) {
    ::EndUpdateResourceW(update, TRUE);
    return Fail("cannot replace the resource");
  }
  if (!::EndUpdateResourceW(update, FALSE)) return Fail("cannot write the executable");
  std::printf("%s=%zu\n", size_key, bytes.size());
  return 0;
}

int Shortcut(const std::wstring& link) {
  auto resolved = installer::testing::ResolveShortcut(link);
  if (!resolved) return Fail("cannot load the link");
  Print("path", resolved->path);
  Print("arguments", resolved->arguments);
  Print("working_folder", resolved->working_folder);
  Print("icon", resolved->icon);
  std::printf("show=%d\n", resolved->show);
  return 0;
}

int Earlier(const std::wstring& root, const std::wstring& edition) {
  stages::testing::EarlierInstallationSpec spec;
  if (!edition.empty()) spec.edition_code = edition;
  stages::testing::EarlierInstallation where;
  // The profile's folders come from the build settings (product folder
  // word), read from the installer beside this program.
  HMODULE installer = ::LoadLibraryExW(util::testing::SiblingPath(L"VynPack.exe").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!installer || !app::ReadBuildSettings(app::GetInstallSettings(), installer))
    return Fail("cannot read the build settings of VynPack.exe");
  const app::IAppConfig& profile = app::GetAppConfig();
  const std::string error = stages::testing::BuildEarlierInstallation(root, spec, profile, &where);
  if (!error.empty()) return Fail(error);
  // The installer reads the instances' settings files from the real user
  // data folder, not the fixture's private one.
  const std::wstring user = profile.UserDataFolder();
  (void)util::CreateDirectoryTree(user.c_str());  // false when it exists already
  if (util::CopyFolderTree(where.user_data_folder.c_str(), user.c_str(), true) == 0)
    return Fail("cannot copy the user data into " + util::WideToUtf8(user));
  Print("install_folder", where.install_folder);
  Print("user_data_folder", user);
  return 0;
}

struct Found {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  if (!::IsWindowVisible(hwnd)) return TRUE;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  std::wstring image;
  if (!util::GetProcessImagePath(pid, &image)) return TRUE;
  const size_t slash = image.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? image : image.substr(slash + 1);
  for (auto& c : name) c = static_cast<wchar_t>(::towlower(c));
  if (name.find(L"vynpack") != 0) return TRUE;
  reinterpret_cast<Found*>(param)->windows.push_back(hwnd);
  return TRUE;
}

int Windows() {
  Found found;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  for (HWND hwnd : found.windows) {
    wchar_t cls[128] = {}, title[256] = {};
    ::GetClassNameW(hwnd, cls, 128);
    ::GetWindowTextW(hwnd, title, 256);
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    std::printf("window=%llu\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%d\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)),
                util::WideToUtf8(cls).c_str(), util::WideToUtf8(title).c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top, ::IsIconic(hwnd) ? 1 : 0,
                ::IsWindowEnabled(hwnd) ? 1 : 0, (ex & WS_EX_TOPMOST) ? 1 : 0);
  }
  return 0;
}

void Click(int x, int y) {
  ui::RealClickAt(x, y);
  ::Sleep(100);
}

void MoveTo(int x, int y) { ui::RealMoveTo(x, y); }

void Button(DWORD flag) {
  INPUT press = {};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = flag;
  ::SendInput(1, &press, sizeof(INPUT));
  ::Sleep(150);
}

// A press that a user lets go somewhere else: the pointer travels with the
// button down, in a few steps, as a hand moves it.
void PressRelease(int x1, int y1, int x2, int y2) {
  MoveTo(x1, y1);
  Button(MOUSEEVENTF_LEFTDOWN);
  for (int step = 1; step <= 4; ++step)
    MoveTo(x1 + (x2 - x1) * step / 4, y1 + (y2 - y1) * step / 4);
  Button(MOUSEEVENTF_LEFTUP);
}

HWND ParseHwnd(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(text, nullptr, 10)));
}

// The visible VynPack.exe windows, each as "HWND WxH".
std::vector<std::string> WindowKinds() {
  Found found;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  std::vector<std::string> kinds;
  for (HWND hwnd : found.windows) {
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    kinds.push_back(std::to_string(reinterpret_cast<uintptr_t>(hwnd)) + " " +
                    std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  }
  return kinds;
}

// Prints each window kind of |now| not in |seen| as "PREFIX=HWND WxH" and
// adds it there.
void PrintNewKinds(const char* prefix, const std::vector<std::string>& now,
                   std::vector<std::string>* seen) {
  for (const std::string& kind : now) {
    if (std::find(seen->begin(), seen->end(), kind) != seen->end()) continue;
    std::printf("%s=%s\n", prefix, kind.c_str());
    seen->push_back(kind);
  }
}

// For a button that becomes clickable at a moment the test cannot see:
// clicked again and again, from inside one process (a click a few hundred
// ms late would miss what the test looks for).
int ClickUntil(int x, int y, int w, int h, int ms) {
  const DWORD start = ::GetTickCount();
  HWND hwnd = nullptr;
  while (!hwnd && ::GetTickCount() - start < static_cast<DWORD>(ms)) {
    Found found;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
    if (!found.windows.empty()) hwnd = found.windows.front();
    else ::Sleep(50);
  }
  int clicks = 0;
  while (hwnd && ::GetTickCount() - start < static_cast<DWORD>(ms)) {
    RECT r = {};
    if (!::GetWindowRect(hwnd, &r)) return Fail("no such window");
    if (r.right - r.left == w && r.bottom - r.top == h) {
      std::printf("clicks=%d\n", clicks);
      return 0;
    }
    ui::RealClickAt(r.left + x, r.top + y);
    ++clicks;
    ::Sleep(100);
  }
  return Fail("the window did not change size after " + std::to_string(clicks) + " clicks");
}

// Clicks, then samples the window's position every 5 ms for |ms|: prints
// each position it takes, in order ("pos=X,Y"), so a shake shows as a run
// of positions that ends where it began; and every VynPack.exe window that
// shows meanwhile and was not there before ("new=HWND WxH": a quit window).
// The watch ends early when the window changes size (the session's next
// screen: "resized=WxH"), so a test can watch a whole screen's time, up to
// the event that shows the window went on working after the click.
// |x| < 0: the system's close (WM_CLOSE, as Alt+F4 or the taskbar send it)
// instead of a click.
int ClickWatch(int x, int y, HWND hwnd, int ms) {
  RECT before = {};
  if (!::GetWindowRect(hwnd, &before)) return Fail("no such window");
  std::vector<std::string> seen = WindowKinds();
  std::printf("pos=%ld,%ld\n", before.left, before.top);
  if (x < 0)
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  else
    Click(x, y);
  LONG last_x = before.left, last_y = before.top;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < static_cast<DWORD>(ms)) {
    RECT r = {};
    if (!::GetWindowRect(hwnd, &r)) break;
    if (r.right - r.left != before.right - before.left || r.bottom - r.top != before.bottom - before.top) {
      PrintNewKinds("new", WindowKinds(), &seen);
      std::printf("resized=%ldx%ld\n", r.right - r.left, r.bottom - r.top);
      break;
    }
    if (r.left != last_x || r.top != last_y) {
      std::printf("pos=%ld,%ld\n", r.left, r.top);
      last_x = r.left;
      last_y = r.top;
    }
    PrintNewKinds("new", WindowKinds(), &seen);
    ::Sleep(5);
  }
  std::fflush(stdout);
  return 0;
}

// Watches VynPack.exe's windows every 5 ms until the file |stop| exists (or
// |ms| passed): prints "watching" once it has begun, then every window kind
// ("seen=HWND WxH") the moment it first shows, so a screen shown briefly
// between two looks of a slower watcher is still seen.
int WatchWindows(const std::wstring& stop, int ms) {
  std::vector<std::string> seen;
  std::printf("watching\n");
  std::fflush(stdout);
  const DWORD start = ::GetTickCount();
  while (::GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES &&
         ::GetTickCount() - start < static_cast<DWORD>(ms)) {
    const size_t before = seen.size();
    PrintNewKinds("seen", WindowKinds(), &seen);
    if (seen.size() != before) std::fflush(stdout);
    ::Sleep(5);
  }
  std::printf("end\n");
  std::fflush(stdout);
  return 0;
}

// Presses and releases each key of |names| in turn, as a keyboard does.
int Keys(int count, wchar_t** names) {
  for (int i = 0; i < count; ++i) {
    std::wstring name = names[i];
    const bool shift = name.rfind(L"shift+", 0) == 0;
    if (shift) name = name.substr(6);
    WORD key = 0;
    if (name == L"tab") key = VK_TAB;
    else if (name == L"space") key = VK_SPACE;
    else if (name == L"enter") key = VK_RETURN;
    else if (name == L"escape") key = VK_ESCAPE;
    else return Fail("unknown key " + util::WideToUtf8(names[i]));
    std::vector<INPUT> inputs;
    auto add = [&](WORD vk, bool up) {
      INPUT in = {};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = vk;
      in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(in);
    };
    if (shift) add(VK_SHIFT, false);
    add(key, false);
    add(key, true);
    if (shift) add(VK_SHIFT, true);
    for (INPUT& in : inputs) {
      ::SendInput(1, &in, sizeof(INPUT));
      ::Sleep(30);
    }
    ::Sleep(150);
  }
  return 0;
}

int AccessibleTree(HWND hwnd) {
  util::ScopedComInit com;
  const std::wstring dump = ui::DumpAccessibleTree(hwnd);
  if (dump.empty()) return Fail("the window gives no accessible object");
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find(L'\n', start);
    if (end == std::wstring::npos) end = dump.size();
    Print("a11y", dump.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}

int AccessibleDo(HWND hwnd, const std::wstring& name) {
  util::ScopedComInit com;
  if (!ui::DoAccessibleDefaultAction(hwnd, name)) return Fail("no default action done");
  std::printf("done=1\n");
  return 0;
}

// The open folder picker (SHBrowseForFolderW's dialog) of the installer, or
// null: a visible dialog of VynPack.exe that holds a tree view.
HWND FindFolderPicker(HWND* tree) {
  Found found;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  for (HWND hwnd : found.windows) {
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    if (std::wstring(cls) != L"#32770") continue;
    *tree = ::FindWindowExW(hwnd, nullptr, L"SysTreeView32", nullptr);
    if (*tree) return hwnd;
  }
  return nullptr;
}

// A tree item's text, read through a buffer in the picker's own process (a
// tree view message carries a pointer, which only means something there).
class RemoteTree {
 public:
  explicit RemoteTree(HWND tree) : tree_(tree) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(tree, &pid);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_)
      block_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, sizeof(TVITEMW) + kChars * 2,
                                                   MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteTree() {
    if (block_) ::VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    if (process_) ::CloseHandle(process_);
  }
  bool ok() const { return block_ != nullptr; }

  std::wstring Text(HTREEITEM item) {
    TVITEMW query = {};
    query.mask = TVIF_TEXT | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = reinterpret_cast<wchar_t*>(block_ + sizeof(TVITEMW));
    query.cchTextMax = kChars;
    std::vector<wchar_t> text(kChars, L'\0');
    if (!::WriteProcessMemory(process_, block_, &query, sizeof(query), nullptr) ||
        !::SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block_)) ||
        !::ReadProcessMemory(process_, block_ + sizeof(TVITEMW), text.data(), kChars * 2, nullptr))
      return L"";
    text.back() = L'\0';
    return text.data();
  }

  HTREEITEM Next(HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree_, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  }

 private:
  static constexpr int kChars = 520;
  HWND tree_;
  HANDLE process_ = nullptr;
  char* block_ = nullptr;
};

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

// Picks a folder in the picker the way a user does: each ITEM names (part
// of) the text of one item below the previous one, starting among the
// tree's top items; each is expanded and selected in turn (the dialog fills
// a level when it is expanded), then OK is clicked for real. Prints the
// items picked, or on failure the texts that were there.
int BrowsePick(int count, wchar_t** items) {
  HWND tree = nullptr;
  HWND picker = nullptr;
  for (int i = 0; i < 100 && !(picker = FindFolderPicker(&tree)); ++i) ::Sleep(200);
  if (!picker) return Fail("no folder picker is open");
  RemoteTree remote(tree);
  if (!remote.ok()) return Fail("cannot reach the picker's process");
  HTREEITEM level = remote.Next(nullptr, TVGN_ROOT);
  HTREEITEM chosen = nullptr;
  for (int i = 0; i < count; ++i) {
    const std::wstring want = Lower(items[i]);
    std::wstring seen;
    chosen = nullptr;
    for (HTREEITEM item = level; item && !chosen; item = remote.Next(item, TVGN_NEXT)) {
      const std::wstring text = remote.Text(item);
      seen += L"[" + text + L"] ";
      if (Lower(text).find(want) != std::wstring::npos) chosen = item;
    }
    if (!chosen) return Fail("no item \"" + util::WideToUtf8(items[i]) + "\" among " + util::WideToUtf8(seen));
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(chosen));
    ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(chosen));
    Print("picked", remote.Text(chosen));
    level = remote.Next(chosen, TVGN_CHILD);
  }
  HWND ok = ::GetDlgItem(picker, IDOK);
  RECT r = {};
  if (!ok || !::IsWindowEnabled(ok) || !::GetWindowRect(ok, &r)) return Fail("no enabled OK button");
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  for (int i = 0; i < 50 && ::IsWindow(picker); ++i) ::Sleep(100);
  if (::IsWindow(picker)) return Fail("the picker stayed open after OK");
  std::printf("closed=1\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"trust-ca" && argc == 3) return TrustCa(argv[2]);
  if (command == L"set-payload" && argc == 4)
    return ReplaceResource(argv[2], L"APP", L"BIGVYNLITE", argv[3], "payload_bytes");
  if (command == L"set-settings" && argc == 4)
    return ReplaceResource(argv[2], L"XML", L"CUSTOM_SETTING", argv[3], "settings_bytes");
  if (command == L"browse-pick" && argc >= 3) return BrowsePick(argc - 2, argv + 2);
  if (command == L"shortcut" && argc == 3) return Shortcut(argv[2]);
  if (command == L"earlier" && (argc == 3 || argc == 4))
    return Earlier(argv[2], argc == 4 ? argv[3] : L"");
  if (command == L"windows" && argc == 2) return Windows();
  if (command == L"click" && argc == 4) {
    Click(_wtoi(argv[2]), _wtoi(argv[3]));
    return 0;
  }
  if (command == L"click-until" && argc == 7)
    return ClickUntil(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]),
                      _wtoi(argv[6]));
  if (command == L"move" && argc == 4) {
    MoveTo(_wtoi(argv[2]), _wtoi(argv[3]));
    return 0;
  }
  if (command == L"press-release" && argc == 6) {
    PressRelease(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]));
    return 0;
  }
  if (command == L"clickwatch" && argc == 6)
    return ClickWatch(_wtoi(argv[2]), _wtoi(argv[3]), ParseHwnd(argv[4]), _wtoi(argv[5]));
  if (command == L"closewatch" && argc == 4) return ClickWatch(-1, -1, ParseHwnd(argv[2]), _wtoi(argv[3]));
  if (command == L"watchwindows" && argc == 4) return WatchWindows(argv[2], _wtoi(argv[3]));
  if (command == L"minimize" && argc == 3) return ::ShowWindow(ParseHwnd(argv[2]), SW_MINIMIZE), 0;
  if (command == L"close" && argc == 3)
    return ::PostMessageW(ParseHwnd(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == L"keys" && argc >= 3) return Keys(argc - 2, argv + 2);
  if (command == L"a11y-tree" && argc == 3) return AccessibleTree(ParseHwnd(argv[2]));
  if (command == L"a11y-do" && argc == 4) return AccessibleDo(ParseHwnd(argv[2]), argv[3]);
  if (command == L"foreground" && argc == 2) {
    std::printf("foreground=%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(::GetForegroundWindow())));
    return 0;
  }
  std::fprintf(stderr,
               "usage: e2e_helper trust-ca PEM | set-payload EXE ARCHIVE | set-settings EXE XML |"
               " browse-pick ITEM... | shortcut LNK | earlier ROOT [EDITION] | windows |"
               " click X Y | move X Y | press-release X1 Y1 X2 Y2 | click-until X Y W H MS | clickwatch X Y HWND MS |"
               " closewatch HWND MS | watchwindows STOP MS | minimize HWND | close HWND | foreground |"
               " keys KEY... | a11y-tree HWND | a11y-do HWND NAME\n");
  return 2;
}
