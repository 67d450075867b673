/*
 * Tests the registration stage against the real registry. A fixture wipes every key the stage can
 * write and builds a registration for a named profile with a fixed version. Each test calls
 * RegisterProduct, then reads values back through the 64-bit view or runs reg.exe. Install-time
 * handling, the 32-bit root, the partner profile, the earlier-installation reads and FolderSizeKib
 * are checked in separate tests. Keys are cleared before and after every test, so neither a
 * leftover key nor an earlier failure decides a result.
 */
#include "installer/product_registration.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/app_config.h"
#include "installer/registry_view.h"
#include "installer/testdata/installer_test_support.h"
#include "util/file_util.h"
#include "util/process_util.h"
#include "util/text_convert.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"

namespace installer {
namespace {

using testing::DeleteKeyTree;
using testing::KeyExists;
using testing::RegDword;
using testing::RegText;

// Expected key paths on a 64-bit system, where the software root carries Wow6432Node; the partner
// key differs from the first one only in its vendor part.
constexpr wchar_t kVendor[] = L"SOFTWARE\\Wow6432Node\\CoBrintOnline\\SetupInfo";
constexpr wchar_t kPartnerVendor[] = L"SOFTWARE\\Wow6432Node\\PellucorEmulator\\SetupInfo";
constexpr wchar_t kUninstall[] =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vyn";
// This key lives under HKEY_CURRENT_USER and outside Wow6432Node, unlike the machine-wide keys
// above.
constexpr wchar_t kInstallTimeKey[] = L"SOFTWARE\\CoBrintApp\\InstallerInfo";

// Deletes the whole vendor trees, the uninstall entry, the install time and six class keys, the
// same six that the partner test expects to stay absent.
void ForgetEverything() {
  DeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\CoBrintOnline");
  DeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\PellucorEmulator");
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstall);
  DeleteKeyTree(HKEY_CURRENT_USER, kInstallTimeKey);
  for (const wchar_t* key : {L"Vyn", L"VynMultiDeck", L".apk", L"Vyn.apk", L".vpbk", L"Vyn.vpbk"})
    DeleteKeyTree(HKEY_CLASSES_ROOT, key);
}

class ProductRegistrationTest : public ::testing::Test {
 protected:
  // Clearing first matters when a previous run stopped before TearDown and left keys behind.
  void SetUp() override {
    ForgetEverything();
    // A folder with blanks: every command built from it must keep it whole.
    install_ = temp_.Join(L"Program Files\\Vyn Test\\Vyn");
    // The bin folder must exist for the tests that write an executable into it before the folder
    // is measured.
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (install_ + L"\\bin").c_str(), nullptr),
              ERROR_SUCCESS);
    settings_ = testing::ShippedSettings(install_);
  }
  void TearDown() override { ForgetEverything(); }

  // Keeps the profile in the fixture so a test can pass the same profile to the read functions
  // afterwards; a size of 0 leaves EstimatedSize unwritten, as the size test shows.
  ProductRegistration Registration(const char* profile_name, uint32_t size_kib = 0) {
    profile_ = app::CreateAppConfigByName(profile_name);
    ProductRegistration r = MakeProductRegistration(settings_, *profile_, size_kib);
    r.display_version = L"7.0.6.2000";  // the test executable carries no version block
    return r;
  }

  util::testing::ScopedTempDir temp_;
  std::wstring install_;
  app::InstallSettings settings_;
  std::unique_ptr<app::IAppConfig> profile_;
};

// One row of the table checked below: the text expected under a root, a key and a value name.
struct Expected {
  HKEY root;
  std::wstring key;
  const wchar_t* value;  // null: the default value
  std::wstring data;
};

