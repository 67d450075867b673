// stage NAME [ARGS...] [-- VYNPACK-OPTIONS...]: runs one installation stage
// the way the installer runs it: UI loop on this thread, IO and file threads,
// the log started in the variant's log folder, install settings parsed from
// the VynPack options after "--" with the real command-line parser, and the
// stage itself on the file thread. Every log line the stage writes is
// printed as it is written; then the stage's values ("name=value") and
// "result=VALUE". Exit 0 whatever the stage did; 2 when the command itself
// is wrong.
//
// Adding a stage: one line in kStages below (name, usage, function).
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "base/at_exit.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "installer/stage_log.h"
#include "installer/offer/offer_flow.h"
#include "installer/stages/image_migration.h"
#include "installer/stages/machine_checks.h"
#include "installer/stages/old_data.h"
#include "installer/stages/previous_install.h"
#include "installer/stages/prompter.h"
#include "installer/stages/telemetry.h"
#include "net/api/api_common_params.h"
#include "session/process_setup.h"
#include "net/api/api_settings.h"
#include "installer/stages/report_sender.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"
#include "installer/stages/engine_stage.h"
#include "installer/stages/firewall_stage.h"
#include "installer/stages/game_pack_stage.h"
#include "installer/stages/image_update_stage.h"
#include "installer/stages/install_chain.h"
#include "installer/stages/install_hooks.h"
#include "installer/stages/launch_stage.h"
#include "installer/stages/payload_stage.h"
#include "installer/word_size.h"
#include "tools/vyntool/command.h"
#include "util/command_line_quote.h"
#include "util/file_util.h"
#include "util/file_version.h"
#include "util/mac_address.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

#include <shlobj.h>

namespace vyntool {
namespace {

// One stage run: the session state the stage works on, its services, and
// what it wants printed after its log lines.
struct StageRun {
  // The session state the stage reads and writes. Detect fills the earlier installation into it,
  // which most stages rely on.
  stages::SessionState state;
  stages::StageServices services;
  // Each Set call appends a line, and RunStage prints them in that order after the log. Repeated
  // names are kept, as with chain's several "status" lines.
  std::vector<std::string> values;  // "name=value" lines, in order
  // Stages that never set a result print "result=0".
  std::string result = "0";

