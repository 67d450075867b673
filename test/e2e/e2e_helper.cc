// e2e_helper.exe: what the end-to-end checks need from inside the Wine
// prefix, beside the installer under test. Each command prints "key=value"
// lines (UTF-8) and exits 0, or prints the reason on stderr and exits 1
// (2 for a wrong command line).
//
//   trust-ca PEM              the test CA into LocalMachine\Root (WinINet trusts it)
//   set-payload EXE ARCHIVE   the payload resource of an installer copy replaced
//   shortcut LNK              what a shell link says (IShellLinkW)
//   earlier ROOT [EDITION]    an earlier installation below ROOT (the stage
//                             tests' fixture), its user data copied into the
//                             real user data folder
//   windows                   visible top-level windows of VynPack.exe
//   click X Y                 a real left click at screen (X, Y) (SendInput)
//   clickwatch X Y HWND MS    a click, then the window's positions for MS ms
//   closewatch HWND MS        WM_CLOSE (Alt+F4, the taskbar), then the same
//   minimize HWND, foreground, close HWND
#include <windows.h>
#include <wincrypt.h>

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
#include "ui/real_click.h"
#include "util/file_util.h"
#include "util/process_util.h"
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

// Replaces the payload resource ("BIGVYNLITE", type "APP") of the installer
// copy |exe| by the bytes of |archive|: the benchmark installs a big payload
// with the real installer without a build of its own.
int SetPayload(const std::wstring& exe, const std::wstring& archive) {
  std::ifstream in(util::WideToUtf8(archive), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return Fail("cannot read the archive");
  // Replaced in the language the build gave it, or a second copy would be added.
  WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  if (HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    ::EnumResourceLanguagesW(module, L"APP", L"BIGVYNLITE", FirstLanguage,
                             reinterpret_cast<LONG_PTR>(&language));
    ::FreeLibrary(module);
  }
  HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
  if (!update) return Fail("cannot open the executable for resource updates");
  if (!::UpdateResourceW(update, L"APP", L"BIGVYNLITE", language,
                         bytes.data(), static_cast<DWORD>(bytes.size()))) {
    ::EndUpdateResourceW(update, TRUE);
    return Fail("cannot replace the payload resource");
  }
  if (!::EndUpdateResourceW(update, FALSE)) return Fail("cannot write the executable");
  std::printf("payload_bytes=%zu\n", bytes.size());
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

HWND ParseHwnd(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(text, nullptr, 10)));
}

// Clicks, then samples the window's position every 5 ms for |ms|: prints
// each position it takes, in order ("pos=X,Y"), so a shake shows as a run
// of positions that ends where it began.
// |x| < 0: the system's close (WM_CLOSE, as Alt+F4 or the taskbar send it)
// instead of a click.
int ClickWatch(int x, int y, HWND hwnd, int ms) {
  RECT before = {};
  if (!::GetWindowRect(hwnd, &before)) return Fail("no such window");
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
    if (r.left != last_x || r.top != last_y) {
      std::printf("pos=%ld,%ld\n", r.left, r.top);
      last_x = r.left;
      last_y = r.top;
    }
    ::Sleep(5);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"trust-ca" && argc == 3) return TrustCa(argv[2]);
  if (command == L"set-payload" && argc == 4) return SetPayload(argv[2], argv[3]);
  if (command == L"shortcut" && argc == 3) return Shortcut(argv[2]);
  if (command == L"earlier" && (argc == 3 || argc == 4))
    return Earlier(argv[2], argc == 4 ? argv[3] : L"");
  if (command == L"windows" && argc == 2) return Windows();
  if (command == L"click" && argc == 4) {
    Click(_wtoi(argv[2]), _wtoi(argv[3]));
    return 0;
  }
  if (command == L"clickwatch" && argc == 6)
    return ClickWatch(_wtoi(argv[2]), _wtoi(argv[3]), ParseHwnd(argv[4]), _wtoi(argv[5]));
  if (command == L"closewatch" && argc == 4) return ClickWatch(-1, -1, ParseHwnd(argv[2]), _wtoi(argv[3]));
  if (command == L"minimize" && argc == 3) return ::ShowWindow(ParseHwnd(argv[2]), SW_MINIMIZE), 0;
  if (command == L"close" && argc == 3)
    return ::PostMessageW(ParseHwnd(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == L"foreground" && argc == 2) {
    std::printf("foreground=%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(::GetForegroundWindow())));
    return 0;
  }
  std::fprintf(stderr,
               "usage: e2e_helper trust-ca PEM | set-payload EXE ARCHIVE | shortcut LNK | earlier ROOT [EDITION] | windows |"
               " click X Y | clickwatch X Y HWND MS | closewatch HWND MS | minimize HWND | close HWND | foreground\n");
  return 2;
}
