// The Android image update ("-romupdate"): asks the vendor API for the image
// of the payload's generation, downloads it with the product's own
// bin\VynPack.exe when the local image differs, and puts it in place; and
// the Android image version of the installed product when the build does
// not name it.
//
// A failure anywhere ends the update with a log line; the old image stays
// usable: the download is checked against the list's size and MD5 before
// anything is touched, the new disk archive and image folder are made beside
// the old ones and swapped in only when complete, and the local checksum
// (md5_N) names the new image only once it is in place.
//
// Threading: the file thread; calls block (the download up to ~10 minutes).
#ifndef VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_
#define VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_

#include <cstdint>
#include <map>
#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// The generation table: "5" -> "5.1.1", "7" -> "7.1.2". False for any other.
bool FullImageVersion(const std::string& image_version, std::string* full_version);

struct ImageEntry {
  std::string version;  // full version, the key
  int64_t size = 0;
  std::string md5;
  std::string url;
};
using ImageList = std::map<std::string, ImageEntry>;

// Reads the image list reply. False when it is not a JSON object ("request
// rom info failed."); |accepted| false when "errNo" is not "0". With
// "retData" an array (or null) |list| is rebuilt from it.
bool ReadImageListReply(const std::string& reply, ImageList* list, bool* accepted);

// Paths of the update for image version |v|.
std::wstring DiskArchivePath(const std::wstring& install_folder, const std::string& v);
std::wstring ImageFolderPath(const std::wstring& install_folder, const std::string& v);
std::wstring DownloadFilePath(const std::wstring& user_data_folder, const std::string& v);
std::wstring DownloadConfPath(const std::wstring& user_data_folder);

// The whole update check for the install settings' image version.
void CheckImageUpdate(SessionState& state, StageServices& services);

// Queries the list (POST of the common parameters to the image-list
// address) and downloads when the local checksum is not empty and differs
// from the list's MD5 of |full_version|. |list| receives the list.
void QueryImageList(SessionState& state, StageServices& services, const std::string& image_version,
                    const std::string& local_md5, const std::string& full_version, ImageList* list);

// Runs bin\VynPack.exe in its download mode for the entry; ApplyImage on
// exit code 0.
void DownloadImage(SessionState& state, StageServices& services, const std::string& image_version,
                   const ImageEntry& entry);

// Checks and installs the downloaded image; see the file comment. True when
// the new image is in place. The download folder is emptied in every case.
bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry);

// When the install settings' image version is empty: asks the player
// ("-getRomVer") and reads "romVer" of the rom_ver.ini it writes.
void ReadInstalledImageVersion(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_
