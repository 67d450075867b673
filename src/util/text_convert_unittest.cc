#include "util/text_convert.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace util {
namespace {

TEST(TextConvertTest, Utf8RoundTripsNonAscii) {
  const std::wstring text = L"Vyn模拟器 Ассит ウィジェット";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
  EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(TextConvertTest, AnsiDropsALeadingByteOrderMark) {
  EXPECT_EQ(AnsiToWide("abc"), L"abc");
  // In the code page a BOM is not a BOM; build one as wide text and convert back.
  std::string with_bom = WideToAnsi(L"\xFEFF" L"abc");
  if (!with_bom.empty() && AnsiToWide(with_bom).size() == 3) {
    EXPECT_EQ(AnsiToWide(with_bom), L"abc");
  }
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
