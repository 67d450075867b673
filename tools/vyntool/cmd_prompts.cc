// vyntool prompts TYPE: the twenty-four prompt texts of language type TYPE
// (0..19), loaded as start-up loads them (language selection, prompt
// resource copied to a temporary file, file read and deleted), one
// "key=value" per line.
#include <string>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "app/language.h"
#include "app/prompt_loader.h"
#include "tools/vyntool/command.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

int RunPrompts(const Args& args) {
  if (args.size() != 1) return Usage("prompts");
  const std::wstring& text = args[0];
  if (text.empty() || text.size() > 2 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
    return Usage("prompts");
  const app::LanguageRow* row = app::LanguageRowForType(std::stoi(text));
  if (!row) return Usage("prompts");

  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  std::string code = row->code;
  app::ParseCommandLine(settings, L"VynPack.exe -lan:" + std::wstring(code.begin(), code.end()));
  app::LoadPromptTexts();
  for (int key = 0; key < app::kPromptKeyCount; ++key) {
    PrintLine(std::string(app::PromptKeyName(key)) + "=" +
              util::WideToUtf8(app::PromptText(static_cast<app::PromptKey>(key))));
  }
  return 0;
}

VYNTOOL_COMMAND("prompts", "TYPE (0..19)", RunPrompts);

}  // namespace
}  // namespace vyntool