  // The overloads below turn each value type into the same "name=value" line: wide text as UTF-8,
  // booleans as 1 or 0, integers in decimal.
  void Set(const std::string& name, const std::string& value) { values.push_back(name + "=" + value); }
  void Set(const std::string& name, const std::wstring& value) { Set(name, util::WideToUtf8(value)); }
  void Set(const std::string& name, bool value) { Set(name, std::string(value ? "1" : "0")); }
  void Set(const std::string& name, int value) { Set(name, std::to_string(value)); }
};

// Runs on the file thread. Returns false when |args| are wrong for the stage
// (nothing has been done then).
using StageFn = bool (*)(StageRun& run, const Args& args);

struct StageCommand {
  const char* name;
  const char* usage;
  StageFn run;
};

// Helpers of the stage lines.

// The earlier installation as initialisation finds it; most stages work on it.
bool Detect(StageRun& run) {
  // The return value is false when the earlier installation cannot be read. detect-previous prints
  // that case as "64error"; the other stages ignore it.
  return stages::DetectPreviousInstallation(run.state, run.services);
}

// A passed check gives "0"; a failed one gives the error code the check left in the state.
std::string Code(bool passed, const stages::SessionState& state) {
  return passed ? "0" : std::to_string(state.error_code);
}

bool KeepArgument(const Args& args, bool* keep) {
  // Accepts exactly one argument, "keep" or "delete". Anything else is a usage error.
  if (args.size() != 1 || (args[0] != L"keep" && args[0] != L"delete")) return false;
  *keep = args[0] == L"keep";
  return true;
}

// The install sequence's hooks: vyntool carries neither the payload, the game
// pack nor 7-Zip, so they come from bin\VynPack.exe beside it.
const stages::InstallHooks& InstallHooksFor() {
  // The static lambda runs once, on the first call. Every later stage line gets the same hooks,
  // pointing at VynPack.exe in vyntool's own directory.
  static const stages::InstallHooks hooks = [] {
    wchar_t path[MAX_PATH * 2] = {};
    // The length GetModuleFileNameW returns is used to size the string.
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring self(path, length);
    std::wstring vynpack = self.substr(0, self.find_last_of(L'\\') + 1) + L"VynPack.exe";
    // The module is static, so the handle stored in the hooks stays valid for the rest of the
    // process.
    static stages::ResourceModule module(vynpack);
    stages::InstallHooks made;
    made.resource_module = module.get();
    made.own_executable = vynpack;
    return made;
  }();
  return hooks;
}

// The offer line: runs |work| on the UI thread and waits for it (the stage
// itself runs on the file thread while the UI loop turns).
void RunOnUi(const std::function<void()>& work) {
  // A manual-reset event, initially unsignalled. The caller blocks until the UI thread has run the
  // work, so it must not be called on the UI thread itself.
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Capturing work by reference holds up because this function does not return before the task
  // signals the event.
  base::PostTaskToThread(base::THREAD_UI, base::NewClosureTask([&work, done]() {
                           work();
                           ::SetEvent(done);
                         }));
  ::WaitForSingleObject(done, INFINITE);
  ::CloseHandle(done);
}

// Lets the last report arrive before the next one replaces it on its job.
void WaitForReports(StageRun& run) {
  // If the services' reports object is not a JobReportSender, the cast gives null, the loop never
  // runs and the wait ends at once.
  auto* sender = dynamic_cast<stages::JobReportSender*>(run.services.reports);
  // Polls at most 100 times, 50 ms apart, so about five seconds. After that it returns whether or
  // not the sender is idle.
  for (int i = 0; sender && i < 100; ++i) {
    bool idle = false;
    // Idle is queried on the UI thread, where the sender works.
    RunOnUi([&]() { idle = sender->Idle(); });
    if (idle) return;
    ::Sleep(50);
  }
}

// What the main window would do for the offer, counted.
struct CountingOfferHost : offer::OfferHost {
  // There is no owner window, so the offer has no parent to attach to.
  HWND OfferOwner() override { return nullptr; }
  // Each callback only counts its calls. RunOfferFlow checks panel to decide "shown" and started
  // to decide "install_started".
  void EnterOfferScreen() override { ++entered; }
  void ShowOfferPanel() override { ++panel; }
  void StartInstallAfterOffer() override { ++started; }
  int entered = 0, panel = 0, started = 0;
};

// The session's offer from the query to its end, the user answering
// |answer|: accept, reject, quit (on the offer screen), or none (Install is
// never clicked; the session ends).
bool RunOfferFlow(StageRun& run, const std::wstring& answer) {
  // The offer is forced on whatever the options said, so the flow always queries.
  run.services.settings->request_offer = true;
  CountingOfferHost host;
  std::unique_ptr<offer::OfferFlow> flow;
  // The flow is created and queried on the UI thread, as the main window does.
  RunOnUi([&]() {
    flow = std::make_unique<offer::OfferFlow>(&run.state, &run.services, &host);
    flow->QueryOffer();
  });
  // This line runs on the calling file thread while the UI loop turns.
  flow->PrepareOffer();  // file thread: wait, fetch, start; posts the window
  bool shown = false;
  RunOnUi([&]() {
    // With "none", Install is never clicked and shown stays false. Otherwise shown requires the
    // click to succeed and the offer panel to have been shown at least once.
    if (answer != L"none") shown = flow->OnInstallClicked() && host.panel > 0;
  });
  // The reports caused by the click are given time to arrive before the answer sends its own.
  WaitForReports(run);
  RunOnUi([&]() {
    // Accept and reject are applied only when the offer was shown. Quit aborts in every case.
    if (shown && answer == L"accept") (void)flow->AcceptOffer();
    if (shown && answer == L"reject") (void)flow->RejectOffer();
    if (answer == L"quit") flow->AbortOffer();
  });
  // Waits once more so the answer's reports arrive before the values are read.
  WaitForReports(run);
  run.Set("available", flow->offer_available());
  run.Set("ready", flow->offer_ready());
  run.Set("tool", flow->tool_address());
  run.Set("shown", shown);
  run.Set("install_started", host.started > 0);
  // The flow is ended only when its offer got ready. Its error code and state are read, and the
  // flow is destroyed, on the UI thread where it was created.
  RunOnUi([&]() {
    if (flow->offer_ready()) flow->EndOffer();
    run.Set("error_code", flow->wrapper().error_code());
    run.result = std::to_string(flow->wrapper().state());
    flow.reset();
  });
  // Always true, because the answer was validated by the caller.
  return true;
}

// ---------------------------------------------------------------------------
// The stages, one line each: name, usage, function (file thread; false when
// the arguments are wrong).
const StageCommand kStages[] = {
    {"word-size", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       bool is_64bit = false;
       // The result is "64", "32", or "unknown" when the machine cannot tell.
       bool known = run.services.machine->QueryWordSize(&is_64bit);
       run.result = known ? (is_64bit ? "64" : "32") : "unknown";
       return true;
     }},
    {"checks", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // The code RunMachineChecks writes is the result. The word size is detected first so the
       // checks can use it.
       int code = 0;
       (void)stages::DetectWordSize(run.services);
       (void)stages::RunMachineChecks(run.state, run.services, &code);
       run.Set("text_key", run.state.error_text_key);
       run.Set("error_key", run.state.error_key);
       // The text key and error key printed above are what the session would show for this code.
       run.result = std::to_string(code);
       return true;
     }},
    {"install-drive-space", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       bool passed = stages::CheckInstallDriveSpace(run.state, run.services);
       run.Set("text", run.state.error_text);
       // "0" when the drive has room, otherwise the error code, with the error text printed as
       // "text".
       run.result = Code(passed, run.state);
       return true;
     }},
    {"checkpath", "PATH", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       const std::wstring& path = args[0];
       // Runs each path check independently and prints every outcome, even after one has failed.
       bool valid = stages::IsSyntaxValidInstallPath(path, true);
       bool acceptable = stages::IsAcceptableInstallPath(run.services, path);
       run.Set("syntax_valid", valid);
       run.Set("acceptable", acceptable);
       run.Set("characters_ok", stages::CheckPathCharacters(run.state, run.services, path));
       // The file system is read from the first two characters plus a backslash: "D:\Games" is
       // checked as "D:\". A path shorter than two characters prints an empty value.
       run.Set("filesystem", path.size() >= 2
                                 ? run.services.machine->VolumeFileSystem(path.substr(0, 2) + L"\\")
                                 : std::wstring());
       bool not_fat32 = stages::CheckFileSystem(run.state, run.services, path);
       run.Set("completed", stages::CompleteChosenFolder(
                                path, run.services.settings->product_folder_word));
       // The result is "1" only when the syntax is valid, the path is acceptable and the
       // file-system check passes. characters_ok is printed but does not affect the result.
       run.result = valid && acceptable && not_fat32 ? "1" : "0";
       return true;
     }},
    {"same-edition", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       (void)Detect(run);
       // Compares against the previous folder Detect found, or against the folder as Detect leaves
       // it when it found none.
       run.result = stages::IsSameEdition(run.services, run.state.previous_folder) ? "1" : "0";
       return true;
     }},
    {"detect-previous", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       bool known = Detect(run);
       run.Set("previous_folder", run.state.previous_folder);
       run.Set("installed_version", run.state.installed_version);
       run.Set("overlay", run.state.overlay);
       run.Set("previous_data_usable", run.state.previous_data_usable);
       run.Set("install_folder", run.services.settings->install_folder);
       // "64error" when Detect could not read the earlier installation. Otherwise "1" or "0" for
       // whether one exists.
       run.result = !known ? "64error" : run.state.previous_installation ? "1" : "0";
       return true;
     }},
    {"close-programs", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       (void)Detect(run);
       // The result is the number the close function returns, printed as decimal.
       run.result = std::to_string(stages::CloseProductPrograms(run.state, run.services));
       return true;
     }},
    {"uninstall-old-engine", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // "1" when the old engine's uninstaller was started, otherwise "0".
       run.result = stages::StartOldEngineUninstaller(run.state, run.services) ? "1" : "0";
       return true;
     }},
    {"clean-all", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       (void)Detect(run);
       // "1" or "0" from the clean-up of all instances, done after Detect.
       run.result = stages::CleanAllInstances(run.state, run.services) ? "1" : "0";
       return true;
     }},
    {"clean", "keep|delete", [](StageRun& run, const Args& args) {
       bool keep = false;
       if (!KeepArgument(args, &keep)) return false;
       (void)Detect(run);
       // Sets no result, so the line reads "result=0".
       stages::DoSomeClean(run.state, run.services, keep);
       return true;
     }},
    {"old-data", "keep|delete", [](StageRun& run, const Args& args) {
       bool keep = false;
       if (!KeepArgument(args, &keep)) return false;
       (void)Detect(run);
       // When the choice is not confirmed, the result is "declined" and nothing is applied.
       if (!stages::ConfirmOldDataChoice(run.state, run.services, keep)) {
         run.result = "declined";
         return true;
       }
       stages::ApplyOldDataChoice(run.state, run.services, keep);
       run.Set("last_default_android_version", run.state.last_default_android_version);
       // The result echoes the applied choice.
       run.result = keep ? "keep" : "delete";
       return true;
     }},
    {"reset-instances", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       (void)Detect(run);
       stages::ResetInstanceSettings(run.state, run.services);
       // Reports whether the installed version found by Detect counts as old.
       run.Set("old", stages::IsOldInstalledVersion(run.state.installed_version));
       return true;
     }},
    {"migrate", "VERSION", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       (void)Detect(run);
       // VERSION is passed on as UTF-8.
       stages::MigrateImages(run.state, run.services, util::WideToUtf8(args[0]));
       return true;
     }},
    {"remove-generation", "G", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       (void)Detect(run);
       // The generation G is passed on as UTF-8 after Detect.
       stages::RemoveObsoleteGeneration(run.state, run.services, util::WideToUtf8(args[0]));
       return true;
     }},
    {"reset-previews", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // The result is the count or code the reset returns, printed as decimal.
       run.result = std::to_string(stages::ResetPreviewFiles(run.state, run.services));
       return true;
     }},
    {"clean-leftovers", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // Sets no result, so the line reads "result=0".
       stages::CleanDownloadLeftovers(run.state, run.services);
       return true;
     }},
    {"report",
     "checks-passed|check-failure TEXT|install-start|install-success|install-failure CODE",
     [](StageRun& run, const Args& args) {
       // Requires at least the kind argument.
       if (args.empty()) return false;
       const std::wstring& kind = args[0];
       const bool with_value = kind == L"check-failure" || kind == L"install-failure";
       // check-failure and install-failure take exactly one more argument; the other kinds take
       // none. "report check-failure" without text is a usage error.
       if (args.size() != (with_value ? 2u : 1u)) return false;
       (void)Detect(run);
       stages::SessionState& state = run.state;
       std::string url;
       // Each kind sends its report, then records the address that report uses, so the printed url
       // matches what was sent.
       if (kind == L"checks-passed") {
         stages::ReportChecksPassed(state, run.services);
         url = stages::ChecksPassedAddress(state);
       } else if (kind == L"check-failure") {
         state.failure_message = util::WideToUtf8(args[1]);
         stages::ReportCheckFailure(state, run.services);
         url = stages::CheckFailureAddress(state);
       } else if (kind == L"install-start") {
         stages::ReportInstallStart(state, run.services);
         url = stages::InstallStartAddress(state);
       } else if (kind == L"install-success") {
         stages::ReportInstallSuccess(state, run.services);
         url = stages::InstallSuccessAddress();
       } else if (kind == L"install-failure") {
         // CODE is read in base 10. Text with no leading digits gives 0, which is then turned into
         // the extraction code text.
         int r = static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 10));
         stages::ReportInstallFailure(
             state, run.services,
             stages::ExtractionCodeText(r, state.payload_written, state.payload_file_present));
         url = stages::InstallFailureAddress(state);
       } else {
         // An unknown kind is a usage error.
         return false;
       }
       // The access token inside the address is masked before printing.
       run.Set("url", net::MaskAccessToken(url));
       // The result is the install type the state implies, whichever kind was sent.
       run.result = stages::InstallType(state);
       return true;
     }},
    {"config", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // "1" when the API configuration query succeeded. lan shows the language it configured.
       bool ok = stages::QueryApiConfig(run.state, run.services);
       run.Set("lan", run.state.configured_language);
       run.result = ok ? "1" : "0";
       return true;
     }},
    {"pixel", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // "1" when the conversion pixel was sent.
       run.result = stages::SendConversionPixel(run.state, run.services) ? "1" : "0";
       return true;
     }},
    // --- The install sequence: payload, engine, image update, launch, game pack ---
    {"prepare-files", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // The result tells whether the payload file was written; the payload and game pack paths
       // are printed too.
       stages::PrepareFiles(run.state, run.services, InstallHooksFor());
       run.Set("payload_file", run.state.payload_file);
       run.Set("game_pack_file", run.state.game_pack_file);
       run.result = run.state.payload_written ? "1" : "0";
       return true;
     }},
    {"extract-payload", "[ARCHIVE]", [](StageRun& run, const Args& args) {
       if (args.size() > 1) return false;
       stages::ExtractionOutcome outcome;
       // Without ARCHIVE, the carried payload is prepared and then extracted. With ARCHIVE, the
       // file stage is marked done and written so that archive is extracted as the payload.
       if (args.empty()) {
         stages::PrepareFiles(run.state, run.services, InstallHooksFor());
         outcome = stages::ExtractPayload(run.state, run.services, InstallHooksFor());
       } else {
         run.state.file_init_done = run.state.payload_written = true;
         outcome = stages::ExtractArchiveAsPayload(run.state, run.services, args[0], InstallHooksFor());
       }
       run.Set("r", outcome.builtin_result);
       // The code text is printed only on failure, derived from the built-in result and the
       // payload file's state.
       if (!outcome.success)
         run.Set("code", stages::ExtractionCodeText(outcome.builtin_result, run.state.payload_written,
                                                    run.state.payload_file_present));
       run.result = outcome.success ? "1" : "0";
       return true;
     }},
    {"extract-disk-image", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::ExtractDiskImage(run.state, run.services, InstallHooksFor());
       return true;
     }},
    {"install-engine", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::EngineOutcome outcome = stages::InstallVmEngine(run.state, run.services, InstallHooksFor());
       run.Set("started", outcome.started);
       run.Set("reboot_needed", run.state.reboot_needed);
       // The result is the engine installer's exit code. started and reboot_needed are printed
       // beside it.
       run.result = std::to_string(outcome.exit_code);
       return true;
     }},
    {"check-image-update", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // Sets no result, so the line reads "result=0".
       stages::CheckImageUpdate(run.state, run.services);
       return true;
     }},
    {"read-image-version", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::ReadInstalledImageVersion(run.state, run.services);
       // The result is the image version read into the settings.
       run.result = run.services.settings->image_version;
       return true;
     }},
    {"first-start", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::FirstPlayerStart(run.state, run.services, InstallHooksFor());
       run.Set("init_timed_out", run.state.init_timed_out);
       run.Set("start_command", run.state.start_command);
       // "1" when the first start left a reboot needed.
       run.result = run.state.reboot_needed ? "1" : "0";
       return true;
     }},
    {"add-instance", "TYPE", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       // TYPE is converted to the code page, and the returned value is the result.
       run.result = stages::AddEmulatorInstance(run.state, run.services, util::WideToAnsi(args[0]), true);
       return true;
     }},
    {"find-instance", "TYPE", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       // The result is whatever the lookup returns for TYPE in the code page.
       run.result = stages::FindInstanceBySystemType(run.state, run.services, util::WideToAnsi(args[0]));
       return true;
     }},
    {"start-package", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::PrepareStartPackage(run.state, run.services);
       // The result is the start command prepared in the state, as UTF-8.
       run.result = util::WideToUtf8(run.state.start_command);
       return true;
     }},
    {"game-pack", "[ZIP]", [](StageRun& run, const Args& args) {
       if (args.size() > 1) return false;
       std::wstring zip = args.empty() ? std::wstring() : args[0];
       // Without ZIP, the game pack option is switched on and the files are prepared, so the pack
       // carried by VynPack.exe is installed.
       if (zip.empty()) {
         run.services.settings->game_pack = true;
         stages::PrepareFiles(run.state, run.services, InstallHooksFor());
       }
       bool done = stages::InstallGamePack(run.state, run.services, zip);
       run.Set("start_parameters", run.state.start_parameters);
       // "1" when the game pack was installed; the start parameters are printed beside it.
       run.result = done ? "1" : "0";
       return true;
     }},
    {"firewall", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       stages::FirewallOutcome outcome = stages::AddFirewallRules(run.state, run.services);
       // Prints the outcome for the player rule and the VM handle rule separately.
       run.Set("vyn", outcome.player);
       run.Set("vm", outcome.vm_handle);
       return true;
     }},
    {"move-service", "", [](StageRun& run, const Args& args) {
       if (!args.empty()) return false;
       // Sets no result, so the line reads "result=0".
       stages::MoveServiceFolder(run.state, run.services);
       return true;
     }},
    {"name-params", "FILENAME", [](StageRun& run, const Args& args) {
       if (args.size() != 1) return false;
       // Works on a copy, so the shared static hooks keep VynPack.exe. Only this run reads its
       // name parameters from FILENAME.
       stages::InstallHooks hooks = InstallHooksFor();
       hooks.own_executable = args[0];
       stages::ReadInstallerNameParameters(run.state, run.services, hooks);
       run.Set("named", run.state.named_installer);
       run.result = util::WideToUtf8(run.state.start_parameters);
       return true;
     }},
    {"chain", "[ARCHIVE]", [](StageRun& run, const Args& args) {
       if (args.size() > 1) return false;
       (void)Detect(run);
       stages::InstallHooks hooks = InstallHooksFor();
       // With ARCHIVE, both the hooks and the state point at it and it counts as an already
       // written payload, so the chain skips preparing files.
       if (!args.empty()) {
         hooks.payload_archive = args[0];
         run.state.payload_file = args[0];
         run.state.file_init_done = run.state.payload_written = true;
       }
       // Each status text the chain reports becomes one "status=..." line, in order.
       hooks.status = [&run](const std::string& text) { run.Set("status", text); };
       stages::ChainOutcome outcome = stages::RunInstallChain(run.state, run.services, hooks);
       for (const auto& [name, ms] : outcome.timings) {
         char value[32];
         // Timings are printed with one decimal: 1234.56 becomes "1234.6".
         std::snprintf(value, sizeof(value), "%.1f", ms);
         run.Set("time." + name, std::string(value));
       }
       // failure_code is printed only when the chain set one.
       if (!outcome.failure_code.empty()) run.Set("failure_code", outcome.failure_code);
       // The result is the chain's exit code.
       run.result = std::to_string(outcome.exit_code);
       return true;
     }},
    {"offer", "accept|reject|quit|none", [](StageRun& run, const Args& args) {
       // Only the four answers are accepted.
       if (args.size() != 1 || (args[0] != L"accept" && args[0] != L"reject" &&
                                args[0] != L"quit" && args[0] != L"none"))
         return false;
       return RunOfferFlow(run, args[0]);
     }},
};
// ---------------------------------------------------------------------------

