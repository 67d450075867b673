// Shared set-up of the install-sequence stage tests: a private install
// folder, user data and local application data folder, the session state
// and services over them, the hooks with VynPack.exe's resources, a record
// of the progress values and of the log lines the stages wrote, and the
// stand-ins pointed at the private folders through their environment.
#ifndef VYN_INSTALLER_STAGES_INSTALL_STAGES_TEST_SUPPORT_H_
#define VYN_INSTALLER_STAGES_INSTALL_STAGES_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "app/install_settings.h"
#include "gtest/gtest.h"
#include "installer/stages/install_hooks.h"
#include "installer/stages/prompter.h"
#include "installer/stages/report_sender.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"
#include "util/testdata/test_support.h"

namespace stages::testing {

// <build>\demo_payload\NAME (made at build time by make_demo_payload.py).
std::wstring DemoPath(const std::wstring& name);

// Reports are recorded, never sent; Get fails as without a network.
class RecordingReports : public ReportSender {
 public:
  void Send(ReportJob, const std::string& url) override { sent.push_back(url); }
  int Get(const std::string&, std::string*) override { return 7; }
  std::vector<std::string> sent;
};

class InstallStageTest : public ::testing::Test {
 protected:
  InstallStageTest();
  ~InstallStageTest() override;

  // Copies the demo payload's tree into the install folder as installed.
  void InstallDemoTree();
  // Sets VYN_STANDIN_<PROGRAM>_<KEY> for this test (cleared afterwards).
  void SetStandin(const std::wstring& program, const std::wstring& key, const std::wstring& value);
  // Whether a log line of the stages so far contains |text|.
  bool Logged(const std::string& text) const;
  std::string LogText() const;

  util::testing::ScopedTempDir temp_;
  app::InstallSettings settings_;
  SessionState state_;
  StageServices services_;
  RecordingReports reports_;
  AnsweringPrompter prompter_;
  std::unique_ptr<ResourceModule> vynpack_;
  InstallHooks hooks_;
  std::vector<double> progress_;

 private:
  std::vector<std::wstring> environment_;
};

}  // namespace stages::testing

#endif  // VYN_INSTALLER_STAGES_INSTALL_STAGES_TEST_SUPPORT_H_