TEST_F(ProductRegistrationTest, WritesEveryValueBelowWow6432NodeOfThe64BitView) {
  // FolderSizeKib turns these 5000 bytes into 5, because 5000 / 1024 is about 4.9 and the size is
  // rounded up.
  util::testing::WriteTextFile(install_ + L"\\bin\\Vyn.exe", std::string(5000, 'x'));
  RegisterProduct(Registration("Normal", FolderSizeKib(install_)));

  // Short names matching I, P, M and U of the registration names.
  const std::wstring i = install_;
  const std::wstring p = i + L"\\bin\\Vyn.exe";
  const std::wstring m = i + L"\\bin\\MultiDeckManager.exe";
  const std::wstring u = i + L"\\bin\\Vyn_unload.exe";
  // Each command quotes its executable path because the install folder holds blanks. Protocol
  // commands pass %1 to %3, the .apk command passes the file as one quoted -apk: argument, and the
  // backup type passes nothing.
  const Expected expected[] = {
      {HKEY_LOCAL_MACHINE, kVendor, L"InstallPath", i},
      {HKEY_LOCAL_MACHINE, kVendor, L"unInstallPath", i},
      {HKEY_LOCAL_MACHINE, kVendor, L"Channel", L"cn"},
      {HKEY_LOCAL_MACHINE, kVendor, L"InnerVersion", L"7.0.6.2000"},
      {HKEY_CLASSES_ROOT, L"Vyn", nullptr, L"URL:Vyn Protocol"},
      {HKEY_CLASSES_ROOT, L"Vyn", L"URL Protocol", L""},
      {HKEY_CLASSES_ROOT, L"Vyn\\DefaultIcon", nullptr, L"Vyn.exe"},
      {HKEY_CLASSES_ROOT, L"Vyn\\shell", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn\\shell\\open", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn\\shell\\open\\command", nullptr, L"\"" + p + L"\" %1 %2 %3"},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck", nullptr, L"URL:VynMultiDeck Protocol"},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck", L"URL Protocol", L""},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck\\DefaultIcon", nullptr, L"MultiDeckManager.exe"},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck\\shell", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck\\shell\\open", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"VynMultiDeck\\shell\\open\\command", nullptr,
       L"\"" + m + L"\" %1 %2 %3"},
      {HKEY_CLASSES_ROOT, L".apk", nullptr, L"Vyn.apk"},
      {HKEY_CLASSES_ROOT, L"Vyn.apk", nullptr, L"Vyn.apk"},
      {HKEY_CLASSES_ROOT, L"Vyn.apk\\DefaultIcon", nullptr, i + L"\\bin\\apk.ico"},
      {HKEY_CLASSES_ROOT, L"Vyn.apk\\shell", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn.apk\\shell\\open", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn.apk\\shell\\open\\command", nullptr,
       L"\"" + p + L"\" \"-apk:%1\""},
      {HKEY_CLASSES_ROOT, L".vpbk", nullptr, L"Vyn.vpbk"},
      {HKEY_CLASSES_ROOT, L"Vyn.vpbk", nullptr, L"Vyn.vpbk"},
      {HKEY_CLASSES_ROOT, L"Vyn.vpbk\\DefaultIcon", nullptr, i + L"\\bin\\backup.ico"},
      {HKEY_CLASSES_ROOT, L"Vyn.vpbk\\shell", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn.vpbk\\shell\\open", nullptr, L""},
      {HKEY_CLASSES_ROOT, L"Vyn.vpbk\\shell\\open\\command", nullptr, L"\"" + m + L"\""},
      {HKEY_LOCAL_MACHINE, kUninstall, L"UninstallString", L"\"" + u + L"\""},
      {HKEY_LOCAL_MACHINE, kUninstall, L"DisplayIcon", L"\"" + u + L"\""},
      {HKEY_LOCAL_MACHINE, kUninstall, L"DisplayVersion", L"7.0.6.2000"},
      {HKEY_LOCAL_MACHINE, kUninstall, L"DisplayName", L"VynPlayer"},
      {HKEY_LOCAL_MACHINE, kUninstall, L"Publisher", L"Cobrint Technology Co. Ltd."},
      {HKEY_LOCAL_MACHINE, kUninstall, L"InstallLocation", i},
  };
  // SCOPED_TRACE tags any failure with the key and value name. Comparing optionals tells a missing
  // value apart from an empty one, which the "URL Protocol" rows rely on.
  for (const Expected& e : expected) {
    SCOPED_TRACE(util::WideToUtf8(e.key + L" : " + (e.value ? e.value : L"(default)")));
    EXPECT_EQ(RegText(e.root, e.key, e.value), std::optional<std::wstring>(e.data));
  }
  // The file types are not protocols.
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"Vyn.apk", L"URL Protocol"), std::nullopt);
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"Vyn.vpbk", L"URL Protocol"), std::nullopt);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kUninstall, L"EstimatedSize"), 5u);  // 5000 bytes
  // Both flags are DWORD 1 and are checked as numbers, not as text.
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kUninstall, L"NoModify"), 1u);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kUninstall, L"NoRepair"), 1u);

  // First installation: the time is now, in seconds since 1970.
  std::optional<std::wstring> time = RegText(HKEY_CURRENT_USER, kInstallTimeKey, L"installTime");
  // ASSERT rather than EXPECT, because the std::stoll call below dereferences the optional.
  ASSERT_TRUE(time.has_value());
  long long seconds = std::stoll(*time);
  // A tolerance of 60 seconds allows for the time between the registration and this check.
  EXPECT_LE(std::llabs(seconds - static_cast<long long>(std::time(nullptr))), 60);

  // Nothing landed in the 64-bit software root itself.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\CoBrintOnline"));
}

