// Machine and file identity: md5, mac, winver, version.
#include <windows.h>

#include "tools/vyntool/command.h"
#include "util/file_version.h"
#include "util/mac_address.h"
#include "util/md5.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace vyntool {
namespace {

// Takes exactly one argument. Converting it to UTF-8 first means non-ASCII text hashes by its
// UTF-8 bytes.
int RunMd5(const Args& args) {
  if (args.size() != 1) return Usage("md5");
  // The signature hashes 8-bit text; take the argument as UTF-8.
  PrintLine(util::Md5HexString(util::WideToUtf8(args[0])));
  return 0;
}

int RunMac(const Args&) {
  PrintLine(util::GetMacAddressText());
  return 0;
}

// Prints the numeric code, then the platform name that same code maps to.
int RunWinver(const Args&) {
  int code = util::GetWindowsVersionCode();
  PrintLine(std::to_string(code) + " " + util::PlatformNameForCode(code));
  return 0;
}

int RunVersion(const Args& args) {
  if (args.size() != 1) return Usage("version");
  wchar_t text[64] = {};
  // The version text must fit in 64 wide characters. On failure it prints an error and the exit
  // code is 1.
  if (!util::GetFileVersionText(args[0].c_str(), text, 64)) {
    PrintError("no version information");
    return 1;
  }
  PrintLine(std::wstring_view(text));
  return 0;
}

VYNTOOL_COMMAND("md5", "TEXT", RunMd5);
VYNTOOL_COMMAND("mac", "", RunMac);
VYNTOOL_COMMAND("winver", "", RunWinver);
VYNTOOL_COMMAND("version", "FILE", RunVersion);

}  // namespace
}  // namespace vyntool
