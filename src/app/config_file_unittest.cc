/*
 * Tests the process-wide config file accessor and its profile-style read, write and section calls
 * against files in a temporary folder. The first test pins down lifetime: GetConfigFile returns
 * one object on repeated calls, the at-exit registry's RunAll destroys it, and a later call makes
 * it again. The other tests write INI text directly or through WriteString, then read it back.
 * ReadString takes a narrow path made with WideToAnsi, and ReadUtf8String takes a wide path. They
 * check that missing files, sections and keys read as empty, and that section lists are appended
 * to the caller's vector.
 */
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "base/at_exit.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace app {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::ScopedTempDir;
using util::testing::WriteTextFile;

// First in the file: in a run of the whole executable in one process, no
// earlier test may have made the instance outside a registry.
TEST(ConfigFileTest, AccessorIsOneInstanceUntilTheAtExitRegistryRuns) {
  // The registry must exist before the first GetConfigFile call, so that the instance's clean-up
  // is registered with it and the RunAll below can run it.
  base::AtExitRegistry at_exit;
  EXPECT_EQ(&GetConfigFile(), &GetConfigFile());
  EXPECT_TRUE(ConfigFileExistsForTesting());
  base::AtExitRegistry::RunAll();
  EXPECT_FALSE(ConfigFileExistsForTesting());
  // Used again later, it comes back, registered again.
  (void)GetConfigFile();
  EXPECT_TRUE(ConfigFileExistsForTesting());
  // This second RunAll shows that the re-created instance registered itself again, since it is
  // gone afterwards.
  base::AtExitRegistry::RunAll();
  EXPECT_FALSE(ConfigFileExistsForTesting());
}

TEST(ConfigFileTest, WriteCreatesFoldersAndEmptyFileEvenForADelete) {
  ScopedTempDir dir;
  CConfigFile& config = GetConfigFile();
  // Deleting a key of a file that does not exist leaves an empty file behind.
  const std::wstring multi = dir.Join(L"user\\data\\multi_conf.ini");
  // A nullptr value asks for a delete. The nested user\data folders under the temp dir are created
  // as well, as the Exists check shows.
  config.WriteString(L"setting", L"recommeng_request", nullptr, multi.c_str());
  ASSERT_TRUE(Exists(multi));
  EXPECT_EQ(ReadTextFile(multi), "");

  const std::wstring util_conf = dir.Join(L"user\\util_conf.ini");
  EXPECT_TRUE(config.WriteString(L"recall_setting", L"shutdown_time", L"1765600000",
                                 util_conf.c_str()));
  // Writing an empty string is not a delete: the call returns true and the key reads back as
  // empty.
  EXPECT_TRUE(config.WriteString(L"setting", L"app_rom_update_no_prompt", L"",
                                 util_conf.c_str()));
  const std::string narrow = util::WideToAnsi(util_conf);
  EXPECT_EQ(config.ReadString("recall_setting", "shutdown_time", narrow.c_str()), "1765600000");
  EXPECT_EQ(config.ReadString("setting", "app_rom_update_no_prompt", narrow.c_str()), "");
  // The file begins directly with the section header, so WriteString wrote it without a byte-order
  // mark.
  EXPECT_EQ(ReadTextFile(util_conf).substr(0, 3), "[re") << "no byte-order mark";

  // Deleting the key after it was written makes the next read fall back to the empty default.
  config.WriteString(L"recall_setting", L"shutdown_time", nullptr, util_conf.c_str());
  EXPECT_EQ(config.ReadString("recall_setting", "shutdown_time", narrow.c_str()), "");
}

TEST(ConfigFileTest, MissingFileSectionOrKeyReadsEmpty) {
  ScopedTempDir dir;
  CConfigFile& config = GetConfigFile();
  const std::wstring conf = dir.Join(L"conf.ini");
  WriteTextFile(conf, "[setting]\r\nlanguage=vyn_en\r\nsystem_type=7\r\n");
  const std::string narrow = util::WideToAnsi(conf);
  EXPECT_EQ(config.ReadString("setting", "language", narrow.c_str()), "vyn_en");
  EXPECT_EQ(config.ReadString("setting", "nokey", narrow.c_str()), "");
  EXPECT_EQ(config.ReadString("nosection", "language", narrow.c_str()), "");
  // A path that does not exist gives empty text from both the narrow and the UTF-8 readers, not an
  // error.
  EXPECT_EQ(config.ReadString("setting", "language", "C:\\no\\such\\conf.ini"), "");
  EXPECT_EQ(config.ReadUtf8String(L"setting", L"x", L"C:\\no\\such\\conf.ini"), L"");
}

TEST(ConfigFileTest, Utf8ValuesWrittenByTheEmulatorReadBack) {
  ScopedTempDir dir;
  const std::wstring file = dir.Join(L"download_conf.ini");
  const std::wstring value = L"md5 \x00e9t\x00e9 \x6a21\x62df\x5668";  // été 模拟器
  // The value is stored as raw UTF-8 bytes, and ReadUtf8String must return the decoded wide text,
  // including the accented and CJK characters.
  WriteTextFile(file, "[setting]\r\nmd5_9.0=" + util::WideToUtf8(value) + "\r\n");
  EXPECT_EQ(GetConfigFile().ReadUtf8String(L"setting", L"md5_9.0", file.c_str()), value);

  // Values longer than 8191 characters are cut.
  WriteTextFile(file, "[setting]\r\nlong=" + std::string(9000, 'a') + "\r\n");
  EXPECT_EQ(GetConfigFile().ReadUtf8String(L"setting", L"long", file.c_str()),
            std::wstring(8191, L'a'));
}

TEST(ConfigFileTest, SectionsListAndDelete) {
  ScopedTempDir dir;
  CConfigFile& config = GetConfigFile();
  const std::wstring file = dir.Join(L"clone_Vyn_1_conf.ini");
  WriteTextFile(file, "[setting]\r\na=1\r\n[custom]\r\nb=2\r\n[Location]\r\nc=3\r\n");
  // GetSectionNames appends in file order after what the vector already holds, which is why
  // "existing" comes first in the expected list.
  std::vector<std::wstring> names = {L"existing"};
  EXPECT_TRUE(config.GetSectionNames(file.c_str(), &names));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"existing", L"setting", L"custom", L"Location"}));

  config.DeleteSection(L"custom", file.c_str());
  config.DeleteSection(L"Location", file.c_str());
  // Cleared so the second listing shows only what the file now holds: "setting" alone after both
  // deletions.
  names.clear();
  config.GetSectionNames(file.c_str(), &names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"setting"}));

  const std::wstring missing = dir.Join(L"none.ini");
  // Deleting a section of a missing file does not create it, unlike WriteString with a null value
  // above.
  config.DeleteSection(L"custom", missing.c_str());
  EXPECT_FALSE(Exists(missing));
}

}  // namespace
}  // namespace app
