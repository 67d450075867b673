// Shared by the offer tests: steering of the stand-in tool through this
// process's environment, its call record, and the offer's log lines.
#ifndef VYN_INSTALLER_OFFER_OFFER_TEST_SUPPORT_H_
#define VYN_INSTALLER_OFFER_OFFER_TEST_SUPPORT_H_

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "installer/stage_log.h"
#include "util/testdata/test_support.h"

namespace offer {
namespace testing {

// Sets VYN_OFFER_<name> while alive (the stand-in tool reads it per call).
class ScopedToolSetting {
 public:
  ScopedToolSetting(const std::wstring& name, const std::wstring& value)
      : name_(L"VYN_OFFER_" + name) {
    ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
  }
  ~ScopedToolSetting() { ::SetEnvironmentVariableW(name_.c_str(), nullptr); }
  ScopedToolSetting(const ScopedToolSetting&) = delete;
  ScopedToolSetting& operator=(const ScopedToolSetting&) = delete;

 private:
  std::wstring name_;
};

// The tool's call record ("N TEXT" per call) in a temporary folder.
class ToolRecord {
 public:
  ToolRecord() : file_(dir_.Join(L"calls.txt")), setting_(L"RECORD", file_) {}
  // The calls made so far, one "N TEXT" string each.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::string text = util::testing::ReadTextFile(file_);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      calls.push_back(text.substr(start, end - start));
    return calls;
  }
  // Only the call numbers, in order ("1 2 3").
  std::string Numbers() const {
    std::string numbers;
    for (const std::string& call : Calls())
      numbers += (numbers.empty() ? "" : " ") + call.substr(0, call.find(' '));
    return numbers;
  }

 private:
  util::testing::ScopedTempDir dir_;
  std::wstring file_;
  ScopedToolSetting setting_;
};

// Collects the offer's log lines (any thread) while alive; a new capture
// starts from no lines.
class LogCapture {
 public:
  LogCapture() { previous_ = installer::SetStageLogSink(&Sink); Lines().clear(); }
  ~LogCapture() { installer::SetStageLogSink(previous_); }
  static bool Has(const std::string& text) {
    std::lock_guard<std::mutex> hold(Lock());
    for (const auto& line : Lines())
      if (line.second == text) return true;
    return false;
  }
  // How many times |text| was logged.
  static int Count(const std::string& text) {
    std::lock_guard<std::mutex> hold(Lock());
    int count = 0;
    for (const auto& line : Lines()) count += line.second == text ? 1 : 0;
    return count;
  }
  // The source file named by the line |text| (empty when not logged).
  static std::string FileOf(const std::string& text) {
    std::lock_guard<std::mutex> hold(Lock());
    for (const auto& line : Lines())
      if (line.second == text) return line.first;
    return std::string();
  }

 private:
  static void Sink(installer::LogWhen, const char* file, int, const std::string& text) {
    std::lock_guard<std::mutex> hold(Lock());
    Lines().emplace_back(file, text);
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::pair<std::string, std::string>>& Lines() {
    static std::vector<std::pair<std::string, std::string>> lines;
    return lines;
  }
  installer::StageLogSink previous_ = nullptr;
};

}  // namespace testing
}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_OFFER_TEST_SUPPORT_H_
