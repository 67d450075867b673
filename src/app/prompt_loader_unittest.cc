/*
 * Tests prompt loading end to end. SettingsFor selects a language and extracts its prompt resource
 * from this test executable into a temporary file, and LoadPromptTexts then reads that file into a
 * PromptTexts array and deletes it. The cases cover every language, the shipped English and
 * Chinese wording, and the built-in fallback when no resource or file exists. They also cover
 * truncation and missing keys, agreement of ReadIniValue with GetPrivateProfileStringA on ASCII
 * input, and the process-wide overload that uses and clears the install settings' prompt file.
 */
#include "app/prompt_loader.h"

#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "app/install_settings.h"
#include "app/language.h"
#include "gtest/gtest.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace app {
namespace {

using util::testing::Exists;
using util::testing::ScopedTempDir;
using util::testing::WriteTextFile;

// What start-up does for |code|: select the language, copy its prompt
// resource (embedded in this test executable as in VynPack.exe) to a
// temporary file.
InstallSettings SettingsFor(const char* code) {
  InstallSettings settings;
  // A fresh record starts at group 1, so codes whose row has kGroupUnchanged leave group 1 in
  // place.
  SelectLanguageByCode(code, settings);
  ExtractPromptFile(settings);
  return settings;
}

TEST(PromptLoaderTest, EveryLanguageLoadsAllTwentyFourTextsAndDeletesTheFile) {
  for (int type = 0; type < kLanguageCount; ++type) {
    const LanguageRow* row = LanguageRowForType(type);
    InstallSettings settings = SettingsFor(row->code);
    // This confirms that each code maps back through SelectLanguageByCode to the row it came from.
    ASSERT_EQ(settings.language_type, type);
    ASSERT_FALSE(settings.prompt_file.empty()) << "no prompt resource for " << row->code;
    ASSERT_TRUE(Exists(settings.prompt_file));

    PromptTexts texts;
    // True means the texts came from the extracted file and not from the built-in set.
    EXPECT_TRUE(LoadPromptTexts(settings.prompt_file, settings.language_group, texts));
    for (int key = 0; key < kPromptKeyCount; ++key)
      EXPECT_NE(texts[key], L"") << row->code << " " << PromptKeyName(key);
    EXPECT_FALSE(Exists(settings.prompt_file)) << row->code;
    EXPECT_EQ(texts[kPromptFaqUrl].rfind(L"https://", 0), 0u) << row->code;
    EXPECT_EQ(texts[kPromptVbsUrl].rfind(L"https://", 0), 0u) << row->code;
  }
}

TEST(PromptLoaderTest, EnglishAndChineseTextsAsShipped) {
  PromptTexts en;
  InstallSettings settings = SettingsFor("vyn_en");
  ASSERT_TRUE(LoadPromptTexts(settings.prompt_file, settings.language_group, en));
  // The two halves surround a drive letter that the caller inserts between them, here "D".
  EXPECT_EQ(en[kPromptFreeDisk1] + L"D" + en[kPromptFreeDisk2],
            L"Not enough space in D drive to install the emulator. Please reserve at least 700M "
            L"memory space.");
  EXPECT_EQ(en[kPromptCpuType],
            L"Not enough CPU Core number. VynPlayer may fail to run properly. ");
  EXPECT_EQ(en[kPromptVbs],
            L"VynPlayer was unable to start. Please restart your computer to fix this problem.");
  EXPECT_TRUE(en[kPromptFaqUrl].ends_with(L"/en/tsxn/"));
  EXPECT_TRUE(en[kPromptVbsUrl].ends_with(L"/en/often/cimi"));

  PromptTexts zh;
  settings = SettingsFor("vyn_cn");
  ASSERT_TRUE(LoadPromptTexts(settings.prompt_file, settings.language_group, zh));
  EXPECT_EQ(zh[kPromptFreeDisk1] + L"D" + zh[kPromptFreeDisk2],
            L"您的D盘可用空间不足，无法安装模拟器。请至少预留700M磁盘空间。");
  EXPECT_EQ(zh[kPromptVbs],
            L"由于您电脑的一些设置会导致模拟器安装成功后无法进行启动，请立即重启电脑排除异常情况");
  EXPECT_TRUE(zh[kPromptVbsUrl].ends_with(L"/zh-CN/often/nhgl"));
  EXPECT_TRUE(zh[kPromptFaqUrl].ends_with(L"/zh-CN/tsxn/"));
}

TEST(PromptLoaderTest, WithoutAPromptResourceTheGroupsBuiltInSetIsUsed) {
  InstallSettings settings;
  settings.prompt_resource = L"NOSUCHPROMPTINFO";
  ExtractPromptFile(settings);
  ASSERT_EQ(settings.prompt_file, L"");
  PromptTexts texts;
  // Authority is one of the keys ApplyBuiltInPromptTexts clears, so this stale value must not
  // survive the load.
  texts[kPromptAuthority] = L"stale";
  EXPECT_FALSE(LoadPromptTexts(settings.prompt_file, 1, texts));
  // Group 1 selects the Chinese built-in set.
  EXPECT_EQ(texts[kPromptInstalling], L"安装中……请稍候（如遇问题请关闭杀毒后再试）");
  EXPECT_EQ(texts[kPromptAuthority], L"");
  EXPECT_EQ(texts[kPromptVbs], L"");

  // A path recorded but gone by now is the same as no file.
  ScopedTempDir dir;
  // Group 3 selects the Japanese built-in set, because the missing path takes the same branch as
  // an empty one.
  EXPECT_FALSE(LoadPromptTexts(dir.Join(L"gone.tmp"), 3, texts));
  EXPECT_EQ(texts[kPromptRepair], L"上書きインストール");
}

TEST(PromptLoaderTest, FileWithMissingKeysLongValuesAndOtherCase) {
  ScopedTempDir dir;
  const std::wstring file = dir.Join(L"VYN_1.tmp");
  std::string long_value = "x";
  // Each 中 is three UTF-8 bytes, so the value is 1 + 1200 = 1201 bytes, over the 1023-byte limit.
  for (int i = 0; i < 400; ++i) long_value += "\xE4\xB8\xAD";  // 中
  ASSERT_TRUE(WriteTextFile(file, "[info]\r\n"
                                  "installing=\"" + long_value + "\"\r\n"
                                  "freedisk1=\"Kein Platz auf \"\r\n"
                                  "VBS=\"restart\"\r\n"));
  PromptTexts texts;
  // Every key starts as "stale" so the checks can tell that keys absent from the file are
  // overwritten with empty text.
  texts.fill(L"stale");
  EXPECT_TRUE(LoadPromptTexts(file, 1, texts));
  EXPECT_FALSE(Exists(file));
  // 1 + 340 * 3 bytes fit in 1023; the 341st character would not.
  EXPECT_EQ(texts[kPromptInstalling], L"x" + std::wstring(340, L'中'));
  // The trailing space inside the quotes is kept, because trimming happens before the quotes are
  // removed.
  EXPECT_EQ(texts[kPromptFreeDisk1], L"Kein Platz auf ");
  EXPECT_EQ(texts[kPromptVbs], L"restart");
  // No per-key fallback: what the file lacks is empty.
  EXPECT_EQ(texts[kPromptRepair], L"");
  EXPECT_EQ(texts[kPromptVbsUrl], L"");
}

// The pure reader stands in for the system's profile reader: on ASCII text
// both must give the same values.
TEST(PromptLoaderTest, PureReaderAgreesWithTheSystemProfileReader) {
  ScopedTempDir dir;
  const std::wstring file = dir.Join(L"profile.ini");
  const std::string ini =
      "; comment\r\n"
      "[other]\r\n"
      "Repair=\"wrong section\"\r\n"
      "[info]\r\n"
      "FreeDisk1=\"Not enough space in \"\r\n"
      "  installing =   \"  spaced inside  \"  \r\n"
      "Plain=bare value \r\n"
      "Odd=\"only one mark\r\n"
      "Empty=\r\n"
      "Repair=\"first\"\r\n"
      "REPAIR=\"second\"\r\n"
      "Long=\"" + std::string(1500, 'y') + "\"\r\n";
  ASSERT_TRUE(WriteTextFile(file, ini));
  const std::string ansi_file = util::WideToAnsi(file);
  // Sections and keys use mixed case to exercise case-insensitive matching. The list also covers
  // quoted, bare, unbalanced-quote, empty, duplicate, wrong-section, missing and over-long values.
  const char* reads[][2] = {{"INFO", "FREEDISK1"}, {"INFO", "Installing"}, {"INFO", "plain"},
                            {"INFO", "odd"},       {"INFO", "empty"},      {"INFO", "Repair"},
                            {"other", "repair"},   {"INFO", "missing"},    {"nosuch", "Repair"},
                            {"INFO", "long"}};
  for (const auto& read : reads) {
    // The 1024-byte buffer holds at most 1023 characters plus a terminator, so the comparison
    // holds only if ReadIniValue's three-argument form cuts the 1500-character value to the same
    // length.
    char buffer[1024] = {};
    ::GetPrivateProfileStringA(read[0], read[1], "", buffer, sizeof(buffer), ansi_file.c_str());
    EXPECT_EQ(ReadIniValue(ini, read[0], read[1]), buffer) << read[0] << "/" << read[1];
  }
}

TEST(PromptLoaderTest, ProcessWideLoadUsesTheInstallSettingsAndForgetsTheFile) {
  InstallSettings& settings = GetInstallSettings();
  // Copied so the shared record can be restored at the end, leaving later tests in the process an
  // unchanged record.
  InstallSettings saved = settings;
  SelectLanguageByCode("vyn_ru", settings);
  ExtractPromptFile(settings);
  const std::wstring file = settings.prompt_file;
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(LoadPromptTexts());
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(settings.prompt_file, L"");
  // The Russian prompt resource yields this repair text, read here through the process-wide texts.
  EXPECT_EQ(PromptText(kPromptRepair), L"Переустановить");
  settings = saved;
}

}  // namespace
}  // namespace app
