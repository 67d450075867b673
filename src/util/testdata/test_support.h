// Helpers shared by the utility tests: a private temporary folder, paths of
// sibling executables, and child processes the tests control directly.
#ifndef VYN_UTIL_TESTDATA_TEST_SUPPORT_H_
#define VYN_UTIL_TESTDATA_TEST_SUPPORT_H_

#include <string>
#include <string_view>

#include "util/scoped_handle.h"

namespace util::testing {

// A new empty folder under %TEMP%, removed with everything in it at the end.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::wstring& path() const { return path_; }
  // path() + "\" + relative
  std::wstring Join(std::wstring_view relative) const;

 private:
  std::wstring path_;
};

// The folder of the running test executable (build/x64/bin).
std::wstring ModuleFolder();
// ModuleFolder() + "\" + name.
std::wstring SiblingPath(std::wstring_view name);
// The quoted path of the test child program followed by |args|.
std::wstring ChildCommand(std::wstring_view args);

// Starts the test child with |args| (no console window, no waiting).
ScopedHandle StartChild(std::wstring_view args);
// Starts |command| the same way.
ScopedHandle StartProgram(std::wstring command);
// Starts "lock FILE MS" and waits until the child holds |file| open.
ScopedHandle StartLockingChild(const std::wstring& file);
// Terminates |process| and waits for it to be gone.
void EndChild(ScopedHandle& process);

// A file generated at build time into <build>/archive_fixtures.
std::wstring FixturePath(std::wstring_view name);

// One line per entry under |root|, sorted by path: "D\t0\t0\t-\tpath" for a
// folder, "F\t<crc32>\t<size>\t<R or ->\tpath" for a file (R: read-only),
// paths UTF-8 with "/" — the form of the fixtures' manifests.
std::string TreeManifest(const std::wstring& root);

// File helpers for assertions.
bool WriteTextFile(const std::wstring& path, std::string_view bytes);
std::string ReadTextFile(const std::wstring& path);  // empty when unreadable
bool Exists(const std::wstring& path);

}  // namespace util::testing

#endif  // VYN_UTIL_TESTDATA_TEST_SUPPORT_H_
