// What an installation stage is given instead of reaching for it: the
// install settings and variant profile, the settings files, the machine seam,
// the program runner, the report sender and the prompter. The log is the
// stages' STAGE_LOG (installer/stage_log.h), whose sink a test or tool may
// replace.
//
// A stage is a plain function `Result Stage(SessionState&, StageServices&,
// args...)`. The services are borrowed: whoever builds them (the session,
// vyntool, a test) keeps them alive while stages run.
#ifndef VYN_INSTALLER_STAGES_STAGE_SERVICES_H_
#define VYN_INSTALLER_STAGES_STAGE_SERVICES_H_

#include "installer/stages/machine_info.h"
#include "installer/stages/prompter.h"
#include "installer/stages/report_sender.h"
#include "installer/stages/stage_tools.h"

namespace app {
struct InstallSettings;
class IAppConfig;
class CConfigFile;
}  // namespace app

namespace stages {

struct StageServices {
  app::InstallSettings* settings = nullptr;
  const app::IAppConfig* profile = nullptr;
  app::CConfigFile* config_files = nullptr;
  MachineInfo* machine = nullptr;
  StageTools* tools = nullptr;
  ReportSender* reports = nullptr;
  Prompter* prompter = nullptr;
};

// The process's own services: GetInstallSettings, GetAppConfig,
// GetConfigFile, the real machine and program runner; |reports| and
// |prompter| as given (the session owns them).
StageServices ProcessStageServices(ReportSender* reports, Prompter* prompter);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_STAGE_SERVICES_H_
