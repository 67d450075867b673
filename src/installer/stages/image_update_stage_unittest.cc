#include "installer/stages/image_update_stage.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "app/config_file.h"
#include "installer/stages/install_stages_test_support.h"
#include "installer/stages/payload_stage.h"
#include "net/api/api_settings.h"
#include "standins/api_server/api_standin_client.h"
#include "util/file_util.h"
#include "util/md5.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using testing::DemoPath;
using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::TreeManifest;
using util::testing::WriteTextFile;

// The update as the image list offers it, and the demo payload's image as
// installed: instance "Vyn" of generation 7 (with its data disk) and "Vyn_1"
// of generation 5.
class ImageUpdateTest : public testing::InstallStageTest {
 protected:
  void SetUp() override {
    const standin::ApiStandin& standin = standin::ApiStandin::Get();
    ASSERT_TRUE(standin.ok());
    saved_settings_ = app::GetInstallSettings();
    saved_base_ = net::ApiBaseUrl();
    app::InstallSettings& s = app::GetInstallSettings();
    standin::UseDemoCredentials(s);
    s.mac_address = "00:1A:2B:3C:4D:5E";
    s.installer_version = "7.0.6.2000";
    tag_ = standin::UniqueTag();
    net::SetApiBaseUrl(standin.HttpBase("tag=" + tag_));

    InstallDemoTree();
    ExtractDiskImage(state_, services_, hooks_);
    old_image_ = TreeManifest(Image());
    ASSERT_NE(std::string::npos, old_image_.find("base7-disk1.vmdk"));
    old_archive_ = ReadTextFile(Archive());
    update_ = ReadTextFile(DemoPath(L"base7-disk-update"));
    ASSERT_FALSE(update_.empty());
    update_md5_ = util::Md5Digest(update_.data(), update_.size()).HexDigest();
    ASSERT_TRUE(standin.WriteServedFile("rom_" + tag_, update_));

    std::wstring store = settings_.install_folder + L"\\bin\\BigvynVMS";
    ASSERT_TRUE(util::CreateDirectoryTree((store + L"\\Vyn\\").c_str()));
    ASSERT_TRUE(util::CreateDirectoryTree((store + L"\\Vyn_1\\").c_str()));
    ASSERT_TRUE(WriteTextFile(store + L"\\Vyn\\Vyn-disk2.vmdk", "user data"));
    ASSERT_TRUE(WriteTextFile(store + L"\\Vyn\\Vyn.vbox", "machine"));
    ASSERT_TRUE(WriteTextFile(settings_.user_data_folder + L"\\conf.ini", "[setting]\r\nsystem_type=7\r\n"));
    ASSERT_TRUE(WriteTextFile(settings_.user_data_folder + L"\\clone_Vyn_1_conf.ini",
                              "[setting]\r\nsystem_type=5\r\n"));
  }

  void TearDown() override {
    ::DeleteFileW(standin::ApiStandin::Get().ServedFilePath("romsurl.json").c_str());
    app::GetInstallSettings() = saved_settings_;
    net::SetApiBaseUrl(saved_base_);
  }

  std::wstring Image() const { return settings_.install_folder + L"\\bin\\data\\base7"; }
  std::wstring Archive() const { return settings_.install_folder + L"\\bin\\base7-disk"; }
  std::wstring Conf() const { return settings_.user_data_folder + L"\\download_conf.ini"; }
  std::wstring Temp() const { return settings_.user_data_folder + L"\\rom_update\\base7-disk_temp"; }

