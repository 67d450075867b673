/*
 * Runs external programs for the stages in three ways: a hidden run whose exit code and standard
 * output are captured, a direct run polled in steps, and a detached shell start. One shared
 * instance serves all stages.
 */
#include "installer/stages/stage_tools.h"

#include <windows.h>
#include <shellapi.h>

#include "installer/tool_runner.h"
#include "util/process_util.h"

namespace stages {

bool RealStageTools::RunCaptured(const std::wstring& command_line, int timeout_ms,
                                 uint32_t* exit_code, std::string* output) {
  std::string out, err;
  uint32_t code = 0;
  // Standard error is captured but dropped; when the run fails, neither out-parameter is touched.
  if (!util::RunHiddenCaptured(command_line, timeout_ms, &code, &out, &err)) return false;
  if (exit_code) *exit_code = code;
  if (output) *output = std::move(out);
  return true;
}

bool RealStageTools::RunDirect(const std::wstring& command_line, int max_steps, int step_ms,
                               unsigned long* exit_code) {
  return installer::RunToolDirect(command_line, max_steps, step_ms, exit_code);
}

bool RealStageTools::StartDetached(const std::wstring& program) {
  HINSTANCE rc = ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_HIDE);
  // ShellExecuteW signals success with a value above 32; lower values are error codes.
  return reinterpret_cast<INT_PTR>(rc) > 32;
}

StageTools& TheRealStageTools() {
  static RealStageTools* tools = new RealStageTools();  // stateless, never freed
  return *tools;
}

}  // namespace stages
