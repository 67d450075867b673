// What every stand-in program shares: its settings and the common steps that
// let tests and demos steer it.
//
// Stand-ins play the emulator product's own programs (player, console, quit
// tool, ...) with exactly the behaviour the installer relies on. Each reads
// its settings, by program name (the executable's base name, e.g. "Vyn" or
// "VynConsole"), from
//   1. the environment: VYN_STANDIN_<PROGRAM>_<KEY>, PROGRAM and KEY in
//      capitals with every other character than A-Z/0-9 as "_"
//      (VYN_STANDIN_VYNCONSOLE_EXIT_CODE);
//   2. "standins.ini" beside the executable, section [<program>], key <key>
//      in small letters ([VynConsole] exit_code=3);
// the first that is set wins. Keys every stand-in understands:
//   delay_ms   wait this long before doing anything (a slow program)
//   exit_code  end with this code instead of the program's own
//   output     print this instead of the program's own output; "\n", "\r",
//              "\t" and "\\" are unescaped
//   record     append the command line, as one UTF-8 line, to this file
//   integrity  append the process's integrity level (the last part of its
//              token's label, e.g. 8192 for medium, 12288 for high, or
//              "unknown") as one line to this file
#ifndef VYN_STANDINS_STANDIN_H_
#define VYN_STANDINS_STANDIN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class Settings {
 public:
  // For the running executable.
  Settings();
  // For a program of |name| whose executable lies in |folder|.
  Settings(std::wstring name, std::wstring folder);

  const std::wstring& program() const { return program_; }
  const std::wstring& folder() const { return folder_; }  // no trailing backslash

  std::optional<std::wstring> Find(std::wstring_view key) const;
  std::wstring Text(std::wstring_view key, const std::wstring& fallback) const;
  int Number(std::wstring_view key, int fallback) const;

 private:
  std::wstring program_;
  std::wstring folder_;
};

// The environment variable name of |key| for |program|.
std::wstring EnvironmentName(std::wstring_view program, std::wstring_view key);
// "\n", "\r", "\t", "\\" to their characters; other text unchanged.
std::wstring Unescape(std::wstring_view text);

// The arguments after the program path.
std::vector<std::wstring> Arguments();

// The last sub-authority of this process's integrity label, in decimal, or
// "unknown" when the token does not say.
std::string OwnIntegrityLevel();

// Records the command line ("record") and the integrity level ("integrity"),
// then waits "delay_ms".
void Begin(const Settings& settings);
// Writes |utf8| to standard output as is (no newline translation).
void Write(std::string_view utf8);
// Prints "output" when set, else |own_output|.
void WriteOutput(const Settings& settings, std::string_view own_output);
// "exit_code" when set, else |own_code|.
int ExitCode(const Settings& settings, int own_code);

std::string ToUtf8(std::wstring_view text);

// The product's per-user folder: "user_data_folder" when set, else the local
// application data folder + "\" + "product_word" (default "Vyn").
std::wstring UserDataFolder(const Settings& settings);

}  // namespace standin

#endif  // VYN_STANDINS_STANDIN_H_
