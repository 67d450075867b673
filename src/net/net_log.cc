/*
 * Formats each debug line into a 1024-byte buffer, truncating longer text, and passes it to the
 * installed sink; with no sink nothing is formatted.
 */
#include "net/net_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace net {
namespace {
std::atomic<NetLogSink> g_sink{nullptr};
}  // namespace

void SetNetLogSink(NetLogSink sink) { g_sink.store(sink); }

void NetDebugLog(int line, const char* format, ...) {
  NetLogSink sink = g_sink.load();
  if (!sink) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  sink("net\\url_fetcher", line, text);
}

}  // namespace net