// With the flag cleared the root is plain SOFTWARE. Writes still use the 64-bit view, so the keys
// land in the native SOFTWARE tree, which ForgetEverything does not cover; that is why the test
// deletes them itself at the end.
TEST_F(ProductRegistrationTest, ThirtyTwoBitSystemWritesBelowSoftware) {
  settings_.is_64bit_system = false;
  RegisterProduct(Registration("Normal"));
  const std::wstring plain = L"SOFTWARE\\CoBrintOnline\\SetupInfo";
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, plain, L"InstallPath"), install_);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kVendor));
  // The channel is read back from the same root that the flag selects.
  EXPECT_EQ(ReadEditionCode(settings_, *profile_), L"cn");
  DeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\CoBrintOnline");
  DeleteKeyTree(HKEY_LOCAL_MACHINE,
                L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vyn");
}

TEST_F(ProductRegistrationTest, SecondInstallationKeepsTheFirstInstallTime) {
  // A preset time stands for an earlier installation; both registrations in a row must leave it
  // unchanged.
  ASSERT_TRUE(WriteRegistryText(HKEY_CURRENT_USER, kInstallTimeKey, L"installTime", L"1500000000"));
  RegisterProduct(Registration("Normal"));
  RegisterProduct(Registration("Normal"));
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kInstallTimeKey, L"installTime"), L"1500000000");

  // An empty value counts as missing.
  ASSERT_TRUE(WriteRegistryText(HKEY_CURRENT_USER, kInstallTimeKey, L"installTime", L""));
  // Called directly rather than through RegisterProduct, the recording replaces the empty value
  // with a fresh time.
  RecordInstallTime();
  EXPECT_NE(RegText(HKEY_CURRENT_USER, kInstallTimeKey, L"installTime").value_or(L""), L"");
}

// The partner profile still writes its vendor key and the install time, but none of the class keys
// and no uninstall entry.
TEST_F(ProductRegistrationTest, PartnerEditionWritesNeitherHandlersNorUninstallEntry) {
  RegisterProduct(Registration("Zubra"));
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kPartnerVendor, L"InstallPath"), install_);
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kPartnerVendor, L"Channel"), L"cn");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kInstallTimeKey));
  for (const wchar_t* key : {L"Vyn", L"VynMultiDeck", L".apk", L"Vyn.apk", L".vpbk", L"Vyn.vpbk"})
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << util::WideToUtf8(key);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));
}

// Before any registration the read still returns true, empties the folder and leaves the edition
// and version empty; it also sets the 64-bit flag from the running process.
TEST_F(ProductRegistrationTest, ReadsFindTheEarlierInstallationAndSetThe64BitFlag) {
  auto normal = app::CreateAppConfigByName("Normal");
  std::wstring folder = L"untouched";
  settings_.is_64bit_system = false;
  ASSERT_TRUE(ReadEarlierInstallFolder(settings_, *normal, &folder));
  EXPECT_TRUE(settings_.is_64bit_system);  // a 64-bit process is on a 64-bit system
  EXPECT_EQ(folder, L"");
  EXPECT_EQ(ReadEditionCode(settings_, *normal), L"");
  EXPECT_EQ(ReadInstalledVersion(settings_, *normal), L"");

  // After registering, the same reads return what was written.
  RegisterProduct(Registration("Normal"));
  ASSERT_TRUE(ReadEarlierInstallFolder(settings_, *normal, &folder));
  EXPECT_EQ(folder, install_);
  EXPECT_EQ(ReadEditionCode(settings_, *normal), L"cn");
  EXPECT_EQ(ReadInstalledVersion(settings_, *normal), L"7.0.6.2000");
}

