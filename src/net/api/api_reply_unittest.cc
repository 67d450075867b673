#include "net/api/api_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace net {
namespace {

TEST(ApiReplyTest, EnvelopeRules) {
  struct Case {
    const char* text;
    bool parses;
    bool succeeded;
    const char* err_no;
    bool err_no_is_string;
  } cases[] = {
      {R"({"errNo":"0","retMsg":"ok","retData":{"a":1}})", true, true, "0", true},
      {"// comments are allowed\n{\"errNo\":\"0\" /* here too */}", true, true, "0", true},
      {R"({"errNo":"1","retMsg":"no","retData":{"state":"true"}})", true, false, "1", true},
      {R"({"errNo":0})", true, true, "0", false},  // read as text; the config query refuses it
      {R"({"errNo":{"x":1}})", true, false, "", false},
      {R"({"retData":{}})", true, false, "", false},
      {R"(["errNo","0"])", false, false, "", false},
      {R"("0")", false, false, "", false},
      {"", false, false, "", false},
      {"<html>oops</html>", false, false, "", false},
  };
  for (const Case& c : cases) {
    ApiReply reply;
    EXPECT_EQ(reply.Parse(c.text), c.parses) << c.text;
    EXPECT_EQ(reply.succeeded(), c.succeeded) << c.text;
    EXPECT_EQ(reply.err_no(), c.err_no) << c.text;
    EXPECT_EQ(reply.err_no_is_string(), c.err_no_is_string) << c.text;
    ApiReply again;
    EXPECT_EQ(CheckApiReply(c.text, &again), c.succeeded) << c.text;
  }
}

TEST(ApiReplyTest, ExposesMessageAndData) {
  ApiReply reply;
  ASSERT_TRUE(reply.Parse(R"({"errNo":"0","retMsg":"fine","retData":[{"version":"7.1.2"}]})"));
  EXPECT_EQ(reply.ret_msg(), "fine");
  ASSERT_TRUE(reply.ret_data().isArray());
  EXPECT_EQ(reply.ret_data()[0]["version"].asString(), "7.1.2");
  // A reparse forgets the earlier reply.
  EXPECT_FALSE(reply.Parse("nope"));
  EXPECT_TRUE(reply.ret_data().isNull());
  EXPECT_EQ(reply.ret_msg(), "");
}

// A comment ending the text in "\r" once made jsoncpp's error message read
// a byte past the end: the bytes alone, with nothing after them, so that the
// native build's sanitizer sees any such read.
TEST(ApiReplyTest, CommentAtTheEndIsReadWithinTheText) {
  const std::vector<char> bytes = {'/', '/', '\x01', '\r'};
  ApiReply reply;
  EXPECT_FALSE(reply.Parse(std::string_view(bytes.data(), bytes.size())));
}

// A body beyond the cap is never parsed, whatever it holds; one just
// within is.
TEST(ApiReplyTest, OversizedBodyIsRefused) {
  const std::string head = R"({"errNo":"0","retMsg":")", tail = R"("})";
  std::string fits = head + std::string(kMaxApiReplyBytes - head.size() - tail.size(), 'x') + tail;
  ApiReply reply;
  EXPECT_TRUE(reply.Parse(fits));
  EXPECT_FALSE(reply.Parse(fits.insert(head.size(), "x")));
  EXPECT_FALSE(reply.succeeded());
}

}  // namespace
}  // namespace net
