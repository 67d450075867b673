#include "installer/word_size.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

static_assert(IsSixtyFourBitSystem(true, false));   // a 64-bit process: WOW64 says false
static_assert(IsSixtyFourBitSystem(false, true));   // a 32-bit process on a 64-bit system
static_assert(!IsSixtyFourBitSystem(false, false));  // a 32-bit system

TEST(WordSizeTest, ThisSixtyFourBitProcessFindsASixtyFourBitSystem) {
  bool is_64bit = false;
  ASSERT_TRUE(DetectWordSize(&is_64bit));
  EXPECT_EQ(is_64bit, sizeof(void*) == 8);
}

}  // namespace
}  // namespace installer
