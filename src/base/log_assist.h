// simlog::LogAssist: the installer's asynchronous log.
//
// A call to the log never touches the disk on the caller's thread: Log
// copies file, line, level and text into the log's queue and posts a task to
// the UI thread (THREAD_UI). There the queue is taken, the logging state is
// checked and each line is forwarded to "log_thread", which stamps the local
// time, formats the line and appends it to the current log file (opened and
// closed per line). Init and SetFlags travel through the same queue, so
// messages logged before Init are dropped and every message logged after it
// is kept. Lines from one thread keep their order.
//
// The queue outlives the UI loop: a line logged once the UI thread no longer
// runs tasks (the IO thread ending its last transfers while the process
// shuts down, a start-up that failed before the loop ran) waits there, and
// StopLogThread forwards what waits before it stops the log thread, which
// writes everything it was given. Support reads the shutdown's lines first;
// they must not be lost. Lines logged after StopLogThread are dropped.
//
// Usage:
//   LogAssist::GetInstance().SetPrefix("VynInstallerLog");   // main thread
//   LogAssist::GetInstance().Init(3, log_folder);  // wide: a profile name need not fit the code page
//   SIMLOG("request %s failed: %d", url.c_str(), code);     // any thread
//   SIMLOG_DEBUG("only with -debug: %d", value);
// The macros record __FILE__/__LINE__, format with FormatLogText and leave
// the value of "accessToken=" out of the text. At shutdown the main thread
// calls StopLogThread last, once every other thread has stopped.
//
// Threading: Log, Init, SetFlags from any thread (they queue and post; the
// queue's lock is held to append, and by the forwarding while it hands the
// taken lines to the log thread's queue, a post each). SetPrefix and SetDebugMode at
// start-up on the main thread, before Init. level, flags and the
// enabled/initialised state are read and written under the queue's lock (by
// the UI thread's forwarding, or by StopLogThread); the file path belongs to
// the log thread.
#ifndef VYN_BASE_LOG_ASSIST_H_
#define VYN_BASE_LOG_ASSIST_H_

#include <mutex>
#include <string>
#include <vector>

#include <_mingw.h>

#include "base/lazy_thread.h"
#include "base/log_text.h"

namespace simlog {

enum LogFlag : unsigned int {
  LOG_FLAG_TIME = 0x01,    // local time stamp first
  LOG_FLAG_LEVEL = 0x02,   // the level and a space after the time
  LOG_FLAG_SOURCE = 0x04,  // tab, file name and (line) at the end; debug mode only
  LOG_FLAG_FILE = 0x08,    // append to the log file
  LOG_FLAG_STDOUT = 0x10,  // also print to standard output
};

class LogAssist {
 public:
  static constexpr int kDefaultLevel = 3;
  static constexpr unsigned int kDefaultFlags = LOG_FLAG_TIME | LOG_FLAG_SOURCE | LOG_FLAG_FILE;

  LogAssist() = default;
  LogAssist(const LogAssist&) = delete;
  LogAssist& operator=(const LogAssist&) = delete;

  // The process-wide instance.
  static LogAssist& GetInstance();

  // The debug flag of the install settings ("-debug"): adds the source
  // suffix and enables SIMLOG_DEBUG lines. Set at start-up.
  static void SetDebugMode(bool debug);
  static bool DebugMode();

  void Log(const std::string& file, int line, int level, const std::string& text, bool condition);
  void Init(int level, const std::wstring& folder);
  void SetPrefix(const std::string& prefix) { prefix_ = prefix; }
  void SetFlags(unsigned int flags);

  // The log thread, null until the first Init made it. Main thread.
  base::Thread* log_thread() const { return log_thread_.GetIfCreated(); }
  // The final flush: forwards what still waits in the queue (as the UI
  // thread would have), then stops the log thread once it has written every
  // line it was given. Later lines are dropped. Main thread, last.
  void StopLogThread();

 private:
  // What the queue carries, in the order it was called.
  struct Entry {
    enum Kind { kLine, kInit, kFlags } kind = kLine;
    std::string file;
    int line = 0;
    int level = 0;
    std::string text;
    std::wstring folder;
    unsigned int flags = 0;
  };
  // A queue nobody takes (a loop that never ran) stops growing here.
  static constexpr size_t kMaxQueued = 100000;

  void Enqueue(Entry entry);
  // UI thread: takes the queue and applies it.
  void ForwardQueued();
  // Under queue_lock_.
  void ApplyLocked(const Entry& entry);
  void ForwardLog(const std::string& file, int line, int level, const std::string& text);
  void WriteLog(const std::string& file, int line, int level, const std::string& text);
  void DoInit(int level, const std::wstring& folder);
  void ChooseLogFile(const std::wstring& folder);
  void DoSetFlags(unsigned int flags);
  void SetWriteFlags(unsigned int flags) { write_flags_ = flags; }

  int level_ = kDefaultLevel;
  std::wstring path_;
  unsigned int flags_ = kDefaultFlags;
  // The log thread's copy of flags_, updated through its queue so that a
  // change applies from the next line forwarded after it, not to lines
  // already on their way.
  unsigned int write_flags_ = kDefaultFlags;
  bool enabled_ = false;
  bool initialised_ = false;
  std::string prefix_;
  base::LazyThread log_thread_;

  std::mutex queue_lock_;
  std::vector<Entry> queued_;  // guarded by queue_lock_
  bool init_queued_ = false;   // guarded by queue_lock_
  bool stopped_ = false;       // guarded by queue_lock_
};

// What the macros call: formats, strips the access token, logs at level 3.
void LogFormatted(const char* file, int line, bool condition, const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 4, 5)));

}  // namespace simlog

#define SIMLOG(...) ::simlog::LogFormatted(__FILE__, __LINE__, true, __VA_ARGS__)
#define SIMLOG_DEBUG(...) ::simlog::LogFormatted(__FILE__, __LINE__, ::simlog::LogAssist::DebugMode(), __VA_ARGS__)

#endif  // VYN_BASE_LOG_ASSIST_H_
