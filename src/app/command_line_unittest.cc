/*
 * Tests the option parser, the command-line splitter, the language selection by code and
 * ParseCommandLine end to end. StartupTest runs ParseCommandLine on the process-wide settings
 * after reloading the build settings, because the user data folder depends on their product word.
 * Its Parse helper copies the result and removes the prompt file that each run extracts. Those
 * settings persist between Parse calls within a test, so a field set by one call can still be
 * there for the next.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/language.h"

namespace app {
namespace {

InstallSettings Options(const std::vector<std::wstring>& args) {
  InstallSettings s;
  s.request_offer = true;  // as if the build settings asked for the offer
  // Set as well, so that "-pure" turning both fields off can be observed.
  s.graphics_check = true;
  ApplyCommandLineOptions(args, s);
  return s;
}

TEST(CommandLineTest, OptionsAreMatchedByContainmentInFixedOrder) {
  // "-debug" is tested first and matches inside the path.
  InstallSettings s = Options({L"-installpath:D:\\my-debug\\Vyn"});
  EXPECT_TRUE(s.debug);
  // The whole argument is taken by "-debug", so the install path keeps its empty default.
  EXPECT_EQ(s.install_path_option, L"");

  s = Options({L"-installpath:E:\\Games"});
  EXPECT_EQ(s.install_path_option, L"E:\\Games");
  EXPECT_FALSE(s.debug);

  // A value is what follows the option's length, wherever the option stood.
  s = Options({L"x-startcmd:abc"});
  // Ten characters are skipped from "x-startcmd:abc", which leaves ":abc".
  EXPECT_EQ(s.start_command, L":abc");
}

TEST(CommandLineTest, EveryOptionSetsItsField) {
  // Every option in the table appears once, plus an unknown argument that matches nothing and
  // changes nothing.
  InstallSettings s = Options({L"-cleanall", L"-lan:vyn_de", L"-outputpath:C:\\out\\\u0141\u043f\\info.txt",
                               L"-silent", L"-auto", L"-pixel_psh:tag1", L"-startcmd:-x 1",
                               L"-dump", L"-romupdate", L"-startPackageName:com.a.b",
                               L"-engineVersion:1.2", L"-pure", L"unknown", L"-debug"});
  EXPECT_TRUE(s.clean_all);
  EXPECT_EQ(s.language_code, "vyn_de");
  EXPECT_EQ(s.output_path, L"C:\\out\\\u0141\u043f\\info.txt");  // kept whole, never through a code page
  EXPECT_TRUE(s.silent);
  EXPECT_TRUE(s.auto_install);
  EXPECT_EQ(s.pixel_tag, L"tag1");
  EXPECT_EQ(s.start_command, L"-x 1");
  EXPECT_TRUE(s.dump);
  EXPECT_TRUE(s.image_update);
  EXPECT_EQ(s.start_package, L"com.a.b");
  EXPECT_EQ(s.engine_version, L"1.2");
  EXPECT_FALSE(s.request_offer);
  EXPECT_FALSE(s.graphics_check);
  EXPECT_TRUE(s.debug);
}

TEST(CommandLineTest, AnEarlierOptionInsideALaterOnesValueWins) {
  // "-silent" (7th) is tested before "-startcmd:" (10th).
  InstallSettings s = Options({L"-startcmd:-silent"});
  EXPECT_TRUE(s.silent);
  EXPECT_TRUE(s.start_command.empty());
  s = Options({L"-pixel_psh:-auto"});
  EXPECT_TRUE(s.auto_install);
  EXPECT_TRUE(s.pixel_tag.empty());
  // Case-sensitive: nothing matches.
  s = Options({L"-SILENT", L"-Debug"});
  EXPECT_FALSE(s.silent);
  EXPECT_FALSE(s.debug);
}

TEST(CommandLineTest, LaterValueReplacesEarlier) {
  // Each occurrence writes the field again, so the last one wins.
  InstallSettings s = Options({L"-lan:vyn_en", L"-lan:vyn_ko"});
  EXPECT_EQ(s.language_code, "vyn_ko");
}

TEST(CommandLineTest, OverlongValueIsRefusedAndNoted) {
  // 2084 characters is one below kOptionBufferChars, so the value is kept without a note.
  std::wstring fits(kOptionBufferChars - 1, L'a');
  InstallSettings s = Options({L"-startcmd:" + fits});
  EXPECT_EQ(s.start_command, fits);
  EXPECT_TRUE(s.startup_notes.empty());

  // The second value is 2085 characters long and is refused, so start_command keeps "keep" from
  // the first argument, and the note names the option.
  s = Options({L"-startcmd:keep", L"-startcmd:" + fits + L"b"});
  EXPECT_EQ(s.start_command, L"keep");
  ASSERT_EQ(s.startup_notes.size(), 1u);
  EXPECT_NE(s.startup_notes[0].find("-startcmd:"), std::string::npos);
}

TEST(CommandLineTest, SplitsLikeTheSystem) {
  EXPECT_EQ(SplitCommandLine(L"VynPack.exe -auto \"-installpath:C:\\Program Files\\Vyn\""),
            (std::vector<std::wstring>{L"-auto", L"-installpath:C:\\Program Files\\Vyn"}));
  // An empty text and a bare program name both give no arguments.
  EXPECT_TRUE(SplitCommandLine(L"").empty());
  EXPECT_TRUE(SplitCommandLine(L"VynPack.exe").empty());
}

// Each known code sets its own type and resource. An unknown or differently cased code falls back
// to English, and edition and region stay "cn" and 1 for every code.
TEST(LanguageTest, SelectionByCode) {
  struct Case {
    const char* code;
    int type;
    int group;
    const wchar_t* resource;
    const wchar_t* wide;
  } cases[] = {
      {"vyn_cn", 0, 1, L"PROMPTINFO", L"vyn_cn"},
      {"vyn_en", 1, 0, L"ENGPROMPTINFO", L"vyn_en"},
      {"vyn_ko", 2, 2, L"KRPROMPTINFO", L"vyn_ko"},
      {"vyn_jp", 3, 3, L"JPPROMPTINFO", L"vyn_jp"},
      {"vyn_vn", 4, 4, L"VNPROMPTINFO", L"vyn_vn"},
      {"vyn_ru", 5, 5, L"RUPROMPTINFO", L"vyn_ru"},
      {"vyn_de", 6, 1, L"DEPROMPTINFO", L"vyn_de"},  // group unchanged
      {"vyn_tw", 14, 1, L"TWPROMPTINFO", L"vyn_tw"},
      {"vyn_in", 19, 1, L"INPROMPTINFO", L"vyn_in"},
      {"xx", 1, 0, L"ENGPROMPTINFO", L"vyn_en"},       // unknown: English
      {"VYN_DE", 1, 0, L"ENGPROMPTINFO", L"vyn_en"},   // exact comparison
  };
  for (const Case& c : cases) {
    InstallSettings s;
    SelectLanguageByCode(c.code, s);
    EXPECT_EQ(s.language_type, c.type) << c.code;
    EXPECT_EQ(s.language_group, c.group) << c.code;
    EXPECT_EQ(s.prompt_resource, c.resource) << c.code;
    EXPECT_EQ(s.language_code_wide, c.wide) << c.code;
    EXPECT_EQ(s.edition_code, L"cn");
    EXPECT_EQ(s.api_region, 1);
  }
}

// ParseCommandLine end to end: the real environment, prompt resources of
// this executable and a conf.ini in the prefix's user data folder.
class StartupTest : public testing::Test {
 protected:
  // Also clears VynTraceFlag468 so that a value in the test's environment cannot turn debug on.
  void SetUp() override {
    // The profile's folders read the product word from the process-wide settings.
    GetInstallSettings() = InstallSettings();
    ASSERT_TRUE(ReadBuildSettings(GetInstallSettings()));
    ::SetEnvironmentVariableA("VynTraceFlag468", nullptr);
  }
  // Clears the variable again, because some tests set it.
  void TearDown() override { ::SetEnvironmentVariableA("VynTraceFlag468", nullptr); }

  InstallSettings Parse(const std::wstring& command_line) {
    InstallSettings& s = GetInstallSettings();
    ParseCommandLine(s, command_line);
    // The copy is taken before the prompt file is deleted, so the copy still names the removed
    // path.
    InstallSettings copy = s;
    if (!s.prompt_file.empty()) ::DeleteFileW(s.prompt_file.c_str());
    return copy;
  }
};

TEST_F(StartupTest, WithoutOptionsTheLanguageIsChinese) {
  InstallSettings s = Parse(L"VynPack.exe");
  EXPECT_EQ(s.language_type, 0);
  EXPECT_EQ(s.language_group, 1);
  EXPECT_EQ(s.language_code_wide, L"vyn_cn");
  // With no language option the defaults stay Chinese, giving these Chinese names from the shipped
  // settings.
  EXPECT_EQ(s.product_shortcut_name, L"Vyn模拟器.lnk");
  EXPECT_EQ(s.multi_instance_shortcut_name, L"模拟器助手.lnk");
  EXPECT_EQ(s.start_menu_folder, L"\\Vyn模拟器");
  EXPECT_EQ(s.api_access_token, GetAppConfig().ApiTokenChina());
  EXPECT_EQ(s.api_access_secret, GetAppConfig().ApiSecretChina());
  EXPECT_FALSE(s.debug);
  EXPECT_EQ(s.command_line, L"VynPack.exe");
}

TEST_F(StartupTest, LanguageOptionChoosesNamesAndPrompt) {
  InstallSettings s = Parse(L"VynPack.exe -lan:vyn_de");
  EXPECT_EQ(s.language_type, 6);
  EXPECT_EQ(s.language_group, 1);
  EXPECT_EQ(s.product_shortcut_name, L"Vyn.lnk");
  EXPECT_EQ(s.multi_instance_shortcut_name, L"Multi-Deck.lnk");
  EXPECT_EQ(s.start_menu_folder, L"\\Vyn");

  // "xx" is not a known code, so the English fallback applies.
  s = Parse(L"VynPack.exe -lan:xx");
  EXPECT_EQ(s.language_code_wide, L"vyn_en");
  EXPECT_EQ(s.multi_instance_shortcut_name, L"Vyn Asst.lnk");

  // An empty "-lan:" value keeps Chinese.
  s = Parse(L"VynPack.exe -lan:");
  // The empty value overwrites the "xx" left by the previous Parse, so no code is applied.
  EXPECT_EQ(s.language_type, 0);
}

TEST_F(StartupTest, PromptFileHoldsTheSelectedLanguagesResource) {
  InstallSettings& s = GetInstallSettings();
  ParseCommandLine(s, L"VynPack.exe -lan:vyn_en");
  // English has a resource in this executable, so a file is written.
  ASSERT_FALSE(s.prompt_file.empty());
  std::ifstream in(s.prompt_file.c_str(), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  in.close();
  EXPECT_EQ(content, "[INFO]\r\nInstalling=Installing\r\n");
  // The path contains the "VYN_" prefix that was given to GetTempFileNameW.
  EXPECT_NE(s.prompt_file.find(L"VYN"), std::wstring::npos);
  ::DeleteFileW(s.prompt_file.c_str());

  // Korean has no resource in this executable: no prompt file.
  ParseCommandLine(s, L"VynPack.exe -lan:vyn_ko");
  // The new run clears the previous English path even though it writes no file.
  EXPECT_TRUE(s.prompt_file.empty());
}

TEST_F(StartupTest, TraceVariableTurnsDebugOnUnlessEmpty) {
  ::SetEnvironmentVariableA("VynTraceFlag468", "");
  // An empty value counts as not set.
  EXPECT_FALSE(Parse(L"VynPack.exe").debug);
  ::SetEnvironmentVariableA("VynTraceFlag468", "1");
  EXPECT_TRUE(Parse(L"VynPack.exe").debug);
}

TEST_F(StartupTest, SavedLanguageIsReadFromTheEmulatorsConfIni) {
  // A product word of its own: other test processes running in parallel use
  // the real user data folder's conf.ini.
  GetInstallSettings().product_folder_word =
      L"VynStartupTest" + std::to_wstring(::GetCurrentProcessId());
  // The folder is derived from the changed product word, so the test reads and writes its own
  // conf.ini.
  const std::wstring folder = GetAppConfig().UserDataFolder();
  const std::wstring conf = folder + L"\\conf.ini";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"setting", L"language", L"vyn_ru", conf.c_str()));
  InstallSettings s = Parse(L"VynPack.exe");
  ::DeleteFileW(conf.c_str());
  ::RemoveDirectoryW(folder.c_str());
  // These checks run after the cleanup above, so a failed check leaves no conf.ini or folder
  // behind.
  EXPECT_EQ(s.saved_language, "vyn_ru");
  EXPECT_EQ(s.user_data_folder, folder);
  EXPECT_EQ(s.language_type, 0);  // the saved language does not select the UI language
}

TEST_F(StartupTest, BuildSettingLanguageIsReplacedByTheOption) {
  GetInstallSettings().language_code = "vyn_jp";  // as if the build settings said so
  // The build setting's code "vyn_jp" is applied, giving type 3.
  EXPECT_EQ(Parse(L"VynPack.exe").language_type, 3);
  // Set again so this case does not depend on what the previous Parse left; the "-lan:" option
  // then replaces it, giving Korean's type 2.
  GetInstallSettings().language_code = "vyn_jp";
  EXPECT_EQ(Parse(L"VynPack.exe -lan:vyn_ko").language_type, 2);
}

}  // namespace
}  // namespace app
