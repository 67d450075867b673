#include "installer/autorun.h"

#include <gtest/gtest.h>

#include "installer/testdata/installer_test_support.h"

namespace installer {
namespace {

using testing::RegText;

TEST(AutorunTest, ManagerEntryOnlyForFreshInstallationsAndOverlaysBefore7024) {
  struct Case {
    const wchar_t* installed;
    bool earlier;
    bool wanted;
  } cases[] = {
      {L"", false, true},           // fresh installation
      {L"", true, true},            // earlier folder but no version known
      {L"7.0.5.8000", false, true},  // version left behind, no earlier installation found
      {L"7.0.2.3", true, true},
      {L"7.0.2.4", true, false},
      {L"7.0.5.8000", true, false},
      {L"6.9.9.9", true, true},
      {L"7.0.10.1", true, false},  // two-digit parts compare as numbers
      {L"10.0.0.1", true, false},
      {L"7.0.2.30", true, false},
      {L"7.0.2", true, true},  // a missing part counts as 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(MultiDeckAutorunWanted(c.installed, c.earlier), c.wanted)
        << c.installed << " earlier=" << c.earlier;
}

TEST(AutorunTest, WritesRunValues) {
  testing::DeleteKeyTree(HKEY_CURRENT_USER, kRunKey);
  const std::wstring manager = L"C:\\Program Files\\Vyn\\bin\\MultiDeckManager.exe";
  WriteMultiDeckAutorun(manager, L"7.0.2.4", true);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kRunKey, kMultiDeckRunValue), std::nullopt);
  WriteMultiDeckAutorun(manager, L"7.0.2.3", true);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kRunKey, kMultiDeckRunValue),
            L"\"" + manager + L"\" -startSource:auto_start");

  // The player's value is a command line like every other the installer
  // writes: under "Program Files" the path has blanks and must stay whole.
  const std::wstring player = L"C:\\Program Files\\Vyn Player\\bin\\Vyn.exe";
  WritePlayerAutorun(L"Vyn", player);
  std::optional<std::wstring> run = RegText(HKEY_CURRENT_USER, kRunKey, L"Vyn");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(*run, L"\"" + player + L"\"");
  EXPECT_EQ(testing::ProgramOfCommandLine(*run), player);
  testing::DeleteKeyTree(HKEY_CURRENT_USER, kRunKey);
}

}  // namespace
}  // namespace installer
