// vyntool.exe: support, benchmark and black-box checks over VynPack's code.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "tools/vyntool/command.h"
#include "util/text_convert.h"

namespace vyntool {

std::vector<Command>& MutableCommands() {
  static std::vector<Command> commands;
  return commands;
}
const std::vector<Command>& Commands() { return MutableCommands(); }
Registrar::Registrar(const Command& command) { MutableCommands().push_back(command); }

void Print(std::string_view utf8) {
  fwrite(utf8.data(), 1, utf8.size(), stdout);
}
void PrintLine(std::string_view utf8) {
  Print(utf8);
  Print("\n");
}
void PrintLine(std::wstring_view text) { PrintLine(util::WideToUtf8(text)); }
void PrintError(std::string_view utf8) {
  fwrite(utf8.data(), 1, utf8.size(), stderr);
  fputc('\n', stderr);
}

int Usage(const char* name) {
  for (const Command& c : Commands())
    if (std::strcmp(c.name, name) == 0)
      PrintError(std::string("usage: vyntool ") + c.name + " " + c.usage);
  return 2;
}

}  // namespace vyntool

// The C runtime's wide arguments (linked with -municode), not
// CommandLineToArgvW: shell32 would load user32 and the display driver for
// every command, also those that never open a window.
int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::string name = argc > 1 ? util::WideToUtf8(argv[1]) : "";
  for (const vyntool::Command& c : vyntool::Commands()) {
    if (name != c.name) continue;
    vyntool::Args args(argv + 2, argv + argc);
    int rc = c.run(args);
    fflush(stdout);
    return rc;
  }
  vyntool::PrintError("usage: vyntool COMMAND [ARGS...]\ncommands:");
  for (const vyntool::Command& c : vyntool::Commands())
    vyntool::PrintError(std::string("  ") + c.name + " " + c.usage);
  return 2;
}
