#include "installer/archive_tool.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "app/install_settings.h"
#include "installer/stage_log.h"
#include "installer/tool_runner.h"
#include "util/lzma_file.h"
#include "util/process_util.h"
#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace installer {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::SiblingPath;
using util::testing::WriteTextFile;

TEST(ArchiveToolTest, CommandLinesQuoteEveryPath) {
  EXPECT_EQ(ExtractCommandLine(L"C:\\U D\\7za.exe", L"C:\\a b\\p.7z", L"C:\\Program Files\\Vyn"),
            L"\"C:\\U D\\7za.exe\" x -y \"C:\\a b\\p.7z\" -o\"C:\\Program Files\\Vyn\" -r");
  EXPECT_EQ(RenameCommandLine(L"C:\\t\\7za.exe", L"C:\\V y\\bin\\base-disk.7z",
                              {{L"base-disk1.vmdk", L"base4-disk1.vmdk"},
                               {L"base-disk2.vmdk", L"base4-disk2.vmdk"}}),
            L"\"C:\\t\\7za.exe\" rn \"C:\\V y\\bin\\base-disk.7z\" base-disk1.vmdk "
            L"base4-disk1.vmdk base-disk2.vmdk base4-disk2.vmdk");
  // An entry name with a blank stays one argument.
  EXPECT_EQ(RenameCommandLine(L"t", L"a", {{L"old name", L"new"}}), L"\"t\" rn \"a\" \"old name\" new");
  EXPECT_EQ(ProbeCommandLine(L"C:\\Users\\x y\\CheckGLVersion.exe"),
            L"\"C:\\Users\\x y\\CheckGLVersion.exe\" ");
}

TEST(ArchiveToolTest, ProbeVerdict) {
  struct Case {
    bool ran;
    unsigned long exit_code;
    const char* output;
    bool passes;
    int major;
  } cases[] = {
      {true, 0, "3.1 Mesa 22.3.6\n", true, 3},
      {true, 0, "4.5 (Compatibility Profile) Mesa 22.3.6\n", true, 4},
      {true, 0, "2.1", true, 2},
      {true, 0, "1.4 Microsoft", false, 1},  // only OpenGL 1.x is refused
      {true, 0, "", false, 0},
      {true, 0, "no version", false, 0},
      {true, 3, "no OpenGL context", true, -1},  // a probe that fails does not refuse the machine
      {false, 0, "", true, -1},                  // nor does one that cannot run
  };
  for (const Case& c : cases) {
    ProbeVerdict v = ReadProbeVerdict(c.ran, c.exit_code, c.output);
    EXPECT_EQ(v.passes, c.passes) << c.output;
    EXPECT_EQ(v.major, c.major) << c.output;
  }
}

// The carried 7za.exe under Wine, both ways of running it.
class ArchiveToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = SiblingPath(L"7za.exe");
    ASSERT_TRUE(Exists(tool_));
    source_ = temp_.Join(L"source dir");
    ASSERT_TRUE(::CreateDirectoryW(source_.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((source_ + L"\\sub").c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(source_ + L"\\base-disk1.vmdk", "disk one"));
    ASSERT_TRUE(WriteTextFile(source_ + L"\\sub\\note.txt", "a note"));
    archive_ = temp_.Join(L"pay load.7z");
    uint32_t code = 1;
    std::string out, err;
    ASSERT_TRUE(util::RunHiddenCaptured(L"\"" + tool_ + L"\" a \"" + archive_ + L"\" \"" + source_ +
                                            L"\\*\"",
                                        60000, &code, &out, &err));
    ASSERT_EQ(code, 0u) << out << err;
    old_sink_ = SetStageLogSink(&Collect);
    lines_.clear();
  }
  void TearDown() override { SetStageLogSink(old_sink_); }

  static void Collect(LogWhen, const char*, int, const std::string& text) { lines_.push_back(text); }

  util::testing::ScopedTempDir temp_;
  std::wstring tool_, source_, archive_;
  StageLogSink old_sink_ = nullptr;
  static std::vector<std::string> lines_;
};
std::vector<std::string> ArchiveToolRunTest::lines_;

TEST_F(ArchiveToolRunTest, CapturedExtractionUnpacksIntoAFolderWithBlanks) {
  const std::wstring target = temp_.Join(L"Program Files\\Vyn");
  uint32_t code = 99;
  std::string output;
  ASSERT_TRUE(ExtractArchiveCaptured(tool_, archive_, target, kExtractTimeoutMs, &code, &output));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadTextFile(target + L"\\base-disk1.vmdk"), "disk one");
  EXPECT_EQ(ReadTextFile(target + L"\\sub\\note.txt"), "a note");

  EXPECT_FALSE(ExtractArchiveCaptured(tool_, temp_.Join(L"missing.7z"), target));
}