// The size is measured on the file thread and handed in: registration, which
// runs on the UI thread, writes what it is given and never walks the tree.
TEST_F(ProductRegistrationTest, RegistrationWritesTheSizeItIsGivenWithoutWalkingTheTree) {
  ASSERT_TRUE(util::testing::WriteTextFile(install_ + L"\\bin\\Vyn.exe", std::string(5000, 'x')));
  RegisterProduct(Registration("Normal"));
  // Size 0 leaves EstimatedSize absent even though the folder holds 5000 bytes, which shows that
  // registration does not measure the folder itself.
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kUninstall, L"EstimatedSize"), std::nullopt);
  RegisterProduct(Registration("Normal", 7));
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kUninstall, L"EstimatedSize"), 7u);
}

// Sizes are summed and rounded up. 1024 + 1 bytes gives 2; adding 3 MiB makes 3146753 bytes, which
// rounds up to 3074.
TEST(FolderSizeKibTest, SumsFilesBelowTheFolderRoundedUpWithoutFollowingLinks) {
  util::testing::ScopedTempDir temp;
  const std::wstring root = temp.Join(L"Vyn");
  auto file = [&](const wchar_t* relative, size_t bytes) {
    const std::wstring path = root + L"\\" + relative;
    ASSERT_TRUE(util::CreateDirectoryTree(path.c_str()));  // the file's folders
    ASSERT_TRUE(util::testing::WriteTextFile(path, std::string(bytes, 'b')));
  };
  EXPECT_EQ(FolderSizeKib(root), 0u);  // missing
  file(L"bin\\empty.dat", 0);
  EXPECT_EQ(FolderSizeKib(root), 0u);
  file(L"bin\\Vyn.exe", 1024);
  EXPECT_EQ(FolderSizeKib(root), 1u);
  file(L"a.txt", 1);
  EXPECT_EQ(FolderSizeKib(root), 2u);  // 1025 bytes: rounded up
  file(L"bin\\deep\\deeper\\disk.vdi", 3 * 1024 * 1024);
  EXPECT_EQ(FolderSizeKib(root), 3074u);
  // A folder link leads out of the installation: what is behind it is not counted.
  file(L"bin\\linked\\elsewhere.bin", 10 * 1024);
  util::testing::ScopedLinkNames links;
  // Counting the 10240 bytes under bin\linked would give 3156993 bytes, or 3084, so the unchanged
  // 3074 shows they are left out.
  EXPECT_EQ(FolderSizeKib(root), 3074u);
}

// Checks the entry as an outside tool sees it. reg.exe with /reg:64 must find it under
// Wow6432Node, with name, type and data separated by four blanks.
TEST_F(ProductRegistrationTest, RegQueryShowsTheUninstallEntry) {
  RegisterProduct(Registration("Normal"));
  // Starts at 1 so that a run which never sets the exit code cannot pass the check.
  uint32_t exit_code = 1;
  std::string output, errors;
  ASSERT_TRUE(util::RunHiddenCaptured(
      L"reg.exe query \"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
      L"Uninstall\\Vyn\" /reg:64",
      30000, &exit_code, &output, &errors));
  EXPECT_EQ(exit_code, 0u) << errors;
  const std::string u = util::WideToUtf8(install_) + "\\bin\\Vyn_unload.exe";
  EXPECT_NE(output.find("UninstallString    REG_SZ    \"" + u + "\""), std::string::npos) << output;
  EXPECT_NE(output.find("DisplayName    REG_SZ    VynPlayer"), std::string::npos) << output;
  EXPECT_NE(output.find("NoRepair    REG_DWORD    0x1"), std::string::npos) << output;
}

}  // namespace
}  // namespace installer