const StageCommand* FindStage(const std::wstring& name) {
  // Linear search by exact name; null when no stage matches.
  for (const StageCommand& stage : kStages) {
    if (util::Utf8ToWide(stage.name) == name) return &stage;
  }
  return nullptr;
}

int StageUsage() {
  PrintError("usage: vyntool stage NAME [ARGS...] [-- VYNPACK-OPTIONS...]");
  for (const StageCommand& stage : kStages) {
    // One line per stage, with a space before its usage only when the usage is not empty.
    PrintError(std::string("  ") + stage.name + (*stage.usage ? " " : "") + stage.usage);
  }
  // Exits 2, the code for a wrong command.
  return 2;
}

// An argument as the system's parser will read it back.
std::wstring QuoteArgument(const std::wstring& arg) {
  // Non-empty arguments without space, tab or quote are passed bare. Empty ones and all others go
  // through the system-style quoting.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  return util::QuoteArgument(arg);
}

// The install settings as VynPack's start-up fills them from |options|.
app::InstallSettings& PrepareSettings(const Args& options) {
  // The same start-up order as VynPack: build settings, then the quoted options parsed as a
  // command line.
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  std::wstring command_line = L"VynPack.exe";
  for (const std::wstring& option : options) command_line += L" " + QuoteArgument(option);
  app::ParseCommandLine(settings, command_line);
  // The prompt copy left by parsing is not read here, so it is deleted.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  // The paths VynPack's start-up computes, by the same code.
  session::PreparePaths(settings, app::GetAppConfig(), session::ReadDriveFacts());
  // Identity is read after the paths.
  session::ReadIdentity(settings);
  bool is_64bit = false;
  // The word-size flag changes only when detection succeeds.
  if (installer::DetectWordSize(&is_64bit)) settings.is_64bit_system = is_64bit;
  // Tools and tests point the API client at a stand-in through the environment.
  wchar_t value[1024];
  // Each override applies only when its variable is set, since GetEnvironmentVariableW returns 0
  // for an unset one.
  if (::GetEnvironmentVariableW(L"VYN_API_BASE_URL", value, 1024)) net::SetApiBaseUrl(util::WideToUtf8(value));
  if (::GetEnvironmentVariableW(L"VYN_PIXEL_BASE_URL", value, 1024)) net::SetPixelBaseUrl(util::WideToUtf8(value));
  if (::GetEnvironmentVariableW(L"VYN_API_CA_BUNDLE", value, 1024)) net::SetApiCaBundle(util::WideToUtf8(value));
  return settings;
}

