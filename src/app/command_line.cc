/*
 * Turns the installer's command line into InstallSettings and runs the start-up steps that depend
 * on it. ParseCommandLine records the raw text, splits it and applies the options, then checks the
 * trace variable and reads the saved language from the user data folder's conf.ini. It then resets
 * the language fields to Chinese and applies any language code, and extracts that language's
 * prompt resource to a temporary file. Finally it copies the China credentials and picks the
 * shortcut names. Each later step reads fields that an earlier step set.
 */
#include "app/command_line.h"

#include <shellapi.h>

#include "app/app_config.h"
#include "app/language.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace app {

std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line) {
  std::vector<std::wstring> args;
  int count = 0;
  // An empty text would make CommandLineToArgvW report this program's path.
  if (command_line.empty()) return args;
  util::ScopedLocalMem memory(::CommandLineToArgvW(command_line.c_str(), &count));
  wchar_t** argv = static_cast<wchar_t**>(memory.get());
  // Starts at 1 to skip the program name; a failed split leaves argv null, so the result stays
  // empty.
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
  return args;
}

void ExtractPromptFile(InstallSettings& settings, HMODULE module) {
  // Cleared first so that every early return leaves an empty path, even after an earlier
  // successful extraction.
  settings.prompt_file.clear();
  HRSRC info = ::FindResourceW(module, settings.prompt_resource.c_str(), L"XML");
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return;
  DWORD size = ::SizeofResource(module, info);
  wchar_t temp_dir[MAX_PATH] = {};
  wchar_t temp_file[MAX_PATH] = {};
  // GetTempFileNameW with a zero unique number creates the empty file itself; CREATE_ALWAYS then
  // opens that file for writing and truncates it.
  if (!::GetTempPathW(259, temp_dir) || !::GetTempFileNameW(temp_dir, L"VYN_", 0, temp_file))
    return;
  util::ScopedFileHandle file(::CreateFileW(temp_file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file.is_valid() || !::WriteFile(file.get(), bytes, size, &written, nullptr) ||
      written != size) {
    // The handle was opened without sharing, so it is closed first; only then can DeleteFileW
    // remove the file that GetTempFileNameW created.
    file.reset();
    ::DeleteFileW(temp_file);
    return;
  }
  settings.prompt_file = temp_file;
}

void ParseCommandLine(InstallSettings& settings, const std::wstring& command_line,
                      HMODULE module) {
  settings.command_line = command_line;
  ApplyCommandLineOptions(SplitCommandLine(command_line), settings);

  char trace[100] = {};
  // The call returns zero both when the variable is missing and when it is empty, so only a
  // non-empty value turns debug on.
  if (::GetEnvironmentVariableA("VynTraceFlag468", trace, sizeof(trace)) != 0)
    settings.debug = true;

  // Language: what an installed emulator left in its conf.ini, then the code.
  IAppConfig& config = GetAppConfig();
  settings.user_data_folder = config.UserDataFolder();
  const std::wstring conf = settings.user_data_folder + L"\\conf.ini";
  wchar_t saved[1024] = {};
  ::GetPrivateProfileStringW(L"setting", L"language", L"", saved, 1024, conf.c_str());
  std::string saved_language;
  // A saved value that does not convert exactly to the code page is stored as the empty text.
  settings.saved_language = util::WideToAnsiExact(saved, &saved_language) ? saved_language : "";
  settings.language_type = 0;
  settings.language_group = 1;
  settings.prompt_resource = L"PROMPTINFO";
  settings.language_code_wide = L"vyn_cn";
  settings.edition_code = L"cn";
  settings.api_region = 1;
  // language_code holds the build setting or, when "-lan:" was given, the option's value, because
  // the options were applied after the build settings. An empty value keeps the Chinese defaults
  // set above.
  if (!settings.language_code.empty()) SelectLanguageByCode(settings.language_code, settings);

  // Must come after the language selection, which picks prompt_resource.
  ExtractPromptFile(settings, module);

  // Region 1 (China) is the only one this build knows. The build settings'
  // overrides are applied where the API client reads the credentials.
  settings.api_access_token = config.ApiTokenChina();
  settings.api_access_secret = config.ApiSecretChina();

  // Runs last, after the language fields are final; the tests show that the chosen names follow
  // the selected language.
  SelectShortcutNames(settings, config.ShortcutSuffix());
}

void ParseCommandLine(InstallSettings& settings) {
  ParseCommandLine(settings, ::GetCommandLineW());
}

}  // namespace app