// A target named with its closing backslash (as a drive root always is)
// reaches 7-Zip as that folder, both ways of running it.
TEST_F(ArchiveToolRunTest, TargetEndingInABackslash) {
  EXPECT_EQ(ExtractCommandLine(L"C:\\t\\7za.exe", L"C:\\p.7z", L"D:\\"),
            L"\"C:\\t\\7za.exe\" x -y \"C:\\p.7z\" -o\"D:\\\\\" -r");
  const std::wstring captured = temp_.Join(L"captured out\\");
  ASSERT_TRUE(ExtractArchiveCaptured(tool_, archive_, captured));
  EXPECT_EQ(ReadTextFile(captured + L"base-disk1.vmdk"), "disk one");
  EXPECT_EQ(ReadTextFile(captured + L"sub\\note.txt"), "a note");
  const std::wstring direct = temp_.Join(L"direct out\\");
  ASSERT_TRUE(RunToolDirect(ExtractCommandLine(tool_, archive_, direct), kDirectExtractSteps));
  EXPECT_EQ(ReadTextFile(direct + L"base-disk1.vmdk"), "disk one");
}

// The tool as the installer runs it: a copy its protected work folder holds.
std::wstring CarriedCopy(util::ProtectedWorkFolder& folder, const std::wstring& tool) {
  const std::string bytes = ReadTextFile(tool);
  return folder.WriteNewFile(L"7za.exe", bytes.data(), bytes.size());
}

TEST_F(ArchiveToolRunTest, DirectRenameThenDirectExtraction) {
  util::ProtectedWorkFolder folder(temp_.path());
  const std::wstring carried_copy = CarriedCopy(folder, tool_);
  ASSERT_FALSE(carried_copy.empty());
  int quits = 0;
  DirectToolRun run{carried_copy, &folder, [&quits] { ++quits; }};

  ASSERT_TRUE(RenameInArchiveDirect(run, archive_, {{L"base-disk1.vmdk", L"base4-disk1.vmdk"}}));
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(Exists(carried_copy));  // only an extraction removes the carried copy

  const std::wstring target = temp_.Join(L"out dir");
  ASSERT_TRUE(ExtractArchiveDirect(run, archive_, target));
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(ReadTextFile(target + L"\\base4-disk1.vmdk"), "disk one");
  EXPECT_FALSE(Exists(target + L"\\base-disk1.vmdk"));
  EXPECT_FALSE(Exists(carried_copy));
  EXPECT_EQ(lines_.back(), "get exit code is 0");
}

// As the installer wires it: afterwards the product's own running "7za.exe"
// (here a lingering stand-in under that name) is ended through the quit tool
// and the carried copy is deleted, through the folder that holds it; a
// 7za.exe in the user data folder is neither run nor touched.
TEST_F(ArchiveToolRunTest, DirectExtractionEndsTheProductsLingeringToolsAndDeletesTheCopy) {
  app::InstallSettings settings;
  settings.install_folder = temp_.Join(L"Program Files\\Vyn");
  settings.product_folder_word = L"Vyn";
  settings.is_64bit_system = true;
  settings.user_data_folder = temp_.Join(L"UserData");
  const std::wstring bin = settings.install_folder + L"\\bin";
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, bin.c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_TRUE(::CreateDirectoryW(settings.user_data_folder.c_str(), nullptr));
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"vtquit64.exe").c_str(), (bin + L"\\vtquit64.exe").c_str(),
                          FALSE));
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"uninst.exe").c_str(), (bin + L"\\7za.exe").c_str(), FALSE));
  const std::wstring planted = settings.user_data_folder + L"\\7za.exe";
  ASSERT_TRUE(WriteTextFile(planted, "not a program"));
  util::ProtectedWorkFolder folder(temp_.path());
  const std::wstring copy = CarriedCopy(folder, tool_);
  settings.payload_tool_path = copy;

  ::SetEnvironmentVariableW(L"VYN_STANDIN_7ZA_RUN_MS", L"60000");
  util::ScopedHandle lingering = util::testing::StartProgram(L"\"" + bin + L"\\7za.exe\"");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_7ZA_RUN_MS", nullptr);
  ASSERT_TRUE(lingering);
  ASSERT_EQ(::WaitForSingleObject(lingering.get(), 200), DWORD(WAIT_TIMEOUT));

  ASSERT_TRUE(ExtractArchiveDirect(MakeDirectToolRun(settings, folder), archive_, temp_.Join(L"out")));
  EXPECT_EQ(ReadTextFile(temp_.Join(L"out\\base-disk1.vmdk")), "disk one");
  EXPECT_EQ(::WaitForSingleObject(lingering.get(), 5000), DWORD(WAIT_OBJECT_0));
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(ReadTextFile(planted), "not a program");
  util::testing::EndChild(lingering);
}