  void SetLocalMd5(const std::string& md5) {
    ASSERT_TRUE(WriteTextFile(Conf(), "[setting]\r\nmd5_7=" + md5 + "\r\n"));
  }
  std::string LocalMd5() {
    return services_.config_files->ReadString("setting", "md5_7", util::WideToAnsi(Conf()).c_str());
  }
  // The image list the stand-in answers with: one entry per line given.
  void SetList(const std::string& entries) {
    ASSERT_TRUE(standin::ApiStandin::Get().WriteServedFile("romsurl.json", "[" + entries + "]"));
  }
  std::string Entry(const std::string& version, int64_t size, const std::string& md5,
                    const std::string& switches = "") {
    std::string url = standin::ApiStandin::Get().HttpUrl(
        "/files/rom_" + tag_, "tag=" + tag_ + (switches.empty() ? "" : "," + switches));
    return "{\"version\":\"" + version + "\",\"size\":" + std::to_string(size) + ",\"md5\":\"" + md5 +
           "\",\"url\":\"" + url + "\"}";
  }
  size_t FileRequests() {
    size_t count = 0;
    for (const Json::Value& r : standin::ApiStandin::Get().Requests(tag_)) {
      if (r["path"].asString().find("/files/") != std::string::npos) ++count;
    }
    return count;
  }
  void ExpectOldImageKept() {
    EXPECT_EQ(old_image_, TreeManifest(Image()));
    EXPECT_EQ(old_archive_, ReadTextFile(Archive()));
    EXPECT_TRUE(Exists(settings_.install_folder + L"\\bin\\BigvynVMS\\Vyn\\Vyn.vbox"));
  }

  std::string tag_;
  std::string old_image_;
  std::string old_archive_;
  std::string update_;
  std::string update_md5_;
  app::InstallSettings saved_settings_;
  std::string saved_base_;
};

TEST_F(ImageUpdateTest, NoDownloadWithoutADifferingChecksum) {
  SetList(Entry("7.1.2", update_.size(), update_md5_));
  // No download_conf.ini: the local checksum is empty.
  CheckImageUpdate(state_, services_);
  EXPECT_TRUE(Logged("check md5 failed.")) << LogText();
  // The same checksum as the server's.
  SetLocalMd5(update_md5_);
  CheckImageUpdate(state_, services_);
  // No entry for 7.1.2.
  SetLocalMd5("0123456789abcdef0123456789abcdef");
  SetList(Entry("5.1.1", update_.size(), update_md5_));
  CheckImageUpdate(state_, services_);
  // An entry of size 0.
  SetList(Entry("7.1.2", 0, update_md5_));
  CheckImageUpdate(state_, services_);
  EXPECT_TRUE(Logged("download android info is not exist.")) << LogText();
  EXPECT_EQ(0u, FileRequests());
  ExpectOldImageKept();
  // An image version without a generation never asks the API.
  settings_.image_version = "4";
  CheckImageUpdate(state_, services_);
  EXPECT_TRUE(Logged("get def android ver failed."));
}

// A download that is not the image the list names (wrong MD5), or that
// comes up short, leaves the old image and checksum as they were.
TEST_F(ImageUpdateTest, WrongOrShortDownloadKeepsTheOldImage) {
  SetLocalMd5("0123456789abcdef0123456789abcdef");
  SetList(Entry("7.1.2", update_.size(), "ffffffffffffffffffffffffffffffff"));
  CheckImageUpdate(state_, services_);
  EXPECT_EQ(1u, FileRequests()) << LogText();
  EXPECT_TRUE(Logged("new rom check failed")) << LogText();
  ExpectOldImageKept();
  EXPECT_EQ("0123456789abcdef0123456789abcdef", LocalMd5());
  EXPECT_FALSE(Exists(Temp()));

  SetList(Entry("7.1.2", update_.size() + 10, update_md5_));
  CheckImageUpdate(state_, services_);
  EXPECT_TRUE(Logged("download android failed,exit code is:")) << LogText();
  ExpectOldImageKept();
  EXPECT_EQ("0123456789abcdef0123456789abcdef", LocalMd5());
}

// Addresses that would end their quoted value on the downloader's command
// line (or are no web address) are refused before anything starts: no
// request, nothing written where the address points, the old image kept.
TEST_F(ImageUpdateTest, HostileAddressIsRefused) {
  SetLocalMd5("0123456789abcdef0123456789abcdef");
  const std::string planted = util::WideToUtf8(settings_.user_data_folder + L"\\planted.dll");
  const std::string url = standin::ApiStandin::Get().HttpUrl("/files/rom_" + tag_, "tag=" + tag_);
  const std::string hostile[] = {
      url + "\" -downloadpath:" + planted + " -size:5 z",
      url + " -downloadpath:" + planted,
      url + "\\",
      "file:///" + planted,
  };
  auto json_text = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  };
  for (const std::string& address : hostile) {
    SCOPED_TRACE(address);
    SetList("{\"version\":\"7.1.2\",\"size\":" + std::to_string(update_.size()) + ",\"md5\":\"" +
            update_md5_ + "\",\"url\":\"" + json_text(address) + "\"}");
    CheckImageUpdate(state_, services_);
    EXPECT_TRUE(Logged("download address refused:" + address)) << LogText();
    EXPECT_FALSE(Exists(util::Utf8ToWide(planted)));
    EXPECT_FALSE(Exists(Temp()));
  }
  EXPECT_EQ(0u, FileRequests());
  ExpectOldImageKept();
  EXPECT_EQ("0123456789abcdef0123456789abcdef", LocalMd5());
}

