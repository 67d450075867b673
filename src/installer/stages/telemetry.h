// The install reports to the vendor API, the configuration query and the
// conversion pixel. Reports go out through the session's report sender and
// are forgotten: none of them blocks a stage or changes what it does.
//
// Threading: the reports may be sent from the file or UI thread (the sender
// hands them to the UI thread's jobs); the configuration query and the pixel
// block the file thread for at most the client's time-outs.
#ifndef VYN_INSTALLER_STAGES_TELEMETRY_H_
#define VYN_INSTALLER_STAGES_TELEMETRY_H_

#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// "overlay" when an earlier installation was found, else "normal".
std::string InstallType(const SessionState& state);

// The code string of a failed payload extraction with result |r| ("1601"
// ... "16053", else r in decimal), and the prompt key of its text ("Occupy"
// or "Filedamage").
std::string ExtractionCodeText(int r, bool payload_written, bool payload_file_present);
std::string ExtractionPromptKey(int r);

// The report addresses (tested on their own; the operations below send them).
std::string ChecksPassedAddress(const SessionState& state);
std::string CheckFailureAddress(const SessionState& state);  // after failure_message is set
std::string InstallStartAddress(const SessionState& state);
std::string InstallSuccessAddress();
std::string InstallFailureAddress(const SessionState& state);  // after failure_message is set
std::string ConfigAddress();
std::string PixelAddress(const std::wstring& pixel_tag);

// Diagnose report of a failed check: failure message "failMsg=" + its text
// (the caller has set failure_message to the check's text).
void ReportCheckFailure(SessionState& state, StageServices& services);
// Diagnose report of a passing machine: the failure message as it stands
// (empty), "result=0" and the install type.
void ReportChecksPassed(SessionState& state, StageServices& services);
void ReportInstallStart(SessionState& state, StageServices& services);
void ReportInstallSuccess(SessionState& state, StageServices& services);
// Failure message "failMsg=" + |text|, "executeResult=1".
void ReportInstallFailure(SessionState& state, StageServices& services, const std::string& text);

// The vendor configuration: keeps its "lan" member as the configured
// language. True when a usable reply was read.
bool QueryApiConfig(SessionState& state, StageServices& services);

// Silent installations with a pixel tag only: stores the tag as "psh" in
// section "Pixel" of util_conf.ini, then calls the partner's pixel. Returns
// whether the pixel was requested.
bool SendConversionPixel(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_TELEMETRY_H_
