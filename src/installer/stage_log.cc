/*
 * Routes STAGE_LOG lines to a sink held in an atomic function pointer, which defaults to the
 * installer's LogAssist log; StageLog loads the current sink and calls it.
 */
#include "installer/stage_log.h"

#include <atomic>

#include "base/log_assist.h"

namespace installer {
namespace {

void WriteToInstallerLog(LogWhen when, const char* file, int line, const std::string& text) {
  const bool condition = when == LogWhen::kAlways || simlog::LogAssist::DebugMode();
  simlog::LogAssist::GetInstance().Log(file, line, simlog::LogAssist::kDefaultLevel, text,
                                       condition);
}

std::atomic<StageLogSink> g_sink{&WriteToInstallerLog};

}  // namespace

StageLogSink SetStageLogSink(StageLogSink sink) {
  // A null sink stores the default writer, so the pointer StageLog calls is never null.
  return g_sink.exchange(sink ? sink : &WriteToInstallerLog);
}

void StageLog(LogWhen when, const char* file, int line, const std::string& text) {
  g_sink.load()(when, file, line, text);
}

}  // namespace installer
