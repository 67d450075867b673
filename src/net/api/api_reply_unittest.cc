#include "net/api/api_reply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

// Numbers as a reply may carry them, read through the parser as a reply's
// are: beyond int64 (which jsoncpp still calls integral), reals, and
// values outside the caller's range are refused without an exception.
TEST(ApiReplyTest, IntegersAreRangeCheckedBeforeConversion) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* number;
    int64_t min, max;
    bool read;
    int64_t value;
  } cases[] = {
      {"123", 0, kMax, true, 123},
      {"0", 0, kMax, true, 0},
      {"-1", 0, kMax, false, 0},
      {"-1", -5, 5, true, -1},
      {"9223372036854775807", 0, kMax, true, kMax},
      {"9223372036854775808", 0, kMax, false, 0},    // uint, above int64
      {"18446744073709551615", 0, kMax, false, 0},   // uint64's largest
      {"18446744073709551616", 0, kMax, false, 0},   // read as a real
      {"-9223372036854775808", kMin, kMax, true, kMin},
      {"-9.3e18", kMin, kMax, false, 0},             // a real below int64
      {"1e19", 0, kMax, false, 0},                   // integral to jsoncpp
      {"9.2233720368547758e18", 0, kMax, false, 0},  // exactly 2^63
      {"1e18", 0, kMax, true, 1000000000000000000},
      {"123.0", 0, kMax, true, 123},
      {"1.5", 0, kMax, false, 0},
      {"1e308", 0, kMax, false, 0},
      {"-1e308", kMin, kMax, false, 0},
      {"4294967296", 0, 4294967295, false, 0},
      {"4294967295", 0, 4294967295, true, 4294967295},
      {"\"12\"", 0, kMax, false, 0},
      {"true", 0, kMax, false, 0},
      {"null", 0, kMax, false, 0},
      {"[1]", 0, kMax, false, 0},
      {"{}", 0, kMax, false, 0},
  };
  for (const Case& c : cases) {
    ApiReply reply;
    ASSERT_TRUE(reply.Parse(std::string(R"({"errNo":"0","retData":{"n":)") + c.number + "}}"))
        << c.number;
    int64_t value = -7;
    EXPECT_EQ(ReadIntegerInRange(reply.ret_data()["n"], c.min, c.max, &value), c.read) << c.number;
    EXPECT_EQ(value, c.read ? c.value : -7) << c.number;
  }
}

}  // namespace
}  // namespace net
