#include "app/prompt_loader.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "app/install_settings.h"
#include "util/text_convert.h"

namespace app {

PromptTexts& GetPromptTexts() {
  static PromptTexts texts;
  return texts;
}

const std::wstring& PromptText(PromptKey key) { return GetPromptTexts()[key]; }

bool LoadPromptTexts(const std::wstring& prompt_file, int language_group, PromptTexts& texts) {
  bool from_file = false;
  if (!prompt_file.empty() && ::GetFileAttributesW(prompt_file.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::string bytes;
    {
      std::ifstream in(prompt_file.c_str(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Read as bytes rather than through the profile functions: their
    // narrow form passes the text through the ANSI code page, which would
    // mangle UTF-8 on a system whose code page is not UTF-8.
    std::array<std::string, kPromptKeyCount> values = ParsePromptIni(bytes);
    for (int key = 0; key < kPromptKeyCount; ++key) texts[key] = util::Utf8ToWide(values[key]);
    from_file = true;
  } else {
    ApplyBuiltInPromptTexts(language_group, texts);
  }
  // The copy only exists to be read once; never leave it in the temp folder.
  if (!prompt_file.empty()) ::DeleteFileW(prompt_file.c_str());
  return from_file;
}

bool LoadPromptTexts() {
  InstallSettings& settings = GetInstallSettings();
  bool from_file = LoadPromptTexts(settings.prompt_file, settings.language_group, GetPromptTexts());
  settings.prompt_file.clear();
  return from_file;
}

}  // namespace app
