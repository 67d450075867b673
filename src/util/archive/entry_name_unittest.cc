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
      {L"a//b", true},
      {L"dir/", true},
      {L"", false},
      {L".", false},
      {L"./", false},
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

// Names that stay inside but that Windows reads as another file, a stream
// or a device: two entries could write one file, or one reach a device.
TEST(EntryNameTest, NamesWindowsWouldReinterpretAreRefused) {
  struct Case {
    const wchar_t* name;
    bool safe;
  } cases[] = {
      // Alternate data streams and other reserved characters.
      {L"a:s", false},
      {L"bin/player.exe:Zone.Identifier", false},
      {L"dir:$DATA/x", false},
      {L"a<b", false},
      {L"a>b", false},
      {L"a\"b", false},
      {L"a|b", false},
      {L"a?", false},
      {L"*.txt", false},
      {L"tab\there", false},
      // Trailing dots and blanks, in the last component and inside.
      {L"a.", false},
      {L"a ", false},
      {L"a. .", false},
      {L"dir./x", false},
      {L"dir /x", false},
      {L" leading blank", true},
      {L"a.b.c", true},
      // Devices, whatever their case, extension or trailing blanks, also as
      // folders.
      {L"NUL", false},
      {L"nul", false},
      {L"Con", false},
      {L"prn.txt", false},
      {L"aux.tar.gz", false},
      {L"com1", false},
      {L"COM9.log", false},
      {L"LPT1.log", false},
      {L"lpt3 .txt", false},
      {L"con.txt", false},
      {L"CONIN$", false},
      {L"conout$.x", false},
      {L"com\u00b9", false},
      {L"lpt\u00b2.txt", false},
      {L"COM1/x.txt", false},
      {L"bin/nul/x", false},
      {L"COM0", true},
      {L"COM10", true},
      {L"LPT", true},
      {L"console.txt", true},
      {L"nullable", true},
      {L"auxiliary/con_fig", true},
      {L"my.con", true},
      // 8.3 aliases of other names.
      {L"PROGRA~1", false},
      {L"bin/VYNPLA~1.EXE", false},
      {L"a~12", false},
      {L"backup~", true},
      {L"~1", false},
      {L"longer_name~1.txt", true},
      {L"NAME~1.text", true},
      {L"x~y.txt", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(EntryNameTest, PathKeysMatchExactlyWhereWindowsOpensOneFile) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } cases[] = {
      {L"bin/Player.exe", L"BIN\\player.EXE", true},
      {L"dir/", L"dir", true},
      {L"./a//b", L"a/b", true},
      {L"\u00e9t\u00e9.txt", L"\u00c9T\u00c9.TXT", true},  // Latin-1
      {L"\u0105", L"\u0104", true},                        // Latin Extended-A
      {L"\u013e", L"\u013d", true},
      {L"\u03c9mega", L"\u03a9MEGA", true},  // Greek
      {L"\u0434\u0430\u043d\u043d\u044b\u0435", L"\u0414\u0410\u041d\u041d\u042b\u0415",
       true},  // Cyrillic
      {L"\u0451", L"\u0401", true},
      {L"a.txt", L"a.txt2", false},
      {L"a/b", L"a_b", false},
      {L"\u6a21\u62df\u5668", L"\u6a21\u62df", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EntryPathKey(c.a) == EntryPathKey(c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace util
