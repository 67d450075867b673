#include "installer/stages/payload_stage.h"

#include <windows.h>

#include <string>
#include <vector>

#include "installer/stages/telemetry.h"
#include "installer/stages/install_stages_test_support.h"
#include "util/testdata/test_support.h"

namespace stages {
namespace {

using testing::DemoPath;
using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::TreeManifest;

class PayloadStageTest : public testing::InstallStageTest {};

BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR param) {
  *reinterpret_cast<WORD*>(param) = found;
  return FALSE;
}

// Replaces the payload resource of the installer copy |exe| by |archive|'s
// bytes (in the language the build gave it, or a second copy is added).
bool ReplacePayload(const std::wstring& exe, const std::wstring& archive) {
  std::string bytes = ReadTextFile(archive);
  WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  if (HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    ::EnumResourceLanguagesW(module, L"APP", L"BIGVYNLITE", FirstLanguage,
                             reinterpret_cast<LONG_PTR>(&language));
    ::FreeLibrary(module);
  }
  HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
  if (!update) return false;
  if (!::UpdateResourceW(update, L"APP", L"BIGVYNLITE", language,
                         bytes.data(), DWORD(bytes.size()))) {
    ::EndUpdateResourceW(update, TRUE);
    return false;
  }
  return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

// Every file below |folder| (recursively).
std::vector<std::wstring> FilesBelow(const std::wstring& folder) {
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::wstring& inner : FilesBelow(path)) files.push_back(inner);
    } else {
      files.push_back(path);
    }
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return files;
}

// The embedded payload, decoded by the built-in decoder straight from
// VynPack.exe's resource, gives exactly the tree 7-Zip packed; nothing is
// written for it, and the clean-up takes the protected folder away.
TEST_F(PayloadStageTest, EmbeddedPayloadInstallsByteExact) {
  PrepareFiles(state_, services_, hooks_);
  EXPECT_TRUE(state_.payload_written);
  EXPECT_TRUE(state_.file_init_done);
  EXPECT_TRUE(Logged("File Init end"));
  const std::wstring held = state_.protected_work->Path();
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(0u, state_.payload_file.rfind(held + L"\\VynInsPack", 0));
  EXPECT_FALSE(Exists(state_.payload_file));
  EXPECT_EQ(FilesBelow(settings_.local_app_data_folder), std::vector<std::wstring>());

  ExtractionOutcome outcome = ExtractPayload(state_, services_, hooks_);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(0, outcome.builtin_result);
  EXPECT_TRUE(state_.extraction_done);
  EXPECT_FALSE(Logged("once again"));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));

  CleanWorkFiles(state_.protected_work, state_.work_folder);
  EXPECT_FALSE(Exists(held));
  EXPECT_FALSE(Exists(state_.work_folder));
}

// Between the main screen and the install click another program of the
// user overwrites, or renames away and replaces, every file the installer
// wrote under local application data with its own 7z (here the disk image
// archive, whose tree is not the product's): the installation still holds
// only the product's tree, because the payload never passes through a file.
TEST_F(PayloadStageTest, FilesSwappedUnderLocalAppDataDoNotReachTheDecoder) {
  const std::string hostile = ReadTextFile(DemoPath(L"payload\\bin\\base7-disk"));
  ASSERT_FALSE(hostile.empty());
  for (bool rename_away : {false, true}) {
    SCOPED_TRACE(rename_away ? "renamed away and replaced" : "overwritten");
    SessionState state;
    const std::wstring install = temp_.Join(rename_away ? L"Renamed\\Vyn" : L"Overwritten\\Vyn");
    settings_.install_folder = install;
    PrepareFiles(state, services_, hooks_);
    for (const std::wstring& file : FilesBelow(settings_.local_app_data_folder)) {
      if (rename_away) {
        ASSERT_TRUE(::MoveFileW(file.c_str(), (file + L".away").c_str()));
      }
      ASSERT_TRUE(util::testing::WriteTextFile(file, hostile));
    }
    ASSERT_TRUE(ExtractPayload(state, services_, hooks_).success) << LogText();
    EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(install));
    CleanWorkFiles(state.protected_work, state.work_folder);
  }
}

