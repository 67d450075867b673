// Lets the player and the VM handle through the Windows Firewall: one allow
// rule per program, named after it (an existing rule of that name is
// replaced), through the firewall's COM interfaces.
//
// Threading: the file thread (COM initialised multithreaded for the call).
#ifndef VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_
#define VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_

#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// Results of one rule: 0 added; 1 no current profile or policy object;
// 2 the firewall is off (or its state unreadable): nothing added; 3 the rule
// could not be made or added; 4 no rule collection.
int AddFirewallRule(const std::wstring& name, const std::wstring& program_path);

struct FirewallOutcome {
  int player = 0;     // as logged: -1 on success, else 1..4
  int vm_handle = 0;
};

// Logs "Net Wall:%s", then "add vyn=%d" and "add vm=%d" (success as -1).
FirewallOutcome AddFirewallRules(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_FIREWALL_STAGE_H_
