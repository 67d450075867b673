// The image list reply (the vendor API's list of Android images) read into
// entries. The reply is the network's text: an entry's address is checked
// (installer::IsAcceptableDownloadAddress) before it reaches a command line,
// and its size and MD5 against the downloaded file.
//
// Pure: no system calls (also built natively for the fuzzer).
#ifndef VYN_INSTALLER_STAGES_IMAGE_LIST_REPLY_H_
#define VYN_INSTALLER_STAGES_IMAGE_LIST_REPLY_H_

#include <cstdint>
#include <map>
#include <string>

namespace stages {

struct ImageEntry {
  std::string version;  // full version, the key
  int64_t size = 0;  // 0 when missing or not a whole number in [0, INT64_MAX]
  std::string md5;
  std::string url;
};
using ImageList = std::map<std::string, ImageEntry>;

// Reads the image list reply. False when it is not a JSON object ("request
// rom info failed."); |accepted| false when "errNo" is not "0". With
// "retData" an array (or null) |list| is rebuilt from it.
bool ReadImageListReply(const std::string& reply, ImageList* list, bool* accepted);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_IMAGE_LIST_REPLY_H_
