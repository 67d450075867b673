#include "installer/offer/offer_flow.h"

#include <cctype>
#include <cstdio>

#include "app/install_settings.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "installer/offer/ad_window.h"
#include "installer/offer/offer_reply.h"
#include "installer/stage_log.h"
#include "net/api/api_common_params.h"
#include "net/api/api_web_client.h"
#include "util/archive/zip_extract.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace offer {
namespace {

bool SameHex(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::wstring ToolFolderOf(const stages::StageServices* services) {
  return (services && services->settings ? services->settings->user_data_folder : std::wstring()) +
         L"\\fusion_tool";
}

}  // namespace

OfferFlow::OfferFlow(stages::SessionState* state, stages::StageServices* services,
                     OfferHost* host)
    : state_(state), services_(services), host_(host), folder_(ToolFolderOf(services)) {}

OfferFlow::~OfferFlow() {
  if (query_) query_->CancelJob();
}

void OfferFlow::QueryOffer() {
  const std::string url = net::ApiQueryAddress(net::kApiOfferQueryPath);
  STAGE_LOG(kDebugOnly, "QueryIronSourceAdUrl :Url" + net::MaskAccessToken(url));
  if (!query_) {
    query_ = std::make_unique<net::CFetchUrl>(this, url);
    query_->StartJob();
  } else {
    query_->RestartJob(url);
  }
}

void OfferFlow::OnOfferReply(const std::string& reply) {
  STAGE_LOG(kDebugOnly, "url res is " + reply);
  if (reply.empty()) {
    STAGE_LOG(kAlways, "Query IS AD Failed");
    offer_available_ = false;
    query_done_ = true;
    return;
  }
  const OfferReply read = ReadOfferReply(reply);
  if (!read.parsed) {
    STAGE_LOG(kAlways, "parse IS infor failed!");
    offer_available_ = false;
    query_done_ = true;
    return;
  }
  // "errNo" and "retMsg" are kept for the log and tools only: the offer's
  // own "state" decides, even beside a non-zero "errNo".
  if (read.err_no) reply_err_no_ = *read.err_no;
  if (read.ret_msg) reply_ret_msg_ = *read.ret_msg;
  if (!read.has_ret_data) return;
  const bool install_clicked = state_ && state_->user_clicked_install;
  if (!install_clicked && read.offer_on) offer_available_ = true;
  if (read.tool_address) tool_address_ = *read.tool_address;
  if (read.tool_checksum) tool_checksum_ = *read.tool_checksum;
  // Last: the file thread reads the tool's address once it sees this.
  query_done_ = true;
}

bool OfferFlow::WaitForOfferReply(int polls, int interval_ms) {
  for (int i = 0; i < polls && !query_done_; ++i) ::Sleep(static_cast<DWORD>(interval_ms));
  return query_done_;
}

bool OfferFlow::FetchOfferTool() {
  if (!offer_available_) return false;
  // The tool is code this elevated process will run: only over https, and
  // only into a folder that no unelevated process can write.
  if (!IsHttpsAddress(tool_address_)) {
    STAGE_LOG(kAlways, "fusion file address is not https, refused.");
    return false;
  }
  // Without a user data folder the path would hang off the current drive's root.
  if (folder_.path().size() < 3 || folder_.path()[1] != L':' || !folder_.Create()) {
    STAGE_LOG(kAlways, "create fusion folder failed.");
    return false;
  }
  STAGE_LOG(kAlways, "start to download fusion file.");
  const std::wstring zip = folder_.path() + L"\\tool.zip";
  net::ApiWebClient client;
  if (!client.Download(tool_address_, zip)) {
    STAGE_LOG(kAlways, "download fusion file failed!");
    return false;
  }
  // The zip is checked and unpacked through a handle that nobody can write
  // through meanwhile, in the folder the flow created and still holds.
  util::ScopedFileHandle zip_file = folder_.OpenOwnFile(L"tool.zip");
  if (!zip_file || !SameHex(FileMd5(zip_file.get()), tool_checksum_)) {
    STAGE_LOG(kAlways, "download fusion file failed!");
    return false;
  }
  // What will be loaded is checked against the checked zip, not only the
  // zip: the DLL's own digest as the zip holds it.
  tool_md5_.clear();
  if (!util::UnzipToFolder(zip, folder_.path()) ||
      !util::ZipEntryMd5(zip, kToolFileName, &tool_md5_)) {
    STAGE_LOG(kAlways, "unzip fusion file failed!");
    return false;
  }
  RunToolStepHook("unpacked", folder_.path());
  return true;
}

int OfferFlow::StartOfferSdk() {
  const std::wstring language =
      services_ && services_->settings ? services_->settings->language_code_wide : std::wstring();
  // The DLL is loaded only as the file the zip held, from the folder the
  // flow created and holds; the handle keeps it unchanged until it is mapped.
  util::ScopedFileHandle dll = folder_.OpenOwnFile(kToolFileName);
  if (!dll || tool_md5_.empty() || !SameHex(FileMd5(dll.get()), tool_md5_)) {
    STAGE_LOG(kAlways, "fusion file check failed!");
    return wrapper_.state();
  }
  return wrapper_.LoadSdk(language, tool_file());
}

void OfferFlow::GiveUp() {
  offer_available_ = false;
  if (wrapper_.loaded()) (void)wrapper_.FinalizeInstaller();
  folder_.Delete();
}

void OfferFlow::PrepareOffer() {
  const app::InstallSettings* settings = services_ ? services_->settings : nullptr;
  if (!settings || !settings->request_offer) return;
  (void)WaitForOfferReply();
  if (!offer_available_) return;
  if (!FetchOfferTool()) {
    GiveUp();
    return;
  }
  const int result = StartOfferSdk();
  if (!settings->silent && offer_available_ && result == kFusionLoaded) {
    state_->offer_ready = true;
    base::PostTaskToThread(base::THREAD_UI,
                           base::NewClosureTask([this]() { CreateOfferWindow(); }));
    return;
  }
  GiveUp();
}

void OfferFlow::CreateOfferWindow() {
  HWND owner = host_ ? host_->OfferOwner() : nullptr;
  RECT owner_rect = {0, 0, 0, 0};
  if (owner) ::GetWindowRect(owner, &owner_rect);
  HWND window = IsAdWindow::Get().Create(owner, owner_rect);
  if (!window) {
    STAGE_LOG(kAlways, "create ad window failed!");
    return;
  }
  const int result = wrapper_.InitDotSetupWindow(reinterpret_cast<uintptr_t>(window));
  STAGE_LOG(kAlways, "initDotSetupWindow::" + std::to_string(result));
}

bool OfferFlow::OnInstallClicked() {
  if (state_) state_->user_clicked_install = true;
  if (!offer_available_) return false;
  if (!state_ || !state_->offer_ready) {
    STAGE_LOG(kAlways, "offer init failed!");
    return false;
  }
  state_->stage = 2;
  if (host_) host_->EnterOfferScreen();
  IsAdWindow::Get().Show();
  (void)ShowOfferScreen();
  return true;
}

bool OfferFlow::ShowOfferScreen() {
  if (wrapper_.ShowOffer() != 0) {
    if (host_) host_->ShowOfferPanel();
    SendOfferReport(net::ApiQueryAddress(net::kApiAdShowedPath));
    return true;
  }
  IsAdWindow::Get().Hide();
  STAGE_LOG(kAlways, "show offer failed!");
  if (host_) host_->StartInstallAfterOffer();
  return false;
}

bool OfferFlow::AcceptOffer() {
  if (wrapper_.AcceptOffer() != 0) return false;
  IsAdWindow::Get().Hide();
  (void)wrapper_.CompleteOffer();
  STAGE_LOG(kAlways, "user accept ad!");
  SendOfferReport(net::ApiQueryAddress(net::kApiAdAcceptPath));
  if (host_) host_->StartInstallAfterOffer();
  return true;
}

bool OfferFlow::RejectOffer() {
  if (wrapper_.DeclineOffer() != 0) return false;
  IsAdWindow::Get().Hide();
  (void)wrapper_.CompleteOffer();
  STAGE_LOG(kAlways, "user reject ad!");
  SendOfferReport(net::ApiQueryAddress(net::kApiAdRejectPath));
  if (host_) host_->StartInstallAfterOffer();
  return true;
}

void OfferFlow::AbortOffer() {
  if (!offer_ready() || wrapper_.state() >= 6) return;
  STAGE_LOG(kAlways, "ad aborted!");
  wrapper_.Abort();
}

void OfferFlow::EndOffer() {
  STAGE_LOG(kAlways, "do uninit fusion");
  const int result = wrapper_.FinalizeInstaller();
  STAGE_LOG(kAlways, "finalizeInstaller return is " + std::to_string(result));
  IsAdWindow::Get().Destroy();
  folder_.Delete();
}

void OfferFlow::SendOfferReport(const std::string& address) {
  STAGE_LOG(kDebugOnly, "UploadAdInstallInfo :Url" + net::MaskAccessToken(address));
  if (services_ && services_->reports) services_->reports->Send(stages::ReportJob::kReport, address);
}

}  // namespace offer
