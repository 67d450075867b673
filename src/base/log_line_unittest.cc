// The log's pure parts: line buffer, text formatting, token stripping and the
// choice of log file (on real files).
#include "base/log_line.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/log_file.h"
#include "base/log_text.h"

namespace simlog {
namespace {

// Numbers print in decimal with a leading minus, floating values with six decimals, bools as words
// and a null char pointer as "NULL", and each Append returns the line so that calls chain.
TEST(LogLineTest, AppendersFormatAndChain) {
  LogLine line;
  line.Append("a").Append(' ').Append(int32_t{-7}).Append(' ').Append(uint32_t{7}).Append(' ');
  line.Append(int16_t{-3}).Append(' ').Append(1.5).Append(' ').Append(0.25f).Append(' ');
  line.Append(true).Append(false).Append(static_cast<const char*>(nullptr)).Append(' ');
  line.Append(LLONG_MIN).Append(' ').Append(INT_MIN).Append(std::string("!"));
  EXPECT_STREQ(line.c_str(),
               "a -7 7 -3 1.500000 0.250000 truefalseNULL -9223372036854775808 -2147483648!");
}

// One boundary probe: the line is moved to |position|, |append| adds one value, and
// |expect_appended| says whether the position must then move; the bool the lambdas return is not
// read.
struct LimitCase {
  int position;
  bool (*append)(LogLine&);
  bool expect_appended;
};

// Each appender refuses a whole value when too little room is left, and each has its own
// threshold: at 2036 an int32 has 11 positions below 2047, the length of "-2147483648", but at
// 2037 only 10; likewise 20 left at 2027 fits the 20 characters of LLONG_MIN.
TEST(LogLineTest, EachAppenderStopsAtItsOwnLimit) {
  const LimitCase cases[] = {
      {2045, [](LogLine& l) { l.Append('c'); return true; }, true},
      {2046, [](LogLine& l) { l.Append('c'); return true; }, false},
      {2036, [](LogLine& l) { l.Append(int32_t{1}); return true; }, true},
      {2037, [](LogLine& l) { l.Append(int32_t{1}); return true; }, false},
      {2022, [](LogLine& l) { l.Append(2.0); return true; }, true},
      {2023, [](LogLine& l) { l.Append(2.0); return true; }, false},
      {2027, [](LogLine& l) { l.Append(1LL); return true; }, true},
      {2028, [](LogLine& l) { l.Append(1LL); return true; }, false},
      {2041, [](LogLine& l) { l.Append(true); return true; }, true},
      {2042, [](LogLine& l) { l.Append(true); return true; }, false},
      {2042, [](LogLine& l) { l.Append(static_cast<const char*>(nullptr)); return true; }, true},
      {2043, [](LogLine& l) { l.Append(static_cast<const char*>(nullptr)); return true; }, false},
  };
  for (const LimitCase& c : cases) {
    LogLine line;
    line.SetPositionForTesting(c.position);
    c.append(line);
    // Only movement of the position is checked, not the text; a refused append leaves the position
    // unchanged.
    EXPECT_EQ(line.position() > c.position, c.expect_appended) << "position " << c.position;
  }
}

// Unlike the numeric appenders, text is cut to fit: 100 characters appended at position 2000 keep
// only 47, which brings the line to 2047, and nothing more is added after that.
TEST(LogLineTest, TextThatDoesNotFitFillsTheLineAndEndLineStillBreaks) {
  LogLine line;
  line.SetPositionForTesting(2000);
  line.Append(std::string(100, 't'));
  EXPECT_EQ(line.position(), LogLine::kCapacity);
  EXPECT_EQ(std::strlen(line.c_str()), 2047u);
  line.Append('x').Append(int32_t{5}).Append("more");
  EXPECT_EQ(std::strlen(line.c_str()), 2047u);  // every later append skipped
  // The break goes after the full text, making 2048 characters, instead of overwriting the last
  // one.
  line.EndLine();
  std::string text = line.c_str();
  ASSERT_EQ(text.size(), 2048u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text[2046], 't');  // no text given up for the break

  LogLine exact;  // text that ends exactly one short of the end
  exact.Append(std::string(2047, 'e'));
  EXPECT_EQ(exact.position(), 2047);
  exact.EndLine();
  EXPECT_EQ(std::string(exact.c_str()), std::string(2047, 'e') + "\n");
}

// A text of exactly 2046 characters and a longer one both come back as the same 2046 characters.
TEST(FormatLogTextTest, CutsAt2046Characters) {
  std::string exact(2046, 'k');
  EXPECT_EQ(FormatLogText("%s", exact.c_str()), exact);
  std::string long_text(3000, 'k');
  EXPECT_EQ(FormatLogText("%s", long_text.c_str()), exact);
  EXPECT_EQ(FormatLogText("%d-%s", 12, "ab"), "12-ab");
}

// The key match is case sensitive and every occurrence is stripped; a value ends at '&', '#' or
// white space, which is kept, and with no terminator it runs to the end of the text.
TEST(StripAccessTokenTest, LeavesOutTheTokenValueOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://h/api?accessToken=SECRET&mac=1", "https://h/api?accessToken=&mac=1"},
      {"Url https://h/api?a=1&accessToken=SECRET", "Url https://h/api?a=1&accessToken="},
      {"x accessToken=S1 y accessToken=S2#f", "x accessToken= y accessToken=#f"},
      {"no token here", "no token here"},
      {"accesstoken=lower", "accesstoken=lower"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripAccessToken(c.in), c.out) << c.in;
}

// Each test gets its own folder in the temp directory, named with the process id and the test name
// so that concurrent runs keep apart; TearDown removes P0.log and P1.log, then the folder.
class PickLogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // Outside every code page the installer meets: the folder is a user
    // profile's, and its name must reach the file system unchanged.
    const char* test = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::wstring(temp) + L"vynpick_\u0141\u4e2d_" + std::to_wstring(::GetCurrentProcessId()) +
              L"_" + std::wstring(test, test + strlen(test));
    ::CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) ::DeleteFileW(File(i).c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  std::wstring File(int i) const { return folder_ + L"\\P" + std::to_wstring(i) + L".log"; }
  // Writes |size| bytes and sets the last write time |age_days| in the past.
  void Make(int i, size_t size, int age_days) {
    { std::ofstream(std::filesystem::path(File(i)), std::ios::binary) << std::string(size, 'x'); }
    HANDLE h = ::CreateFileW(File(i).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The day counts back from 10 within one fixed month, so a larger |age_days| means an older
    // file; ages of 10 or more would give an invalid day.
    SYSTEMTIME st = {2024, 3, 0, static_cast<WORD>(10 - age_days), 12, 0, 0, 0};
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
  }
  bool Exists(int i) const { return ::GetFileAttributesW(File(i).c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::wstring folder_;
};

// A size of -1 means the file is absent. The cases put the full mark at 131072 bytes: 131071 still
// has room, while a file 1 of 131072 counts as full. When both files are full, the older one is
// chosen, or file 0 on a tie.
TEST_F(PickLogFileTest, RotationChoices) {
  const struct {
    int size0, age0, size1, age1;
    int expected;
    bool deleted;
  } cases[] = {
      {-1, 0, -1, 0, 0, false},           // nothing yet
      {1000, 1, -1, 0, 0, false},         // file 0 has room
      {131071, 1, 5, 1, 0, false},        // one byte short of the limit
      {200000, 1, 1000, 2, 1, false},     // file 0 full, file 1 has room
      {200000, 1, 200000, 2, 1, true},    // both full, file 1 older
      {200000, 2, 131072, 1, 0, true},    // both full, file 0 older
      {200000, 1, 200000, 1, 0, true},    // both full, same time: file 0
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 2; ++i) ::DeleteFileW(File(i).c_str());
    if (c.size0 >= 0) Make(0, c.size0, c.age0);
    if (c.size1 >= 0) Make(1, c.size1, c.age1);
    EXPECT_EQ(PickLogFile(folder_, "P"), File(c.expected)) << c.size0 << "/" << c.size1;
    // A chosen full file must be gone afterwards, so logging restarts on an empty file.
    if (c.deleted) {
      EXPECT_FALSE(Exists(c.expected));
    }
  }
}

// A plain file standing where the folder belongs is replaced by a directory, a relative folder is
// resolved against the executable's directory, and a path with several missing levels gives an
// empty result.
TEST_F(PickLogFileTest, MakesTheFolderReplacingAFileAndResolvesRelativeFolders) {
  std::wstring sub = folder_ + L"\\logs";
  { std::ofstream(std::filesystem::path(sub)) << "in the way"; }
  EXPECT_EQ(PickLogFile(sub, "P"), sub + L"\\P0.log");
  DWORD attributes = ::GetFileAttributesW(sub.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
  ::RemoveDirectoryW(sub.c_str());

  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The directory part of the executable's path is everything before its last backslash.
  std::wstring exe_dir(exe, wcsrchr(exe, L'\\') - exe);
  std::wstring rel = L"vynpick_rel_\u0141_" + std::to_wstring(::GetCurrentProcessId());
  EXPECT_EQ(PickLogFile(rel, "P"), exe_dir + L"\\" + rel + L"\\P0.log");
  ::RemoveDirectoryW((exe_dir + L"\\" + rel).c_str());

  EXPECT_EQ(PickLogFile(folder_ + L"\\no\\such\\levels", "P"), L"");  // one level only
}

}  // namespace
}  // namespace simlog
