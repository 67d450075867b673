// Writing a resource of the running executable to a file (the programs and
// archives the installer carries as resources of type "APP").
#ifndef VYN_UTIL_RESOURCE_FILE_H_
#define VYN_UTIL_RESOURCE_FILE_H_

#include <windows.h>

namespace util {

// Writes resource |name| of |type| from |module| (null: the running
// executable; a module loaded as a data file works too) to |path|, replacing
// an existing file (created without sharing; a file in use makes the step
// fail). True when the write succeeded; false for a null argument, a missing
// resource or a file that cannot be created.
[[nodiscard]] bool WriteResourceToFile(const wchar_t* path, const wchar_t* type,
                                       const wchar_t* name, HMODULE module = nullptr);

// The same for a resource stored LZMA-packed (util/lzma_file.h), the form of
// the carried programs: the file receives the unpacked bytes. Also false when the resource does not unpack; nothing is
// created then.
[[nodiscard]] bool WritePackedResourceToFile(const wchar_t* path, const wchar_t* type,
                                             const wchar_t* name, HMODULE module = nullptr);

}  // namespace util

#endif  // VYN_UTIL_RESOURCE_FILE_H_
