#include "installer/stages/image_list_reply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace stages {
namespace {

std::string ListWithSize(const std::string& size) {
  return R"({"errNo":"0","retData":[{"version":"7.1.2","size":)" + size +
         R"(,"md5":"00112233445566778899aabbccddeeff","url":"https://h/base7-disk"}]})";
}

// The size comes from the network: whatever number it holds, the reader
// gives a size the stage can act on (0: nothing is downloaded) and never
// throws. jsoncpp calls 9223372036854775808, 18446744073709551615 and 1e19
// integral, and its asInt64() throws for each.
TEST(ImageListReplyTest, SizeOutsideItsRangeReadsAsNone) {
  struct Case {
    const char* size;
    int64_t expected;
  } cases[] = {
      {"123", 123},
      {"123.0", 123},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 0},
      {"18446744073709551615", 0},
      {"1e19", 0},
      {"1.8446744073709552e19", 0},
      {"-1", 0},
      {"-9223372036854775808", 0},
      {"1.5", 0},
      {"1e308", 0},
      {"\"123\"", 0},
      {"null", 0},
  };
  for (const Case& c : cases) {
    ImageList list;
    bool accepted = false;
    bool read = false;
    EXPECT_NO_THROW(read = ReadImageListReply(ListWithSize(c.size), &list, &accepted)) << c.size;
    ASSERT_TRUE(read) << c.size;
    ASSERT_TRUE(accepted) << c.size;
    ASSERT_EQ(list.count("7.1.2"), 1u) << c.size;
    EXPECT_EQ(list["7.1.2"].size, c.expected) << c.size;
    EXPECT_EQ(list["7.1.2"].md5, "00112233445566778899aabbccddeeff") << c.size;
  }
}

}  // namespace
}  // namespace stages