// Every line a stage logs goes to the real log and, when the log would write
// it, to standard output.
std::mutex g_print_lock;
// Holds the sink that was installed before this one. PrintAndLog forwards to it, and RunStage
// restores it at the end.
installer::StageLogSink g_real_log = nullptr;

void PrintAndLog(installer::LogWhen when, const char* file, int line, const std::string& text) {
  // Every line goes to the earlier sink first, when there is one, whatever the debug mode.
  if (g_real_log) g_real_log(when, file, line, text);
  // Debug-only lines reach standard output only in debug mode, matching what the log would write.
  if (when == installer::LogWhen::kDebugOnly && !simlog::LogAssist::DebugMode()) return;
  // Lines arrive from several threads; the lock keeps each one whole on output.
  std::lock_guard<std::mutex> hold(g_print_lock);
  PrintLine(text);
}

// Lets the reports already sent arrive (at most ~10 s), then ends the UI loop.
void FinishOnUiThread(stages::JobReportSender* sender, base::MessageLoop* ui_loop, int polls) {
  // While the sender is busy, this reposts itself with a delay, at most 200 times. Then it shuts
  // the sender down regardless.
  if (!sender->Idle() && polls < 200) {
    base::PostDelayedTaskToThread(base::THREAD_UI, base::NewClosureTask([=]() {
                                    FinishOnUiThread(sender, ui_loop, polls + 1);
                                  }),
                                  50 * 1000);
    return;
  }
  // The sender is shut down before the quit, so it stops while the UI loop is still running.
  sender->Shutdown();
  // The quit ends ui_loop.Run in RunStage.
  ui_loop->PostQuit();
}

