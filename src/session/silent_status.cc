#include "session/silent_status.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "session/progress_steps.h"

namespace session {
namespace {
std::mutex g_status_lock;
}  // namespace

void WriteStdout(const std::string& text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  // WriteFile on the handle buffers nothing, so the line is out when it
  // returns. No FlushFileBuffers: on a file it forces the disk (an fsync
  // per progress line while the payload is being written), on a pipe it
  // waits for the reader.
  DWORD written = 0;
  (void)::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

SilentStatus::SilentStatus(std::wstring install_info_file) : file_(std::move(install_info_file)) {}

void SilentStatus::CreateEmpty() {
  std::lock_guard<std::mutex> hold(g_status_lock);
  if (FILE* f = _wfopen(file_.c_str(), L"w+")) std::fclose(f);
}

void SilentStatus::WriteProgress(double fraction) {
  const std::string line = ProgressLine(fraction);
  std::lock_guard<std::mutex> hold(g_status_lock);
  WriteStdout(line + "\r\n");
  AppendToFile(line + "\n");
}

void SilentStatus::WriteStatus(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_status_lock);
  WriteStdout(text + "\r\n");
  AppendToFile(text);
}

void SilentStatus::WriteLine(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_status_lock);
  WriteStdout(text + "\r\n");
  AppendToFile(text + "\n");
}

void SilentStatus::WriteStartFailure(const std::string& reason, int code) {
  const std::string status = "errorNo=" + std::to_string(code);
  std::lock_guard<std::mutex> hold(g_status_lock);
  // Anew: a status left by an earlier run must not be read as this one's.
  if (!file_.empty()) {
    if (FILE* f = _wfopen(file_.c_str(), L"w+")) std::fclose(f);
  }
  WriteStdout(reason + "\r\n");
  AppendToFile(reason + "\n");
  WriteStdout(status + "\r\n");
  AppendToFile(status);
}

void SilentStatus::AppendToFile(const std::string& text) {
  if (file_.empty()) return;
  FILE* f = _wfopen(file_.c_str(), L"a+");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
  std::fclose(f);
}

}  // namespace session
