/*
 * Implements the INI accessor over the Windows profile functions and keeps one process-wide
 * instance. The readers copy each value through a fixed buffer and convert between the code page,
 * wide text and UTF-8 as their callers need. The writer creates a missing file before writing to
 * it. GetConfigFile creates the instance under a mutex and registers DestroyConfigFile with the
 * at-exit registry. DestroyConfigFile deletes the instance and clears the pointer, so a later call
 * builds a new one.
 */
#include "app/config_file.h"

#include <windows.h>
#include <shlwapi.h>

#include <mutex>

#include "base/at_exit.h"
#include "util/file_util.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace app {

void CConfigFile::DeleteSection(const wchar_t* section, const wchar_t* file) {
  ::WritePrivateProfileStringW(section, nullptr, nullptr, file);
}

bool CConfigFile::GetSectionNames(const wchar_t* file, std::vector<std::wstring>* names) {
  constexpr DWORD kCapacity = 32766;
  std::wstring buffer(kCapacity, L'\0');
  DWORD n = ::GetPrivateProfileSectionNamesW(buffer.data(), kCapacity, file);
  // The buffer holds names separated by nulls. The walk stops at the returned length or at an
  // empty name, so an empty or missing file appends nothing.
  for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += wcslen(p) + 1)
    names->emplace_back(p);
  return true;
}

std::string CConfigFile::ReadString(const char* section, const char* key, const char* file) {
  // Values longer than 1023 bytes are cut to fit the buffer.
  char value[1024] = {};
  ::GetPrivateProfileStringA(section, key, "", value, sizeof(value), file);
  return value;
}

std::string CConfigFile::ReadString(const char* section, const char* key, const wchar_t* file) {
  wchar_t value[1024] = {};
  // A null section or key is passed on as null, not as converted empty text.
  const std::wstring wide_section = section ? util::AnsiToWide(section) : std::wstring();
  const std::wstring wide_key = key ? util::AnsiToWide(key) : std::wstring();
  ::GetPrivateProfileStringW(section ? wide_section.c_str() : nullptr,
                             key ? wide_key.c_str() : nullptr, L"", value, 1024, file);
  std::string narrow;
  return util::WideToAnsiExact(value, &narrow) ? narrow : std::string();
}

std::wstring CConfigFile::ReadUtf8String(const wchar_t* section, const wchar_t* key,
                                         const wchar_t* file) {
  constexpr DWORD kCapacity = 8192;
  std::wstring value(kCapacity, L'\0');
  DWORD n = ::GetPrivateProfileStringW(section, key, L"", value.data(), kCapacity, file);
  // Drops the unused tail of the buffer so that only the characters read are converted.
  value.resize(n);
  // The profile functions decode a BOM-less file in the ANSI code page; going
  // back to that code page restores the file's bytes, which are UTF-8.
  return util::Utf8ToWide(util::WideToAnsi(value));
}

bool CConfigFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                              const wchar_t* file) {
  if (file && !::PathFileExistsW(file)) {
    (void)util::CreateDirectoryTree(file);  // the file's folders, not the file
    // The handle was opened without sharing and closes at the end of this block, before
    // WritePrivateProfileStringW opens the file.
    util::ScopedFileHandle created(::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  return ::WritePrivateProfileStringW(section, key, value, file) != FALSE;
}

namespace {

std::mutex g_instance_lock;
CConfigFile* g_instance = nullptr;

// Runs under the same lock as creation, so it cannot interleave with GetConfigFile's check and
// assignment; the next call after it builds a fresh instance.
void DestroyConfigFile(void*) {
  std::lock_guard<std::mutex> hold(g_instance_lock);
  delete g_instance;
  g_instance = nullptr;
}

}  // namespace

CConfigFile& GetConfigFile() {
  CConfigFile* created = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_instance_lock);
    if (g_instance) return *g_instance;
    // g_instance and created point to the same new object; created is what is returned once the
    // lock is released.
    created = g_instance = new CConfigFile();
  }
  // Outside our lock: the registry runs its callbacks under its own lock,
  // and DestroyConfigFile takes ours.
  base::AtExitRegistry::Register(&DestroyConfigFile, nullptr);
  return *created;
}

bool ConfigFileExistsForTesting() {
  std::lock_guard<std::mutex> hold(g_instance_lock);
  return g_instance != nullptr;
}

}  // namespace app