// BZip2 is refused by the built-in decoder (4); the carried 7-Zip tool,
// written (unpacked) from the "UN7ZA" resource into the protected work
// folder, installs it.
TEST_F(PayloadStageTest, RefusedPayloadInstallsThroughTheCarriedTool) {
  state_.file_init_done = true;
  ExtractionOutcome outcome =
      ExtractArchiveAsPayload(state_, services_, DemoPath(L"demo_payload_bzip2.7z"), hooks_);
  EXPECT_TRUE(outcome.success) << LogText();
  EXPECT_EQ(4, outcome.builtin_result);
  EXPECT_TRUE(Logged("Un7z failed:4, once again!"));
  EXPECT_TRUE(state_.protected_work->Holds(settings_.payload_tool_path)) << settings_.payload_tool_path;
  EXPECT_EQ(ReadTextFile(util::testing::SiblingPath(L"7za.exe")),
            ReadTextFile(settings_.payload_tool_path));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));
}

// A payload resource the built-in decoder refuses reaches the carried tool
// as a file the protected work folder writes and holds.
TEST_F(PayloadStageTest, RefusedResourceIsHandedToTheToolThroughTheProtectedFolder) {
  const std::wstring copy = temp_.Join(L"VynPack bzip2.exe");
  ASSERT_TRUE(::CopyFileW(util::testing::SiblingPath(L"VynPack.exe").c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(ReplacePayload(copy, DemoPath(L"demo_payload_bzip2.7z")));
  ResourceModule module(copy);
  hooks_.resource_module = module.get();
  hooks_.own_executable = copy;
  PrepareFiles(state_, services_, hooks_);
  ExtractionOutcome outcome = ExtractPayload(state_, services_, hooks_);
  EXPECT_TRUE(outcome.success) << LogText();
  EXPECT_EQ(4, outcome.builtin_result);
  EXPECT_TRUE(state_.protected_work->Holds(state_.payload_file)) << state_.payload_file;
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload_bzip2.7z")), ReadTextFile(state_.payload_file));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));
  CleanWorkFiles(state_.protected_work, state_.work_folder);
  EXPECT_FALSE(Exists(state_.payload_file));
}

// A 7za.exe in the user data folder (where earlier versions wrote the
// carried tool) that another program put there, and holds so that it cannot
// be rewritten, is never run: the tool is written anew into the protected
// work folder and started from there.
TEST_F(PayloadStageTest, AHostileToolInTheUserDataFolderIsNeverRun) {
  const std::wstring planted = settings_.user_data_folder + L"\\7za.exe";
  ASSERT_EQ(settings_.payload_tool_path, planted);  // where the settings point at first
  ASSERT_TRUE(::CopyFileW(util::testing::SiblingPath(L"uninst.exe").c_str(), planted.c_str(), FALSE));
  const std::wstring record = temp_.Join(L"hostile_ran.txt");
  SetStandin(L"7za", L"record", record);
  // Readable (and runnable), not writable, while the installer works.
  util::ScopedFileHandle holder(::CreateFileW(planted.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);

  state_.file_init_done = true;
  ExtractionOutcome outcome =
      ExtractArchiveAsPayload(state_, services_, DemoPath(L"demo_payload_bzip2.7z"), hooks_);
  EXPECT_TRUE(outcome.success) << LogText();
  EXPECT_FALSE(Exists(record)) << "the planted 7za.exe ran";
  EXPECT_TRUE(state_.protected_work->Holds(settings_.payload_tool_path));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));
}

// A held-open file of the earlier installation fails the extraction: its
// old copy would otherwise stay in the new installation behind a success.
// The log names it; an own program's lock is logged with the tool's output.
TEST_F(PayloadStageTest, LockedFilesFailTheExtraction) {
  InstallDemoTree();
  state_.file_init_done = true;
  std::wstring other = settings_.install_folder + L"\\bin\\language.ini";
  util::ScopedHandle locker = util::testing::StartLockingChild(other);
  ExtractionOutcome outcome =
      ExtractArchiveAsPayload(state_, services_, DemoPath(L"demo_payload_bzip2.7z"), hooks_);
  util::testing::EndChild(locker);
  EXPECT_FALSE(outcome.success) << LogText();
  EXPECT_TRUE(Logged("Can not delete:language.ini")) << LogText();
  EXPECT_TRUE(state_.extraction_failed);

  state_.extraction_failed = false;
  std::wstring own = settings_.install_folder + L"\\bin\\Vyn.exe";
  locker = util::testing::StartLockingChild(own);
  outcome = ExtractArchiveAsPayload(state_, services_, DemoPath(L"demo_payload_bzip2.7z"), hooks_);
  util::testing::EndChild(locker);
  EXPECT_FALSE(outcome.success) << LogText();
  EXPECT_TRUE(Logged("err output:")) << LogText();
  EXPECT_TRUE(state_.extraction_failed);
}

// An executable without the payload resource (the payload-free installer,
// which carries the tools): 22, with the flags the failure code needs. The last retry unpacks the payload the installer's own
// executable carries; an executable without one fails the extraction.
TEST_F(PayloadStageTest, MissingPayloadGives22AndTheOwnExecutableRetry) {
  ResourceModule without(util::testing::SiblingPath(L"VynPackBare.exe"));
  hooks_.resource_module = without.get();
  PrepareFiles(state_, services_, hooks_);
  EXPECT_FALSE(state_.payload_written);
  ExtractionOutcome outcome = ExtractPayload(state_, services_, hooks_);
  EXPECT_TRUE(outcome.success) << LogText();
  EXPECT_EQ(22, outcome.builtin_result);
  EXPECT_FALSE(state_.payload_file_present);
  EXPECT_TRUE(Logged("is not exist"));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));

  hooks_.own_executable = util::testing::SiblingPath(L"vyn_test_child.exe");
  outcome = ExtractPayload(state_, services_, hooks_);
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(state_.extraction_failed);
  EXPECT_EQ("16053", ExtractionCodeText(outcome.builtin_result, state_.payload_written,
                                        state_.payload_file_present));
  CleanWorkFiles(state_.protected_work, state_.work_folder);
}

