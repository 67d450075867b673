/*
 * Applies the installer's command-line options to InstallSettings. ApplyCommandLineOptions checks
 * each argument against the option table in order. It hands the first option whose text occurs in
 * the argument to ApplyOption. ApplyOption either sets a flag or copies the text after the
 * option's length into a wide or code-page field.
 */
#include "app/command_line_options.h"

#include <cwchar>

#include "util/text_convert.h"

namespace app {
namespace {

enum class Kind { kFlag, kWide, kNarrow };

// Only the member pointer that matches kind is used; "-pure" is the one flag entry with a null
// pointer.
struct Option {
  const wchar_t* text;
  Kind kind;
  bool InstallSettings::*flag;
  std::wstring InstallSettings::*wide;
  std::string InstallSettings::*narrow;
};

using S = InstallSettings;
// Tested in this order; the first option contained in an argument decides.
const Option kOptions[] = {
    {L"-debug", Kind::kFlag, &S::debug, nullptr, nullptr},
    {L"-installpath:", Kind::kWide, nullptr, &S::install_path_option, nullptr},
    {L"-cleanall", Kind::kFlag, &S::clean_all, nullptr, nullptr},
    {L"-lan:", Kind::kNarrow, nullptr, nullptr, &S::language_code},
    {L"-outputpath:", Kind::kWide, nullptr, &S::output_path, nullptr},
    {L"-pure", Kind::kFlag, nullptr, nullptr, nullptr},  // handled below: two fields off
    {L"-silent", Kind::kFlag, &S::silent, nullptr, nullptr},
    {L"-auto", Kind::kFlag, &S::auto_install, nullptr, nullptr},
    {L"-pixel_psh:", Kind::kWide, nullptr, &S::pixel_tag, nullptr},
    {L"-startcmd:", Kind::kWide, nullptr, &S::start_command, nullptr},
    {L"-dump", Kind::kFlag, &S::dump, nullptr, nullptr},
    {L"-romupdate", Kind::kFlag, &S::image_update, nullptr, nullptr},
    {L"-startPackageName:", Kind::kWide, nullptr, &S::start_package, nullptr},
    {L"-engineVersion:", Kind::kWide, nullptr, &S::engine_version, nullptr},
};

void ApplyOption(const Option& option, const std::wstring& arg, InstallSettings& settings) {
  if (option.kind == Kind::kFlag) {
    if (option.flag) {
      settings.*option.flag = true;
    } else {  // "-pure"
      settings.request_offer = false;
      settings.graphics_check = false;
    }
    return;
  }
  size_t skip = wcslen(option.text);
  // The value starts at the option's length, not at the place where the option was found:
  // "x-startcmd:abc" skips ten characters and yields ":abc". An argument no longer than the option
  // gives the empty value.
  std::wstring value = arg.size() > skip ? arg.substr(skip) : std::wstring();
  // Values of up to 2084 characters are kept. A value of 2085 or more leaves the field at its
  // previous value and adds one note.
  if (value.size() >= kOptionBufferChars) {
    settings.startup_notes.push_back("ignored option " + util::WideToAnsi(option.text) +
                                     ": value of " + std::to_string(value.size()) +
                                     " characters is too long");
    return;
  }
  if (option.kind == Kind::kWide)
    settings.*option.wide = std::move(value);
  else
    settings.*option.narrow = util::WideToAnsi(value);
}

}  // namespace

void ApplyCommandLineOptions(const std::vector<std::wstring>& args, InstallSettings& settings) {
  for (const std::wstring& arg : args) {
    for (const Option& option : kOptions) {
      if (arg.find(option.text) == std::wstring::npos) continue;
      ApplyOption(option, arg, settings);
      // Only one option is applied per argument.
      break;
    }
  }
}

}  // namespace app
