/*
 * Test helpers built on Win32: a uniquely named temporary folder removed with its contents, paths
 * derived from the test executable's folder, windowless child processes ended by termination, and
 * a sorted manifest of a folder tree with the zlib CRC-32 of each file. Every child start goes
 * through StartProgram.
 */
#include "util/testdata/test_support.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <zlib.h>

#include "util/text_convert.h"

namespace util::testing {

ScopedTempDir::ScopedTempDir() {
  // Shared by every instance in the process, so two temporary folders made in the same tick still
  // get different names.
  static std::atomic<unsigned> serial{0};
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring base = temp;
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  for (;;) {
    path_ = base + L"\\vyntest." + std::to_wstring(::GetCurrentProcessId()) + L"." +
            std::to_wstring(::GetTickCount64()) + L"." + std::to_wstring(serial++);
    // A name already taken makes CreateDirectoryW fail; the loop then tries the next serial.
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Read-only entries would stop remove_all on Windows.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  // The error-code overload reports failure through |ec| rather than throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::wstring ScopedTempDir::Join(std::wstring_view relative) const {
  return path_ + L"\\" + std::wstring(relative);
}

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring SiblingPath(std::wstring_view name) {
  return ModuleFolder() + L"\\" + std::wstring(name);
}

std::wstring ChildCommand(std::wstring_view args) {
  return L"\"" + SiblingPath(L"vyn_test_child.exe") + L"\" " + std::wstring(args);
}

ScopedHandle StartChild(std::wstring_view args) { return StartProgram(ChildCommand(args)); }

ScopedHandle StartProgram(std::wstring command) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, so it gets the buffer of the by-value copy.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &si, &pi))
    return ScopedHandle();
  ::CloseHandle(pi.hThread);
  return ScopedHandle(pi.hProcess);
}

ScopedHandle StartLockingChild(const std::wstring& file) {
  // A leftover .ready file from an earlier run would end the wait at once, so it is deleted before
  // the child starts and again once the wait is over.
  std::wstring ready = file + L".ready";
  ::DeleteFileW(ready.c_str());
  ScopedHandle child = StartChild(L"lock \"" + file + L"\" 60000");
  // Polls every 10 ms for at most 1000 rounds, about 10 seconds; the child is returned even when
  // the marker never appears.
  for (int i = 0; child && i < 1000 && !Exists(ready); ++i) ::Sleep(10);
  ::DeleteFileW(ready.c_str());
  return child;
}

void EndChild(ScopedHandle& process) {
  if (!process) return;
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 10000);
  process.reset();
}

std::wstring FixturePath(std::wstring_view name) {
  std::wstring bin = ModuleFolder();
  // One folder above the executable's: C:\b\x64\bin\t.exe gives C:\b\x64\archive_fixtures\name.
  return bin.substr(0, bin.find_last_of(L'\\')) + L"\\archive_fixtures\\" + std::wstring(name);
}

namespace {

void Walk(const std::wstring& root, const std::wstring& relative, std::vector<std::string>* lines) {
  WIN32_FIND_DATAW entry;
  const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
  ScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!find) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring rel = relative.empty() ? name : relative + L"/" + name;
    std::string path = WideToUtf8(rel);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The walk is depth-first, and the relative path uses "/" between levels whatever the
      // Windows separator.
      lines->push_back("D\t0\t0\t-\t" + path);
      Walk(root, rel, lines);
    } else {
      std::string data = ReadTextFile(folder + L"\\" + name);
      char crc[16];
      // Lowercase hex padded to eight digits, e.g. a CRC of 0x1a2b gives 00001a2b.
      snprintf(crc, sizeof(crc), "%08lx",
               crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
      bool ro = entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
      lines->push_back("F\t" + std::string(crc) + "\t" + std::to_string(data.size()) + "\t" +
                       (ro ? "R" : "-") + "\t" + path);
    }
  } while (::FindNextFileW(find.get(), &entry));
}

}  // namespace

std::string TreeManifest(const std::wstring& root) {
  std::vector<std::string> lines;
  Walk(root, L"", &lines);
  // Sorts on the text after the last tab, the path, so "a" comes before "a/b"; byte order puts
  // "a.txt" before "a/b" since '.' precedes '/'.
  auto path_of = [](const std::string& line) { return line.substr(line.rfind('\t') + 1); };
  std::sort(lines.begin(), lines.end(),
            [&](const std::string& a, const std::string& b) { return path_of(a) < path_of(b); });
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool WriteTextFile(const std::wstring& path, std::string_view bytes) {
  std::ofstream f(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

std::string ReadTextFile(const std::wstring& path) {
  std::ifstream f(std::filesystem::path(path), std::ios::binary);
  // An unreadable file gives an empty string, which cannot be told apart from an empty file.
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace util::testing
