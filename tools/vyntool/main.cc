// vyntool.exe: support, benchmark and black-box checks over VynPack's code.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "tools/vyntool/command.h"
#include "util/scoped_handle.h"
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

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int argc = 0;
  util::ScopedLocalMem memory(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  wchar_t** argv = static_cast<wchar_t**>(memory.get());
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
