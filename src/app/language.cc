/*
 * Holds the language table indexed by type and maps a language code or a type to its row.
 * SelectLanguageByCode fills the settings' type, group, prompt resource and wide code from the
 * chosen row. SelectShortcutNames later reads language_type and product_folder_word from the same
 * settings, so the language must be selected first.
 */
#include "app/language.h"

namespace app {
namespace {

// Each row's type equals its index: LanguageRowForType relies on this by indexing directly, and
// SelectLanguageByCode by storing row->type.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {0, "vyn_cn", L"PROMPTINFO", 1, L"模拟器助手"},
    {1, "vyn_en", L"ENGPROMPTINFO", 0, L"Vyn Asst"},
    {2, "vyn_ko", L"KRPROMPTINFO", 2, L"Vyn 매니저"},
    {3, "vyn_jp", L"JPPROMPTINFO", 3, L"Vynウィジェット"},
    {4, "vyn_vn", L"VNPROMPTINFO", 4, L"Trình trợ lý Vyn"},
    {5, "vyn_ru", L"RUPROMPTINFO", 5, L"Vyn Ассит"},
    {6, "vyn_de", L"DEPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {7, "vyn_fr", L"FRPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {8, "vyn_tl", L"TLPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {9, "vyn_ms", L"MSPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {10, "vyn_pt", L"PTPROMPTINFO", kGroupUnchanged, L"Assistente Vyn"},
    {11, "vyn_th", L"THPROMPTINFO", kGroupUnchanged, L"การจัดการ Vyn"},
    {12, "vyn_es", L"ESPROMPTINFO", kGroupUnchanged, L"Vyn Asistente"},
    {13, "vyn_id", L"IDPROMPTINFO", kGroupUnchanged, L"Asisten Vyn"},
    {14, "vyn_tw", L"TWPROMPTINFO", kGroupUnchanged, L"Vyn多開器"},
    {15, "vyn_pl", L"PLPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {16, "vyn_tr", L"TRPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {17, "vyn_it", L"ITPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {18, "vyn_ar", L"ARPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
    {19, "vyn_in", L"INPROMPTINFO", kGroupUnchanged, L"Multi-Deck"},
};

// The order in which codes are compared (it differs from the table's).
constexpr int kMatchOrder[kLanguageCount] = {0,  1, 3,  4,  2,  5,  6,  7,  12, 13,
                                             9, 10, 11, 8, 15, 16, 18, 17, 14, 19};

}  // namespace

const LanguageRow* LanguageRowForType(int type) {
  return type >= 0 && type < kLanguageCount ? &kLanguages[type] : nullptr;
}

void SelectLanguageByCode(std::string_view code, InstallSettings& settings) {
  // English is the default, so an empty or unknown code such as "vyn_xx" selects type 1 with
  // prompt resource ENGPROMPTINFO.
  const LanguageRow* row = &kLanguages[kLanguageEnglish];
  for (int type : kMatchOrder) {
    if (code == kLanguages[type].code) {
      row = &kLanguages[type];
      break;
    }
  }
  settings.language_type = row->type;
  // Rows 6 to 19 carry kGroupUnchanged, so "vyn_de", for example, keeps the group the settings
  // already had (1 in a fresh record) for the built-in fallback texts.
  if (row->group != kGroupUnchanged) settings.language_group = row->group;
  settings.prompt_resource = row->prompt_resource;
  std::string_view selected = row->code;
  // The codes are ASCII, so widening byte by byte gives the same text in UTF-16.
  settings.language_code_wide.assign(selected.begin(), selected.end());
}

void SelectShortcutNames(InstallSettings& settings, const std::wstring& shortcut_suffix) {
  // Type 0 gets fixed Chinese names and a fixed folder. Every other type gets the generic product
  // name, its row's multi-instance base, and a folder built from product_folder_word.
  if (settings.language_type == 0) {
    settings.product_shortcut_name = L"Vyn模拟器";
    settings.multi_instance_shortcut_name = L"模拟器助手";
    settings.start_menu_folder = L"\\Vyn模拟器";
  } else {
    const LanguageRow* row = LanguageRowForType(settings.language_type);
    settings.product_shortcut_name = L"Vyn";
    // An out-of-range type gives an empty base, so the multi-instance name is just the suffix.
    settings.multi_instance_shortcut_name = row ? row->multi_instance_shortcut_base : L"";
    settings.start_menu_folder = L"\\" + settings.product_folder_word;
  }
  // The suffix goes on both shortcut names but not on the start-menu folder.
  settings.product_shortcut_name += shortcut_suffix;
  settings.multi_instance_shortcut_name += shortcut_suffix;
}

}  // namespace app
