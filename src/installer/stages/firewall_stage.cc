/*
 * Adds Windows Firewall allow rules for the player and the VM handle: AddFirewallRules builds each
 * program's path and calls AddFirewallRule, which needs the current profile's firewall on, then
 * replaces any same-named rule in the INetFwPolicy2 collection with a new one. A test seam behind
 * a file-level pointer can answer the profile check and supply the rule object.
 */
#include "installer/stages/firewall_stage.h"

#include <windows.h>
// The firewall GUIDs are in no import library: defined here.
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>
#include <shlobj.h>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "base/log_text.h"
#include "installer/companion_commands.h"
#include "installer/stage_log.h"
#include "util/scoped_com.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// A BSTR for one call.
class ScopedBstr {
 public:
  // An empty string gives a zero-length BSTR rather than null, so the empty description arrives as
  // empty text.
  explicit ScopedBstr(const std::wstring& text) : bstr_(::SysAllocString(text.c_str())) {}
  ~ScopedBstr() { ::SysFreeString(bstr_); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};

// COM for this thread, multithreaded, for the duration of one rule.
class ScopedMtaInit {
 public:
  ScopedMtaInit() : hr_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ScopedMtaInit() {
    // S_FALSE, COM already initialised on this thread, counts as success and is balanced too; a
    // failed call, such as a different apartment mode, leaves nothing to undo.
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ScopedMtaInit(const ScopedMtaInit&) = delete;
  ScopedMtaInit& operator=(const ScopedMtaInit&) = delete;

 private:
  HRESULT hr_;
};

// Null means the real profile check and CLSID_NetFwRule.
const FirewallSeamForTesting* g_seam = nullptr;

// Success 0 is logged as -1; codes 1 to 4 stay as they are.
int LoggedResult(int result) { return result == 0 ? -1 : result; }

// Steps 1-2: 0 when the current profile's firewall is on.
int CheckCurrentProfile() {
  util::ScopedComPtr<INetFwMgr> manager;
  if (FAILED(::CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                manager.receive_void())))
    return 1;
  NET_FW_PROFILE_TYPE profile_type = NET_FW_PROFILE_TYPE_MAX;
  (void)manager->get_CurrentProfileType(&profile_type);
  util::ScopedComPtr<INetFwPolicy> policy;
  if (FAILED(manager->get_LocalPolicy(reinterpret_cast<INetFwPolicy**>(policy.receive_void()))) ||
      !policy)
    return 1;
  util::ScopedComPtr<INetFwProfile> profile;
  if (FAILED(policy->get_CurrentProfile(reinterpret_cast<INetFwProfile**>(profile.receive_void()))) ||
      !profile)
    return 1;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  // A failed read counts as off, so a rule is only added when the firewall is known to be on.
  if (FAILED(profile->get_FirewallEnabled(&enabled)) || enabled == VARIANT_FALSE) return 2;
  return 0;
}

}  // namespace

void SetFirewallSeamForTesting(const FirewallSeamForTesting* seam) { g_seam = seam; }

int AddFirewallRule(const std::wstring& name, const std::wstring& program_path) {
  ScopedMtaInit com;
  // Checked before any policy object is made, so an off firewall returns 2 and no rule is ever
  // created.
  int profile = g_seam && g_seam->profile_check ? g_seam->profile_check() : CheckCurrentProfile();
  if (profile != 0) return profile;

  util::ScopedComPtr<INetFwPolicy2> policy2;
  if (FAILED(::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                policy2.receive_void())))
    return 1;
  util::ScopedComPtr<INetFwRules> rules;
  if (FAILED(policy2->get_Rules(reinterpret_cast<INetFwRules**>(rules.receive_void()))) || !rules)
    return 4;
  ScopedBstr rule_name(name);
  util::ScopedComPtr<INetFwRule> existing;
  // Removing the same-named rule first makes a rerun replace it instead of adding a second one;
  // Remove's result is not checked.
  if (SUCCEEDED(rules->Item(rule_name.get(), reinterpret_cast<INetFwRule**>(existing.receive_void()))) &&
      existing)
    (void)rules->Remove(rule_name.get());

  util::ScopedComPtr<INetFwRule> rule;
  // The reference make_rule returns is taken over without AddRef and released with rule, which is
  // how the test's count gets back to 0.
  if (g_seam && g_seam->make_rule) {
    *reinterpret_cast<INetFwRule**>(rule.receive_void()) = g_seam->make_rule();
    if (!rule) return 3;
  } else if (FAILED(::CoCreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_INetFwRule, rule.receive_void()))) {
    return 3;
  }
  FirewallRuleValues values;
  values.name = name;
  values.application = program_path;
  values.profiles = 0x7FFFFFFF;
  values.protocol = 256;  // any
  values.action = NET_FW_ACTION_ALLOW;
  values.enabled = true;
  ScopedBstr description(values.description);
  ScopedBstr application(values.application);
  // Any failed put returns 3 before Add; the direction is never set.
  if (FAILED(rule->put_Name(rule_name.get())) || FAILED(rule->put_Description(description.get())) ||
      FAILED(rule->put_ApplicationName(application.get())) ||
      FAILED(rule->put_Profiles(values.profiles)) || FAILED(rule->put_Protocol(values.protocol)) ||
      FAILED(rule->put_Action(static_cast<NET_FW_ACTION>(values.action))) ||
      FAILED(rule->put_Enabled(values.enabled ? VARIANT_TRUE : VARIANT_FALSE)))
    return 3;
  if (FAILED(rules->Add(rule.get()))) return 3;
  return 0;
}

FirewallOutcome AddFirewallRules(SessionState&, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring player = installer::BinPath(settings.install_folder, settings.player_executable);
  STAGE_LOG(kAlways, "Net Wall:" + util::WideToUtf8(player));
  // The VM handle's path is under Program Files plus the runtime subfolder, not under the install
  // folder.
  std::wstring handle = installer::VmHandlePath(
      util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) + services.profile->VmRuntimeSubfolder(),
      settings.vm_handle_executable);
  FirewallOutcome outcome;
  // The second rule is tried whatever the first returned.
  outcome.player = LoggedResult(AddFirewallRule(settings.player_executable, player));
  STAGE_LOG(kAlways, simlog::FormatLogText("add vyn=%d", outcome.player));
  outcome.vm_handle = LoggedResult(AddFirewallRule(settings.vm_handle_executable, handle));
  STAGE_LOG(kAlways, simlog::FormatLogText("add vm=%d", outcome.vm_handle));
  return outcome;
}

}  // namespace stages
