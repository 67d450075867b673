#include "installer/stages/firewall_stage.h"

#include <windows.h>
#include <netfw.h>
#include <shlobj.h>

#include <vector>

#include "app/app_config.h"
#include "installer/stages/install_stages_test_support.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

class FirewallStageTest : public testing::InstallStageTest {
 protected:
  ~FirewallStageTest() override { SetFirewallSeamForTesting(nullptr); }

  std::wstring Player() const { return settings_.install_folder + L"\\bin\\" + settings_.player_executable; }
  std::wstring VmHandle() const {
    return util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) +
           services_.profile->VmRuntimeSubfolder() + L"\\" + settings_.vm_handle_executable;
  }

  FirewallSeamForTesting seam_;
  std::vector<FirewallRuleValues> added_;
};

// Wine's firewall reports itself switched off: both programs end at that
// step, logged as 2, and no rule is made.
TEST_F(FirewallStageTest, WineFirewallIsOffSoNothingIsAdded) {
  seam_.before_add = [this](const FirewallRuleValues& v) { added_.push_back(v); };
  SetFirewallSeamForTesting(&seam_);
  FirewallOutcome outcome = AddFirewallRules(state_, services_);
  EXPECT_EQ(2, outcome.player);
  EXPECT_EQ(2, outcome.vm_handle);
  EXPECT_TRUE(Logged("Net Wall:" + util::WideToUtf8(Player()))) << LogText();
  EXPECT_TRUE(Logged("add vyn=2")) << LogText();
  EXPECT_TRUE(Logged("add vm=2")) << LogText();
  EXPECT_TRUE(added_.empty());
}

// With the profile answered "on", Wine's own policy, rule collection and
// rule objects take both rules (success is logged as -1), each named after
// its program with its full path, every profile, any protocol, allowed.
TEST_F(FirewallStageTest, RulesForPlayerAndVmHandleGoThroughWinesComObjects) {
  seam_.profile_check = [] { return 0; };
  seam_.before_add = [this](const FirewallRuleValues& v) { added_.push_back(v); };
  SetFirewallSeamForTesting(&seam_);
  FirewallOutcome outcome = AddFirewallRules(state_, services_);
  EXPECT_EQ(-1, outcome.player);
  EXPECT_EQ(-1, outcome.vm_handle);
  EXPECT_TRUE(Logged("add vyn=-1")) << LogText();
  EXPECT_TRUE(Logged("add vm=-1")) << LogText();
  ASSERT_EQ(2u, added_.size());
  EXPECT_EQ(settings_.player_executable, added_[0].name);
  EXPECT_EQ(Player(), added_[0].application);
  EXPECT_EQ(settings_.vm_handle_executable, added_[1].name);
  EXPECT_EQ(VmHandle(), added_[1].application);
  EXPECT_EQ(L"C:\\Program Files\\", VmHandle().substr(0, 17));
  for (const FirewallRuleValues& v : added_) {
    EXPECT_EQ(L"", v.description);
    EXPECT_EQ(0x7FFFFFFF, v.profiles);
    EXPECT_EQ(256, v.protocol);
    EXPECT_EQ(NET_FW_ACTION_ALLOW, v.action);
    EXPECT_TRUE(v.enabled);
  }
}

// No current profile (1) or a switched-off firewall (2) add nothing and are
// logged as they are.
TEST_F(FirewallStageTest, ProfileFailuresAreLoggedAsTheyAre) {
  seam_.before_add = [this](const FirewallRuleValues& v) { added_.push_back(v); };
  for (int answer : {1, 2}) {
    seam_.profile_check = [answer] { return answer; };
    SetFirewallSeamForTesting(&seam_);
    FirewallOutcome outcome = AddFirewallRules(state_, services_);
    EXPECT_EQ(answer, outcome.player);
    EXPECT_EQ(answer, outcome.vm_handle);
    EXPECT_TRUE(Logged("add vyn=" + std::to_string(answer))) << LogText();
    EXPECT_TRUE(Logged("add vm=" + std::to_string(answer))) << LogText();
  }
  EXPECT_TRUE(added_.empty());
}

}  // namespace
}  // namespace stages
