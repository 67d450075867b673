// The download mode's command line read into a request:
//   -url:"ADDRESS" -size:N -silence -downloadpath:"FILE"
// The elevated downloader acts on it, and the address comes from the
// network: each option is taken once and nothing else is accepted, so a
// value that broke out of its quotation marks is refused, not obeyed.
//
// Pure: no system calls (also built natively for the fuzzer).
#ifndef VYN_VYNPACK_DOWNLOAD_REQUEST_H_
#define VYN_VYNPACK_DOWNLOAD_REQUEST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vynpack {

struct DownloadRequest {
  std::string url;     // UTF-8
  uint64_t size = 0;   // N, bytes
  std::wstring path;   // FILE
  bool silence = false;
};

// True when the arguments (argv without the program) ask for the download
// mode: any of "-url:", "-size:" or "-downloadpath:" is present. Such a
// process never becomes an installer, even when the rest is malformed.
bool IsDownloadCommandLine(const std::vector<std::wstring>& args);

// Reads the request. False (with |error| saying why) when the address or
// the file is missing or empty, N is not a decimal number from 1 to
// 4 GiB - 1 (the transfer's offsets are 32-bit), an option is given twice,
// or an argument is none of the four options.
bool ParseDownloadRequest(const std::vector<std::wstring>& args, DownloadRequest* request,
                          std::string* error);

}  // namespace vynpack

#endif  // VYN_VYNPACK_DOWNLOAD_REQUEST_H_
