#include "util/archive/entry_name.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(EntryNameTest, OnlyNamesInsideTheTargetAreSafe) {
  struct Case {
    const wchar_t* name;
    bool safe;
  } cases[] = {
      {L"a.txt", true},
      {L"dir/sub\\file.txt", true},
      {L"..name/x..y", true},
      {L"./a", true},
      {L"dir/", true},
      {L"", false},
      {L"..", false},
      {L"../a", false},
      {L"a/../../b", false},
      {L"a\\..\\b", false},
      {L"a/..", false},
      {L"a/.. /b", false},  // Windows trims trailing spaces and dots
      {L"a/.../b", false},
      {L"/etc/passwd", false},
      {L"\\Windows\\x.dll", false},
      {L"\\\\server\\share\\x", false},
      {L"C:\\x", false},
      {L"C:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace util