TEST_F(ArchiveToolRunTest, DirectRunFailures) {
  // A failed extraction reports the tool's code.
  unsigned long code = 0;
  EXPECT_FALSE(RunToolDirect(ExtractCommandLine(tool_, temp_.Join(L"missing.7z"), temp_.Join(L"x")),
                             kDirectExtractSteps, kDirectRunStepMs, &code));
  EXPECT_NE(code, 0u);

  // A tool that outlives its steps, writing all the while, fails, is logged
  // and is gone when the call returns: nothing writes its output any more.
  const std::wstring name = L"scribbler_" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"vyn_test_child.exe").c_str(), temp_.Join(name).c_str(), FALSE));
  const std::wstring scribbled = temp_.Join(L"scribbled.txt");
  lines_.clear();
  EXPECT_FALSE(RunToolDirect(L"\"" + temp_.Join(name) + L"\" scribble \"" + scribbled + L"\"", 2, 100,
                             &code));
  EXPECT_EQ(code, static_cast<unsigned long>(STILL_ACTIVE));
  ASSERT_GE(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "7za timeout!");
  EXPECT_EQ(lines_[1], "get exit code is 259");
  EXPECT_TRUE(util::FindProcessesByName(name).empty());
  const std::string written = ReadTextFile(scribbled);
  ::Sleep(200);
  EXPECT_EQ(ReadTextFile(scribbled), written);

  // A program that cannot start.
  lines_.clear();
  EXPECT_FALSE(RunToolDirect(L"\"" + temp_.Join(L"none.exe") + L"\" x", 2, 100, &code));
  EXPECT_EQ(lines_, std::vector<std::string>{"CreateProcess 7za failed!"});
}

TEST_F(ArchiveToolRunTest, DirectRunDrainsATalkativeTool) {
  // 4 MB on each stream: far more than a pipe holds. Undrained, the child
  // would block until the limit of 10 steps.
  unsigned long code = 1;
  EXPECT_TRUE(RunToolDirect(util::testing::ChildCommand(L"flood 4000000 0"), 10, 800, &code));
  EXPECT_EQ(code, 0u);
}

TEST(GraphicsProbeTest, PrintsTheVersionWithADisplay) {
  char display[256] = {};
  if (!::GetEnvironmentVariableA("DISPLAY", display, sizeof(display)))
    GTEST_SKIP() << "no X display";
  // Wine starts its desktop process for the first window of a session, and
  // that process keeps the standard handles of the program that caused it.
  // A first run without handles leaves the captured run's pipes to the probe.
  uint32_t ignored = 0;
  (void)util::RunHiddenPolled(ProbeCommandLine(SiblingPath(L"CheckGLVersion64.exe")), 100,
                              &ignored, 300);
  std::string output;
  ProbeVerdict v = RunGraphicsProbe(SiblingPath(L"CheckGLVersion64.exe"), &output);
  EXPECT_TRUE(v.passes) << output;
  EXPECT_GE(v.major, 2) << output;
  EXPECT_NE(output.find("Mesa"), std::string::npos) << output;
}

// The embedded programs, unpacked, are the very files built beside the tests,
// and packing really makes them smaller (what keeps the installer small).
TEST(CarriedToolsTest, VynPackCarriesSevenZipAndBothProbes) {
  util::ScopedModule vynpack(::LoadLibraryExW(SiblingPath(L"VynPack.exe").c_str(), nullptr,
                                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(vynpack);
  const std::pair<const wchar_t*, const wchar_t*> carried[] = {
      {L"UN7ZA", L"7za.exe"},
      {L"OPENGLTOOL64", L"CheckGLVersion64.exe"},
      {L"OPENGLTOOL32", L"CheckGLVersion32.exe"},
  };
  for (const auto& [name, file] : carried) {
    HRSRC found = ::FindResourceW(vynpack.get(), name, L"APP");
    ASSERT_NE(found, nullptr) << util::WideToUtf8(name);
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(vynpack.get(), found)));
    const DWORD packed_size = ::SizeofResource(vynpack.get(), found);
    std::string embedded;
    ASSERT_TRUE(util::UnpackLzmaFile(reinterpret_cast<const uint8_t*>(bytes), packed_size,
                                     &embedded))
        << util::WideToUtf8(name);
    const std::string built = ReadTextFile(SiblingPath(file));
    EXPECT_EQ(embedded, built) << util::WideToUtf8(name);
    EXPECT_LT(packed_size, built.size() / 2) << util::WideToUtf8(name);
  }
}

}  // namespace
}  // namespace installer
