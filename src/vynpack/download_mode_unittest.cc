#include "vynpack/download_mode.h"

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "standins/api_server/api_standin_client.h"
#include "util/process_util.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace vynpack {
namespace {

using util::testing::ReadTextFile;
using util::testing::ScopedTempDir;

TEST(DownloadModeArgsTest, DecidesTheMode) {
  EXPECT_FALSE(IsDownloadCommandLine({}));
  EXPECT_FALSE(IsDownloadCommandLine({L"-silent", L"-installpath:C:\\X"}));
  EXPECT_TRUE(IsDownloadCommandLine({L"-url:http://h/f"}));
  EXPECT_TRUE(IsDownloadCommandLine({L"-silent", L"-downloadpath:C:\\f"}));
  EXPECT_TRUE(IsDownloadCommandLine({L"-size:x"}));  // malformed, still never an installer
}

TEST(DownloadModeArgsTest, ParseCases) {
  struct Case {
    std::vector<std::wstring> args;
    bool ok;
    uint64_t size;
  } cases[] = {
      {{L"-url:http://h/f", L"-size:10", L"-silence", L"-downloadpath:C:\\a b\\f"}, true, 10},
      {{L"-url:\"http://h/f\"", L"-size:4294967295", L"-downloadpath:\"C:\\f\""}, true, 4294967295u},
      {{L"-size:10", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:10"}, false, 0},
      {{L"-url:http://h/f", L"-size:", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:0", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:-5", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:12x", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:4294967296", L"-downloadpath:C:\\f"}, false, 0},
      // Each option once, and nothing besides the four.
      {{L"-url:http://h/f", L"-downloadpath:C:\\x.dll", L"-size:10", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:5", L"-size:10", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-url:http://h/f", L"-size:10", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:10", L"-silence", L"-silence", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:10", L"z -size:10", L"-downloadpath:C:\\f"}, false, 0},
      {{L"-url:http://h/f", L"-size:10", L"-downloadpath:C:\\f", L"-silent"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::WideToUtf8(c.args.size() > 1 ? c.args[1] : L""));
    DownloadRequest request;
    std::string error;
    EXPECT_EQ(c.ok, ParseDownloadRequest(c.args, &request, &error)) << error;
    if (c.ok) {
      EXPECT_EQ("http://h/f", request.url);
      EXPECT_EQ(c.size, request.size);
      EXPECT_FALSE(request.path.empty());
      EXPECT_EQ(request.path.find(L'"'), std::wstring::npos);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The built installer, copied into a bin folder of its own as the product
// carries it, run in its download mode against the API stand-in.
class DownloadModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin::ApiStandin::Get().ok());
    bin_ = temp_.Join(L"bin");
    ASSERT_TRUE(::CreateDirectoryW(bin_.c_str(), nullptr));
    downloader_ = bin_ + L"\\VynPack.exe";
    ASSERT_TRUE(::CopyFileW(util::testing::SiblingPath(L"VynPack.exe").c_str(), downloader_.c_str(), TRUE));
    tag_ = standin::UniqueTag();
    std::mt19937 random(7);
    body_.resize(300 * 1024);
    for (char& c : body_) c = static_cast<char>(random());
    name_ = "dl_" + tag_ + ".bin";
    ASSERT_TRUE(standin::ApiStandin::Get().WriteServedFile(name_, body_));
    target_ = temp_.Join(L"rom_update\\base7-disk_temp");
  }

  std::string Url(const std::string& switches) const {
    return standin::ApiStandin::Get().HttpUrl("/files/" + name_, "tag=" + tag_ + (switches.empty() ? "" : "," + switches));
  }

  // Runs the downloader as the image update does (hidden, polled, no
  // pipes); its exit code (-1 when it did not end in 60 s).
  int Run(const std::string& url, uint64_t size) const {
    std::wstring command = L"\"" + downloader_ + L"\" -url:\"" + util::Utf8ToWide(url) + L"\" -size:" +
                           std::to_wstring(size) + L" -silence -downloadpath:\"" + target_ + L"\"";
    return RunCommand(command);
  }
  static int RunCommand(const std::wstring& command) {
    uint32_t code = 0;
    if (!util::RunHiddenPolled(command, 100, &code, 600, 0)) return -1;
    return static_cast<int>(code);
  }

  ScopedTempDir temp_;
  std::wstring bin_;
  std::wstring downloader_;
  std::wstring target_;
  std::string tag_;
  std::string name_;
  std::string body_;
};

TEST_F(DownloadModeTest, DownloadsTheWholeFileIntoANewFolder) {
  EXPECT_EQ(0, Run(Url(""), body_.size()));
  EXPECT_EQ(body_, ReadTextFile(target_));
}

TEST_F(DownloadModeTest, ResumesAfterAnInterruptedFirstTry) {
  const size_t cut = 100000;
  EXPECT_NE(0, Run(Url("cut=" + std::to_string(cut)), body_.size()));
  std::string partial = ReadTextFile(target_);
  ASSERT_EQ(cut, partial.size());
  EXPECT_EQ(body_.substr(0, cut), partial);

  EXPECT_EQ(0, Run(Url(""), body_.size()));
  EXPECT_EQ(body_, ReadTextFile(target_));
  // The second run asked only for the rest.
  std::vector<Json::Value> requests = standin::ApiStandin::Get().Requests(tag_);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("bytes=" + std::to_string(cut) + "-", requests[1]["headers"]["range"].asString());
}

TEST_F(DownloadModeTest, ServerWithoutRangesGetsTheWholeFileAgain) {
  ::CreateDirectoryW(temp_.Join(L"rom_update").c_str(), nullptr);
  ASSERT_TRUE(util::testing::WriteTextFile(target_, body_.substr(0, 5000)));
  EXPECT_EQ(0, Run(Url("ignore_range"), body_.size()));
  EXPECT_EQ(body_, ReadTextFile(target_));
}

TEST_F(DownloadModeTest, ShortFileOrFailureIsNotSuccess) {
  // The server has fewer bytes than asked for.
  EXPECT_NE(0, Run(Url(""), body_.size() + 10));
  EXPECT_NE(body_.size() + 10, ReadTextFile(target_).size());
  // An error status.
  ::DeleteFileW(target_.c_str());
  EXPECT_NE(0, Run(Url("status=404"), body_.size()));
  // Bad arguments never start an installer.
  std::wstring command = L"\"" + downloader_ + L"\" -url:\"http://127.0.0.1:1/x\" -size:abc -silence";
  EXPECT_EQ(kDownloadBadArguments, RunCommand(command));
}

// An address holding a quotation mark, put on the command line the way the
// installer once did (raw, between quotation marks), names another file and
// size. The downloader refuses the command line it splits into, before it
// writes or asks for anything.
TEST_F(DownloadModeTest, RefusesACommandLineThatAnAddressBrokeOutOf) {
  const std::wstring planted = temp_.Join(L"planted.dll");
  const std::wstring url = util::Utf8ToWide(Url(""));
  const std::wstring breakouts[] = {
      // Extra options and a stray argument: -downloadpath:P -size:5 z"...
      url + L"\" -downloadpath:" + planted + L" -size:5 z",
      // Options given twice, the later ones the installer's own.
      url + L"\" -downloadpath:\"" + planted + L"\" -size:\"5",
  };
  for (const std::wstring& hostile : breakouts) {
    SCOPED_TRACE(util::WideToUtf8(hostile));
    std::wstring command = L"\"" + downloader_ + L"\" -url:\"" + hostile + L"\" -size:" +
                           std::to_wstring(body_.size()) + L" -silence -downloadpath:\"" + target_ +
                           L"\"";
    EXPECT_EQ(kDownloadBadArguments, RunCommand(command));
    EXPECT_FALSE(util::testing::Exists(planted));
    EXPECT_FALSE(util::testing::Exists(target_));
  }
  EXPECT_TRUE(standin::ApiStandin::Get().Requests(tag_).empty());
}

// The download folder is the user's own, and the downloader runs elevated.
// A link planted in place of the folder (a junction on Windows, a Unix
// symbolic link under Wine) or of the file must not make it delete, truncate
// or write the file the link leads to: the download is refused with exit
// code 3 before anything is asked for, and that file stays as it was.
TEST_F(DownloadModeTest, LinksInTheDownloadFolderAreNeverFollowed) {
  const std::wstring outside = temp_.Join(L"System32");
  ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
  // Longer than the download: followed, it would be deleted and replaced.
  const std::string longer = body_ + "system file";
  ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\base7-disk_temp", longer));
  // Shorter: followed, it would be resumed, the download appended to it.
  const std::string shorter = "system file";
  ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\driver.sys", shorter));
  ASSERT_TRUE(util::testing::MakeFolderLink(temp_.Join(L"rom_update"), outside));
  EXPECT_EQ(kDownloadFileError, Run(Url(""), body_.size()));

  target_ = temp_.Join(L"rom_update2\\base7-disk_temp");
  ASSERT_TRUE(::CreateDirectoryW(temp_.Join(L"rom_update2").c_str(), nullptr));
  ASSERT_TRUE(util::testing::MakeFileLink(target_, outside + L"\\driver.sys"));
  EXPECT_EQ(kDownloadFileError, Run(Url(""), body_.size()));

  EXPECT_EQ(longer, ReadTextFile(outside + L"\\base7-disk_temp"));
  EXPECT_EQ(shorter, ReadTextFile(outside + L"\\driver.sys"));
  EXPECT_TRUE(standin::ApiStandin::Get().Requests(tag_).empty());
}

}  // namespace
}  // namespace vynpack
