// vyntool's subcommands. Each cmd_*.cc file registers its commands with a
// static VYNTOOL_COMMAND; main.cc dispatches on the first argument. Commands
// are thin layers over the product's own code, never a second copy of it.
#ifndef VYN_TOOLS_VYNTOOL_COMMAND_H_
#define VYN_TOOLS_VYNTOOL_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

namespace vyntool {

using Args = std::vector<std::wstring>;  // the arguments after the command name

struct Command {
  const char* name;
  const char* usage;  // arguments, for the help text
  int (*run)(const Args& args);
};

// Adds |command| to the table main.cc dispatches on.
struct Registrar {
  explicit Registrar(const Command& command);
};
const std::vector<Command>& Commands();

// Output is UTF-8 with "\n" line ends, whatever the console's code page.
void Print(std::string_view utf8);
void PrintLine(std::string_view utf8);
void PrintLine(std::wstring_view text);
void PrintError(std::string_view utf8);
int Usage(const char* command_name);  // prints the command's usage, returns 2

}  // namespace vyntool

#define VYNTOOL_CONCAT2(a, b) a##b
#define VYNTOOL_CONCAT(a, b) VYNTOOL_CONCAT2(a, b)
#define VYNTOOL_COMMAND(name, usage, fn) \
  static const ::vyntool::Registrar VYNTOOL_CONCAT(registrar_, __LINE__)({name, usage, fn})

#endif  // VYN_TOOLS_VYNTOOL_COMMAND_H_
