// Archives, settings files and hidden runs: extract7z, unzip, ini, run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "tools/vyntool/command.h"
#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_timing.h"
#include "util/archive/zip_extract.h"
#include "util/process_util.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

// The readers change the current directory while they run; resolve the
// arguments against the directory vyntool was started in first.
std::wstring FullPath(const std::wstring& path) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

double Seconds(uint64_t nanoseconds) { return double(nanoseconds) / 1e9; }

double Seconds(const FILETIME& time) {
  return double((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

// The breakdown of --times: the run's wall and CPU time, then the time
// inside each kind of file-system call, summed over the block threads.
void PrintExtractTimes(const util::SevenZipOutputTimes& times, double wall_seconds) {
  FILETIME created, ended, kernel, user;
  double cpu = 0;
  if (::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user))
    cpu = Seconds(kernel) + Seconds(user);
  char line[200];
  snprintf(line, sizeof(line), "times: wall %.3f s, cpu %.3f s, %llu files, %.1f MB written",
           wall_seconds, cpu, static_cast<unsigned long long>(times.files.load()),
           double(times.written_bytes.load()) / (1024 * 1024));
  PrintLine(std::string(line));
  snprintf(line, sizeof(line),
           "times in calls: open %.3f s, write %.3f s, close %.3f s, attributes %.3f s, "
           "folders %.3f s",
           Seconds(times.open_ns), Seconds(times.write_ns), Seconds(times.close_ns),
           Seconds(times.attributes_ns), Seconds(times.folder_ns));
  PrintLine(std::string(line));
}

// extract7z ARCHIVE DIR [--times]
int RunExtract7z(const Args& args) {
  const bool with_times = args.size() == 3 && args[2] == L"--times";
  if (args.size() != 2 && !with_times) return Usage("extract7z");
  util::SevenZipOutputTimes times;
  util::Extract7zOptions options;
  if (with_times) options.times = &times;
  LARGE_INTEGER frequency = {}, start = {}, end = {};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  int code = 0;
  (void)util::Decode7zArchive(FullPath(args[0]), FullPath(args[1]), &code, options);
  ::QueryPerformanceCounter(&end);
  fflush(stdout);
  PrintLine("result=" + std::to_string(code));
  if (with_times)
    PrintExtractTimes(times, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
  return code;
}

int RunUnzip(const Args& args) {
  if (args.size() != 2) return Usage("unzip");
  bool ok = util::UnzipToFolder(FullPath(args[0]), FullPath(args[1]));
  PrintLine(ok ? "result=true" : "result=false");
  return ok ? 0 : 1;
}

// ini get FILE SECTION KEY | ini get-utf8 FILE SECTION KEY |
// ini set FILE SECTION KEY [VALUE] | ini delsection FILE SECTION | ini sections FILE
int RunIni(const Args& args) {
  if (args.empty()) return Usage("ini");
  app::CConfigFile& config = app::GetConfigFile();
  const std::wstring& verb = args[0];
  if (verb == L"get" && args.size() == 4) {
    std::string value = config.ReadString(util::WideToAnsi(args[2]).c_str(),
                                          util::WideToAnsi(args[3]).c_str(),
                                          FullPath(args[1]).c_str());
    PrintLine(util::WideToUtf8(util::AnsiToWide(value)));
    return 0;
  }
  if (verb == L"get-utf8" && args.size() == 4) {
    PrintLine(config.ReadUtf8String(args[2].c_str(), args[3].c_str(), FullPath(args[1]).c_str()));
    return 0;
  }
  if (verb == L"set" && (args.size() == 4 || args.size() == 5)) {
    const wchar_t* value = args.size() == 5 ? args[4].c_str() : nullptr;  // none: delete
    return config.WriteString(args[2].c_str(), args[3].c_str(), value, FullPath(args[1]).c_str())
               ? 0
               : 1;
  }
  if (verb == L"delsection" && args.size() == 3) {
    config.DeleteSection(args[2].c_str(), FullPath(args[1]).c_str());
    return 0;
  }
  if (verb == L"sections" && args.size() == 2) {
    std::vector<std::wstring> names;
    (void)config.GetSectionNames(FullPath(args[1]).c_str(), &names);
    for (const std::wstring& n : names) PrintLine(n);
    return 0;
  }
  return Usage("ini");
}

int RunRun(const Args& args) {
  if (args.size() != 2) return Usage("run");
  uint32_t exit_code = 0;
  std::string out, err;
  if (!util::RunHiddenCaptured(args[0], _wtoi(args[1].c_str()), &exit_code, &out, &err)) {
    PrintError("not started, or still running at the time-out");
    return 1;
  }
  PrintLine("exit=" + std::to_string(exit_code));
  // The streams are printed as the program wrote them; the markers start on
  // a line of their own.
  auto print_stream = [](const char* marker, const std::string& text) {
    PrintLine(marker);
    Print(text);
    if (!text.empty() && text.back() != '\n') Print("\n");
  };
  print_stream("--- stdout ---", out);
  print_stream("--- stderr ---", err);
  return 0;
}

VYNTOOL_COMMAND("extract7z", "ARCHIVE DIR [--times]   (exit code: the reader's result code)", RunExtract7z);
VYNTOOL_COMMAND("unzip", "ZIP DIR", RunUnzip);
VYNTOOL_COMMAND("ini",
                "get FILE SECTION KEY | get-utf8 FILE SECTION KEY | set FILE SECTION KEY [VALUE]"
                " | delsection FILE SECTION | sections FILE",
                RunIni);
VYNTOOL_COMMAND("run", "\"CMD\" TIMEOUT_MS", RunRun);

}  // namespace
}  // namespace vyntool
