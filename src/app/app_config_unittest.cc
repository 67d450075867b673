/*
 * Checks the profile tables through their public accessors. It covers that GetAppConfig hands out
 * a single NormalAppConfig, that each named profile returns its edition's values, and that folders
 * follow the local application data folder and the product folder word. It also checks that the
 * credentials are shaped and shared as expected. The fixture pins the product folder word before
 * and after each test, because folder accessors read it on every call and one test clears it.
 */
#include "app/app_config.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cctype>
#include <set>

#include "app/install_settings.h"
#include "util/special_folder.h"

namespace app {
namespace {

// Uses the same call as the code under test, so the expected paths hold on any machine's folder
// layout.
std::wstring LocalAppData() { return util::SpecialFolderPath(CSIDL_LOCAL_APPDATA, false); }

class AppConfigTest : public testing::Test {
 protected:
  void SetUp() override { GetInstallSettings().product_folder_word = L"Vyn"; }
  // Restoring the word here keeps the clearing in StandardFoldersFollowTheProductWord from leaking
  // into later tests.
  void TearDown() override { GetInstallSettings().product_folder_word = L"Vyn"; }
};

// Two calls must give the same address, since the profile is created only once.
TEST_F(AppConfigTest, AccessorReturnsOneNormalProfile) {
  IAppConfig& a = GetAppConfig();
  IAppConfig& b = GetAppConfig();
  EXPECT_EQ(&a, &b);
  EXPECT_NE(dynamic_cast<NormalAppConfig*>(&a), nullptr);
}

TEST_F(AppConfigTest, ProfilesDifferWhereTheEditionsDo) {
  struct Row {
    const char* name;
    int variant;
    const wchar_t* suffix;
    const char* vendor_key;
    const wchar_t* vm_prefix;
    const wchar_t* display;
    bool shell_handlers;
    const char* log_name;
  } rows[] = {
      {"Normal", 1000, L".lnk", "CoBrintOnline", L"Vyn_", L"VynPlayer", true, "VynInstallerLog"},
      {"Rom8", 1000, L"A8.lnk", "CoBrintOnlineR7", L"VynPlayer_", L"VynPlayerA8", true,
       "VynInstallerLog"},
      {"RomX64", 1000, L"(64-bit).lnk", "CoBrintOnlineA", L"Vyn64_", L"VynPlayer(64-bit)", true,
       "VynInstallerLog"},
      {"RomX64_9", 1000, L"(64-bit).lnk", "CoBrintOnlineA", L"Vyn64_", L"VynPlayer(64-bit)", true,
       "VynInstallerLog"},
      {"Zubra", 1003, L".lnk", "PellucorEmulator", L"QvdEmu_", L"PellucorEmulator", false,
       "InstallerLog"},
  };
  for (const Row& r : rows) {
    auto c = CreateAppConfigByName(r.name);
    // ASSERT ends the whole test on a null profile, because the checks below would dereference it.
    ASSERT_TRUE(c) << r.name;
    EXPECT_EQ(c->VariantCode(), r.variant) << r.name;
    EXPECT_EQ(c->ShortcutSuffix(), r.suffix) << r.name;
    EXPECT_EQ(c->RegistryVendorKey(), r.vendor_key) << r.name;
    EXPECT_EQ(c->VmNamePrefix(), r.vm_prefix) << r.name;
    EXPECT_EQ(c->ProductDisplayName(), r.display) << r.name;
    EXPECT_EQ(c->RegistersShellHandlers(), r.shell_handlers) << r.name;
    EXPECT_EQ(c->InstallerLogName(), r.log_name) << r.name;
    EXPECT_FALSE(c->SecondaryFlag());
    EXPECT_EQ(c->PublisherName(), L"Cobrint Technology Co. Ltd.");
  }
  EXPECT_EQ(CreateAppConfigByName("Other"), nullptr);
}

TEST_F(AppConfigTest, StandardFoldersFollowTheProductWord) {
  NormalAppConfig c;
  EXPECT_EQ(c.UserDataFolder(), LocalAppData() + L"\\Vyn");
  EXPECT_EQ(c.InstallerLogFolder(), LocalAppData() + L"\\Vyn\\BigVynInstallPack");
  EXPECT_EQ(c.LegacyUninstallerPath(),
            util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) + L"\\Bigvyn\\uninst.exe");
  // With the word empty, the folder is the local data path plus a lone backslash.
  GetInstallSettings().product_folder_word.clear();
  EXPECT_EQ(c.UserDataFolder(), LocalAppData() + L"\\");
}

TEST_F(AppConfigTest, PartnerProfileUsesItsOwnFolders) {
  ZubraAppConfig c;
  EXPECT_EQ(c.InstallerLogFolder(), LocalAppData() + L"\\Pellucor\\Emulator\\InstallerLog");
  EXPECT_EQ(c.UserDataFolder(), LocalAppData() + L"\\Pellucor\\Emulator");
  EXPECT_EQ(c.ServiceFolderName(), L"");
  EXPECT_EQ(c.MultiDeckDataFolderName(), L"null");
}

// Rejects lowercase letters, so "ab" fails while digits and "AB" pass; the length must be exactly
// 32.
bool IsUpperHex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char ch : s)
    if (!std::isxdigit(static_cast<unsigned char>(ch)) || std::islower(static_cast<unsigned char>(ch)))
      return false;
  return true;
}

TEST_F(AppConfigTest, CredentialsAreDistinctUpperHexAndSharedAsDocumented) {
  auto creds = [](const char* name) {
    auto c = CreateAppConfigByName(name);
    return std::vector<std::string>{c->ApiTokenChina(), c->ApiTokenInternational(),
                                    c->ApiSecretChina(), c->ApiSecretInternational()};
  };
  for (const char* name : {"Normal", "Rom8", "RomX64", "RomX64_9", "Zubra"}) {
    auto v = creds(name);
    for (const std::string& s : v) EXPECT_TRUE(IsUpperHex32(s)) << name << " " << s.size();
    // All four credentials of one profile must differ from each other.
    EXPECT_EQ(std::set<std::string>(v.begin(), v.end()).size(), 4u) << name;
  }
  // Normal and Zubra use the same VYN_CRED_STANDARD macros, and RomX64_9 reads the RomX64 table,
  // so these pairs match.
  EXPECT_EQ(creds("Normal"), creds("Zubra"));
  EXPECT_EQ(creds("RomX64"), creds("RomX64_9"));
  EXPECT_NE(creds("Normal"), creds("Rom8"));
  EXPECT_NE(creds("Normal"), creds("RomX64"));
  EXPECT_NE(creds("Rom8"), creds("RomX64"));
}

}  // namespace
}  // namespace app
