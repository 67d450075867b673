// Writing a resource of the running executable to a file (the programs and
// archives the installer carries as resources of type "APP").
#ifndef VYN_UTIL_RESOURCE_FILE_H_
#define VYN_UTIL_RESOURCE_FILE_H_

namespace util {

// Writes resource |name| of |type| from the executable's own module to
// |path|, replacing an existing file (created without sharing; a file in use
// makes the step fail). True when the write succeeded; false for a null
// argument, a missing resource or a file that cannot be created.
[[nodiscard]] bool WriteResourceToFile(const wchar_t* path, const wchar_t* type,
                                       const wchar_t* name);

}  // namespace util

#endif  // VYN_UTIL_RESOURCE_FILE_H_
