#include "standins/standin.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwctype>

namespace standin {
namespace {

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A truncated path fills the whole buffer, so the size doubles until it fits: a 300-character
    // path takes 260, then 520.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

Settings::Settings() {
  std::wstring path = ModulePath();
  size_t slash = path.find_last_of(L"\\/");
  // "C:\x\player.exe" gives folder "C:\x" and program "player"; a bare name uses ".".
  folder_ = slash == std::wstring::npos ? L"." : path.substr(0, slash);
  std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of(L'.');
  program_ = dot == std::wstring::npos ? file : file.substr(0, dot);
}

Settings::Settings(std::wstring name, std::wstring folder)
    : program_(std::move(name)), folder_(std::move(folder)) {}

std::wstring EnvironmentName(std::wstring_view program, std::wstring_view key) {
  std::wstring name = L"VYN_STANDIN_";
  auto append = [&name](std::wstring_view part) {
    for (wchar_t c : part) {
      if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
      // Only ASCII letters are uppercased and other characters become '_': ("player", "run_ms")
      // gives VYN_STANDIN_PLAYER_RUN_MS.
      name += ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) ? c : L'_';
    }
  };
  append(program);
  name += L'_';
  append(key);
  return name;
}

std::optional<std::wstring> Settings::Find(std::wstring_view key) const {
  const std::wstring env = EnvironmentName(program_, key);
  DWORD size = ::GetEnvironmentVariableW(env.c_str(), nullptr, 0);
  // The environment wins over the ini file for the same key.
  if (size > 0) {
    std::wstring value(size, L'\0');
    DWORD n = ::GetEnvironmentVariableW(env.c_str(), value.data(), size);
    // The sizing call counted the terminator; the second call's length excludes it.
    value.resize(n);
    return value;
  }
  const std::wstring ini = folder_ + L"\\standins.ini";
  const std::wstring key_text(key);
  std::wstring value(4096, L'\0');
  // A sentinel default tells "missing" from "set to empty".
  DWORD n = ::GetPrivateProfileStringW(program_.c_str(), key_text.c_str(), L"\x1", value.data(),
                                       DWORD(value.size()), ini.c_str());
  value.resize(n);
  if (value == L"\x1") return std::nullopt;
  return value;
}

std::wstring Settings::Text(std::wstring_view key, const std::wstring& fallback) const {
  // A key set to empty returns empty, not |fallback|.
  return Find(key).value_or(fallback);
}

int Settings::Number(std::wstring_view key, int fallback) const {
  std::optional<std::wstring> text = Find(key);
  if (!text || text->empty()) return fallback;
  wchar_t* end = nullptr;
  long value = std::wcstol(text->c_str(), &end, 10);
  // Leading digits suffice: "12ms" gives 12; "ms" or empty gives |fallback|.
  return end == text->c_str() ? fallback : int(value);
}

std::wstring Unescape(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A trailing lone backslash is copied as is.
    if (text[i] != L'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case L'n': out += L'\n'; break;
      case L'r': out += L'\r'; break;
      case L't': out += L'\t'; break;
      case L'\\': out += L'\\'; break;
      // Unknown escapes keep both characters: "\q" stays "\q".
      default: out += L'\\'; out += text[i]; break;
    }
  }
  return out;
}

std::vector<std::wstring> Arguments() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  if (!argv) return args;
  // Index 0, the program itself, is skipped.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  ::LocalFree(argv);
  return args;
}

std::string ToUtf8(std::wstring_view text) {
  // A zero length would make the conversion fail, so it returns early.
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                          nullptr);
  return out;
}

namespace {

void AppendLine(const std::wstring& path, const std::string& line) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace

std::string OwnIntegrityLevel() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return "unknown";
  DWORD size = 0;
  ::GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  std::string level = "unknown";
  std::string buffer(size, '\0');
  // The first query only sized the buffer; the label SID's last sub-authority is the integrity
  // RID, such as 8192 medium or 12288 high.
  if (size && ::GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const UCHAR count = *::GetSidSubAuthorityCount(label->Label.Sid);
    if (count > 0) level = std::to_string(*::GetSidSubAuthority(label->Label.Sid, count - 1));
  }
  ::CloseHandle(token);
  return level;
}

void Begin(const Settings& settings) {
  std::wstring record = settings.Text(L"record", L"");
  if (!record.empty()) AppendLine(record, ToUtf8(::GetCommandLineW()));
  std::wstring integrity = settings.Text(L"integrity", L"");
  if (!integrity.empty()) AppendLine(integrity, OwnIntegrityLevel());
  int delay = settings.Number(L"delay_ms", 0);
  if (delay > 0) ::Sleep(DWORD(delay));
}

void Write(std::string_view utf8) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!utf8.empty()) {
    DWORD written = 0;
    // Stops when a write fails or moves nothing, so it cannot spin.
    if (!::WriteFile(out, utf8.data(), DWORD(utf8.size()), &written, nullptr) || written == 0)
      return;
    utf8.remove_prefix(written);
  }
}

void WriteOutput(const Settings& settings, std::string_view own_output) {
  // A set "output", even empty, replaces the program's text; escapes let an ini value carry
  // "\r\n".
  if (std::optional<std::wstring> output = settings.Find(L"output"))
    Write(ToUtf8(Unescape(*output)));
  else
    Write(own_output);
}

int ExitCode(const Settings& settings, int own_code) {
  return settings.Number(L"exit_code", own_code);
}

std::wstring UserDataFolder(const Settings& settings) {
  if (auto folder = settings.Find(L"user_data_folder")) return *folder;
  wchar_t local[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, local);
  return std::wstring(local) + L"\\" + settings.Text(L"product_word", L"Vyn");
}

}  // namespace standin
