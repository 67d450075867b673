#include "installer/stages/launch_text.h"

#include <windows.h>
#include <shellapi.h>

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// |command| split as the started program reads it.
std::vector<std::wstring> SplitAsWindowsDoes(const std::wstring& command) {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(command.c_str(), &count);
  if (!argv) return {};
  std::vector<std::wstring> args(argv, argv + count);
  ::LocalFree(argv);
  return args;
}

TEST(InstallerNameParametersTest, FileNameCases) {
  struct Case {
    const wchar_t* name;
    bool named;
    const wchar_t* source;
    const wchar_t* package;
  } cases[] = {
      {L"VynPack.exe", false, L"", L""},
      {L"VynPack_com.example.game.exe", true, L"", L"com.example.game"},
      {L"partner_123_abc.exe", true, L"partner", L""},
      {L"partner_12a_abc.exe", false, L"", L""},
      {L"partner__abc.exe", true, L"partner", L""},  // an empty middle passes
      {L"a_1_2_b.exe", false, L"", L""},             // "1_2" is not digits only
      {L"VynPack_pkg", true, L"", L"pkg"},          // no extension: to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::WideToUtf8(c.name));
    InstallerNameParameters p = ReadInstallerNameParameters(c.name);
    EXPECT_EQ(c.named, p.named);
    EXPECT_EQ(c.source, p.game_source);
    EXPECT_EQ(c.package, p.package_name);
    EXPECT_EQ(c.named, !p.start_parameters.empty());
  }
  EXPECT_EQ(L"-installerName:\"VynPack_com.example.game.exe\" -gameSource:\"\" "
            L"-packageName:\"com.example.game\"",
            ReadInstallerNameParameters(L"VynPack_com.example.game.exe").start_parameters);
  EXPECT_EQ(L"-installerName:\"partner_123_abc.exe\" -gameSource:\"partner\" -packageName:\"\"",
            ReadInstallerNameParameters(L"partner_123_abc.exe").start_parameters);
}

// Whatever the file name holds, the player reads back exactly three
// arguments, each with its whole value.
TEST(InstallerNameParametersTest, ValuesStayInTheirArguments) {
  const wchar_t* names[] = {
      L"a -clone:x_1_b.exe",
      L"src -administrator_12_z.exe",
      L"VynPack_pkg -preloadInfo:x.exe",
      L"x\\_1_y.exe",
  };
  for (const wchar_t* name : names) {
    SCOPED_TRACE(util::WideToUtf8(name));
    InstallerNameParameters p = ReadInstallerNameParameters(name);
    ASSERT_TRUE(p.named);
    std::vector<std::wstring> args = SplitAsWindowsDoes(L"Vyn.exe " + p.start_parameters);
    ASSERT_FALSE(args.empty());
    args.erase(args.begin());
    EXPECT_EQ(args, (std::vector<std::wstring>{L"-installerName:" + std::wstring(name),
                                               L"-gameSource:" + p.game_source,
                                               L"-packageName:" + p.package_name}));
  }
}

TEST(ConsoleOutputTest, AddedInstanceName) {
  struct Case {
    const char* output;
    const char* name;
  } cases[] = {
      {"add emulator successful:Vyn_2\r\n", "Vyn_2"},
      {"starting\r\nadd emulator successful:Vyn_1\r\nbye\r\n", "Vyn_1"},
      // Only a carriage return is dropped: a last line without one keeps
      // its last letter.
      {"add emulator successful:Vyn_3", "Vyn_3"},
      {"add emulator successful:Vyn_4\n", "Vyn_4"},
      {"x: add emulator successful: name:Vyn_5\r\n", "Vyn_5"},  // after the last ":"
      {"add emulator successful:A\r\nadd emulator successful:B\r\n", "A"},  // the first
      {"add emulator failed:Vyn_1\r\n", ""},
      {"", ""},
      {"add emulator successful\r\n", ""},  // no ":" names nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(c.name, ParseAddedInstanceName(c.output));
  }
}

TEST(StartPackageTest, PlainPackageGivesTheDocumentedCommand) {
  EXPECT_EQ(L"-preloadInfo:'{\\\"from\\\":\\\"MultiDeckManager\\\",\\\"isAutoStartup\\\":true,"
            L"\\\"packageName\\\":\\\"com.example.game\\\"}' -clone:\"Vyn_1\" -closeGuideHelper",
            StartPackageCommand(L"com.example.game", L"Vyn_1"));
  EXPECT_EQ(L"-preloadInfo:'{\\\"from\\\":\\\"MultiDeckManager\\\",\\\"isAutoStartup\\\":true,"
            L"\\\"packageName\\\":\\\"p\\\"}' -clone:\"\" -closeGuideHelper",
            StartPackageCommand(L"p", L""));
}

// What the player sees: the command line split by the system's own rules,
// then the JSON between the apostrophes parsed. A hostile package name must
// come back as the same text in the same argument.
TEST(StartPackageTest, PackageNameCannotBreakOut) {
  const wchar_t* names[] = {
      L"com.example.game",
      L"a\"b",
      L"evil\" -other:\"x",
      L"back\\slash",
      L"trail\\",
      L"quote\\\"mix\\\\\"",
      L"line\nbreak",
  };
  for (const wchar_t* name : names) {
    SCOPED_TRACE(util::WideToUtf8(name));
    std::wstring command = L"\"C:\\Vyn\\bin\\Vyn.exe\" " + StartPackageCommand(name, L"Vyn_1") +
                           L" -administrator";
    const std::vector<std::wstring> args = SplitAsWindowsDoes(command);
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ(L"-clone:Vyn_1", args[2]);
    EXPECT_EQ(L"-closeGuideHelper", args[3]);
    EXPECT_EQ(L"-administrator", args[4]);
    const std::wstring prefix = L"-preloadInfo:'";
    ASSERT_EQ(0u, args[1].rfind(prefix, 0));
    ASSERT_EQ(L'\'', args[1].back());
    std::string json = util::WideToUtf8(args[1].substr(prefix.size(), args[1].size() - prefix.size() - 1));
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    ASSERT_TRUE(reader->parse(json.data(), json.data() + json.size(), &root, &errors)) << json;
    EXPECT_EQ(util::WideToUtf8(name), root["packageName"].asString());
    EXPECT_EQ("MultiDeckManager", root["from"].asString());
    EXPECT_TRUE(root["isAutoStartup"].asBool());
    EXPECT_EQ(3u, root.size());
  }
}

// The instance name comes from the console's output or a folder name under
// the install folder: whatever it holds, it reaches the player as the one
// "-clone:" argument, and the arguments after it stay as they are.
TEST(StartPackageTest, InstanceNameStaysOneArgument) {
  const wchar_t* names[] = {
      L"Vyn_1", L"", L"two words", L"a\" -other:\"x", L"trail\\", L"mix\\\" -y \\", L"\"",
  };
  for (const wchar_t* name : names) {
    SCOPED_TRACE(util::WideToUtf8(name));
    std::wstring command = L"\"C:\\Vyn\\bin\\Vyn.exe\" " + StartPackageCommand(L"p", name) +
                           L" -administrator";
    const std::vector<std::wstring> args = SplitAsWindowsDoes(command);
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ(L"-clone:" + std::wstring(name), args[2]);
    EXPECT_EQ(L"-closeGuideHelper", args[3]);
    EXPECT_EQ(L"-administrator", args[4]);
  }
}

}  // namespace
}  // namespace stages
