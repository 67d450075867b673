/*
 * Maps the child elements of the build-settings XML onto InstallSettings fields through three
 * constant tables of member pointers, one table for each value type: wide text, code-page text and
 * booleans. ApplyBuildSettings walks the root's children and hands each one to ApplyOne. ApplyOne
 * compares the element's name with each table's keys in turn and writes the value attribute
 * through the matching member pointer. ReadBuildSettings loads the embedded resource before it
 * applies anything, so a failed load leaves every field at its default.
 */
#include "app/build_settings.h"

#include <cstring>

#include "app/xml_helper.h"
#include "util/text_convert.h"

namespace app {
namespace {

// Entries with own_process_name set also add their value, converted to the code page, to
// own_process_names.
struct WideKey {
  const char* key;
  std::wstring InstallSettings::*field;
  bool own_process_name;
};
struct NarrowKey {
  const char* key;
  std::string InstallSettings::*field;
};
struct BoolKey {
  const char* key;
  bool InstallSettings::*field;
};

using S = InstallSettings;
// Every key appears in just one of the three tables, so the order in which ApplyOne searches the
// tables does not change the result.
constexpr WideKey kWideKeys[] = {
    {"vyn_exe", &S::player_executable, true},
    {"vyn", &S::product_folder_word, false},
    {"vyn_handle", &S::vm_handle_executable, false},
    {"vyn_adb", &S::adb_executable, false},
    {"vyn_multideck", &S::multi_instance_manager_executable, true},
    {"vm_svc", &S::vm_service_executable, false},
    {"vyn_uninstall", &S::uninstaller_executable, true},
    {"vyn_installer_win", &S::installer_window_class, false},
    {"vyn_shortcut_name", &S::product_shortcut_name, false},
    {"muti_shortcut_name", &S::multi_instance_shortcut_name, false},
    {"shortcut_name_path", &S::start_menu_folder, false},
    {"main_title", &S::main_title, false},
    {"vyn_console", &S::console_executable, false},
};
constexpr NarrowKey kNarrowKeys[] = {
    {"token", &S::api_token_override},
    {"secret", &S::api_secret_override},
    {"language", &S::language_code},
    {"player_version", &S::player_version},
    {"rom_version", &S::image_version},
};
constexpr BoolKey kBoolKeys[] = {
    {"Rotational", &S::rotating_animation},
    {"has_multideck", &S::has_multi_instance_manager},
    {"check_language", &S::check_edition},
    {"auto_run", &S::autorun},
    {"request_fusion", &S::request_offer},
};

// Returns after the first match, and an element that no table names changes nothing. A key
// repeated in the XML overwrites its field each time, but an own-process entry appends again each
// time, so the list can hold duplicates.
void ApplyOne(const TiXmlElement* element, InstallSettings& settings) {
  const char* key = element->Value();
  for (const WideKey& k : kWideKeys) {
    if (std::strcmp(key, k.key) != 0) continue;
    std::wstring value = CXmlHelper::WideAttribute(element, "value");
    // The converted copy is pushed before value is moved into the field, because the move empties
    // value.
    if (k.own_process_name) settings.own_process_names.push_back(util::WideToAnsi(value));
    settings.*k.field = std::move(value);
    return;
  }
  for (const NarrowKey& k : kNarrowKeys) {
    if (std::strcmp(key, k.key) != 0) continue;
    settings.*k.field = util::WideToAnsi(CXmlHelper::WideAttribute(element, "value"));
    return;
  }
  for (const BoolKey& k : kBoolKeys) {
    if (std::strcmp(key, k.key) != 0) continue;
    settings.*k.field = CXmlHelper::BoolAttribute(element, "value");
    return;
  }
}

}  // namespace

void ApplyBuildSettings(TiXmlElement* root, InstallSettings& settings) {
  for (TiXmlElement* child : CXmlHelper::Children(root)) ApplyOne(child, settings);
}

bool ReadBuildSettings(InstallSettings& settings, HMODULE module) {
  CXmlHelper xml;
  // A resource that loads but has no root element also counts as a failure.
  if (!xml.LoadFromResource(module, L"CUSTOM_SETTING", L"XML") || !xml.Root()) {
    settings.startup_notes.push_back(kBuildSettingsFailedNote);
    return false;
  }
  ApplyBuildSettings(xml.Root(), settings);
  return true;
}

}  // namespace app
