#include "installer/stages/firewall_stage.h"

#include <windows.h>
#include <netfw.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "installer/stages/install_stages_test_support.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// A rule object that keeps every value put into it, as "Name=value" in the
// order they came; the getters are never needed. Lives on the test's stack:
// the stage's references only count.
class RecordingRule : public INetFwRule {
 public:
  std::vector<std::string> puts;
  LONG references = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_INetFwRule) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

#define VYN_TEXT_PROPERTY(Name)                                                             \
  HRESULT STDMETHODCALLTYPE get_##Name(BSTR*) override { return E_NOTIMPL; }              \
  HRESULT STDMETHODCALLTYPE put_##Name(BSTR value) override {                             \
    puts.push_back(#Name "=" + util::WideToUtf8(value ? std::wstring(value, ::SysStringLen(value)) \
                                                      : std::wstring(L"(null)")));        \
    return S_OK;                                                                          \
  }
#define VYN_NUMBER_PROPERTY(Name, Type)                                                     \
  HRESULT STDMETHODCALLTYPE get_##Name(Type*) override { return E_NOTIMPL; }              \
  HRESULT STDMETHODCALLTYPE put_##Name(Type value) override {                             \
    puts.push_back(#Name "=" + std::to_string(static_cast<long long>(value)));            \
    return S_OK;                                                                          \
  }
  VYN_TEXT_PROPERTY(Name)
  VYN_TEXT_PROPERTY(Description)
  VYN_TEXT_PROPERTY(ApplicationName)
  VYN_TEXT_PROPERTY(ServiceName)
  VYN_NUMBER_PROPERTY(Protocol, LONG)
  VYN_TEXT_PROPERTY(LocalPorts)
  VYN_TEXT_PROPERTY(RemotePorts)
  VYN_TEXT_PROPERTY(LocalAddresses)
  VYN_TEXT_PROPERTY(RemoteAddresses)
  VYN_TEXT_PROPERTY(IcmpTypesAndCodes)
  VYN_NUMBER_PROPERTY(Direction, NET_FW_RULE_DIRECTION)
  HRESULT STDMETHODCALLTYPE get_Interfaces(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT) override {
    puts.push_back("Interfaces");
    return S_OK;
  }
  VYN_TEXT_PROPERTY(InterfaceTypes)
  VYN_NUMBER_PROPERTY(Enabled, VARIANT_BOOL)
  VYN_TEXT_PROPERTY(Grouping)
  VYN_NUMBER_PROPERTY(Profiles, LONG)
  VYN_NUMBER_PROPERTY(EdgeTraversal, VARIANT_BOOL)
  VYN_NUMBER_PROPERTY(Action, NET_FW_ACTION)
#undef VYN_TEXT_PROPERTY
#undef VYN_NUMBER_PROPERTY

  std::vector<std::string> Sorted() const {
    std::vector<std::string> sorted = puts;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
};

class FirewallStageTest : public testing::InstallStageTest {
 protected:
  ~FirewallStageTest() override { SetFirewallSeamForTesting(nullptr); }

  std::wstring Player() const { return settings_.install_folder + L"\\bin\\" + settings_.player_executable; }
  std::wstring VmHandle() const {
    return util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) +
           services_.profile->VmRuntimeSubfolder() + L"\\" + settings_.vm_handle_executable;
  }

  // Every rule the stage asks for is a new recording rule.
  void RecordRules() {
    seam_.make_rule = [this]() -> INetFwRule* {
      rules_.push_back(std::make_unique<RecordingRule>());
      rules_.back()->AddRef();
      return rules_.back().get();
    };
  }

  FirewallSeamForTesting seam_;
  std::vector<std::unique_ptr<RecordingRule>> rules_;
};

// Wine's firewall reports itself switched off: both programs end at that
// step, logged as 2, and no rule is made.
TEST_F(FirewallStageTest, WineFirewallIsOffSoNothingIsAdded) {
  RecordRules();
  SetFirewallSeamForTesting(&seam_);
  FirewallOutcome outcome = AddFirewallRules(state_, services_);
  EXPECT_EQ(2, outcome.player);
  EXPECT_EQ(2, outcome.vm_handle);
  EXPECT_TRUE(Logged("Net Wall:" + util::WideToUtf8(Player()))) << LogText();
  EXPECT_TRUE(Logged("add vyn=2")) << LogText();
  EXPECT_TRUE(Logged("add vm=2")) << LogText();
  EXPECT_TRUE(rules_.empty());
}

// With the profile answered "on", Wine's own policy and rule collection take
// both rules (success is logged as -1). What reached each rule object: named
// after its program with its full path, no description, every profile, any
// protocol, allowed, enabled, and nothing else (the direction stays at its
// default). The stage lets go of every rule it made.
TEST_F(FirewallStageTest, RulesForPlayerAndVmHandleGoThroughWinesComObjects) {
  seam_.profile_check = [] { return 0; };
  RecordRules();
  SetFirewallSeamForTesting(&seam_);
  FirewallOutcome outcome = AddFirewallRules(state_, services_);
  EXPECT_EQ(-1, outcome.player);
  EXPECT_EQ(-1, outcome.vm_handle);
  EXPECT_TRUE(Logged("add vyn=-1")) << LogText();
  EXPECT_TRUE(Logged("add vm=-1")) << LogText();
  EXPECT_EQ(L"C:\\Program Files\\", VmHandle().substr(0, 17));
  ASSERT_EQ(2u, rules_.size());
  const std::pair<std::wstring, std::wstring> programs[] = {
      {settings_.player_executable, Player()}, {settings_.vm_handle_executable, VmHandle()}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(util::WideToUtf8(programs[i].first));
    std::vector<std::string> expected = {
        "Action=1",  // NET_FW_ACTION_ALLOW
        "ApplicationName=" + util::WideToUtf8(programs[i].second),
        "Description=",
        "Enabled=-1",  // VARIANT_TRUE
        "Name=" + util::WideToUtf8(programs[i].first),
        "Profiles=2147483647",
        "Protocol=256",
    };
    EXPECT_EQ(expected, rules_[i]->Sorted());
    EXPECT_EQ(0, rules_[i]->references);
  }
}

// No current profile (1) or a switched-off firewall (2) add nothing and are
// logged as they are.
TEST_F(FirewallStageTest, ProfileFailuresAreLoggedAsTheyAre) {
  RecordRules();
  for (int answer : {1, 2}) {
    seam_.profile_check = [answer] { return answer; };
    SetFirewallSeamForTesting(&seam_);
    FirewallOutcome outcome = AddFirewallRules(state_, services_);
    EXPECT_EQ(answer, outcome.player);
    EXPECT_EQ(answer, outcome.vm_handle);
    EXPECT_TRUE(Logged("add vyn=" + std::to_string(answer))) << LogText();
    EXPECT_TRUE(Logged("add vm=" + std::to_string(answer))) << LogText();
  }
  EXPECT_TRUE(rules_.empty());
}

}  // namespace
}  // namespace stages
