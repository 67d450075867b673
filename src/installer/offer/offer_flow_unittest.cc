#include "installer/offer/offer_flow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "app/install_settings.h"
#include "base/task.h"
#include "base/thread.h"
#include "installer/offer/ad_window.h"
#include "installer/offer/offer_reply.h"
#include "installer/offer/offer_test_support.h"
#include "installer/stages/report_sender.h"
#include "net/api/api_settings.h"
#include "net/fetcher_test_fixture.h"
#include "standins/api_server/api_standin_client.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"

namespace offer {
namespace {

using testing::LogCapture;
using testing::ScopedToolSetting;
using testing::ToolRecord;

TEST(OfferReplyTest, WhatMakesAnOfferAvailable) {
  struct Case {
    const char* reply;
    bool install_clicked;
    bool available;
    bool done;
    const char* log;
  } cases[] = {
      {"", false, false, true, "Query IS AD Failed"},
      {"<html>not json", false, false, true, "parse IS infor failed!"},
      {"[1,2]", false, false, true, "parse IS infor failed!"},
      {R"({"errNo":"0","retData":{"state":"true"}})", false, true, true, nullptr},
      // The offer's own state decides, whatever "errNo" says.
      {R"({"errNo":"1","retData":{"state":"true"}})", false, true, true, nullptr},
      {R"({"errNo":"0","retData":{"state":"false"}})", false, false, true, nullptr},
      {R"({"errNo":"0","retData":{"state":true}})", false, false, true, nullptr},
      // Too late: Install was clicked already.
      {R"({"errNo":"0","retData":{"state":"true"}})", true, false, true, nullptr},
      // Without "retData" the reply never counts as an answer.
      {R"({"errNo":"0"})", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    LogCapture log;
    stages::SessionState state;
    state.user_clicked_install = c.install_clicked;
    OfferFlow flow(&state, nullptr, nullptr);
    flow.OnOfferReply(c.reply);
    EXPECT_EQ(flow.offer_available(), c.available);
    EXPECT_EQ(flow.query_done(), c.done);
    if (c.log) {
      EXPECT_TRUE(LogCapture::Has(c.log));
    }
  }
  stages::SessionState state;
  OfferFlow flow(&state, nullptr, nullptr);
  flow.OnOfferReply(R"({"errNo":"7","retMsg":"m","retData":{"state":"true",)"
                    R"("SDK":{"url":"https://x/t.zip","md5":"AB12"}}})");
  EXPECT_EQ(flow.tool_address(), "https://x/t.zip");
  EXPECT_EQ(flow.tool_checksum(), "AB12");
  EXPECT_EQ(flow.reply_err_no(), "7");
}

TEST(OfferAddressTest, OnlyHttpsToolAddresses) {
  EXPECT_TRUE(IsHttpsAddress("https://cdn.example/tool.zip"));
  EXPECT_TRUE(IsHttpsAddress("HTTPS://cdn.example/tool.zip"));
  for (const char* refused : {"http://cdn.example/tool.zip", "https://", "ftp://x/y", "",
                              "file:///C:/tool.zip", "\\\\host\\share\\tool.zip"}) {
    EXPECT_FALSE(IsHttpsAddress(refused)) << refused;
  }
}

// The session's side as the main window will play it.
class RecordingHost : public OfferHost {
 public:
  HWND OfferOwner() override { return nullptr; }
  void EnterOfferScreen() override { ++entered; }
  void ShowOfferPanel() override { ++panel; }
  void StartInstallAfterOffer() override { ++started; }
  int entered = 0, panel = 0, started = 0;
};

// The whole flow against the API stand-in, which serves the packed stand-in
// tool: the query over WinINet (HTTPS), the tool download over libcurl, the
// reports through the real report job; the preparation on a file thread of
// its own, the rest on this (UI) thread.
class OfferFlowTest : public net::FetcherTest {
 protected:
  void SetUp() override {
    net::FetcherTest::SetUp();
    saved_settings_ = app::GetInstallSettings();
    app::InstallSettings& s = app::GetInstallSettings();
    standin::UseDemoCredentials(s);
    ASSERT_TRUE(standin::TrustStandinCaForWinInet());
    net::SetApiCaBundle(standin_.ca_file());
    settings_.user_data_folder = temp_.path();
    settings_.request_offer = true;
    services_.settings = &settings_;
    services_.reports = &sender_;
    ASSERT_TRUE(file_thread_.Start());
  }
  void TearDown() override {
    file_thread_.Stop();
    flow_.reset();
    sender_.Shutdown();
    IsAdWindow::Get().Destroy();
    app::GetInstallSettings() = saved_settings_;
    net::FetcherTest::TearDown();
  }

  // The session's steps up to the main screen: the query (UI), then the
  // wait, fetch and start on the file thread, then the window task.
  void Prepare(const std::string& switches) {
    tag_ = standin::UniqueTag();
    net::SetApiBaseUrl(standin_.HttpsBase("tag=" + tag_ + (switches.empty() ? "" : "," + switches)));
    state_ = stages::SessionState();
    host_ = RecordingHost();
    flow_ = std::make_unique<OfferFlow>(&state_, &services_, &host_);
    flow_->QueryOffer();
    std::atomic<bool> prepared{false};
    OfferFlow* flow = flow_.get();
    file_thread_.message_loop()->PostTask(base::NewClosureTask([flow, &prepared]() {
      flow->PrepareOffer();
      prepared = true;
    }));
    ASSERT_TRUE(RunUntil([&] { return prepared.load(); }));
    RunFor(200);  // the offer window's creation, posted to this thread
  }
  void Settle() { ASSERT_TRUE(RunUntil([this] { return sender_.Idle(); })); }
  // Paths of this case's requests to the stand-in, in arrival order.
  std::vector<std::string> Paths() {
    RunFor(300);
    std::vector<std::string> paths;
    for (const Json::Value& r : standin_.Requests(tag_)) paths.push_back(r["path"].asString());
    return paths;
  }

  app::InstallSettings saved_settings_;
  util::testing::ScopedTempDir temp_;
  app::InstallSettings settings_;
  stages::JobReportSender sender_;
  stages::StageServices services_;
  stages::SessionState state_;
  RecordingHost host_;
  std::string tag_;
  std::unique_ptr<OfferFlow> flow_;
  base::Thread file_thread_{"file_thread"};
  ToolRecord record_;
  LogCapture log_;
};

const char kQuery[] = "/api/token/rise/install/query";
const char kShowed[] = "/api/token/file/v1_0/full/adshowed";
const char kAccept[] = "/api/token/file/v1_0/full/adaccept";
const char kReject[] = "/api/token/file/v1_0/full/adreject";

TEST_F(OfferFlowTest, AcceptedOfferIsShownReportedAndCleanedUp) {
  Prepare("");
  EXPECT_TRUE(flow_->offer_available());
  EXPECT_TRUE(flow_->offer_ready());
  EXPECT_EQ(flow_->tool_address().rfind("https://", 0), 0u);
  EXPECT_TRUE(util::testing::Exists(flow_->tool_file()));
  ASSERT_NE(IsAdWindow::Get().hwnd(), nullptr);
  EXPECT_EQ(flow_->wrapper().state(), kFusionWindowSet);
  RECT rect;
  ASSERT_TRUE(::GetWindowRect(IsAdWindow::Get().hwnd(), &rect));
  EXPECT_EQ(rect.left, 6);  // against an owner at the origin
  EXPECT_EQ(rect.top, 38);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 328);
  const LONG style = ::GetWindowLongW(IsAdWindow::Get().hwnd(), GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_CLIPCHILDREN | 0x84), WS_POPUP | WS_CLIPCHILDREN | 0x84);
  EXPECT_FALSE(::IsWindowVisible(IsAdWindow::Get().hwnd()));  // until Install is clicked
  EXPECT_TRUE(LogCapture::Has("initDotSetupWindow::1"));

  EXPECT_TRUE(flow_->OnInstallClicked());
  EXPECT_EQ(state_.stage, 2);
  EXPECT_EQ(host_.entered, 1);
  EXPECT_EQ(host_.panel, 1);
  EXPECT_TRUE(::IsWindowVisible(IsAdWindow::Get().hwnd()));
  Settle();
  EXPECT_TRUE(flow_->AcceptOffer());
  EXPECT_FALSE(::IsWindowVisible(IsAdWindow::Get().hwnd()));
  EXPECT_EQ(host_.started, 1);
  EXPECT_TRUE(LogCapture::Has("user accept ad!"));
  Settle();
  flow_->EndOffer();
  EXPECT_EQ(flow_->wrapper().state(), kFusionFinalised);
  EXPECT_TRUE(LogCapture::Has("finalizeInstaller return is 1"));
  EXPECT_EQ(IsAdWindow::Get().hwnd(), nullptr);
  EXPECT_FALSE(util::testing::Exists(flow_->tool_folder()));
  EXPECT_EQ(record_.Numbers(), "1 2 3 4 5 7 9");
  EXPECT_EQ(Paths(), (std::vector<std::string>{kQuery, kShowed, kAccept}));
}

// Every way the offer can fail before the main screen: the offer is given
// up, nothing of the tool stays on disk, and Install goes straight on.
TEST_F(OfferFlowTest, FailuresBeforeTheScreenGiveTheOfferUp) {
  struct Case {
    const char* name;
    const char* switches;
    const wchar_t* setting;  // tool steering, "NAME=VALUE"
    const char* log;
    const char* calls;
  } cases[] = {
      {"http address", "tool_http", nullptr, "fusion file address is not https, refused.", ""},
      {"wrong md5", "tool_md5=0123456789abcdef0123456789abcdef", nullptr,
       "download fusion file failed!", ""},
      {"missing export", "tool=no_entry.zip", nullptr, "init SDK failed.", ""},
      {"throwing tool", "", L"THROW_1=1", nullptr, "1"},
      {"zero call 1", "", L"RESULT_1=0", "load SDK failed.", "1"},
      {"no offer", "offer=false", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRecord record;
    std::unique_ptr<ScopedToolSetting> setting;
    if (c.setting) {
      std::wstring s = c.setting;
      setting = std::make_unique<ScopedToolSetting>(s.substr(0, s.find(L'=')),
                                                    s.substr(s.find(L'=') + 1));
    }
    // The fixture's capture spans the cases: count this case's own line.
    const int logged_before = c.log ? LogCapture::Count(c.log) : 0;
    Prepare(c.switches);
    EXPECT_TRUE(flow_->query_done());
    EXPECT_FALSE(flow_->offer_available());
    EXPECT_FALSE(flow_->offer_ready());
    EXPECT_FALSE(util::testing::Exists(flow_->tool_folder()));
    EXPECT_EQ(IsAdWindow::Get().hwnd(), nullptr);
    if (c.log) {
      EXPECT_EQ(LogCapture::Count(c.log), logged_before + 1);
    }
    EXPECT_EQ(record.Numbers(), c.calls);
    EXPECT_FALSE(flow_->OnInstallClicked());  // the caller starts the installation
    EXPECT_EQ(host_.entered, 0);
    EXPECT_EQ(Paths(), std::vector<std::string>{kQuery});
  }
}

TEST_F(OfferFlowTest, ZeroShowGoesStraightToTheInstallation) {
  ScopedToolSetting zero(L"RESULT_4", L"0");
  Prepare("");
  ASSERT_TRUE(flow_->offer_ready());
  EXPECT_TRUE(flow_->OnInstallClicked());
  EXPECT_EQ(host_.panel, 0);
  EXPECT_EQ(host_.started, 1);
  EXPECT_FALSE(::IsWindowVisible(IsAdWindow::Get().hwnd()));
  EXPECT_TRUE(LogCapture::Has("show offer failed!"));
  flow_->EndOffer();  // the session's end
  EXPECT_EQ(record_.Numbers(), "1 2 3 4 9");
  EXPECT_EQ(Paths(), std::vector<std::string>{kQuery});
}

TEST_F(OfferFlowTest, UntakenRejectKeepsTheScreenUntilAnAnswerIsTaken) {
  Prepare("");
  ASSERT_TRUE(flow_->OnInstallClicked());
  Settle();
  {
    ScopedToolSetting refuse(L"RESULT_6", L"3");
    EXPECT_FALSE(flow_->RejectOffer());
    EXPECT_EQ(host_.started, 0);
    EXPECT_TRUE(::IsWindowVisible(IsAdWindow::Get().hwnd()));
  }
  EXPECT_TRUE(flow_->RejectOffer());
  EXPECT_EQ(host_.started, 1);
  EXPECT_TRUE(LogCapture::Has("user reject ad!"));
  Settle();
  flow_->EndOffer();
  EXPECT_EQ(record_.Numbers(), "1 2 3 4 6 6 7 9");
  EXPECT_EQ(Paths(), (std::vector<std::string>{kQuery, kShowed, kReject}));
}

TEST_F(OfferFlowTest, QuitOnTheOfferScreenAbortsAndForcesTheFinalisation) {
  Prepare("");
  ASSERT_TRUE(flow_->OnInstallClicked());
  flow_->AbortOffer();
  EXPECT_TRUE(LogCapture::Has("ad aborted!"));
  EXPECT_EQ(flow_->wrapper().error_code(), kOfferAborted);
  flow_->EndOffer();
  EXPECT_EQ(record_.Calls().back(), "9 {\"force\":\"true\",\"deleteSelf\":\"true\"}");
  EXPECT_EQ(record_.Numbers(), "1 2 3 4 9");
  EXPECT_FALSE(util::testing::Exists(flow_->tool_folder()));
  EXPECT_EQ(host_.started, 0);
}

TEST_F(OfferFlowTest, SilentInstallationFetchesButShowsNothing) {
  settings_.silent = true;
  Prepare("");
  EXPECT_FALSE(flow_->offer_available());
  EXPECT_FALSE(flow_->offer_ready());
  EXPECT_EQ(IsAdWindow::Get().hwnd(), nullptr);
  EXPECT_EQ(record_.Numbers(), "1 2 9");  // started, then finalised: never shown
  EXPECT_FALSE(util::testing::Exists(flow_->tool_folder()));
}

// The folder the elevated installer loads the tool from cannot be swapped
// while the offer holds it, and is created for SYSTEM and Administrators
// only. (Wine keeps of a folder's DACL only what POSIX mode bits express, so
// the descriptor it is created with is checked on its own.)
TEST_F(OfferFlowTest, ToolFolderIsProtectedWhileTheOfferHoldsIt) {
  Prepare("");
  ASSERT_TRUE(flow_->offer_ready());
  const std::wstring folder = flow_->tool_folder();
  EXPECT_FALSE(::MoveFileW(folder.c_str(), temp_.Join(L"swapped").c_str()));
  EXPECT_FALSE(::RemoveDirectoryW(folder.c_str()));
  flow_->EndOffer();
  EXPECT_FALSE(util::testing::Exists(folder));

  util::ScopedLocalMem descriptor;
  ASSERT_TRUE(MakeToolFolderDescriptor(&descriptor));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from a user-writable parent
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl);
  ASSERT_EQ(dacl->AceCount, 2);
  const WELL_KNOWN_SID_TYPE expected[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
  for (DWORD i = 0; i < 2; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    EXPECT_TRUE(::IsWellKnownSid(&ace->SidStart, expected[i])) << "grant " << i;
  }
}

// What a process of the same user can do to the tool folder while the
// elevated installer fetches and loads the tool, done by the step hook: put
// another folder or a link where the folder was made (renaming the folder's
// parent away when the held folder itself cannot be moved), or change the
// unpacked DLL after the zip was checked (a byte appended: it still loads).
// Each ends with the offer given up and nothing of the tool loaded.
struct Substitution {
  const char* step = "";
  enum { kFolder, kLink, kDll } what = kFolder;
  std::wstring attacker;  // the attacker's own folder
};
Substitution g_substitution;

void Substitute(const char* step, const std::wstring& folder) {
  const Substitution& s = g_substitution;
  if (strcmp(step, s.step) != 0) return;
  if (s.what == Substitution::kDll) {
    util::ScopedFileHandle dll(::CreateFileW((folder + L"\\INSTALLERFUSION.dll").c_str(),
                                             FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(dll && ::WriteFile(dll.get(), "X", 1, &written, nullptr));
    return;
  }
  if (!::MoveFileExW(folder.c_str(), (folder + L".moved").c_str(), 0)) {
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\'));
    ASSERT_TRUE(::MoveFileExW(parent.c_str(), (parent + L".moved").c_str(), 0));
    ASSERT_TRUE(::CreateDirectoryW(parent.c_str(), nullptr));
  }
  if (s.what == Substitution::kFolder)
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  else
    ASSERT_TRUE(util::testing::MakeFolderLink(folder, s.attacker));
}

TEST_F(OfferFlowTest, SubstitutedFolderOrChangedToolGivesTheOfferUp) {
  struct Case {
    const char* name;
    const char* step;
    decltype(Substitution::what) what;
  } cases[] = {
      {"folder planted at the path", "created", Substitution::kFolder},
      {"link planted at the path", "created", Substitution::kLink},
      {"DLL changed after the zip check", "unpacked", Substitution::kDll},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRecord record;
    const std::wstring attacker = temp_.Join(L"attacker" + std::to_wstring(n));
    ASSERT_TRUE(::CreateDirectoryW(attacker.c_str(), nullptr));
    ASSERT_TRUE(util::testing::WriteTextFile(attacker + L"\\mine.txt", "x"));
    settings_.user_data_folder = temp_.Join(L"data" + std::to_wstring(n++));
    ASSERT_TRUE(::CreateDirectoryW(settings_.user_data_folder.c_str(), nullptr));
    g_substitution = {c.step, c.what, attacker};
    ToolStepHook previous = SetToolStepHookForTesting(&Substitute);
    Prepare("");
    SetToolStepHookForTesting(previous);
    EXPECT_FALSE(flow_->offer_available());
    EXPECT_FALSE(flow_->offer_ready());
    EXPECT_FALSE(flow_->wrapper().loaded());
    EXPECT_EQ(record.Numbers(), "") << "the tool was loaded and called";
    EXPECT_EQ(::GetModuleHandleW(L"INSTALLERFUSION.dll"), nullptr);
    EXPECT_EQ(IsAdWindow::Get().hwnd(), nullptr);
    EXPECT_EQ(util::testing::ReadTextFile(attacker + L"\\mine.txt"), "x");
  }
}

}  // namespace
}  // namespace offer
