// The Android image update ("-romupdate"): asks the vendor API for the image
// of the payload's generation, downloads it with the product's own
// bin\VynPack.exe when the local image differs, and puts it in place; and
// the Android image version of the installed product when the build does
// not name it.
//
// A failure anywhere ends the update with a log line; the old image stays
// usable: a protected copy of the download is checked against the list's
// size and MD5 before anything is touched, the new image folder is made
// beside the old one, and the old archive, folder and local checksum (md5_N)
// are replaced together or, after a failure, put back together.
//
// Threading: the file thread; calls block (the download up to ~10 minutes).
#ifndef VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_
#define VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "installer/stages/image_list_reply.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// The generation table: "5" -> "5.1.1", "7" -> "7.1.2". False for any other.
bool FullImageVersion(const std::string& image_version, std::string* full_version);

// An Android image version as the installed player may report it: one to
// kMaxImageVersionDigits decimal digits.
inline constexpr size_t kMaxImageVersionDigits = 4;
bool IsImageVersionText(const std::string& text);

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

// The file steps of ApplyImage, each one a place where it can fail; the
// real ones by default, a test's to make one of them fail.
struct ImageApplySteps {
  // Where the protected copy of the download is made (util::ProtectedFolder;
  // empty: the system's temporary folder).
  std::wstring staging_parent;
  // Copies the download (read through its checked folder, no link followed,
  // util::CopyCheckedFile), never over an existing file.
  std::function<bool(const std::wstring& from, const std::wstring& to)> copy;
  // MoveFileExW of a file or folder, across volumes when needed; never over
  // an existing target. The roll-back moves with it too.
  std::function<bool(const std::wstring& from, const std::wstring& to)> move;
  // The archive tool's extraction of |archive| into |folder| (30 s).
  std::function<bool(const std::wstring& tool, const std::wstring& archive,
                     const std::wstring& folder)>
      extract;
  // Writes |md5| as |key| into section "setting" of |conf|.
  std::function<bool(const std::wstring& conf, const std::wstring& key, const std::string& md5)>
      write_md5;
};
ImageApplySteps RealImageApplySteps(StageServices& services);

// Checks and installs the downloaded image. The download lies in the user's
// own folder, so it is first copied into a protected folder; that copy is
// checked against the entry's size and MD5, unpacked and becomes the disk
// archive. All or nothing: the disk archive, the image folder and the local
// checksum (md5_N, when download_conf.ini exists) change together, or after
// any failure all three are as they were. True when the new image is in
// place. The download folder is emptied in every case.
bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry);
bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry,
                const ImageApplySteps& steps);

// When the install settings' image version is empty: asks the player
// ("-getRomVer") and reads "romVer" of the rom_ver.ini it writes; a value
// that is not IsImageVersionText is logged ("rom version refused:") and
// the version stays empty.
void ReadInstalledImageVersion(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_IMAGE_UPDATE_STAGE_H_