// ApplyImage over a download already in place, with its file steps wrapped
// so that one of them fails.
class ApplyImageTest : public ImageUpdateTest {
 protected:
  void SetUp() override {
    ImageUpdateTest::SetUp();
    if (HasFatalFailure()) return;
    SetLocalMd5("0123456789abcdef0123456789abcdef");
    staging_ = temp_.Join(L"staging");
    ASSERT_TRUE(::CreateDirectoryW(staging_.c_str(), nullptr));
    entry_ = {"7.1.2", static_cast<int64_t>(update_.size()), update_md5_, "http://unused/"};
  }
  void PutDownload(const std::string& bytes) {
    ASSERT_TRUE(util::CreateDirectoryTree(Temp().c_str()));
    ASSERT_TRUE(WriteTextFile(Temp(), bytes));
  }
  ImageApplySteps Steps() {
    ImageApplySteps steps = RealImageApplySteps(services_);
    steps.staging_parent = staging_;
    return steps;
  }
  // Nothing half-done is left: no ".new" or ".old" beside the image, no
  // protected copy, an empty download folder.
  void ExpectNoLeftovers() {
    EXPECT_FALSE(Exists(Image() + L".new"));
    EXPECT_FALSE(Exists(Image() + L".old"));
    EXPECT_FALSE(Exists(Archive() + L".old"));
    EXPECT_EQ("", TreeManifest(staging_));
    EXPECT_FALSE(Exists(Temp()));
  }

  std::wstring staging_;
  ImageEntry entry_;
};

