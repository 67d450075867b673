#include "installer/stages/payload_stage.h"

#include <windows.h>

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

// The embedded payload, written from VynPack.exe's resources and unpacked by
// the built-in decoder, gives exactly the tree 7-Zip packed.
TEST_F(PayloadStageTest, EmbeddedPayloadInstallsByteExact) {
  PrepareFiles(state_, services_, hooks_);
  EXPECT_TRUE(state_.payload_written);
  EXPECT_TRUE(state_.file_init_done);
  EXPECT_TRUE(Logged("File Init end"));
  EXPECT_EQ(0u, state_.payload_file.rfind(settings_.local_app_data_folder + L"\\VynInsPackFileder\\VynInsPack", 0));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.7z")), ReadTextFile(state_.payload_file));

  ExtractionOutcome outcome = ExtractPayload(state_, services_, hooks_);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(0, outcome.builtin_result);
  EXPECT_TRUE(state_.extraction_done);
  EXPECT_FALSE(Logged("once again"));
  EXPECT_EQ(ReadTextFile(DemoPath(L"demo_payload.manifest")), TreeManifest(settings_.install_folder));

  CleanWorkFiles(state_.payload_file, state_.work_folder);
  EXPECT_FALSE(Exists(state_.payload_file));
  EXPECT_FALSE(Exists(state_.work_folder));
}

// BZip2 is refused by the built-in decoder (4); the carried 7-Zip tool,
// written (unpacked) from the "UN7ZA" resource, installs it.
TEST_F(PayloadStageTest, RefusedPayloadInstallsThroughTheCarriedTool) {
  state_.file_init_done = true;
  ExtractionOutcome outcome =
      ExtractArchiveAsPayload(state_, services_, DemoPath(L"demo_payload_bzip2.7z"), hooks_);
  EXPECT_TRUE(outcome.success) << LogText();
  EXPECT_EQ(4, outcome.builtin_result);
  EXPECT_TRUE(Logged("Un7z failed:4, once again!"));
  EXPECT_EQ(ReadTextFile(util::testing::SiblingPath(L"7za.exe")),
            ReadTextFile(settings_.payload_tool_path));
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

// A payload file that is gone: 22, with the flags the failure code needs.
// The last retry unpacks the installer's own executable, which carries the
// payload; an executable without one fails the extraction.
TEST_F(PayloadStageTest, MissingPayloadGives22AndTheOwnExecutableRetry) {
  PrepareFiles(state_, services_, hooks_);
  ASSERT_TRUE(::DeleteFileW(state_.payload_file.c_str()));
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
  EXPECT_EQ("16052", ExtractionCodeText(outcome.builtin_result, state_.payload_written,
                                        state_.payload_file_present));
  CleanWorkFiles(state_.payload_file, state_.work_folder);
}

TEST_F(PayloadStageTest, DiskImageUnpacksAndKeepDataStartsFresh) {
  InstallDemoTree();
  std::wstring folder = settings_.install_folder + L"\\bin\\data\\base7";
  ExtractDiskImage(state_, services_);
  EXPECT_TRUE(Exists(folder + L"\\base7-disk1.vmdk")) << LogText();
  EXPECT_TRUE(Exists(folder + L"\\base7-disk2.vmdk"));
  EXPECT_TRUE(Logged("Un7z end"));

  ASSERT_TRUE(util::testing::WriteTextFile(folder + L"\\stale.bin", "old"));
  state_.keep_data = true;
  ExtractDiskImage(state_, services_);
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
  ExtractDiskImage(state_, services_);
  EXPECT_TRUE(state_.disk_image_failed);
  EXPECT_TRUE(Logged("unzip disk failed:")) << LogText();
  EXPECT_TRUE(Logged("Un7z end"));
}

}  // namespace
}  // namespace stages
