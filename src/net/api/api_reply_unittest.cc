#include "net/api/api_reply.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace net
