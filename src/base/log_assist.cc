/*
 * Turns log calls from any thread into queued entries. The UI thread later drains them in order,
 * under the queue's lock, and applies each one: Init starts the log thread and has it choose a
 * file, SetFlags updates the flags, and each line is checked against the logging state and posted
 * to the log thread. The log thread formats each line and appends it to the file or standard
 * output. StopLogThread drains the last entries and closes the queue.
 */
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
// Atomic because SIMLOG_DEBUG reads it on every logging thread.
std::atomic<bool> g_debug_mode{false};

// Returns a pointer into |path|'s buffer, valid only while |path| lives:
// "src\\installer\\extract.cc" gives "extract.cc".
const char* BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

LogAssist& LogAssist::GetInstance() { return g_log_assist; }

void LogAssist::SetDebugMode(bool debug) { g_debug_mode.store(debug); }
bool LogAssist::DebugMode() { return g_debug_mode.load(); }

// A false condition returns before anything is copied or locked.
void LogAssist::Log(const std::string& file, int line, int level, const std::string& text, bool condition) {
  if (!condition) return;
  Entry entry;
  entry.kind = Entry::kLine;
  entry.file = file;
  entry.line = line;
  entry.level = level;
  entry.text = text;
  Enqueue(std::move(entry));
}

void LogAssist::Init(int level, const std::wstring& folder) {
  Entry entry;
  entry.kind = Entry::kInit;
  entry.level = level;
  entry.folder = folder;
  Enqueue(std::move(entry));
}

void LogAssist::SetFlags(unsigned int flags) {
  Entry entry;
  entry.kind = Entry::kFlags;
  entry.flags = flags;
  Enqueue(std::move(entry));
}

// Each entry posts its own forwarding task, but one forwarding takes the whole queue, so later
// tasks may find it empty.
void LogAssist::Enqueue(Entry entry) {
  {
    std::lock_guard<std::mutex> hold(queue_lock_);
    if (stopped_) return;
    // A line queued before any Init would be dropped when it is taken.
    if (entry.kind == Entry::kLine && !init_queued_) return;
    // Set even for an empty folder: DoInit then ignores that Init, lines queue, and ForwardLog
    // drops them because initialised_ stays false.
    if (entry.kind == Entry::kInit) init_queued_ = true;
    if (queued_.size() >= kMaxQueued) return;
    queued_.push_back(std::move(entry));
  }
  // Without a UI loop (none yet, or the process is shutting down) the entry
  // waits for the next forwarding or for StopLogThread.
  (void)base::PostTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &LogAssist::ForwardQueued));
}

// Applies under the lock, so an Enqueue from another thread waits and queue order is kept.
void LogAssist::ForwardQueued() {
  std::lock_guard<std::mutex> hold(queue_lock_);
  std::vector<Entry> entries;
  entries.swap(queued_);
  for (const Entry& entry : entries) ApplyLocked(entry);
}

void LogAssist::ApplyLocked(const Entry& entry) {
  switch (entry.kind) {
    case Entry::kLine:
      ForwardLog(entry.file, entry.line, entry.level, entry.text);
      break;
    case Entry::kInit:
      DoInit(entry.level, entry.folder);
      break;
    case Entry::kFlags:
      DoSetFlags(entry.flags);
      break;
  }
}

// The drain runs only once; stopped_ then makes every later Enqueue return at once.
void LogAssist::StopLogThread() {
  base::Thread* thread = nullptr;
  {
    std::lock_guard<std::mutex> hold(queue_lock_);
    if (!stopped_) {
      std::vector<Entry> entries;
      entries.swap(queued_);
      for (const Entry& entry : entries) ApplyLocked(entry);
      stopped_ = true;
    }
    // The pointer is read under the lock, but Stop is called outside it.
    thread = log_thread_.GetIfCreated();
  }
  // Outside the lock: the thread writes what it was given before it ends.
  if (thread) thread->Stop();
}

void LogAssist::ForwardLog(const std::string& file, int line, int level, const std::string& text) {
  // Level 4 with level_ 3 is dropped. Lines before a successful DoInit are dropped here too.
  if (!enabled_ || level > level_ || !initialised_) return;
  base::Thread* thread = log_thread_.GetIfCreated();
  if (thread == nullptr || !thread->IsRunning()) return;
  base::MessageLoop* loop = thread->message_loop();
  if (loop == nullptr) return;
  // The file name and text are copied into the task, so the caller's strings need not outlive it.
  loop->PostTask(base::NewUnretainedTask(this, &LogAssist::WriteLog, file, line, level, text));
}

void LogAssist::DoInit(int level, const std::wstring& folder) {
  // Only the first Init with a non-empty folder takes effect. An empty folder leaves the state
  // unset, so a later Init can still succeed.
  if (folder.empty() || initialised_) return;
  initialised_ = true;
  enabled_ = true;
  level_ = level;
  base::Thread* thread = log_thread_.Pointer();
  if (!thread->IsRunning()) {
    write_flags_ = flags_;  // the thread is not running yet: nobody reads it
    thread->SetName("log_thread");
    // initialised_ stays true after a failed Start, so ForwardLog drops every later line at its
    // IsRunning check.
    if (!thread->Start()) return;  // the log stays without a file
  }
  // Queued before any line this Init lets through, so the file is chosen before the first write.
  if (base::MessageLoop* loop = thread->message_loop())
    loop->PostTask(base::NewUnretainedTask(this, &LogAssist::ChooseLogFile, folder));
}

// If the thread is not running, only flags_ changes; DoInit copies it into write_flags_ when it
// starts the thread.
void LogAssist::DoSetFlags(unsigned int flags) {
  flags_ = flags;
  base::Thread* thread = log_thread_.GetIfCreated();
  if (thread && thread->IsRunning() && thread->message_loop())
    thread->message_loop()->PostTask(base::NewUnretainedTask(this, &LogAssist::SetWriteFlags, flags));
}

// An empty path, when the folder cannot be made, turns off file output but leaves standard output
// working.
void LogAssist::ChooseLogFile(const std::wstring& folder) { path_ = PickLogFile(folder, prefix_); }

void LogAssist::WriteLog(const std::string& file, int line, int level, const std::string& text) {
  // Read once, so a single line never mixes two flag sets.
  unsigned int flags = write_flags_;
  LogLine out;
  if (flags & LOG_FLAG_TIME) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char stamp[260];
    // The date is not zero-padded, and the trailing space separates the stamp from the next field.
    snprintf(stamp, sizeof(stamp), "%d.%d.%d %02d:%02d:%02d:%03d ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    out.Append(stamp);
  }
  // With LEVEL alone and level 3, the line begins "3 ".
  if (flags & LOG_FLAG_LEVEL) out.Append(static_cast<int32_t>(level)).Append(' ');
  out.Append(text);
  // Both the flag and debug mode are required; either alone adds nothing.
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

// The arguments are formatted before va_end. A null file becomes "", and the level is always
// kDefaultLevel.
void LogFormatted(const char* file, int line, bool condition, const char* format, ...) {
  if (!condition) return;
  va_list args;
  va_start(args, format);
  std::string text = StripAccessToken(FormatLogTextV(format, args));
  va_end(args);
  LogAssist::GetInstance().Log(file ? file : "", line, LogAssist::kDefaultLevel, text, true);
}

}  // namespace simlog
