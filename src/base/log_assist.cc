#include "base/log_assist.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "base/log_file.h"
#include "base/log_line.h"
#include "base/thread_registry.h"

namespace simlog {
namespace {

LogAssist g_log_assist;
std::atomic<bool> g_debug_mode{false};

const char* BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

LogAssist& LogAssist::GetInstance() { return g_log_assist; }

void LogAssist::SetDebugMode(bool debug) { g_debug_mode.store(debug); }
bool LogAssist::DebugMode() { return g_debug_mode.load(); }

void LogAssist::Log(const std::string& file, int line, int level, const std::string& text, bool condition) {
  if (!condition) return;
  base::PostTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &LogAssist::ForwardLog, file, line, level, text));
}

void LogAssist::Init(int level, const std::wstring& folder) {
  base::PostTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &LogAssist::DoInit, level, folder));
}

void LogAssist::SetFlags(unsigned int flags) {
  base::PostTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &LogAssist::DoSetFlags, flags));
}

void LogAssist::StopLogThread() {
  if (base::Thread* thread = log_thread_.GetIfCreated()) thread->Stop();
}

void LogAssist::ForwardLog(const std::string& file, int line, int level, const std::string& text) {
  if (!enabled_ || level > level_ || !initialised_) return;
  base::Thread* thread = log_thread_.GetIfCreated();
  if (thread == nullptr || !thread->IsRunning()) return;
  base::MessageLoop* loop = thread->message_loop();
  if (loop == nullptr) return;
  loop->PostTask(base::NewUnretainedTask(this, &LogAssist::WriteLog, file, line, level, text));
}

void LogAssist::DoInit(int level, const std::wstring& folder) {
  if (folder.empty() || initialised_) return;
  initialised_ = true;
  enabled_ = true;
  level_ = level;
  base::Thread* thread = log_thread_.Pointer();
  if (!thread->IsRunning()) {
    write_flags_ = flags_;  // the thread is not running yet: nobody reads it
    thread->SetName("log_thread");
    if (!thread->Start()) return;  // the log stays without a file
  }
  if (base::MessageLoop* loop = thread->message_loop())
    loop->PostTask(base::NewUnretainedTask(this, &LogAssist::ChooseLogFile, folder));
}

void LogAssist::DoSetFlags(unsigned int flags) {
  flags_ = flags;
  base::Thread* thread = log_thread_.GetIfCreated();
  if (thread && thread->IsRunning() && thread->message_loop())
    thread->message_loop()->PostTask(base::NewUnretainedTask(this, &LogAssist::SetWriteFlags, flags));
}

void LogAssist::ChooseLogFile(const std::wstring& folder) { path_ = PickLogFile(folder, prefix_); }

void LogAssist::WriteLog(const std::string& file, int line, int level, const std::string& text) {
  unsigned int flags = write_flags_;
  LogLine out;
  if (flags & LOG_FLAG_TIME) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char stamp[260];
    snprintf(stamp, sizeof(stamp), "%d.%d.%d %02d:%02d:%02d:%03d ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    out.Append(stamp);
  }
  if (flags & LOG_FLAG_LEVEL) out.Append(static_cast<int32_t>(level)).Append(' ');
  out.Append(text);
  if (DebugMode() && (flags & LOG_FLAG_SOURCE))
    out.Append("\t").Append(BaseName(file)).Append("(").Append(static_cast<int32_t>(line)).Append(")");
  out.EndLine();
  if (flags & LOG_FLAG_STDOUT) {
    printf("%s", out.c_str());
    fflush(stdout);
  }
  if ((flags & LOG_FLAG_FILE) && !path_.empty()) {
    if (FILE* f = _wfopen(path_.c_str(), L"a")) {  // text mode: "\n" is stored as CR LF
      fprintf(f, "%s", out.c_str());
      fclose(f);
    }
  }
}

void LogFormatted(const char* file, int line, bool condition, const char* format, ...) {
  if (!condition) return;
  va_list args;
  va_start(args, format);
  std::string text = StripAccessToken(FormatLogTextV(format, args));
  va_end(args);
  LogAssist::GetInstance().Log(file ? file : "", line, LogAssist::kDefaultLevel, text, true);
}

}  // namespace simlog
