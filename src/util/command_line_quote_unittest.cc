#include "util/command_line_quote.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "util/text_convert.h"

namespace util {
namespace {

// What the system's parser makes of a command line (without a program).
std::vector<std::wstring> Split(const std::wstring& arguments) {
  std::vector<std::wstring> args;
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW((L"p.exe " + arguments).c_str(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  ::LocalFree(argv);
  return args;
}

TEST(QuoteArgumentTest, ReadsBackAsOneArgument) {
  struct Case {
    const wchar_t* text;
    const wchar_t* quoted;
  } cases[] = {
      {L"C:\\Program Files\\Vyn", L"\"C:\\Program Files\\Vyn\""},
      {L"D:\\", L"\"D:\\\\\""},  // a drive root: the backslash must not escape the quote
      {L"C:\\a\\b\\\\", L"\"C:\\a\\b\\\\\\\\\""},
      {L"", L"\"\""},
      {L"a\"b", L"\"a\\\"b\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
      {L"\\\\server\\share", L"\"\\\\server\\share\""},
      {L"x\" -downloadpath:C:\\Windows\\x.dll -size:5 z", nullptr},
      {L"partner -clone:x", L"\"partner -clone:x\""},
      {L"\t \\", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.text));
    std::wstring quoted = QuoteArgument(c.text);
    if (c.quoted) {
      EXPECT_EQ(quoted, c.quoted);
    }
    // As the last argument, and followed by another one (-o"X" -r).
    EXPECT_EQ(Split(quoted), std::vector<std::wstring>{c.text});
    EXPECT_EQ(Split(L"-o" + quoted + L" -r"),
              (std::vector<std::wstring>{L"-o" + std::wstring(c.text), L"-r"}));
  }
}

}  // namespace
}  // namespace util
