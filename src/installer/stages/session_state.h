// The installer session's state: one plain value that the installation
// stages read and change. The session controller owns it (one per session);
// the stages get it by reference together with their services
// (stage_services.h) and never keep a pointer to it.
//
// Threading: the stages run one after another on the file thread; the UI
// thread reads a field only after a task posted by the stage that wrote it.
// Nothing here locks.
//
// Text: wide fields are UTF-16; narrow fields are 8-bit (the ANSI code page
// unless a comment says UTF-8).
#ifndef VYN_INSTALLER_STAGES_SESSION_STATE_H_
#define VYN_INSTALLER_STAGES_SESSION_STATE_H_

#include <memory>
#include <string>
#include <vector>

#include "util/protected_work_folder.h"

namespace stages {

// Error codes that end a session (also the exit codes of a silent one).
enum SessionErrorCode : int {
  kNoError = 0,
  kErrorExtraction = 101,
  kErrorSystemTooOld = 102,
  kErrorNoWritePermission = 103,
  kErrorGraphics = 104,
  kErrorProcessor = 105,
  kErrorDiskSpace = 106,
  kErrorSecondInstaller = 107,
  kErrorNotReadyOrFat32 = 109,
  kErrorRebootNeeded = 110,
  kErrorInstallPath = 111,
};

struct SessionState {
  // --- Screens and flow (the controller's) ---
  int stage = 1;  // 1 before installing, 2 offer shown, 4 installing, 5 finished
  bool not_ready = true;
  bool quitting = false;
  bool init_finished = false;
  bool custom_mode = false;
  bool offer_ready = false;
  bool user_clicked_install = false;

  // --- The last failure ---
  // The localised text shown, the prompt key it came from ("DiskSpace", or
  // "FREEDISK1" for the install-drive text), the short English name sent with
  // the failure report ("Freedisksize"; empty when the failure has none) and
  // the session error code (0 while nothing failed).
  std::wstring error_text;
  std::string error_text_key;
  std::string error_key;
  int error_code = kNoError;
  std::wstring help_link;

  // --- The earlier installation ---
  bool previous_installation = false;  // its folder was found
  bool previous_data_usable = false;   // same edition: its data may be kept
  bool overlay = false;                // reports say "overlay" instead of "normal"
  std::wstring previous_folder;        // "InstallPath" of the vendor key
  std::wstring installed_version;      // "DisplayVersion" of the uninstall entry, e.g. "7.0.1.0"
  bool keep_data = false;              // the user keeps the earlier Android data
  // "system_type" of the user data folder's conf.ini, read when data is kept.
  std::string last_default_android_version;
  // Folders and files the user chose to keep in this session (data disks,
  // user data). Later deletions of the same session leave these alone.
  std::vector<std::wstring> kept_paths;

  // --- Payload and installation progress ---
  bool payload_file_present = true;  // cleared when the payload file is missing at extraction
  bool payload_written = false;      // the payload resource was written to its file
  bool file_init_done = false;       // payload written, work paths set
  bool extraction_done = false;
  bool extraction_failed = false;
  int extraction_result = 0;         // the extraction's result code r
  // The disk image could not be unpacked: the emulator cannot start, and the
  // installation does not end as a success.
  bool disk_image_failed = false;
  bool reboot_needed = false;        // engine exit 2/3, first start timed out, memory integrity

  // --- Choices of the custom screen, read when the installation completes ---
  bool desktop_shortcut = true;
  bool taskbar_pin = true;
  bool autorun = false;

  // --- Telemetry and vendor configuration ---
  std::string failure_message;        // text of the last failed check / extraction code (UTF-8)
  std::wstring configured_language;   // "lan" of the vendor configuration

  // --- Work files, first start and start parameters (install sequence) ---
  std::wstring work_folder;                 // LOCALAPPDATA\<WorkFolderName>\ (trailing backslash)
  std::wstring payload_file;                // work folder + "VynInsPack" + seconds since 1970
  std::wstring game_pack_file;              // work folder + "rcpack" + the same plus one
  std::wstring multi_instance_data_folder;  // LOCALAPPDATA\<MultiDeckDataFolderName>
  std::wstring engine_runtime_folder;       // Program Files + VmRuntimeSubfolder
  bool named_installer = false;             // the installer's file name carries parameters
  std::wstring start_parameters;            // the player's start parameters (file name, game pack)
  std::wstring start_command;               // "-startcmd:", replaced by a start package's command
  bool init_timed_out = false;              // the first start ran past its limit
  bool game_pack_done = false;
  // The folder the session's carried tools, and the payload and game pack
  // files a program reads, are written to and used from (made on first use,
  // held until its clean-up task or the state's end). Only the pointer is
  // shared; the folder serialises its own calls, so any thread may use it.
  std::shared_ptr<util::ProtectedWorkFolder> protected_work =
      std::make_shared<util::ProtectedWorkFolder>();
};

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_SESSION_STATE_H_
