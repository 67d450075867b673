/*
 * Checks the pure prompt-text half against worked cases: the UTF-8 byte cut, the INI lookup with
 * profile-reader rules, the twenty-four-key parse in enum order, and the built-in sets with the
 * keys they empty. Every input is built in memory, so no file or Windows call takes part.
 */
#include "app/prompt_texts.h"

#include <string>

#include "gtest/gtest.h"

namespace app {
namespace {

TEST(PromptTextsTest, CutNeverEndsInsideACharacter) {
  const std::string zhong = "\xE4\xB8\xAD";       // 中, three bytes
  const std::string emoji = "\xF0\x9F\x98\x80";   // U+1F600, four bytes
  const std::string e_acute = "\xC3\xA9";         // é, two bytes
  // The rows trace the cut at 1023 bytes. 1019 a's plus the four-byte emoji is exactly 1023, so
  // the emoji stays and only the trailing b goes. 1020 a's plus the emoji would need 1024, so the
  // emoji is dropped whole.
  struct Case {
    std::string text;
    size_t max;
    std::string expected;
  } cases[] = {
      {std::string(1023, 'a'), 1023, std::string(1023, 'a')},
      {std::string(1024, 'a'), 1023, std::string(1023, 'a')},
      // The third byte of 中 would be byte 1024: the whole character goes.
      {std::string(1021, 'a') + zhong, 1023, std::string(1021, 'a')},
      {std::string(1020, 'a') + zhong, 1023, std::string(1020, 'a') + zhong},
      {std::string(1022, 'a') + e_acute, 1023, std::string(1022, 'a')},
      {std::string(1020, 'a') + emoji, 1023, std::string(1020, 'a')},
      {std::string(1019, 'a') + emoji + "b", 1023, std::string(1019, 'a') + emoji},
      {zhong + zhong, 4, zhong},
      {zhong, 2, ""},
  };
  // The message names the input length and the limit, so a failing row can be found among the
  // nine.
  for (const Case& c : cases) {
    EXPECT_EQ(CutUtf8(c.text, c.max), c.expected) << c.text.size() << " bytes, max " << c.max;
  }
}

TEST(PromptTextsTest, IniValuesAreFoundLikeTheProfileReaderFindsThem) {
  // Each line exercises one rule: the wrong section, the lower-case [info] header, blanks around
  // key and value, bare, single-quoted, half-quoted and empty values, a duplicate key and an
  // LF-only line ending.
  const std::string ini =
      "; comment\r\n"
      "[other]\r\n"
      "Repair=\"wrong section\"\r\n"
      "[info]\r\n"
      "FreeDisk1=\"Not enough space in \"\r\n"
      "  installing =   \"  spaced inside  \"  \r\n"
      "Plain=bare value \r\n"
      "Single='quoted'\r\n"
      "Odd=\"only one mark\r\n"
      "Empty=\r\n"
      "Repair=\"first\"\r\n"
      "REPAIR=\"second\"\r\n"
      "Lf=\"unix line\"\n";
  struct Case {
    const char* section;
    const char* key;
    // Installing keeps its inner blanks because only blanks outside the quotation marks are
    // dropped. Odd keeps its lone mark because only an enclosing pair is removed. Repair gives
    // first because the first match wins over REPAIR.
    const char* expected;
  } cases[] = {
      {"INFO", "FREEDISK1", "Not enough space in "},
      {"INFO", "Installing", "  spaced inside  "},
      {"INFO", "plain", "bare value"},
      {"INFO", "single", "quoted"},
      {"INFO", "odd", "\"only one mark"},
      {"INFO", "empty", ""},
      {"INFO", "Repair", "first"},
      {"other", "repair", "wrong section"},
      {"INFO", "lf", "unix line"},
      {"INFO", "missing", ""},
      {"nosuch", "Repair", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniValue(ini, c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  // A leading UTF-8 byte order mark must not hide the first section header.
  EXPECT_EQ(ReadIniValue("\xEF\xBB\xBF[INFO]\r\nA=\"b\"\r\n", "INFO", "a"), "b");
  EXPECT_EQ(ReadIniValue("", "INFO", "a"), "");
}

TEST(PromptTextsTest, ParseReadsTheTwentyFourKeysInOrderAndCutsLongValues) {
  std::string ini = "[INFO]\r\n";
  for (int key = 0; key < kPromptKeyCount; ++key)
    ini += std::string(PromptKeyName(key)) + "=\"v" + std::to_string(key) + "\"\r\n";
  // A second VBSUrl after the first must not replace it, because the first match wins.
  ini += "VBSUrl=\"later duplicate is ignored\"\r\n";
  auto values = ParsePromptIni(ini);
  for (int key = 0; key < kPromptKeyCount; ++key) EXPECT_EQ(values[key], "v" + std::to_string(key));
  EXPECT_STREQ(PromptKeyName(kPromptFreeDisk1), "FREEDISK1");
  EXPECT_STREQ(PromptKeyName(kPromptVbsUrl), "VBSUrl");
  EXPECT_EQ(PromptKeyName(kPromptKeyCount), nullptr);

  // A value of 2000 bytes of 3-byte characters keeps 341 of them (1023 bytes).
  std::string zh;
  // 700 three-byte characters make 2100 bytes; 1023 is exactly 341 whole characters, so the cut
  // keeps a plain prefix.
  for (int i = 0; i < 700; ++i) zh += "\xE4\xB8\xAD";
  values = ParsePromptIni("[INFO]\r\nFat=\"" + zh + "\"\r\n");
  EXPECT_EQ(values[kPromptFat], zh.substr(0, 1023));
  // With a leading x, 1 + 341×3 = 1024 would pass the limit, so only 340 characters (1 + 1020 =
  // 1021 bytes) remain.
  values = ParsePromptIni("[INFO]\r\nFat=\"x" + zh + "\"\r\n");
  EXPECT_EQ(values[kPromptFat], "x" + zh.substr(0, 1020));
}

TEST(PromptTextsTest, BuiltInSetsFillFourteenTextsAndEmptyTheFileOnlyOnes) {
  for (int group = 0; group < kPromptGroupCount; ++group) {
    for (int key = 0; key < kBuiltInPromptCount; ++key) {
      // ASSERT stops the loop before a null pointer could be turned into a wstring.
      ASSERT_NE(BuiltInPromptText(group, key), nullptr);
      EXPECT_NE(std::wstring(BuiltInPromptText(group, key)), L"") << group << "/" << key;
    }
    // Occupy, the first key past the built-in range, has no built-in text in any group.
    EXPECT_EQ(BuiltInPromptText(group, kPromptOccupy), nullptr);
  }
  EXPECT_EQ(BuiltInPromptText(6, 0), nullptr);

  PromptTexts texts;
  // Filling with a marker shows which texts Apply overwrites, empties or leaves.
  texts.fill(L"before");
  ApplyBuiltInPromptTexts(1, texts);
  EXPECT_EQ(texts[kPromptInstalling], L"安装中……请稍候（如遇问题请关闭杀毒后再试）");
  EXPECT_EQ(texts[kPromptFileOccupied], L"原文件可能正在运行或被杀毒软件占用，请结束进程后重新安装。");
  for (PromptKey key : {kPromptOccupy, kPromptAuthority, kPromptCharacter, kPromptFreeDisk1,
                        kPromptFreeDisk2}) {
    EXPECT_EQ(texts[key], L"") << PromptKeyName(key);
  }
  // These five keys lie outside both the built-in fourteen and the emptied five, so they keep the
  // marker.
  for (PromptKey key : {kPromptReboot, kPromptBlueScreen, kPromptFaqUrl, kPromptVbs, kPromptVbsUrl})
    EXPECT_EQ(texts[key], L"before") << PromptKeyName(key);

  ApplyBuiltInPromptTexts(0, texts);
  EXPECT_EQ(texts[kPromptRepair], L"Overwrite Install");
  EXPECT_EQ(texts[kPromptInstalled],
            L"This install will delete all previous apps and data. To backup your data");
  // Group 7 is outside 0..5, so the Chinese set of the default group applies.
  ApplyBuiltInPromptTexts(7, texts);  // no such group: the default, Chinese
  EXPECT_EQ(texts[kPromptRepair], L"覆盖安装");
}

}  // namespace
}  // namespace app
