#include "installer/stage_log.h"

#include <atomic>

namespace installer {
namespace {
std::atomic<StageLogSink> g_sink{nullptr};
}  // namespace

StageLogSink SetStageLogSink(StageLogSink sink) { return g_sink.exchange(sink); }

void StageLog(LogWhen when, const char* file, int line, const std::string& text) {
  if (StageLogSink sink = g_sink.load()) sink(when, file, line, text);
}

}  // namespace installer
