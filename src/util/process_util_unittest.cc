#include "util/process_util.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::ChildCommand;

// A copy of the test child under a name no other test uses, so a test can
// find exactly its own processes and end the ones it left running.
class UniqueChild {
 public:
  UniqueChild() {
    name_ = L"vyn_child_" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    path_ = dir_.Join(name_);
    ::CopyFileW(testing::SiblingPath(L"vyn_test_child.exe").c_str(), path_.c_str(), FALSE);
  }
  ~UniqueChild() {
    for (uint32_t id : FindProcessesByName(name_)) {
      ScopedHandle p(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
      testing::EndChild(p);
    }
  }
  const std::wstring& name() const { return name_; }
  std::wstring Command(std::wstring_view args) const {
    return L"\"" + path_ + L"\" " + std::wstring(args);
  }

 private:
  testing::ScopedTempDir dir_;
  std::wstring name_, path_;
};

TEST(RunHiddenCapturedTest, CollectsExitCodeAndBothStreams) {
  struct Case {
    const wchar_t* args;
    uint32_t code;
    const char* out;
    const char* err;
  } cases[] = {
      {L"echo hello oops 0", 0, "prefix:hello", "prefix:oops"},
      {L"echo line1 line2 42", 42, "prefix:line1", "prefix:line2"},
      {L"echo \"\" \"\" 3", 3, "prefix:", "prefix:"},
  };
  for (const Case& c : cases) {
    uint32_t code = 999;
    std::string out = "prefix:", err = "prefix:";  // results are appended
    ASSERT_TRUE(RunHiddenCaptured(ChildCommand(c.args), 30000, &code, &out, &err)) << c.args;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
  }
}

TEST(RunHiddenCapturedTest, ChattyProgramDoesNotStallOnFullPipes) {
  // Far more than a pipe buffer on each stream, written alternately: without
  // draining both while the program runs, it would block until the time-out.
  uint32_t code = 0;
  std::string out, err;
  ASSERT_TRUE(RunHiddenCaptured(ChildCommand(L"flood 3000000 5"), 60000, &code, &out, &err));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(out.size(), 3000000u);
  EXPECT_EQ(err.size(), 3000000u);
  EXPECT_EQ(out.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(err.find_first_not_of('e'), std::string::npos);
}

TEST(RunHiddenCapturedTest, TimeOutLeavesOutputsUnchanged) {
  UniqueChild child;
  uint32_t code = 77;
  std::string out = "keep", err = "keep";
  EXPECT_FALSE(RunHiddenCaptured(child.Command(L"sleep 20000"), 300, &code, &out, &err));
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(err, "keep");
}

int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A program that outlives the time-out and keeps writing is ended before the
// call returns: no process of it is left, its file stops growing. Another
// process of the same program, not started by the call, runs on.
TEST(GiveUpTest, EndsOnlyTheProgramItGaveUpOn) {
  UniqueChild child;
  ScopedHandle bystander = testing::StartProgram(child.Command(L"sleep 60000"));
  ASSERT_TRUE(bystander);
  testing::ScopedTempDir dir;
  struct Runner {
    const char* name;
    bool (*run)(const std::wstring& command);
  } runners[] = {
      {"captured",
       [](const std::wstring& command) {
         uint32_t code = 0;
         std::string out, err;
         return RunHiddenCaptured(command, 300, &code, &out, &err);
       }},
      {"polled",
       [](const std::wstring& command) {
         uint32_t code = 0;
         return RunHiddenPolled(command, 20, &code, 3, 10);
       }},
  };
  for (const Runner& r : runners) {
    SCOPED_TRACE(r.name);
    const std::wstring file = dir.Join(std::wstring(r.name, r.name + strlen(r.name)) + L".txt");
    EXPECT_FALSE(r.run(child.Command(L"scribble \"" + file + L"\"")));
    EXPECT_EQ(FindProcessesByName(child.name()).size(), 1u) << "only the bystander is left";
    EXPECT_EQ(::WaitForSingleObject(bystander.get(), 0), DWORD(WAIT_TIMEOUT));
    int64_t size = FileSize(file);
    ::Sleep(200);
    EXPECT_EQ(FileSize(file), size);
  }
  testing::EndChild(bystander);
}

TEST(GiveUpTest, EndProcessAndWait) {
  ScopedHandle ended = testing::StartChild(L"echo a b 3");
  ASSERT_EQ(::WaitForSingleObject(ended.get(), 30000), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(EndProcessAndWait(ended.get()));
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeProcess(ended.get(), &code));
  EXPECT_EQ(code, 3u) << "a program that ended by itself keeps its exit code";

  ScopedHandle running = testing::StartChild(L"sleep 60000");
  EXPECT_TRUE(EndProcessAndWait(running.get()));
  EXPECT_EQ(::WaitForSingleObject(running.get(), 0), DWORD(WAIT_OBJECT_0));
}

TEST(RunHiddenCapturedTest, ProgramThatCannotStartFails) {
  uint32_t code = 77;
  std::string out, err;
  EXPECT_FALSE(RunHiddenCaptured(L"\"C:\\no\\such\\program.exe\" x", 1000, &code, &out, &err));
  EXPECT_EQ(code, 77u);
}

TEST(RunHiddenPolledTest, ReadsExitCodeOrGivesUp) {
  UniqueChild child;
  uint32_t code = 0;
  ASSERT_TRUE(RunHiddenPolled(ChildCommand(L"echo a b 9"), 100, &code, 600));
  EXPECT_EQ(code, 9u);
  ASSERT_TRUE(RunHiddenPolled(ChildCommand(L"echo a b 4"), 0, &code, 0));  // no limit
  EXPECT_EQ(code, 4u);

  // Short pauses stand in for the 900 ms ones: 3 pauses allowed, so it gives
  // up after 5 waits of 20 ms, long before the program ends.
  code = 77;
  ULONGLONG start = ::GetTickCount64();
  EXPECT_FALSE(RunHiddenPolled(child.Command(L"sleep 20000"), 20, &code, 3, 10));
  EXPECT_LT(::GetTickCount64() - start, 10000u);
  EXPECT_EQ(code, 77u);

  EXPECT_FALSE(RunHiddenPolled(L"\"C:\\no\\such\\program.exe\"", 100, &code, 1));
}

TEST(FindProcessesByNameTest, MatchesIgnoringCase) {
  ScopedHandle child = testing::StartChild(L"sleep 20000");
  ASSERT_TRUE(child);
  std::vector<uint32_t> ids = FindProcessesByName(L"VYN_TEST_CHILD.EXE");
  EXPECT_NE(std::find(ids.begin(), ids.end(), ::GetProcessId(child.get())), ids.end());
  EXPECT_TRUE(FindProcessesByName(L"no-such-program-here.exe").empty());
  testing::EndChild(child);
}

TEST(ProcessImagePathTest, OwnImageInDriveLetterForm) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path;
  ASSERT_TRUE(GetProcessImagePath(::GetCurrentProcessId(), &path));
  EXPECT_EQ(::lstrcmpiW(path.c_str(), self), 0) << path.size();
  EXPECT_FALSE(GetProcessImagePath(0xFFFFFFF0u, &path));
}

TEST(DevicePathToDosPathTest, MapsDeviceOfDriveC) {
  wchar_t device[100] = {};
  ASSERT_TRUE(::QueryDosDeviceW(L"C:", device, 100));
  std::wstring out;
  ASSERT_TRUE(DevicePathToDosPath(std::wstring(device) + L"\\dir\\file.txt", &out));
  EXPECT_EQ(out, L"C:\\dir\\file.txt");
  // A longer device name that merely starts with C:'s is another device.
  EXPECT_FALSE(DevicePathToDosPath(std::wstring(device) + L"9\\x", &out));
  EXPECT_EQ(out, std::wstring(device) + L"9\\x");
  EXPECT_FALSE(DevicePathToDosPath(L"\\Device\\NoSuchVolume\\x", &out));
  EXPECT_EQ(out, L"\\Device\\NoSuchVolume\\x");
}

}  // namespace
}  // namespace util
