// DLLs planted beside the installer: a copy of the built VynPack.exe in a
// folder that also holds DLLs named as Windows DLLs it uses (a download
// folder can hold anything), run in its download mode, which calls into the
// network and file DLLs. None of the planted DLLs may be loaded. The
// control: a program beside them that loads the same names without limiting
// the search loads every planted one, and with the search limited as the
// installer limits it, none; so a pass means the limit did it.
#include <windows.h>

#include <cwchar>
#include <string>

#include "gtest/gtest.h"
#include "standins/api_server/api_standin_client.h"
#include "util/process_util.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace vynpack {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::ScopedTempDir;
using util::testing::SiblingPath;

// Windows DLLs the installer uses that are not known DLLs on every Windows
// version (a known DLL always comes from the system folder): searched for
// beside the executable unless the search is limited before they load.
const wchar_t* const kPlantedNames[] = {
    L"version.dll", L"iphlpapi.dll", L"msimg32.dll", L"gdiplus.dll", L"wininet.dll",
    L"comctl32.dll", L"crypt32.dll", L"bcrypt.dll", L"winmm.dll",
};

class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
    ::SetEnvironmentVariableW(name_, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// Wine prefers its own built-in DLLs to a file of the same name anywhere.
// Told to prefer files for the planted names (the program's own
// "AppDefaults" in the Wine registry), it searches as Windows does: the
// program's folder first, unless the program has limited the search.
class ScopedNativeFirst {
 public:
  explicit ScopedNativeFirst(const std::wstring& exe_name)
      : key_path_(L"Software\\Wine\\AppDefaults\\" + exe_name) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, (key_path_ + L"\\DllOverrides").c_str(), 0,
                                               nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    if (!key) return;
    static const wchar_t kNativeFirst[] = L"native,builtin";
    for (const wchar_t* name : kPlantedNames) {
      const std::wstring base(name, std::wcslen(name) - 4);  // without ".dll"
      ::RegSetValueExW(key, base.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst),
                       sizeof(kNativeFirst));
    }
    ::RegCloseKey(key);
  }
  ~ScopedNativeFirst() { ::RegDeleteTreeW(HKEY_CURRENT_USER, key_path_.c_str()); }

 private:
  const std::wstring key_path_;
};

TEST(DllSearchTest, DllsBesideTheInstallerAreNeverLoaded) {
  ASSERT_TRUE(standin::ApiStandin::Get().ok());
  ScopedTempDir temp;
  const std::wstring folder = temp.Join(L"Downloads");
  const std::wstring markers = temp.Join(L"markers");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(markers.c_str(), nullptr));
  // The payload-less build: the same program, a smaller copy, under a name
  // of this test's own.
  const std::wstring exe_name = L"VynPackPlanted" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
  const std::wstring installer = folder + L"\\" + exe_name;
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"VynPackBare.exe").c_str(), installer.c_str(), TRUE));
  for (const wchar_t* name : kPlantedNames)
    ASSERT_TRUE(::CopyFileW(SiblingPath(L"vyn_planted.dll").c_str(), (folder + L"\\" + name).c_str(), TRUE));
  // The planted DLL tells when it is loaded (here under a name no program
  // uses).
  {
    ScopedEnvironment marker_folder(L"VYN_PLANTED_DLL_MARKERS", markers);
    HMODULE probe = ::LoadLibraryW(SiblingPath(L"vyn_planted.dll").c_str());
    ASSERT_TRUE(probe);
    ::FreeLibrary(probe);
    ASSERT_TRUE(Exists(markers + L"\\vyn_planted.dll.loaded"));
  }

  // The control, beside the same planted DLLs, under a name of its own with
  // the same preference for files: every planted DLL loads unless the
  // search is limited.
  const std::wstring control_name = L"VynPackControl" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
  const std::wstring control = folder + L"\\" + control_name;
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"vyn_dll_search_control.exe").c_str(), control.c_str(), TRUE));
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "control, search limited" : "control, search not limited");
    std::wstring command = L"\"" + control + L"\"" + (limited ? L" --restrict" : L"");
    for (const wchar_t* name : kPlantedNames) command += std::wstring(L" ") + name;
    uint32_t code = 1;
    {
      ScopedNativeFirst native_first(control_name);
      ScopedEnvironment marker_folder(L"VYN_PLANTED_DLL_MARKERS", markers);
      ASSERT_TRUE(util::RunHiddenPolled(command, 100, &code, 600, 0));
    }
    EXPECT_EQ(0u, code);
    for (const wchar_t* name : kPlantedNames) {
      const std::wstring marker = markers + L"\\" + name + L".loaded";
      EXPECT_EQ(Exists(marker), !limited) << util::WideToUtf8(name);
      ::DeleteFileW(marker.c_str());
    }
  }

  // The stand-in's served file, fetched through WinINet.
  const std::string tag = standin::UniqueTag();
  const std::string body(20000, 'v');
  ASSERT_TRUE(standin::ApiStandin::Get().WriteServedFile("planted_" + tag + ".bin", body));
  const std::string url = standin::ApiStandin::Get().HttpUrl("/files/planted_" + tag + ".bin", "tag=" + tag);
  const std::wstring target = temp.Join(L"image.bin");
  const std::wstring command = L"\"" + installer + L"\" -url:\"" + util::Utf8ToWide(url) + L"\" -size:" +
                               std::to_wstring(body.size()) + L" -silence -downloadpath:\"" + target + L"\"";
  uint32_t code = 0;
  bool ended = false;
  {
    ScopedNativeFirst native_first(exe_name);
    ScopedEnvironment marker_folder(L"VYN_PLANTED_DLL_MARKERS", markers);
    ended = util::RunHiddenPolled(command, 100, &code, 600, 0);
  }
  // The run did its work, with the system's DLLs (one bound to a planted
  // DLL, which exports nothing, crashes: the markers below say which).
  EXPECT_TRUE(ended) << "the installer did not end";
  EXPECT_EQ(0u, code);
  EXPECT_TRUE(ReadTextFile(target) == body) << "the download is not the served file";
  for (const wchar_t* name : kPlantedNames)
    EXPECT_FALSE(Exists(markers + L"\\" + name + L".loaded")) << util::WideToUtf8(name) << " was loaded";
}

}  // namespace
}  // namespace vynpack
