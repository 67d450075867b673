#include "util/text_convert.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace util {
namespace {

TEST(TextConvertTest, Utf8RoundTripsNonAscii) {
  const std::wstring text = L"Vyn模拟器 Ассит ウィジェット";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
  EXPECT_EQ(WideToUtf8(L""), "");
}

// Under a Western code page (the test prefix's 1252): a character the code
// page lacks never becomes a look-alike that names another, real file (the
// full-width "ｂin" is not "bin", "Łukasz" is not "Lukasz"), and the exact
// form refuses it.
TEST(TextConvertTest, AnsiNeverGuessesALookAlike) {
  if (::GetACP() != 1252) GTEST_SKIP() << "code page " << ::GetACP() << ", not 1252";
  struct Case {
    const wchar_t* text;
    const char* ansi;  // WideToAnsi
    bool exact;        // WideToAnsiExact succeeds
  } const kCases[] = {
      {L"C:\\Vyn\\bin", "C:\\Vyn\\bin", true},
      {L"Caf\xe9", "Caf\xe9", true},
      {L"\xff42in", "?in", false},
      {L"\x141ukasz", "?ukasz", false},
      {L"\x41f\x440\x438", "???", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WideToAnsi(c.text), c.ansi) << WideToUtf8(c.text);
    std::string exact = "stale";
    EXPECT_EQ(WideToAnsiExact(c.text, &exact), c.exact) << WideToUtf8(c.text);
    EXPECT_EQ(exact, c.exact ? c.ansi : "");
  }
}

TEST(TextConvertTest, AnsiDropsOneLeadingByteOrderMark) {
  // Run over CP_UTF8, where the three bytes EF BB BF are U+FEFF, and over
  // 1252, where they are three letters and stay.
  struct Case {
    unsigned code_page;
    const char* text;
    const wchar_t* expected;
  } const kCases[] = {
      {CP_UTF8, "\xEF\xBB\xBF" "abc", L"abc"},
      {CP_UTF8, "\xEF\xBB\xBF", L""},
      {CP_UTF8, "\xEF\xBB\xBF\xEF\xBB\xBF" "x", L"\xFEFF" L"x"},  // one mark only
      {CP_UTF8, "a\xEF\xBB\xBF" "b", L"a\xFEFF" L"b"},               // not leading: kept
      {CP_UTF8, "abc", L"abc"},
      {1252, "\xEF\xBB\xBF" "abc", L"\x00EF\x00BB\x00BF" L"abc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " " + c.text);
    EXPECT_EQ(CodePageToWideWithoutBom(c.code_page, c.text, strlen(c.text)), c.expected);
  }
  // AnsiToWide is that rule over this system's code page.
  const std::string with_bom = "\xEF\xBB\xBF" "abc";
  EXPECT_EQ(AnsiToWide(with_bom), CodePageToWideWithoutBom(::GetACP(), with_bom.data(), with_bom.size()));
  EXPECT_EQ(AnsiToWide("abc"), L"abc");
  EXPECT_EQ(AnsiToWide(nullptr, 0), L"");
}

TEST(TextConvertTest, BufferFormsClearFirstAndFailOnNull) {
  wchar_t wide[8] = L"junk";
  EXPECT_EQ(ToWideBuffer(nullptr, wide, 8, CP_UTF8), nullptr);
  EXPECT_STREQ(wide, L"");
  EXPECT_EQ(ToWideBuffer("abc", wide, 8, CP_UTF8), wide);
  EXPECT_STREQ(wide, L"abc");
  EXPECT_EQ(ToWideBuffer("too long for it", wide, 8, CP_UTF8), nullptr);
  EXPECT_STREQ(wide, L"");
  char narrow[8] = "junk";
  EXPECT_EQ(ToNarrowBuffer(L"abc", narrow, 8, CP_UTF8), narrow);
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(ToNarrowBuffer(nullptr, narrow, 8, CP_UTF8), nullptr);
  EXPECT_STREQ(narrow, "");
}

TEST(TextConvertTest, SplitText) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* sep;
    V pieces;
  } cases[] = {
      {"", ",", V{}},
      {"a", ",", V{"a"}},
      {"a,b", ",", V{"a", "b"}},
      {"a,,b", ",", V{"a", "", "b"}},
      {"a,b,", ",", V{"a", "b"}},  // nothing after the last separator
      {",a", ",", V{"", "a"}},
      {"a\r\nb\r\n", "\r\n", V{"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.sep), c.pieces) << c.text;
}

}  // namespace
}  // namespace util
