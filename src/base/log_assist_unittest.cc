// The log end to end: real UI loop, real log thread, real files.
#include "base/log_assist.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "util/scoped_handle.h"

namespace simlog {
namespace {

class LogAssistTest : public testing::Test {
 protected:
  void SetUp() override {
    base::SetThreadLoop(base::THREAD_UI, &ui_loop_);
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // A name no Western or Chinese code page holds, as a user profile's can
    // be: the log must still land exactly there.
    const char* test = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::wstring(temp) + L"vynlog_\u0141\u00f3d\u017a_\u041f\u0440_" +
              std::to_wstring(::GetCurrentProcessId()) + L"_" + std::wstring(test, test + strlen(test));
    log_.SetPrefix("TestLog");
  }
  void TearDown() override {
    LogAssist::SetDebugMode(false);
    for (const wchar_t* name : {L"\\TestLog0.log", L"\\TestLog1.log"}) ::DeleteFileW((folder_ + name).c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }

  // Runs the UI loop until the tasks posted so far have run, then waits
  // until the log thread has written what was forwarded to it.
  void Flush() {
    ui_loop_.PostQuit();
    ui_loop_.Run();
    base::Thread* thread = log_.log_thread();
    if (thread == nullptr || thread->message_loop() == nullptr) return;
    util::ScopedHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE event = done.get();
    thread->message_loop()->PostTask(base::NewClosureTask([event] { ::SetEvent(event); }));
    ASSERT_EQ(::WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
  }

  std::string ReadFile(int index) {
    std::ifstream in(std::filesystem::path(folder_ + L"\\TestLog" + std::to_wstring(index) + L".log"),
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Declared first so that it goes last: the exit callbacks stop its thread.
  LogAssist log_;
  base::AtExitRegistry at_exit_;
  base::MessageLoop ui_loop_{base::LOOP_UI};
  std::wstring folder_;
};

const std::regex kStamp(R"(\d{4}\.\d{1,2}\.\d{1,2} \d\d:\d\d:\d\d:\d\d\d )");

TEST_F(LogAssistTest, DropsMessagesBeforeInitAndKeepsThoseAfter) {
  log_.Log("src/a.cc", 1, 3, "before init", true);
  log_.Init(3, folder_);
  log_.Log("src/a.cc", 2, 3, "after init", true);
  log_.Log("src/a.cc", 3, 3, "not logged", false);
  log_.Log("src/a.cc", 4, 4, "above the level", true);
  Flush();
  std::string text = ReadFile(0);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}\.\d{1,2}\.\d{1,2} \d\d:\d\d:\d\d:\d\d\d after init\r\n)")))
      << text;
  ASSERT_NE(log_.log_thread(), nullptr);
  EXPECT_EQ(log_.log_thread()->message_loop()->thread_name(), "log_thread");
}

TEST_F(LogAssistTest, DebugModeAddsTheSourceAndLevelFlagAddsTheLevel) {
  LogAssist::SetDebugMode(true);
  log_.Init(3, folder_);
  log_.Log("src\\installer\\extract.cc", 42, 3, "with source", true);
  log_.SetFlags(LOG_FLAG_TIME | LOG_FLAG_LEVEL | LOG_FLAG_FILE);  // source flag off
  log_.Log("src/installer/extract.cc", 43, 3, "no source", true);
  log_.SetFlags(LOG_FLAG_LEVEL | LOG_FLAG_SOURCE | LOG_FLAG_FILE);
  log_.Log("src/installer/extract.cc", 44, 3, "no stamp", true);
  Flush();
  std::string text = ReadFile(0);
  std::smatch m;
  EXPECT_TRUE(std::regex_match(text, m,
                               std::regex(R"((\S+ \S+ )with source\textract\.cc\(42\)\r\n)"
                                          R"(\S+ \S+ 3 no source\r\n)"
                                          R"(3 no stamp\textract\.cc\(44\)\r\n)")))
      << text;

  LogAssist::SetDebugMode(false);  // the source flag alone adds nothing
  log_.Log("src/x.cc", 45, 3, "release", true);
  Flush();
  EXPECT_NE(ReadFile(0).find("3 release\r\n"), std::string::npos);
}

TEST_F(LogAssistTest, SecondInitAndEmptyFolderChangeNothing) {
  log_.Init(3, L"");
  log_.Log("a.cc", 1, 3, "dropped: empty folder", true);
  Flush();
  EXPECT_EQ(log_.log_thread(), nullptr);

  log_.Init(3, folder_);
  log_.Init(3, folder_ + L"_other");
  log_.Log("a.cc", 2, 3, "kept", true);
  Flush();
  EXPECT_NE(ReadFile(0).find(" kept\r\n"), std::string::npos);
  EXPECT_EQ(::GetFileAttributesW((folder_ + L"_other").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LogAssistTest, OverlongLineStillEndsWithABreak) {
  log_.Init(3, folder_);
  log_.Log("a.cc", 1, 3, std::string(3000, 'L'), true);
  log_.Log("a.cc", 2, 3, "next", true);
  Flush();
  std::string text = ReadFile(0);
  size_t first_break = text.find("\r\n");
  ASSERT_NE(first_break, std::string::npos);
  EXPECT_EQ(first_break, 2047u);  // time stamp + text cut to the line's capacity
  EXPECT_TRUE(std::regex_search(text.substr(first_break + 2), kStamp));
  EXPECT_NE(text.find("next\r\n"), std::string::npos);
}

// The process's end: the UI loop has returned (and then leaves the thread
// registry) while the IO thread ends its last transfers. Their lines, and
// the main thread's after the workers stopped, are all written, in order,
// by the time the log thread has stopped.
TEST_F(LogAssistTest, LinesLoggedAfterTheUiLoopEndedAreWritten) {
  log_.Init(3, folder_);
  log_.Log("a.cc", 1, 3, "while the loop runs", true);
  base::Thread io("io_thread");
  base::ThreadOptions options;
  options.message_loop_type = base::LOOP_IO;
  ASSERT_TRUE(io.Start(options));
  Flush();  // the UI loop has run its last task
  auto log_on_io = [&](const char* text) {
    util::ScopedHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE event = done.get();
    io.message_loop()->PostTask(base::NewClosureTask([this, text, event] {
      log_.Log("io.cc", 2, 3, text, true);
      ::SetEvent(event);
    }));
    ASSERT_EQ(::WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
  };
  log_on_io("io: loop ended, still registered");
  base::SetThreadLoop(base::THREAD_UI, nullptr);
  log_on_io("io: loop gone from the registry");
  io.Stop();
  log_.Log("main.cc", 3, 3, "main: workers stopped", true);
  log_.StopLogThread();
  log_.Log("main.cc", 4, 3, "after the log thread stopped", true);
  EXPECT_TRUE(std::regex_match(ReadFile(0), std::regex(R"(\S+ \S+ while the loop runs\r\n)"
                                                       R"(\S+ \S+ io: loop ended, still registered\r\n)"
                                                       R"(\S+ \S+ io: loop gone from the registry\r\n)"
                                                       R"(\S+ \S+ main: workers stopped\r\n)")))
      << ReadFile(0);
}

TEST_F(LogAssistTest, MacroRecordsFileAndLineAndLeavesOutTheAccessToken) {
  // The macros go through the process-wide instance.
  LogAssist& global = LogAssist::GetInstance();
  global.SetPrefix("TestLog");
  global.Init(3, folder_);
  SIMLOG_DEBUG("hidden %d", 1);  // not in debug mode: dropped by the caller
  LogAssist::SetDebugMode(true);
  int line = __LINE__ + 1;
  SIMLOG("Url %s", "https://h/api?accessToken=SECRET&mac=ab");
  SIMLOG_DEBUG("shown %d", 2);
  ui_loop_.PostQuit();
  ui_loop_.Run();
  global.StopLogThread();  // the lines forwarded so far are written first
  std::string text = ReadFile(0);
  EXPECT_NE(text.find("Url https://h/api?accessToken=&mac=ab\tlog_assist_unittest.cc(" + std::to_string(line) +
                      ")\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("shown 2\t"), std::string::npos);
  base::AtExitRegistry::RunAll();  // the global's thread goes with this test's registry
}

}  // namespace
}  // namespace simlog
