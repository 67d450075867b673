// Writing a resource of the running executable to a file (the programs and
// archives the installer carries as resources of type "APP").
#ifndef VYN_UTIL_RESOURCE_FILE_H_
#define VYN_UTIL_RESOURCE_FILE_H_

#include <windows.h>

#include <string>

namespace util {

// The bytes of resource |name| of |type| in |module| (null: the running
// executable), as the loader maps them: nothing reads the file again, and
// the mapping of a running (or image-loaded) executable cannot be written
// by anyone while it is loaded. They stay valid while |module| is loaded.
// False for a null argument or a missing resource.
[[nodiscard]] bool LockResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name,
                                     const void** data, DWORD* size);

// The unpacked bytes of an LZMA-packed resource (util/lzma_file.h) into
// |bytes|. False when the resource is missing or does not unpack.
[[nodiscard]] bool UnpackResource(HMODULE module, const wchar_t* type, const wchar_t* name,
                                  std::string* bytes);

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
