// Lets the player and the VM handle through the Windows Firewall: one allow
// rule per program, named after it (an existing rule of that name is
// replaced), through the firewall's COM interfaces.
//
// Threading: the file thread (COM initialised multithreaded for the call).
#ifndef VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_
#define VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

struct INetFwRule;  // <netfw.h>

namespace stages {

// Results of one rule: 0 added; 1 no current profile or policy object;
// 2 the firewall is off (or its state unreadable): nothing added; 3 the rule
// could not be made or added; 4 no rule collection.
int AddFirewallRule(const std::wstring& name, const std::wstring& program_path);

// What one rule is made of: name = the program's name, no description, the
// program's path, every profile (0x7FFFFFFF), any protocol (256), allow (1),
// enabled; the direction stays at its default.
struct FirewallRuleValues {
  std::wstring name;
  std::wstring description;
  std::wstring application;
  int32_t profiles = 0;
  int32_t protocol = 0;
  int action = 0;
  bool enabled = false;
};

// Test seam (file thread, set around the stage). Wine reports its firewall
// as switched off and keeps no rules (the collection accepts every rule, but
// Item and the rule's getters are not implemented), so a test answers the
// profile check itself and hands in a rule object of its own that records
// what the stage puts into it; everything else stays the real COM objects.
struct FirewallSeamForTesting {
  // Replaces steps 1-2 (manager, policy, current profile, its state): 0 on,
  // 1 no profile, 2 switched off. Empty: the real check.
  std::function<int()> profile_check;
  // Replaces the creation of the rule object: a new reference the stage
  // releases, or null (the rule cannot be made). Empty: CLSID_NetFwRule.
  std::function<INetFwRule*()> make_rule;
};
void SetFirewallSeamForTesting(const FirewallSeamForTesting* seam);

struct FirewallOutcome {
  int player = 0;     // as logged: -1 on success, else 1..4
  int vm_handle = 0;
};

// Logs "Net Wall:%s", then "add vyn=%d" and "add vm=%d" (success as -1).
FirewallOutcome AddFirewallRules(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_
