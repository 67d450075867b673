#include "ui/description/description_text.h"

#include <string>

#include "gtest/gtest.h"

namespace ui {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(DescriptionDepthTest, FollowsTheParsersReading) {
  const struct {
    std::string text;
    int depth;
  } cases[] = {
      {"<window/>", 1},
      {"<window><a/><b></b></window>", 2},
      {"<window>" + Repeat("<p>", 7) + Repeat("</p>", 7) + "</window>", 8},
      // Text and values are not markup.
      {"<w>" + Repeat("<p>/>", 5), 6},
      {"<w>" + Repeat("<p a=\"/>\" b='>'>", 5), 6},
      {"<w>" + Repeat("<p a=\"x\"/>", 5), 2},
      {"<w>" + Repeat("<p><!-- </p> -->", 5), 6},
      {"<w>" + Repeat("<p><![CDATA[</p>]]>", 5), 6},
      // Unknown nodes end at their first ">"; an end tag outside every
      // element closes nothing.
      {"<!DOCTYPE w><w><p>", 2},
      {"</x></x><w><p>", 2},
      {"<w>" + Repeat("<1 a=\">\"><p>", 3), 4},
      // Unfinished markup stops the count where the parser stops.
      {"<w><p a=\"<q><q>", 2},
      {"<w><!-- <q><q>", 1},
      // A declaration follows rules of its own: refused.
      {"<w><?xml version=\"1.0\"?></w>", -1},
      {"<w><?XML ?></w>", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptionDepth(c.text), c.depth) << c.text;
}

TEST(PrepareDescriptionTextTest, LeadingDeclarationGoesDeepTextIsRefused) {
  std::string text;
  EXPECT_TRUE(PrepareDescriptionText("\xEF\xBB\xBF <?xml version=\"1.0\" encoding=\"utf-8\"?>\n<window a=\"x&y\"/>",
                                     &text));
  EXPECT_EQ(text, std::string("\n<window a=\"x&amp;y\"/>") + std::string(kParserPadding, '\0'));
  // A declaration whose value hides end tags is cut at its first ">".
  EXPECT_TRUE(PrepareDescriptionText("<?xml x=\"a version=\"1?></w></w>\"><w/>", &text));
  EXPECT_STREQ(text.c_str(), "</w></w>\"><w/>");
  // A UTF-8 lead byte at the very end: the parser, which steps over its
  // whole sequence, finds NULs only.
  // The parser steps over a UTF-8 sequence by its lead byte: text whose
  // sequences are broken is refused (it would step over quotation marks,
  // tags or the end of the text), whole ones pass, and nothing after a NUL
  // is read.
  EXPECT_FALSE(PrepareDescriptionText("<a>\xEF", &text));
  EXPECT_FALSE(PrepareDescriptionText(std::string("<o>\xC7\0<o", 7), &text));
  EXPECT_FALSE(PrepareDescriptionText("<c i=\"\xE8\"l\"><n", &text));
  EXPECT_FALSE(PrepareDescriptionText("<c i=\"\x80\"/>", &text));
  EXPECT_TRUE(PrepareDescriptionText("<c i=\"\xE6\xA8\xA1\xF0\x9F\x98\x80\"/>", &text));
  EXPECT_TRUE(PrepareDescriptionText(std::string("<w/>\0\xEF<w>", 8), &text));
  EXPECT_EQ(text, std::string("<w/>") + std::string(kParserPadding, '\0'));

  EXPECT_TRUE(PrepareDescriptionText("<w>" + Repeat("<p>", kMaxDescriptionDepth - 1), &text));
  EXPECT_FALSE(PrepareDescriptionText("<w>" + Repeat("<p>", kMaxDescriptionDepth), &text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(PrepareDescriptionText("<w>" + Repeat("<p>/>", 100000), &text));
  EXPECT_FALSE(PrepareDescriptionText("<?xml version=\"1.0\"?><w><?xml ?></w>", &text));
}

}  // namespace
}  // namespace ui
