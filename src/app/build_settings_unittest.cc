/*
 * Tests the build-settings reader against the resource shipped in the test executable and against
 * small XML texts. The cases cover boolean parsing, unknown keys, UTF-8 text, a module without the
 * resource and the XML helper's attribute readers. The Apply helper parses a text with CXmlHelper
 * and applies it to a fresh InstallSettings, so each case starts from the defaults.
 */
#include "app/build_settings.h"

#include <gtest/gtest.h>

#include "app/xml_helper.h"

namespace app {
namespace {

InstallSettings Apply(const std::string& xml) {
  CXmlHelper helper;
  // A parse failure is reported together with the offending text, but the helper does not stop
  // there.
  EXPECT_TRUE(helper.LoadFromText(xml)) << xml;
  InstallSettings settings;
  ApplyBuildSettings(helper.Root(), settings);
  return settings;
}

TEST(BuildSettingsTest, ShippedResourceGivesTheShippedValues) {
  InstallSettings s;
  ASSERT_TRUE(ReadBuildSettings(s));
  EXPECT_EQ(s.player_version, "7.0.6.2000");
  EXPECT_EQ(s.player_executable, L"Vyn.exe");
  EXPECT_EQ(s.image_version, "7");
  EXPECT_EQ(s.product_folder_word, L"Vyn");
  EXPECT_EQ(s.vm_handle_executable, L"VynVMHandle.exe");
  EXPECT_EQ(s.adb_executable, L"vyn_adb.exe");
  EXPECT_EQ(s.multi_instance_manager_executable, L"MultiDeckManager.exe");
  EXPECT_EQ(s.vm_service_executable, L"VynVMSVC.exe");
  EXPECT_EQ(s.uninstaller_executable, L"Vyn_unload.exe");
  EXPECT_EQ(s.installer_window_class, L"VynInstallerWindow");
  EXPECT_EQ(s.console_executable, L"VynConsole.exe");
  EXPECT_FALSE(s.rotating_animation);
  EXPECT_TRUE(s.has_multi_instance_manager);
  EXPECT_TRUE(s.check_edition);
  EXPECT_TRUE(s.autorun);
  EXPECT_FALSE(s.request_offer);  // "request_fusion" is not shipped
  EXPECT_TRUE(s.api_token_override.empty());
  EXPECT_TRUE(s.language_code.empty());
  // The seven names that a fresh InstallSettings already holds come first. The last three were
  // appended by vyn_exe, vyn_multideck and vyn_uninstall in resource order.
  const std::vector<std::string> names = {
      "VynCommon.dll", "VynPack.exe", "vynplayer.rcc", "VmBridge.dll", "facet.rcc",
      "frameDef.rcc", "VYNVM.exe", "Vyn.exe", "MultiDeckManager.exe", "Vyn_unload.exe"};
  EXPECT_EQ(s.own_process_names, names);
  EXPECT_TRUE(s.startup_notes.empty());
}

// Only the exact lowercase words "false" and "no" and the text "0" give false. Any other text
// gives true, including "off", "FALSE", an empty value or a missing attribute.
TEST(BuildSettingsTest, BooleanWords) {
  struct Case {
    const char* element;
    bool expected;
  } cases[] = {
      {"<auto_run value=\"true\"/>", true},   {"<auto_run value=\"yes\"/>", true},
      {"<auto_run value=\"1\"/>", true},      {"<auto_run value=\"false\"/>", false},
      {"<auto_run value=\"no\"/>", false},    {"<auto_run value=\"0\"/>", false},
      {"<auto_run value=\"off\"/>", true},    {"<auto_run value=\"FALSE\"/>", true},
      {"<auto_run value=\"\"/>", true},       {"<auto_run/>", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Apply(std::string("<s>") + c.element + "</s>").autorun, c.expected) << c.element;
  EXPECT_TRUE(Apply("<s><request_fusion value=\"yes\"/></s>").request_offer);
  EXPECT_FALSE(Apply("<s><Rotational value=\"no\"/></s>").rotating_animation);
  // An empty root leaves rotating_animation at its default, which this case shows to be true.
  EXPECT_TRUE(Apply("<s/>").rotating_animation);  // missing key: true
}

TEST(BuildSettingsTest, OptionalKeysUnknownKeysAndUtf8) {
  InstallSettings s = Apply(
      "<s><token value=\"AB12\"/><secret value=\"CD34\"/><language value=\"vyn_en\"/>"
      "<main_title value=\"Vyn模拟器\"/><vyn_shortcut_name value=\"x.lnk\"/>"
      "<something_else value=\"1\"/><vyn_exe value=\"Other.exe\"/></s>");
  EXPECT_EQ(s.api_token_override, "AB12");
  EXPECT_EQ(s.api_secret_override, "CD34");
  EXPECT_EQ(s.language_code, "vyn_en");
  EXPECT_EQ(s.main_title, L"Vyn模拟器");
  EXPECT_EQ(s.product_shortcut_name, L"x.lnk");
  // vyn_exe is appended after the seven default names, giving eight, and the unknown element
  // something_else adds nothing.
  EXPECT_EQ(s.own_process_names.back(), "Other.exe");
  EXPECT_EQ(s.own_process_names.size(), 8u);
}

TEST(BuildSettingsTest, MissingResourceKeepsDefaultsAndNotesIt) {
  InstallSettings s;
  // A module without the resource: kernel32 carries no CUSTOM_SETTING.
  EXPECT_FALSE(ReadBuildSettings(s, ::GetModuleHandleW(L"kernel32.dll")));
  EXPECT_TRUE(s.player_executable.empty());
  EXPECT_TRUE(s.autorun);
  // Exactly one note is expected: the failure is recorded once, and nothing else in the read adds
  // a note.
  ASSERT_EQ(s.startup_notes.size(), 1u);
  EXPECT_EQ(s.startup_notes[0], kBuildSettingsFailedNote);
}

// Counts the temporary folder's files that start with "GH_" before and after loading the resource,
// so a load that wrote and kept such a file would raise the count.
TEST(BuildSettingsTest, ResourceLoadLeavesNoTemporaryFileBehind) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  auto count = [&] {
    int n = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((std::wstring(temp) + L"GH_*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // The do-while counts the first found file before FindNextFileW moves on to the next one.
    do ++n; while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return n;
  };
  int before = count();
  CXmlHelper helper;
  ASSERT_TRUE(helper.LoadFromResource(nullptr, L"CUSTOM_SETTING", L"XML"));
  EXPECT_EQ(count(), before);
  // The shipped resource's root element is named custom_setting.
  EXPECT_EQ(CXmlHelper::Name(helper.Root()), L"custom_setting");
}

TEST(XmlHelperTest, AttributeReaders) {
  CXmlHelper helper;
  ASSERT_TRUE(helper.LoadFromText("<r><e d=\"2.5\" i=\"-7\" w=\"模拟\"/></r>"));
  auto children = CXmlHelper::Children(helper.Root());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_DOUBLE_EQ(CXmlHelper::DoubleAttribute(children[0], "d"), 2.5);
  EXPECT_EQ(CXmlHelper::IntAttribute(children[0], "i"), -7);
  EXPECT_EQ(CXmlHelper::WideAttribute(children[0], "w"), L"模拟");
  // A missing attribute reads as 0 through the integer reader.
  EXPECT_EQ(CXmlHelper::IntAttribute(children[0], "missing"), 0);
  EXPECT_FALSE(CXmlHelper::HasAttribute(children[0], "missing"));
  // A text with an unclosed element fails to load.
  EXPECT_FALSE(helper.LoadFromText("<r><unclosed></r>"));
}

}  // namespace
}  // namespace app