int RunStage(const Args& all_args) {
  Args args, options;
  bool after_separator = false;
  // Splits the arguments at the first "--". Any later "--" is kept as an option.
  for (const std::wstring& arg : all_args) {
    if (!after_separator && arg == L"--") {
      after_separator = true;
    } else {
      (after_separator ? options : args).push_back(arg);
    }
  }
  // A missing or unknown stage name prints the stage list and exits 2.
  if (args.empty()) return StageUsage();
  const StageCommand* stage = FindStage(args[0]);
  if (!stage) return StageUsage();
  const Args stage_args(args.begin() + 1, args.end());

  // The registry's lifetime covers everything below, up to the return.
  base::AtExitRegistry at_exit;
  // Settings are prepared before the log, because the debug flag and log folder come from them.
  app::InstallSettings& settings = PrepareSettings(options);

  // This thread's loop is registered as the UI thread before the others start, so posts to
  // THREAD_UI reach it.
  base::MessageLoop ui_loop(base::LOOP_UI);
  ui_loop.SetThreadName("ui_thread");
  base::SetThreadLoop(base::THREAD_UI, &ui_loop);
  base::Thread io_thread("io_thread");
  base::ThreadOptions io_options;
  io_options.message_loop_type = base::LOOP_IO;
  base::Thread file_thread("file_thread");
  // The IO thread gets an IO loop and the file thread the default one. If either fails to start,
  // the command exits 1.
  if (!io_thread.Start(io_options) || !file_thread.Start()) {
    PrintError("cannot start the IO and file threads");
    return 1;
  }
  // Stages post to the IO and file threads by these ids, so they are registered before any task
  // runs.
  base::SetThreadLoop(base::THREAD_IO, io_thread.message_loop());
  base::SetThreadLoop(base::THREAD_FILE, file_thread.message_loop());

  simlog::LogAssist& log = simlog::LogAssist::GetInstance();
  // settings.debug also decides which lines PrintAndLog echoes.
  simlog::LogAssist::SetDebugMode(settings.debug);
  log.SetPrefix(app::GetAppConfig().InstallerLogName());
  (void)util::CreateDirectoryTree(settings.log_folder.c_str());
  log.Init(simlog::LogAssist::kDefaultLevel, settings.log_folder);
  // The printing sink is installed only after the log is initialised.
  g_real_log = installer::SetStageLogSink(&PrintAndLog);

  stages::JobReportSender sender;
  stages::AnsweringPrompter prompter(true);
  StageRun run;
  // The services get this sender and prompter. WaitForReports and FinishOnUiThread depend on the
  // sender being a JobReportSender.
  run.services = stages::ProcessStageServices(&sender, &prompter);
  bool arguments_ok = true;
  base::MessageLoop* ui = &ui_loop;
  // The stage runs on the file thread, then hands the finish to the UI thread. The locals captured
  // by reference outlive Run and the thread stops.
  base::PostTaskToThread(base::THREAD_FILE, base::NewClosureTask([&, ui]() {
                           arguments_ok = stage->run(run, stage_args);
                           base::PostTaskToThread(base::THREAD_UI, base::NewClosureTask([&, ui]() {
                                                    FinishOnUiThread(&sender, ui, 0);
                                                  }));
                         }));
  // Blocks until FinishOnUiThread posts the quit.
  ui_loop.Run();
  // The threads are stopped before the earlier sink is restored and the log thread stops, so no
  // stage line arrives afterwards.
  file_thread.Stop();
  io_thread.Stop();
  installer::SetStageLogSink(g_real_log);
  log.StopLogThread();

  // When the stage rejects its arguments, only the usage is printed, with no values, and the
  // command exits 2.
  if (!arguments_ok) {
    PrintError(std::string("usage: vyntool stage ") + stage->name + " " + stage->usage);
    return 2;
  }
  // The values come in the order the stage set them, then the result. The exit code is 0 whatever
  // the stage did.
  for (const std::string& value : run.values) PrintLine(value);
  PrintLine("result=" + run.result);
  return 0;
}

VYNTOOL_COMMAND("stage", "NAME [ARGS...] [-- VYNPACK-OPTIONS...]", RunStage);

}  // namespace
}  // namespace vyntool
