// A start-up that fails before the session runs, with the real VynPack.exe:
// each step made to fail (test builds read the step from the environment),
// the install then read from the outside: exit code, standard output, the
// status file and the lines the run added to the installer's log.
#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>

#include "gtest/gtest.h"
#include "util/process_util.h"
#include "util/special_folder.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"
#include "vynpack/run_application.h"

namespace vynpack {
namespace {

using util::testing::ReadTextFile;
using util::testing::ScopedTempDir;
using util::testing::SiblingPath;
using util::testing::WriteTextFile;

class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
    ::SetEnvironmentVariableW(name_, value);
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// The installer's log folder in this prefix (the demo build's variant).
std::wstring LogFolder() {
  return util::SpecialFolderPath(CSIDL_LOCAL_APPDATA, false) + L"\\Vyn\\BigVynInstallPack";
}

// The log files' sizes, to read what one run adds (other installer runs of
// the test prefix share the files).
std::map<std::wstring, size_t> LogSizes() {
  std::map<std::wstring, size_t> sizes;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((LogFolder() + L"\\*.log").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return sizes;
  do {
    const std::wstring path = LogFolder() + L"\\" + found.cFileName;
    sizes[path] = ReadTextFile(path).size();
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return sizes;
}

std::string LogAddedSince(const std::map<std::wstring, size_t>& before) {
  std::string added;
  for (const auto& [path, size] : LogSizes()) {
    const std::string text = ReadTextFile(path);
    auto old = before.find(path);
    // A file restarted by the rotation is read whole.
    const size_t from = old != before.end() && old->second <= text.size() ? old->second : 0;
    added += text.substr(from);
  }
  return added;
}

TEST(StartFailureTest, SilentInstallSaysWhichStepFailed) {
  struct Case {
    const wchar_t* step;
    bool silent;
    const char* reason;
  } cases[] = {
      {L"thread", true, "start-up failed (thread): the worker threads could not be started"},
      {L"window", true, "start-up failed (window): the installer window could not be created"},
      {L"description", true,
       "start-up failed (description): the main installer window could not be made from its "
       "description"},
      // Interactive: the log says why, the exit code stays 1, no status.
      {L"description", false,
       "start-up failed (description): the main installer window could not be made from its "
       "description"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::WideToUtf8(c.step) + (c.silent ? " silent" : " interactive"));
    ScopedTempDir temp;
    const std::wstring status = temp.Join(L"install_info.txt");
    // An earlier run's status: a silent start-up failure replaces it.
    ASSERT_TRUE(WriteTextFile(status, "progress=50.0\n"));
    ScopedEnvironment fail(L"VYN_TEST_START_FAILURE", c.step);
    std::wstring command = L"\"" + SiblingPath(L"VynPack.exe") + L"\" -lan:vyn_en -outputpath:" +
                           status + L" -installpath:" + temp.Join(L"Vyn");
    if (c.silent) command += L" -silent";
    const auto before = LogSizes();
    uint32_t code = 0;
    std::string output, errors;
    ASSERT_TRUE(util::RunHiddenCaptured(command, 60000, &code, &output, &errors))
        << "the installer did not end in 60 s";
    const std::string log = LogAddedSince(before);
    EXPECT_NE(log.find(std::string(" ") + c.reason + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" install pack start\r\n"), std::string::npos) << log;
    if (c.silent) {
      EXPECT_EQ(static_cast<uint32_t>(kStartFailedExitCode), code) << output;
      EXPECT_EQ(std::string("failed=") + c.reason + "\r\nerrorNo=112\r\n", output);
      // Text mode, as the session writes it; the status without a line end.
      EXPECT_EQ(std::string("failed=") + c.reason + "\r\nerrorNo=112", ReadTextFile(status));
      EXPECT_NE(log.find(" silent install exit code 112\r\n"), std::string::npos) << log;
    } else {
      EXPECT_EQ(1u, code);
      EXPECT_EQ("", output);
      EXPECT_EQ("progress=50.0\n", ReadTextFile(status));
    }
    // Nothing of the session ran.
    EXPECT_EQ(log.find("Start Extract File"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace vynpack
