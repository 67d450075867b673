// CConfigFile: the one accessor for the INI files the installer shares with
// the emulator ("conf.ini", "util_conf.ini", "multi_conf.ini",
// "download_conf.ini", "rom_ver.ini", "language.ini", the instance files),
// over the Windows profile functions.
//
// It holds no open files and caches nothing: every call reads or writes the
// file anew. The UI and file threads both use it; their stages run one after
// another and the profile functions serialise access to a file, so no lock
// is taken. A missing file, section or key reads as the empty text; failed
// writes are the caller's to ignore (the session goes on).
#ifndef VYN_APP_CONFIG_FILE_H_
#define VYN_APP_CONFIG_FILE_H_

#include <string>
#include <vector>

namespace app {

class CConfigFile {
 public:
  CConfigFile() = default;
  virtual ~CConfigFile() = default;
  CConfigFile(const CConfigFile&) = delete;
  CConfigFile& operator=(const CConfigFile&) = delete;

  // Removes |section| with all its keys; a missing file stays missing.
  void DeleteSection(const wchar_t* section, const wchar_t* file);

  // Appends the file's section names, in file order, to |names|. True.
  bool GetSectionNames(const wchar_t* file, std::vector<std::wstring>* names);

  // The value as 8-bit text in the ANSI code page (at most 1023 bytes).
  std::string ReadString(const char* section, const char* key, const char* file);
  // The same for a file named by its wide path (a user data folder outside
  // the ANSI code page is reached); the value is converted to the ANSI code
  // page, characters it lacks giving the empty text.
  std::string ReadString(const char* section, const char* key, const wchar_t* file);

  // The value of a file written as UTF-8 without a byte-order mark: read
  // wide (at most 8191 characters; longer values are cut), taken back to the
  // ANSI code page and decoded as UTF-8. Non-ASCII text survives as long as
  // the ANSI round trip keeps its bytes.
  std::wstring ReadUtf8String(const wchar_t* section, const wchar_t* key, const wchar_t* file);

  // Writes |value| (null deletes the key). A missing file is first created
  // empty (no byte-order mark) together with its missing folders — even for
  // a delete. Returns the profile function's result.
  bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                   const wchar_t* file);
};

// The process-wide accessor, created on first use (any thread) and destroyed
// by the base::AtExitRegistry in force at that moment; a later call creates
// it anew. Created while no registry exists, it lives until the process
// ends. It holds no resources, so the order of destruction does not matter.
CConfigFile& GetConfigFile();

// Whether the accessor's instance exists now (tests).
[[nodiscard]] bool ConfigFileExistsForTesting();

}  // namespace app

#endif  // VYN_APP_CONFIG_FILE_H_