// Every step that can fail, and a roll-back whose first move back fails
// too: afterwards the old archive, image folder and md5_7 are still
// together. Then, with nothing failing, the same download goes in.
TEST_F(ApplyImageTest, AnyFailureKeepsTheOldImageWhole) {
  struct Case {
    const char* name;
    const char* step;  // "copy", "extract", "move" or "md5"
    int nth;           // which call of that step fails
    int failing_move_backs;
  } cases[] = {
      {"copy into the protected folder", "copy", 1, 0},
      {"extraction", "extract", 1, 0},
      {"old image folder aside", "move", 1, 0},
      {"new image folder in", "move", 2, 0},
      {"old archive aside", "move", 3, 0},
      {"new archive in", "move", 4, 0},
      {"md5_7 written", "md5", 1, 0},
      {"new archive in, first move back fails", "move", 4, 1},
      {"md5_7 written, first move back fails", "md5", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutDownload(update_);
    ImageApplySteps real = Steps();
    ImageApplySteps steps = real;
    int copies = 0, extracts = 0, moves = 0, md5s = 0, failing_back = c.failing_move_backs;
    bool failed = false;
    const std::string step = c.step;
    steps.copy = [&](const std::wstring& from, const std::wstring& to) {
      if (step == "copy" && ++copies == c.nth) return !(failed = true);
      return real.copy(from, to);
    };
    steps.extract = [&](const std::wstring& tool, const std::wstring& a, const std::wstring& f) {
      // A tool that fails part-way leaves a half-filled folder.
      if (step == "extract" && ++extracts == c.nth) {
        (void)util::CreateDirectoryTree((f + L"\\").c_str());
        (void)WriteTextFile(f + L"\\half.vmdk", "half");
        return !(failed = true);
      }
      return real.extract(tool, a, f);
    };
    steps.move = [&](const std::wstring& from, const std::wstring& to) {
      if (step == "move" && ++moves == c.nth) return !(failed = true);
      if (failed && failing_back > 0) {
        --failing_back;
        return false;
      }
      return real.move(from, to);
    };
    steps.write_md5 = [&](const std::wstring& conf, const std::wstring& key, const std::string& md5) {
      if (step == "md5" && ++md5s == c.nth) return !(failed = true);
      return real.write_md5(conf, key, md5);
    };
    EXPECT_FALSE(ApplyImage(state_, services_, Temp(), "7", entry_, steps));
    EXPECT_TRUE(failed) << "the step was never reached";
    EXPECT_EQ(0, failing_back) << "the roll-back never tried again";
    ExpectOldImageKept();
    EXPECT_EQ("0123456789abcdef0123456789abcdef", LocalMd5());
    ExpectNoLeftovers();
  }
  PutDownload(update_);
  EXPECT_TRUE(ApplyImage(state_, services_, Temp(), "7", entry_, Steps())) << LogText();
  EXPECT_EQ(update_, ReadTextFile(Archive()));
  EXPECT_EQ(update_md5_, LocalMd5());
  ExpectNoLeftovers();
}

// The download lies in the user's folder: a file swapped there after the
// copy is never used, and one swapped before it never passes the check.
TEST_F(ApplyImageTest, ChecksAndUsesTheProtectedCopy) {
  const std::string other = "not the image the list names";
  for (bool swap_before_copy : {true, false}) {
    SCOPED_TRACE(swap_before_copy ? "swapped before the copy" : "swapped after the copy");
    PutDownload(update_);
    ImageApplySteps real = Steps();
    ImageApplySteps steps = real;
    std::wstring staged;
    steps.copy = [&](const std::wstring& from, const std::wstring& to) {
      if (swap_before_copy) (void)WriteTextFile(from, other);
      bool copied = real.copy(from, to);
      if (!swap_before_copy) (void)WriteTextFile(from, other);
      staged = to;
      return copied;
    };
    bool applied = ApplyImage(state_, services_, Temp(), "7", entry_, steps);
    EXPECT_EQ(!swap_before_copy, applied) << LogText();
    EXPECT_EQ(0u, staged.find(staging_ + L"\\")) << "copied into the protected folder";
    if (applied) {
      EXPECT_EQ(update_, ReadTextFile(Archive()));
    } else {
      EXPECT_TRUE(Logged("new rom check failed")) << LogText();
      ExpectOldImageKept();
    }
    ExpectNoLeftovers();
  }
}

// A first try cut short leaves its part; the next one resumes it through
// bin\VynPack.exe, and the new image replaces the old one: md5_7 is the
// server's, the generation's instances are gone but their data disks stay.
TEST_F(ImageUpdateTest, ResumedDownloadReplacesTheImage) {
  SetLocalMd5("0123456789abcdef0123456789abcdef");
  SetList(Entry("7.1.2", update_.size(), update_md5_, "cut=20000"));
  CheckImageUpdate(state_, services_);
  EXPECT_TRUE(Logged("download android failed,exit code is:")) << LogText();
  EXPECT_EQ(update_.substr(0, 20000), ReadTextFile(Temp()));
  ExpectOldImageKept();

  SetList(Entry("7.1.2", update_.size(), update_md5_));
  CheckImageUpdate(state_, services_);
  std::vector<Json::Value> requests = standin::ApiStandin::Get().Requests(tag_);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ("bytes=20000-", requests.back()["headers"]["range"].asString());
  EXPECT_EQ(update_md5_, LocalMd5()) << LogText();
  EXPECT_EQ(update_, ReadTextFile(Archive()));
  // The update's manifest: its archive line, then the files it unpacks to.
  std::string expected = ReadTextFile(DemoPath(L"base7-disk-update.manifest"));
  std::string image = TreeManifest(Image());
  EXPECT_EQ(expected.substr(expected.find('\n') + 1), image);
  EXPECT_NE(old_image_, image);
  EXPECT_FALSE(Exists(Image() + L".new"));
  EXPECT_FALSE(Exists(Temp()));
  std::wstring store = settings_.install_folder + L"\\bin\\BigvynVMS";
  EXPECT_FALSE(Exists(store + L"\\Vyn\\Vyn.vbox"));
  EXPECT_TRUE(Exists(store + L"\\Vyn\\Vyn-disk2.vmdk"));
  EXPECT_TRUE(Exists(store + L"\\Vyn_1"));
}

}  // namespace
}  // namespace stages
