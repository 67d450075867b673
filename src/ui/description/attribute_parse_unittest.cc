// Value kinds of the descriptions, font choice and the PNG pixel conversion:
// pure rules, checked as tables.
#include "ui/description/attribute_parse.h"

#include <gtest/gtest.h>

#include <climits>

#include "ui/drawing/font_choice.h"
#include "ui/drawing/png_writer.h"

namespace ui {
namespace {

TEST(AttributeParseTest, Colours) {
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"255,0,0", 0x0000FF},      // pure red: red in the low byte
      {"0,0,255", 0xFF0000},
      {"18,52,86", 0x563412},
      {"255,0", 0},               // two parts
      {"255,0,0,", 0},            // a trailing comma makes four parts
      {"300,0,0", 44},            // low 8 bits of 300
      {",,", 0},                  // empty parts count as 0
      {" 12, 34,56", 0x38220C},   // leading white space allowed
      {"-1,0,0", 0xFF},           // sign allowed, then masked
      {"a,b,c", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseColour(c.text), c.expected) << (c.text ? c.text : "(missing)");
}

TEST(AttributeParseTest, QuadsIntegersAndFlags) {
  EXPECT_EQ(ParseQuad("10,10,10,10"), (Quad{10, 10, 10, 10}));
  EXPECT_EQ(ParseQuad("1,-2,3,4"), (Quad{1, -2, 3, 4}));
  EXPECT_EQ(ParseQuad("10,10,10"), Quad{});
  EXPECT_EQ(ParseQuad("1,2,3,4,"), Quad{});
  EXPECT_EQ(ParseQuad(nullptr), Quad{});

  EXPECT_EQ(ParseInteger("42abc"), 42);
  EXPECT_EQ(ParseInteger("  -7"), -7);
  EXPECT_EQ(ParseInteger("abc"), 0);
  EXPECT_EQ(ParseInteger("99999999999"), INT32_MAX);
  EXPECT_EQ(ParseInteger("-99999999999"), INT32_MIN);

  EXPECT_TRUE(ParseFlag("2"));
  EXPECT_FALSE(ParseFlag("0"));
  EXPECT_FALSE(ParseFlag(nullptr));
  EXPECT_TRUE(ParseExactFlag("1"));
  EXPECT_FALSE(ParseExactFlag("2"));  // "center" 2 does not centre
}

TEST(AttributeParseTest, Keywords) {
  EXPECT_EQ(ParseAnchor("right", kAnchorLeft), kAnchorRight);
  EXPECT_EQ(ParseAnchor("top", kAnchorLeft), kAnchorTop);  // any word on either axis
  EXPECT_EQ(ParseAnchor("Right", kAnchorLeft), kAnchorLeft);  // case-sensitive
  EXPECT_EQ(ParseAnchor("", kAnchorTop), kAnchorTop);
  EXPECT_EQ(ParseStretch("fill"), kStretchFill);
  EXPECT_EQ(ParseStretch("Fill"), kStretchNone);
  struct {
    const char* text;
    uint32_t flags;
  } alignments[] = {{"LeftTop", 0}, {"Left", 4},  {"LeftBottom", 8},   {"Center", 1},
                    {"RightTop", 2}, {"Right", 6}, {"RightBottom", 10}, {"center", 4},
                    {nullptr, 4}};
  for (const auto& a : alignments)
    EXPECT_EQ(ParseTextAlignment(a.text), a.flags) << (a.text ? a.text : "(missing)");
}

TEST(AttributeParseTest, BareAmpersandsBecomeLiteral) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a=1&fid=2", "a=1&amp;fid=2"},
      {"&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;"},
      {"&#20320;&#x4F60;", "&#20320;&#x4F60;"},
      {"& &# &#;", "&amp; &amp;# &amp;#;"},
      {"tail&", "tail&amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeBareAmpersands(c.text), c.expected) << c.text;
}

TEST(FontChoiceTest, FacesBySystem) {
  const std::wstring kYaHeiChinese = L"\x5FAE\x8F6F\x96C5\x9ED1";
  struct Case {
    FontKind kind;
    bool chinese, newer;
    FontSpec expected;
  } cases[] = {
      {FontKind::kDefault, true, true, {L"Microsoft YaHei", 18, 0}},   // Chinese Windows 7
      {FontKind::kDefault, false, false, {L"Tahoma", 13, 0}},         // English XP
      {FontKind::kSmall, false, true, {L"Tahoma", 10, 700}},          // English Windows 10
      {FontKind::kSmall, true, false, {L"Tahoma", 10, 0}},
      {FontKind::kSmall, true, true, {kYaHeiChinese, 16, 0}},
      {FontKind::kDefaultBold, false, true, {L"Tahoma", 13, 700}},
      {FontKind::kBigBold, false, true, {L"Microsoft YaHei", 21, 700}},
      {FontKind::kSmaller, true, true, {kYaHeiChinese, 15, 700}},
      {FontKind::kUnderlined, false, true, {L"Tahoma", 13, 0, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FontSpecFor(c.kind, c.chinese, c.newer), c.expected)
        << static_cast<int>(c.kind) << " " << c.chinese << c.newer;
}

// Thai texts take a Thai face of each kind's size on newer systems (the
// Thai character set lets the mapper pick another Thai face where this one
// is missing); XP's Tahoma has Thai letters itself.
TEST(FontChoiceTest, ThaiFaces) {
  const int kThai = 222;
  struct Case {
    FontKind kind;
    bool chinese, newer;
    FontSpec expected;
  } cases[] = {
      {FontKind::kBigBold, false, true, {L"Leelawadee UI", 21, 700, false, kThai}},
      {FontKind::kDefault, true, true, {L"Leelawadee UI", 18, 0, false, kThai}},
      {FontKind::kSmall, true, true, {L"Leelawadee UI", 10, 700, false, kThai}},
      {FontKind::kUnderlined, false, true, {L"Leelawadee UI", 13, 0, true, kThai}},
      {FontKind::kBigBold, false, false, {L"Tahoma", 16, 700}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FontSpecFor(c.kind, c.chinese, c.newer, true), c.expected)
        << static_cast<int>(c.kind) << " " << c.chinese << c.newer;
}

TEST(PngWriterTest, UnpremultipliesAndEncodes) {
  // Premultiplied BGRA: opaque red, half-transparent white, transparent.
  const uint8_t bgra[] = {0, 0, 255, 255, 128, 128, 128, 128, 0, 0, 0, 0, 200, 0, 0, 100};
  auto rgba = PremultipliedBgraToRgba(bgra, 4, 1);
  const uint8_t expected[] = {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 0, 0, 0, 0, 255, 100};
  ASSERT_EQ(rgba.size(), sizeof(expected));
  for (size_t i = 0; i < rgba.size(); ++i) EXPECT_EQ(rgba[i], expected[i]) << i;

  std::string png = EncodePngRgba(rgba, 4, 1);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_TRUE(EncodePngRgba(rgba, 0, 1).empty());
  EXPECT_TRUE(EncodePngRgba(rgba, 5, 1).empty());  // too few pixels
}

}  // namespace
}  // namespace ui
