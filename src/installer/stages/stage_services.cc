/*
 * Builds the StageServices for a running installer process: the process-wide settings, profile and
 * settings-file objects and the real machine and tool runner, together with the caller's report
 * sender and prompter.
 */
#include "installer/stages/stage_services.h"

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"

namespace stages {

StageServices ProcessStageServices(ReportSender* reports, Prompter* prompter) {
  StageServices services;
  services.settings = &app::GetInstallSettings();
  services.profile = &app::GetAppConfig();
  services.config_files = &app::GetConfigFile();
  services.machine = &TheRealMachine();
  services.tools = &TheRealStageTools();
  services.reports = reports;
  services.prompter = prompter;
  return services;
}

}  // namespace stages
