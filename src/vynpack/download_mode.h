// VynPack.exe's download mode: the installed product's own bin\VynPack.exe
// is the downloader of the Android image update,
//   VynPack.exe -url:"ADDRESS" -size:N -silence -downloadpath:"FILE"
// It fetches ADDRESS into FILE with the resumable (ranged) download job, so
// a partial FILE left by an earlier run is continued, shows no window, and
// ends with exit code 0 only when FILE then holds exactly N bytes.
//
// It runs elevated and FILE lies in the user's own folder: the folder is
// opened as itself (no link anywhere on its path, missing folders made one
// by one inside their checked parent) and held without delete sharing, and
// FILE is opened, created and deleted only through it, never through a
// link and never with a second (hard-linked) name (util/folder_walk.h).
// Such a folder or file is refused with exit code 3 and left as it is.
//
// The installer that starts it is still running, so the process entry
// decides the mode from the command line before anything else (before the
// single-instance check): a download never counts as a second installer.
//
// Threading: RunDownloadMode runs on the process's first thread, which it
// makes the UI thread; it starts and stops its own IO thread and log.
#ifndef VYN_VYNPACK_DOWNLOAD_MODE_H_
#define VYN_VYNPACK_DOWNLOAD_MODE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "vynpack/download_request.h"

namespace vynpack {

// Exit codes of the download mode.
enum DownloadExit : int {
  kDownloadOk = 0,
  kDownloadBadArguments = 2,   // missing, repeated, unknown or malformed arguments
  kDownloadFileError = 3,      // the target folder or file cannot be made, or is a link
  kDownloadFailed = 4,         // the transfer failed (server, network, cut short)
  kDownloadWrongSize = 5,      // the transfer ended but FILE does not hold N bytes
};

// The arguments of GetCommandLineW(), without the program.
std::vector<std::wstring> ProcessArguments();

// Runs the download mode for |args|; returns the process exit code.
int RunDownloadMode(const std::vector<std::wstring>& args);

}  // namespace vynpack

#endif  // VYN_VYNPACK_DOWNLOAD_MODE_H_
