// How the stages run other programs (the product's console and quit tool, the
// archive tool, uninstallers), as one interface so a test can see or steer
// the runs. RealStageTools runs them for real (util/process_util.h,
// installer/tool_runner.h).
//
// Threading: the file thread; every call blocks until the program ends or its
// limit passes.
#ifndef VYN_INSTALLER_STAGES_STAGE_TOOLS_H_
#define VYN_INSTALLER_STAGES_STAGE_TOOLS_H_

#include <cstdint>
#include <string>

namespace stages {

class StageTools {
 public:
  virtual ~StageTools() = default;
  // Hidden run, standard output and error captured. True when the program
  // ended within |timeout_ms| and |exit_code| was read; |output| (may be null)
  // receives standard output.
  virtual bool RunCaptured(const std::wstring& command_line, int timeout_ms, uint32_t* exit_code,
                           std::string* output) = 0;
  // The direct run of the archive tool: waited for in |step_ms| steps, at most
  // |max_steps|. True when it ended in time with exit code 0; |exit_code|
  // (may be null) receives the code read.
  virtual bool RunDirect(const std::wstring& command_line, int max_steps, int step_ms,
                         unsigned long* exit_code) = 0;
  // ShellExecuteW "open", no parameters, hidden; not waited for.
  virtual bool StartDetached(const std::wstring& program) = 0;
};

class RealStageTools : public StageTools {
 public:
  bool RunCaptured(const std::wstring& command_line, int timeout_ms, uint32_t* exit_code,
                   std::string* output) override;
  bool RunDirect(const std::wstring& command_line, int max_steps, int step_ms,
                 unsigned long* exit_code) override;
  bool StartDetached(const std::wstring& program) override;
};

StageTools& TheRealStageTools();

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_STAGE_TOOLS_H_