TEST_F(PayloadStageTest, DiskImageUnpacksAndKeepDataStartsFresh) {
  InstallDemoTree();
  std::wstring folder = settings_.install_folder + L"\\bin\\data\\base7";
  ExtractDiskImage(state_, services_, hooks_);
  EXPECT_TRUE(Exists(folder + L"\\base7-disk1.vmdk")) << LogText();
  EXPECT_TRUE(Exists(folder + L"\\base7-disk2.vmdk"));
  EXPECT_TRUE(Logged("Un7z end"));

  ASSERT_TRUE(util::testing::WriteTextFile(folder + L"\\stale.bin", "old"));
  state_.keep_data = true;
  ExtractDiskImage(state_, services_, hooks_);
  EXPECT_TRUE(Logged("User click  save old data"));
  EXPECT_FALSE(Exists(folder + L"\\stale.bin"));
  EXPECT_TRUE(Exists(folder + L"\\base7-disk1.vmdk"));
  EXPECT_FALSE(state_.disk_image_failed);
}

// A disk image that cannot be unpacked is remembered: the installation goes
// on but cannot end as a success.
TEST_F(PayloadStageTest, DiskImageFailureIsRemembered) {
  InstallDemoTree();
  ASSERT_TRUE(::DeleteFileW((settings_.install_folder + L"\\bin\\base7-disk").c_str()));
  ExtractDiskImage(state_, services_, hooks_);
  EXPECT_TRUE(state_.disk_image_failed);
  EXPECT_TRUE(Logged("unzip disk failed:")) << LogText();
  EXPECT_TRUE(Logged("Un7z end"));
}

// The disk image is unpacked by the carried tool from the protected work
// folder: the install folder's bin\7za.exe (users may modify that folder)
// is never run, whatever stands there.
TEST_F(PayloadStageTest, DiskImageNeverRunsTheInstallFoldersTool) {
  InstallDemoTree();
  const std::wstring planted = settings_.install_folder + L"\\bin\\7za.exe";
  ASSERT_TRUE(::CopyFileW(util::testing::SiblingPath(L"uninst.exe").c_str(), planted.c_str(), FALSE));
  const std::wstring record = temp_.Join(L"hostile_ran.txt");
  SetStandin(L"7za", L"record", record);
  ExtractDiskImage(state_, services_, hooks_);
  EXPECT_FALSE(Exists(record)) << "bin\\7za.exe ran";
  EXPECT_FALSE(state_.disk_image_failed) << LogText();
  EXPECT_TRUE(Exists(settings_.install_folder + L"\\bin\\data\\base7\\base7-disk1.vmdk"));
  EXPECT_TRUE(state_.protected_work->Holds(settings_.payload_tool_path));
}

}  // namespace
}  // namespace stages
