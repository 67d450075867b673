#include "installer/tool_runner.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "app/install_settings.h"
#include "installer/program_closer.h"
#include "installer/stage_log.h"
#include "util/process_util.h"
#include "util/scoped_handle.h"

namespace installer {
namespace {

// Reads the pipe until the tool (the last holder of the write end) ends.
// The thread owns the read end and frees it; nobody waits for it.
DWORD WINAPI DrainPipe(void* parameter) {
  std::unique_ptr<util::ScopedHandle> read_end(static_cast<util::ScopedHandle*>(parameter));
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(read_end->get(), buffer, sizeof(buffer), &got, nullptr) && got != 0) {
  }
  return 0;
}

}  // namespace

bool RunToolDirect(const std::wstring& command_line, int max_steps, int step_ms,
                   unsigned long* exit_code) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  util::ScopedHandle read_end, write_end;
  if (!::CreatePipe(read_end.receive(), write_end.receive(), &inheritable, 0)) {
    STAGE_LOG(kAlways, "CreatePipe failed!");
    return false;
  }
  // Only the write end goes to the tool; our read end must not keep the pipe
  // open in the child.
  ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  ::GetStartupInfoW(&startup);
  startup.cb = sizeof(startup);
  startup.dwFlags |= STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = write_end.get();
  startup.hStdError = write_end.get();
  std::wstring writable = command_line;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
    STAGE_LOG(kAlways, "CreateProcess 7za failed!");
    return false;
  }
  util::ScopedHandle process(info.hProcess), thread(info.hThread);
  write_end.reset();  // the tool holds the only write end now: its end is the pipe's end

  auto* drained = new util::ScopedHandle(std::move(read_end));
  util::ScopedHandle drainer(::CreateThread(nullptr, 0, &DrainPipe, drained, 0, nullptr));
  if (!drainer) delete drained;  // not drained: a talkative tool may then hit the limit

  int steps = 0;
  bool timed_out = false;
  while (::WaitForSingleObject(process.get(), DWORD(step_ms)) == WAIT_TIMEOUT) {
    if (++steps >= max_steps) {
      STAGE_LOG(kAlways, "7za timeout!");
      timed_out = true;
      break;
    }
  }
  DWORD code = STILL_ACTIVE;
  if (timed_out) {
    // The caller cleans up or reads what the tool wrote next: the tool must
    // be gone first. Only this run's process, by its handle.
    (void)util::EndProcessAndWait(process.get());
  } else if (!::GetExitCodeProcess(process.get(), &code)) {
    code = STILL_ACTIVE;
  }
  char line[64];
  std::snprintf(line, sizeof(line), "get exit code is %d", int(code));
  STAGE_LOG(kAlways, line);
  if (exit_code) *exit_code = code;
  return code == 0;
}

DirectToolRun MakeDirectToolRun(const app::InstallSettings& settings,
                                util::ProtectedWorkFolder& tool_folder) {
  DirectToolRun run;
  run.tool = settings.payload_tool_path;
  run.tool_folder = &tool_folder;
  ProgramCloser closer{settings.install_folder, settings.product_folder_word,
                       settings.is_64bit_system};
  run.quit_running_tools = [closer] { QuitProgramsNamed(closer, L"7za.exe", true); };
  return run;
}

bool ExtractArchiveDirect(const DirectToolRun& run, const std::wstring& archive,
                          const std::wstring& target_folder) {
  bool ok = RunToolDirect(ExtractCommandLine(run.tool, archive, target_folder),
                          kDirectExtractSteps);
  if (run.quit_running_tools) run.quit_running_tools();
  if (run.tool_folder && run.tool_folder->Holds(run.tool))
    run.tool_folder->DeleteHeldFile(run.tool.substr(run.tool.find_last_of(L'\\') + 1));
  return ok;
}

bool RenameInArchiveDirect(const DirectToolRun& run, const std::wstring& archive,
                           const std::vector<std::pair<std::wstring, std::wstring>>& renames) {
  bool ok = RunToolDirect(RenameCommandLine(run.tool, archive, renames), kDirectRenameSteps);
  if (run.quit_running_tools) run.quit_running_tools();
  return ok;
}

bool ExtractArchiveCaptured(const std::wstring& tool, const std::wstring& archive,
                            const std::wstring& target_folder, int timeout_ms,
                            uint32_t* exit_code, std::string* output) {
  uint32_t code = 0;
  std::string out, errors;
  bool ended = util::RunHiddenCaptured(ExtractCommandLine(tool, archive, target_folder), timeout_ms,
                                       &code, &out, &errors);
  if (ended && exit_code) *exit_code = code;
  if (ended && output) *output = std::move(out);
  return ended && code == 0;
}

ProbeVerdict RunGraphicsProbe(const std::wstring& probe, std::string* output, int timeout_ms) {
  uint32_t code = 0;
  std::string out, errors;
  bool ran = util::RunHiddenCaptured(ProbeCommandLine(probe), timeout_ms, &code, &out, &errors);
  if (ran && output) *output = out;
  return ReadProbeVerdict(ran, code, out);
}

}  // namespace installer
