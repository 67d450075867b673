// The installer stages' way to write a log line. Stages call STAGE_LOG with
// the line's condition; by default the line goes to the installer's log
// (simlog::LogAssist, level 3; debug-only lines only in debug mode). Tests
// install their own sink to see which lines a stage wrote.
//
// Threading: SetStageLogSink is called before the worker threads start (or by
// a test before it runs a stage); StageLog may be called from any thread.
#ifndef VYN_INSTALLER_STAGE_LOG_H_
#define VYN_INSTALLER_STAGE_LOG_H_

#include <string>

namespace installer {

enum class LogWhen { kAlways, kDebugOnly };

// |file| and |line| name the source of the line; |text| is 8-bit (UTF-8).
using StageLogSink = void (*)(LogWhen when, const char* file, int line, const std::string& text);

// Replaces the sink; null restores the installer's log. Returns the previous
// sink.
StageLogSink SetStageLogSink(StageLogSink sink);
void StageLog(LogWhen when, const char* file, int line, const std::string& text);

}  // namespace installer

#define STAGE_LOG(when, text) \
  ::installer::StageLog(::installer::LogWhen::when, __FILE__, __LINE__, (text))

#endif  // VYN_INSTALLER_STAGE_LOG_H_
